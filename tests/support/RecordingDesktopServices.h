#pragma once
// A desktop-services double that records every call instead of acting.

#include "platform/DesktopServices.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace Platform {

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
