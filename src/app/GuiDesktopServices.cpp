// Opening URLs and the clipboard, the same on every system; revealing in
// the file manager is in GuiDesktopServicesLinux.cpp and
// GuiDesktopServicesMac.cpp.

#include "app/GuiDesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace Sweep {

bool GuiDesktopServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void GuiDesktopServices::copyText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace Sweep
