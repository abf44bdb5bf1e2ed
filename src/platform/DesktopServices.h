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

// Records every call, for tests.
class RecordingDesktopServices : public DesktopServices {
public:
    struct Call {
        QString kind;   // "reveal", "openUrl", "copy"
        QString value;  // the path, the URL as text, the copied text
    };
    void revealInFileManager(const QString& path) override { calls.append({QStringLiteral("reveal"), path}); }
    bool openUrl(const QUrl& url) override { calls.append({QStringLiteral("openUrl"), url.toString()}); return openResult; }
    void copyText(const QString& text) override { calls.append({QStringLiteral("copy"), text}); }

    QList<Call> calls;
    bool openResult = true;
};

} // namespace Platform
