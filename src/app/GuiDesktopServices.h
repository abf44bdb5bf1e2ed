#pragma once
// The desktop services of the running application: reveal in the file
// manager through the freedesktop FileManager1 D-Bus service (falling back
// to opening the parent folder), open URLs with the desktop's handler, and
// copy text to the clipboard. Main thread only.

#include "platform/DesktopServices.h"

namespace Sweep {

class GuiDesktopServices final : public Platform::DesktopServices {
public:
    void revealInFileManager(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    void copyText(const QString& text) override;
};

} // namespace Sweep
