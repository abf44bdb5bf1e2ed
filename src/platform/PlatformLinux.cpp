// Platform facts on Linux.

#include "platform/Platform.h"

#include "platform/PathUtils.h"
#include "platform/PlatformSystem.h"
#include "platform/ProcStat_linux.h"

#include <QStandardPaths>

namespace Platform {

QString readRunningExecutable()
{
    return readProcExecutable("/proc", "self").value_or(QString());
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
