#include "safety/ProtectedPaths.h"

#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/Trash.h"

#include <algorithm>

namespace ProtectedPaths {

using Platform::isAtOrBelow;

QStringList protectedPrefixes()
{
    return Platform::protectedPlaces().prefixes;
}

QStringList homeProtectedSubpaths()
{
    return Platform::protectedPlaces().homeSubpaths;
}

QStringList protectedFolders()
{
    return Platform::protectedPlaces().folders;
}

namespace {

// A home folder two or more levels below a system folder (/var/home/name,
// /srv/users/name) is the user's own: what lies in it is judged by the
// home folder's rules, not by that system folder's.
bool homeDeepBelow(const QString& home, const QString& prefix, const QString& path)
{
    if (home.isEmpty() || prefix == QLatin1String("/") || !isAtOrBelow(path, home) || !isAtOrBelow(home, prefix))
        return false;
    return home.mid(prefix.size() + 1).count(QLatin1Char('/')) >= 1;
}

} // namespace

bool isProtected(const QString& path)
{
    const QString standardized = Platform::standardizePath(path);
    // Empty or relative: nothing this program could safely act on.
    if (standardized.isEmpty() || !standardized.startsWith(QLatin1Char('/')))
        return true;

    const Platform::ProtectedPlaces places = Platform::protectedPlaces();
    const QString home = Platform::homePath();
    for (const QString& prefix : places.prefixes) {
        if (isAtOrBelow(standardized, prefix) && !homeDeepBelow(home, prefix, standardized))
            return true;
    }
    if (places.folders.contains(standardized))
        return true;

    if (!home.isEmpty() && isAtOrBelow(standardized, home)) {
        QString rest;
        if (standardized != home)
            rest = home == QLatin1String("/") ? standardized.mid(1) : standardized.mid(home.size() + 1);
        for (const QString& sub : places.homeSubpaths) {
            if (isAtOrBelow(rest, sub))
                return true;
        }
    }

    // The desktop's own Trash folders, wherever they lie: items there are
    // only ever handled by the Trash engine.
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

Resolved resolve(const QStringList& alsoFolders)
{
    const QString home = Platform::homePath();
    Resolved resolved;
    QStringList& folders = resolved.folders;
    folders = alsoFolders;
    for (const QString& sub : homeProtectedSubpaths())
        folders.append(home + QLatin1Char('/') + sub);
    // Each real place as it is and as the places judged are written: below
    // the home folder, through the home folder as HOME names it.
    const qsizetype plain = folders.size();
    for (qsizetype i = 0; i < plain; ++i) {
        const QString real = Platform::FileWalker::realPath(folders.at(i));
        if (real.isEmpty())
            continue;
        for (const QString& form : {real, Platform::homeFormOf(real)}) {
            if (!folders.contains(form))
                folders.append(form);
        }
    }
    return resolved;
}

bool liesIn(const QString& place, const Resolved& resolved)
{
    return std::any_of(resolved.folders.cbegin(), resolved.folders.cend(),
                       [&place](const QString& folder) { return isAtOrBelow(place, folder); });
}

bool isProtected(const QString& place, const Resolved& resolved)
{
    return isProtected(place) || liesIn(place, resolved);
}

} // namespace ProtectedPaths
