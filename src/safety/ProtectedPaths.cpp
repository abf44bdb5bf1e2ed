#include "safety/ProtectedPaths.h"

#include "platform/FileWalker.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"

#include <algorithm>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The fixed rules, read now or as a resolve took them.
struct Rules {
    const QStringList& prefixes;
    const QStringList& homeSubpaths;
    const QStringList& folders;
    const QString& home;
    const QString& trashFiles;
    const QString& trashInfo;
    const QString& bundle;
};

bool isProtectedBy(const QString& path, const Rules& rules)
{
    const QString standardized = Platform::standardizePath(path);
    // Empty or relative: nothing this program could safely act on.
    if (standardized.isEmpty() || !standardized.startsWith(QLatin1Char('/')))
        return true;

    const QString& home = rules.home;
    for (const QString& prefix : rules.prefixes) {
        if (isAtOrBelow(standardized, prefix) && !homeDeepBelow(home, prefix, standardized))
            return true;
    }
    if (rules.folders.contains(standardized))
        return true;

    if (!home.isEmpty() && isAtOrBelow(standardized, home)) {
        QString rest;
        if (standardized != home)
            rest = home == QLatin1String("/") ? standardized.mid(1) : standardized.mid(home.size() + 1);
        for (const QString& sub : rules.homeSubpaths) {
            if (isAtOrBelow(rest, sub))
                return true;
        }
    }

    // The desktop's own Trash folders, wherever they lie: items there are
    // only ever handled by the Trash engine.
    if (isAtOrBelow(standardized, rules.trashFiles) || isAtOrBelow(standardized, rules.trashInfo))
        return true;

    return !rules.bundle.isEmpty() && isAtOrBelow(standardized, rules.bundle);
}

// Where a path leads when it cannot be resolved whole: a folder on the way
// that cannot be searched (mode 000), or a link to a place not made yet.
// Each link that can be read is followed, relative to where it really
// lies; a name that cannot be looked at is taken as written below the
// place its folder leads to. Empty for a loop or a place that leads
// nowhere. The answer may name a place that does not exist: a folder
// holding it is kept all the same.
QString placeLeadsTo(const QString& path, int& steps)
{
    // Every step (a folder on the way or a link followed) counts: a loop,
    // however its links are laid out, ends.
    if (++steps > 256 || !path.startsWith(QLatin1Char('/')))
        return QString();
    if (const QString real = Platform::realPathOf(path); !real.isEmpty())
        return real;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString name = path.mid(slash + 1);
    if (name.isEmpty() || parent == path)
        return QString();
    const QString realParent = placeLeadsTo(parent, steps);
    if (realParent.isEmpty())
        return QString();
    const QString below = realParent == QLatin1String("/") ? realParent + name : realParent + QLatin1Char('/') + name;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(Platform::pathBytes(below).constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return Platform::standardizePath(below);
    target.truncate(n);
    const QString written = Platform::pathFromBytes(target);
    const QString next = written.startsWith(QLatin1Char('/')) ? written : realParent + QLatin1Char('/') + written;
    return placeLeadsTo(Platform::standardizePath(next), steps);
}

// A folder that cannot be resolved whole and may still lead somewhere: a
// link, or a name that cannot be looked at. A plain folder that is not
// there leads nowhere.
bool leadsSomewhere(const QString& path)
{
    struct stat st {};
    if (::lstat(Platform::pathBytes(path).constData(), &st) == 0)
        return S_ISLNK(st.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

// Each folder's real place as it is and as the places judged are written
// (below the home folder, through the home folder as HOME names it), added
// after the folders as written. A folder that cannot be resolved whole
// keeps the place it leads to as far as its links can be read: a folder
// holding that place would take it along once it can be entered again.
void addRealPlaces(QStringList& folders, const Resolved& resolved, QList<QPair<QString, QString>>* pairs = nullptr)
{
    const qsizetype plain = folders.size();
    for (qsizetype i = 0; i < plain; ++i) {
        QString real = Platform::realPathOf(folders.at(i));
        int steps = 0;
        if (real.isEmpty() && leadsSomewhere(folders.at(i)))
            real = placeLeadsTo(folders.at(i), steps);
        if (real.isEmpty())
            continue;
        for (const QString& form : {real, homeForm(real, resolved)}) {
            if (!folders.contains(form))
                folders.append(form);
            if (pairs && form != folders.at(i) && !pairs->contains(qMakePair(folders.at(i), form)))
                pairs->append(qMakePair(folders.at(i), form));
        }
    }
}

bool anyAtOrBelow(const QStringList& folders, const QString& place)
{
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&place](const QString& folder) { return isAtOrBelow(folder, place); });
}

} // namespace

bool isProtected(const QString& path)
{
    const Platform::ProtectedPlaces places = Platform::protectedPlaces();
    const QString home = Platform::homePath();
    const QString trashFiles = Platform::standardizePath(Platform::trashFilesPath());
    const QString trashInfo = Platform::standardizePath(Platform::trashInfoPath());
    const QString bundle = Platform::standardizePath(Platform::ownBundlePath());
    return isProtectedBy(path, Rules{places.prefixes, places.homeSubpaths, places.folders, home, trashFiles,
                                     trashInfo, bundle});
}

QString homeForm(const QString& realPath, const Resolved& resolved)
{
    if (realPath.isEmpty() || resolved.realHome.isEmpty() || resolved.realHome == resolved.home
        || !isAtOrBelow(realPath, resolved.realHome))
        return realPath;
    return resolved.home + realPath.mid(resolved.realHome.size());
}

Resolved resolve(const QStringList& alsoFolders)
{
    Resolved resolved;
    const Platform::ProtectedPlaces places = Platform::protectedPlaces();
    resolved.home = Platform::homePath();
    const QString realHome = Platform::FileWalker::realPath(resolved.home);
    resolved.realHome = realHome.isEmpty() ? resolved.home : realHome;
    resolved.prefixes = places.prefixes;
    resolved.homeSubpaths = places.homeSubpaths;
    resolved.protectedFolders = places.folders;
    resolved.trashFiles = Platform::standardizePath(Platform::trashFilesPath());
    resolved.trashInfo = Platform::standardizePath(Platform::trashInfoPath());
    resolved.bundle = Platform::standardizePath(Platform::ownBundlePath());

    const QString& home = resolved.home;
    resolved.folders = alsoFolders;
    for (const QString& sub : places.homeSubpaths)
        resolved.folders.append(home + QLatin1Char('/') + sub);
    addRealPlaces(resolved.folders, resolved, &resolved.realPlaces);

    for (const Platform::UserFolder& folder : Platform::homeUserFolders())
        resolved.userFolders.append(home + QLatin1Char('/') + folder.relativePath);
    addRealPlaces(resolved.userFolders, resolved);

    resolved.kept = {home};
    if (resolved.realHome != home)
        resolved.kept.append(resolved.realHome);
    for (const QString& trash : Platform::trashFolders()) {
        if (!resolved.kept.contains(trash))
            resolved.kept.append(trash);
    }
    addRealPlaces(resolved.kept, resolved);
    return resolved;
}

bool liesIn(const QString& place, const Resolved& resolved)
{
    return std::any_of(resolved.folders.cbegin(), resolved.folders.cend(),
                       [&place](const QString& folder) { return isAtOrBelow(place, folder); });
}

bool isProtected(const QString& place, const Resolved& resolved)
{
    const Rules rules{resolved.prefixes, resolved.homeSubpaths, resolved.protectedFolders, resolved.home,
                      resolved.trashFiles, resolved.trashInfo, resolved.bundle};
    return isProtectedBy(place, rules) || liesIn(place, resolved);
}

bool holdsProtected(const QString& place, const Resolved& resolved)
{
    if (!place.startsWith(QLatin1Char('/')))
        return true;
    return anyAtOrBelow(resolved.folders, place) || anyAtOrBelow(resolved.userFolders, place)
        || anyAtOrBelow(resolved.kept, place);
}

QString protectedFolderLyingAt(const QString& place, const Resolved& resolved)
{
    for (const QPair<QString, QString>& pair : resolved.realPlaces) {
        if (pair.second == place)
            return pair.first;
    }
    return QString();
}

bool holdsUserFolder(const QString& place, const Resolved& resolved)
{
    return place.startsWith(QLatin1Char('/')) && anyAtOrBelow(resolved.userFolders, place);
}

bool liesInUserFolder(const QString& place, const Resolved& resolved)
{
    return std::any_of(resolved.userFolders.cbegin(), resolved.userFolders.cend(), [&place](const QString& folder) {
        return place != folder && isAtOrBelow(place, folder);
    });
}

} // namespace ProtectedPaths
