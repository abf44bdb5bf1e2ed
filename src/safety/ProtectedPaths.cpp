#include "safety/ProtectedPaths.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"

namespace ProtectedPaths {

using Platform::isAtOrBelow;

const QStringList& protectedPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/Applications"),
        QStringLiteral("/bin"),    QStringLiteral("/sbin"),    QStringLiteral("/usr"),
        QStringLiteral("/private"), QStringLiteral("/dev"),    QStringLiteral("/Volumes"),
        QStringLiteral("/cores"),  QStringLiteral("/opt"),     QStringLiteral("/etc"),
        QStringLiteral("/var"),    QStringLiteral("/tmp"),
    };
    return prefixes;
}

const QStringList& homeProtectedSubpaths()
{
    static const QStringList subpaths = {
        QStringLiteral("Library"), QStringLiteral(".Trash"), QStringLiteral(".ssh"), QStringLiteral(".aws"),
        QStringLiteral(".kube"),   QStringLiteral(".git"),   QStringLiteral(".svn"),
    };
    return subpaths;
}

bool isProtected(const QString& path)
{
    const QString standardized = Platform::standardizePath(path);
    // Empty or relative: nothing this program could safely act on.
    if (standardized.isEmpty() || !standardized.startsWith(QLatin1Char('/')))
        return true;

    for (const QString& prefix : protectedPrefixes()) {
        if (isAtOrBelow(standardized, prefix))
            return true;
    }

    const QString home = Platform::homePath();
    if (!home.isEmpty() && isAtOrBelow(standardized, home)) {
        QString rest;
        if (standardized != home)
            rest = home == QLatin1String("/") ? standardized.mid(1) : standardized.mid(home.size() + 1);
        for (const QString& sub : homeProtectedSubpaths()) {
            if (isAtOrBelow(rest, sub))
                return true;
        }
    }

    // The desktop's own Trash folders (on macOS ~/.Trash, covered above):
    // items there are only ever handled by the Trash engine.
    if (isAtOrBelow(standardized, Platform::standardizePath(Platform::trashFilesPath()))
        || isAtOrBelow(standardized, Platform::standardizePath(Platform::trashInfoPath())))
        return true;

    const QString bundle = Platform::standardizePath(Platform::ownBundlePath());
    return !bundle.isEmpty() && isAtOrBelow(standardized, bundle);
}

bool isProtected(const QUrl& url)
{
    if (!url.isLocalFile())
        return true;
    return isProtected(url.toLocalFile());
}

} // namespace ProtectedPaths
