#include "platform/Platform.h"

#include "platform/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>
#ifdef Q_OS_MACOS
#include <mach-o/dyld.h>
#endif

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

// The running executable, read once. The engines ask for it from their
// worker threads, so it is not taken from QCoreApplication, whose cached
// copy is filled in without a lock.
QString readRunningExecutable()
{
#ifdef Q_OS_MACOS
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> raw(size_t(size) + 1, '\0');
    if (_NSGetExecutablePath(raw.data(), &size) == 0) {
        char resolved[PATH_MAX + 1];
        if (::realpath(raw.data(), resolved))
            return QFile::decodeName(resolved);
        return QFile::decodeName(raw.data());
    }
#else
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n > 0)
        return QFile::decodeName(QByteArray(buffer, int(n)));
#endif
    return QString();
}

QString runningExecutable()
{
    static const QString executable = readRunningExecutable();
    return executable;
}

} // namespace

QString homePath()
{
    return withoutTrailingSlash(QDir::homePath());
}

QString ownBundlePath()
{
    {
        Overrides& o = overrides();
        QMutexLocker lock(&o.mutex);
        if (o.ownBundle)
            return *o.ownBundle;
    }
    const QString exe = runningExecutable();
#ifdef Q_OS_MACOS
    // .../Name.app/Contents/MacOS/Name -> .../Name.app
    const QString marker = QStringLiteral(".app/Contents/MacOS/");
    const int at = exe.lastIndexOf(marker);
    if (at > 0)
        return exe.left(at + 4);
#endif
    return exe;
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
#ifdef Q_OS_MACOS
        return QStringLiteral("/usr/sbin/lsof");
#else
        return QStringLiteral("/usr/bin/lsof");
#endif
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

QString downloadsPath()
{
#ifdef Q_OS_MACOS
    return homePath() + QStringLiteral("/Downloads");
#else
    QString p = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (p.isEmpty())
        p = homePath() + QStringLiteral("/Downloads");
    return withoutTrailingSlash(p);
#endif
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
    const QString realHome = QFileInfo(home).canonicalFilePath();
    const QString realDownloads = QFileInfo(p).canonicalFilePath();
    if (!realHome.isEmpty() && !realDownloads.isEmpty() && isAtOrBelow(realHome, realDownloads))
        return fallback;
    return p;
}

int buildNumber()
{
    return SWEEP_BUILD_NUMBER;
}

QString systemName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

} // namespace Platform
