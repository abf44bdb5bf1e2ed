// Platform facts on Linux.

#include "platform/Platform.h"

#include "platform/PathUtils.h"
#include "platform/PlatformSystem.h"
#include "platform/ProcStat_linux.h"
#include "platform/UserFoldersFile.h"

#include <QFile>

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
    // The desktop's own setting (user-dirs.dirs, read by our own bounded
    // reader); a disabled folder is home itself, as xdg-user-dir says.
    const UserFolderSetting setting = userFolderSettings()[UserFolderKind::Download];
    switch (setting.state) {
    case UserFolderSetting::State::folder:
        return withoutTrailingSlash(setting.path);
    case UserFolderSetting::State::disabled:
        return withoutTrailingSlash(homePath());
    case UserFolderSetting::State::unset:
        break;
    }
    return homePath() + QStringLiteral("/Downloads");
}

QString systemName()
{
    return QStringLiteral("Linux");
}

} // namespace Platform
