// Reveal in the file manager on macOS: opens the parent folder.

#include "app/GuiDesktopServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Sweep {

void GuiDesktopServices::revealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(parent));
}

} // namespace Sweep
