#include "platform/Platform.h"

#include "platform/FileWalker.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/PlatformSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#ifndef SWEEP_BUILD_NUMBER
#define SWEEP_BUILD_NUMBER 1
#endif

namespace Platform {

namespace {

struct Overrides {
    QMutex mutex;
    std::optional<QString> ownBundle;
    std::optional<QString> systemRoot;
    QHash<int, QString> tools;
};

Overrides& overrides()
{
    static Overrides o;
    return o;
}

QString runningExecutable()
{
    static const QString executable = readRunningExecutable();
    return executable;
}

} // namespace

QString homePath()
{
    // QDir::homePath() decodes HOME as text, each byte that is not text
    // turned into U+FFFD: another folder's name.
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        return withoutTrailingSlash(QDir::homePath());
    // Cleaned as QDir::homePath() cleans it: "/home//u/." is /home/u, or
    // every place written below it would miss the rules of home.
    const QString text = pathFromBytes(home);
    return text.startsWith(QLatin1Char('/')) ? standardizeFileUrlPath(text) : withoutTrailingSlash(text);
}

QString homeFormOf(const QString& realPath)
{
    if (realPath.isEmpty())
        return realPath;
    const QString home = homePath();
    const QString realHome = FileWalker::realPath(home);
    if (!realHome.isEmpty() && realHome != home && isAtOrBelow(realPath, realHome))
        return home + realPath.mid(realHome.size());
    return realPath;
}

QString ownBundlePath()
{
    {
        Overrides& o = overrides();
        QMutexLocker lock(&o.mutex);
        if (o.ownBundle)
            return *o.ownBundle;
    }
    return bundleOfExecutable(runningExecutable());
}

void setOwnBundlePathForTesting(const std::optional<QString>& path)
{
    Overrides& o = overrides();
    QMutexLocker lock(&o.mutex);
    o.ownBundle = path;
}

QString toolPath(Tool tool)
{
    {
        Overrides& o = overrides();
        QMutexLocker lock(&o.mutex);
        const auto it = o.tools.constFind(int(tool));
        if (it != o.tools.constEnd())
            return it.value();
    }
    switch (tool) {
    case Tool::Mdfind:
        return QStringLiteral("/usr/bin/mdfind");
    case Tool::Ps:
        return QStringLiteral("/bin/ps");
    case Tool::Lsof:
        return lsofPath();
    case Tool::Du:
        return QStringLiteral("/usr/bin/du");
    case Tool::Launchctl:
        return QStringLiteral("/bin/launchctl");
    case Tool::Osascript:
        return QStringLiteral("/usr/bin/osascript");
    case Tool::Systemctl:
        return QStringLiteral("/usr/bin/systemctl");
    }
    return QString();
}

void setToolPathForTesting(Tool tool, const std::optional<QString>& path)
{
    Overrides& o = overrides();
    QMutexLocker lock(&o.mutex);
    if (path)
        o.tools.insert(int(tool), *path);
    else
        o.tools.remove(int(tool));
}

QString systemFolder(SystemFolder folder)
{
    QString relative;
    switch (folder) {
    case SystemFolder::Applications:
        relative = QStringLiteral("/Applications");
        break;
    case SystemFolder::SystemApplications:
        relative = QStringLiteral("/System/Applications");
        break;
    case SystemFolder::LibraryLaunchAgents:
        relative = QStringLiteral("/Library/LaunchAgents");
        break;
    case SystemFolder::LibraryLaunchDaemons:
        relative = QStringLiteral("/Library/LaunchDaemons");
        break;
    case SystemFolder::XdgAutostart:
        relative = QStringLiteral("/etc/xdg/autostart");
        break;
    case SystemFolder::SystemdSystem:
        relative = QStringLiteral("/etc/systemd/system");
        break;
    case SystemFolder::FlatpakApps:
        relative = QStringLiteral("/var/lib/flatpak/app");
        break;
    }
    Overrides& o = overrides();
    QMutexLocker lock(&o.mutex);
    if (o.systemRoot) {
        QString root = *o.systemRoot;
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
        return root + relative;
    }
    return relative;
}

void setSystemRootForTesting(const std::optional<QString>& root)
{
    Overrides& o = overrides();
    QMutexLocker lock(&o.mutex);
    o.systemRoot = root;
}

QString downloadsScanRoot()
{
    const QString home = homePath();
    const QString fallback = home + QStringLiteral("/Downloads");
    const QString p = standardizePath(downloadsPath());
    if (!p.startsWith(QLatin1Char('/')))
        return fallback;
    // The setting as written and the folder it really is (a link to home,
    // "$HOME/.", ...) must both lie strictly below home.
    if (isAtOrBelow(standardizePath(home), p))
        return fallback;
    // Resolved by their bytes: a name that is not text must not be taken
    // for a look-alike (or for nothing), or a link to home would pass.
    const QString realHome = realPathOf(home);
    const QString realDownloads = realPathOf(p);
    if (!realHome.isEmpty() && !realDownloads.isEmpty() && isAtOrBelow(realHome, realDownloads))
        return fallback;
    return p;
}

int buildNumber()
{
    return SWEEP_BUILD_NUMBER;
}

} // namespace Platform
