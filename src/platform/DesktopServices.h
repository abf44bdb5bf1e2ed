#pragma once
// Reveal in the file manager, open a URL, copy a path. The core holds only
// this interface; the application installs the real implementation at
// start-up, tests install the recording fake.

#include <QList>
#include <QString>
#include <QUrl>

namespace Platform {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Shows the item selected in the file manager.
    virtual void revealInFileManager(const QString& path) = 0;
    // Opens a URL (file or other scheme) with the desktop's handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Puts plain text on the clipboard (replacing what was there).
    virtual void copyText(const QString& text) = 0;

    // The installed implementation (a do-nothing one until one is set).
    static DesktopServices& instance();
    // Does not take ownership; pass nullptr to return to the do-nothing one.
    static void setInstance(DesktopServices* services);
};

} // namespace Platform
