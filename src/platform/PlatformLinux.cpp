// Platform facts on Linux.

#include "platform/Platform.h"

#include "platform/PathUtils.h"
#include "platform/PlatformSystem.h"

#include <QFile>
#include <QStandardPaths>

#include <climits>
#include <unistd.h>

namespace Platform {

QString readRunningExecutable()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n > 0)
        return QFile::decodeName(QByteArray(buffer, int(n)));
    return QString();
}

QString bundleOfExecutable(const QString& executable)
{
    return executable;
}

QString lsofPath()
{
    return QStringLiteral("/usr/bin/lsof");
}

QString downloadsPath()
{
    QString p = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (p.isEmpty())
        p = homePath() + QStringLiteral("/Downloads");
    return withoutTrailingSlash(p);
}

QString systemName()
{
    return QStringLiteral("Linux");
}

} // namespace Platform
