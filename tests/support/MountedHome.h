#pragma once
// A file system mounted for a test and made its home folder: the test's
// own mount namespace, and the home variables pointed at the mount (a
// FixtureHome that lives meanwhile puts them back).

#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

namespace MountedHome {

// A mount namespace of the test's own where the system allows one: what
// the test mounts is seen by nothing else and goes with the test.
inline void enterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

// HOME and the base folders inside root, so that the Trash, Downloads
// and the autostart folder lie on it.
inline void pointHomeAt(const QString& root)
{
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/.cache")));
}

} // namespace MountedHome
