#include "platform/ProtectedPlacesResolve.h"

#include "platform/FileWalker.h"
#include "platform/LinkPlaces.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"

#include <algorithm>

#include <cerrno>
#include <sys/stat.h>

namespace Platform {

namespace {

// A folder that cannot be resolved whole and may still lead somewhere: a
// link, or a name that cannot be looked at. A plain folder that is not
// there leads nowhere.
bool leadsSomewhere(const QString& path)
{
    struct stat st {};
    if (::lstat(pathBytes(path).constData(), &st) == 0)
        return S_ISLNK(st.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

// Where a folder really leads: its real place, or, when it cannot be
// resolved whole, the place it leads to as far as its links can be read (a
// folder holding that place would take it along once it can be entered
// again). Empty when it leads nowhere.
QString realPlaceOf(const QString& folder)
{
    const QString real = realPathOf(folder);
    if (!real.isEmpty() || !leadsSomewhere(folder))
        return real;
    return placeLeadsTo(folder);
}

// A place as it is and as the places judged are written (below the home
// folder, through the home folder as HOME names it), added once each.
void addForms(QStringList& places, const QString& real, const ResolvedPlaces& resolved)
{
    for (const QString& form : {real, homeFormIn(real, resolved)}) {
        if (!form.isEmpty() && !places.contains(form))
            places.append(form);
    }
}

// Each folder's real place, added after the folders as written; with
// `pairs`, each folder as written beside every form of its real place.
void addRealPlaces(QStringList& folders, const ResolvedPlaces& resolved,
                   QList<QPair<QString, QString>>* pairs = nullptr)
{
    const qsizetype plain = folders.size();
    for (qsizetype i = 0; i < plain; ++i) {
        const QString written = folders.at(i);
        const QString real = realPlaceOf(written);
        addForms(folders, real, resolved);
        if (!pairs)
            continue;
        for (const QString& form : {real, homeFormIn(real, resolved)}) {
            if (!form.isEmpty() && form != written && !pairs->contains(qMakePair(written, form)))
                pairs->append(qMakePair(written, form));
        }
    }
}

bool anyAtOrBelow(const QStringList& folders, const QString& place)
{
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&place](const QString& folder) { return isAtOrBelow(folder, place); });
}

// The home folder shown as "~" in a place below it.
QString tildeForm(const QString& place, const ResolvedPlaces& resolved)
{
    for (const QString& home : {resolved.home, resolved.realHome}) {
        if (!home.isEmpty() && home != QLatin1String("/") && isAtOrBelow(place, home))
            return QStringLiteral("~") + place.mid(home.size());
    }
    return place;
}

// The key folders, where each really leads and where every link found in
// one leads; those that lead to the root folder or to home (or above)
// noted as such. A key place is protected with everything below it.
void addKeyPlaces(ResolvedPlaces& resolved, const QStringList& keyFolders)
{
    const auto leadsWide = [&resolved](const QString& place) {
        return place == QLatin1String("/") || isAtOrBelow(resolved.home, place)
            || isAtOrBelow(resolved.realHome, place);
    };
    const auto add = [&](const QString& asWritten, const QString& real) {
        if (real.isEmpty())
            return;
        addForms(resolved.keyPlaces, real, resolved);
        if (leadsWide(real))
            resolved.leadsWide.append({tildeForm(asWritten, resolved), tildeForm(real, resolved)});
    };
    for (const QString& sub : keyFolders) {
        const QString folder = resolved.home + QLatin1Char('/') + sub;
        resolved.keyFolders.append(folder);
        if (!resolved.keyPlaces.contains(folder))
            resolved.keyPlaces.append(folder);
        const QString real = realPlaceOf(folder);
        add(folder, real);
        if (real.isEmpty() || leadsWide(real))
            continue; // nothing to read, or everything below is kept already
        bool cutShort = false;
        for (const QString& place : linkPlacesBelow(folder, {}, &cutShort))
            add(folder, place);
        // Links left unread may lead anywhere: nothing is offered, as for
        // a key folder that leads to the root folder.
        if (cutShort) {
            addForms(resolved.keyPlaces, QStringLiteral("/"), resolved);
            resolved.leadsWide.append({tildeForm(folder, resolved), QStringLiteral("/"), true});
        }
    }
}

} // namespace

QString homeFormIn(const QString& realPath, const ResolvedPlaces& resolved)
{
    if (realPath.isEmpty() || resolved.realHome.isEmpty() || resolved.realHome == resolved.home
        || !isAtOrBelow(realPath, resolved.realHome))
        return realPath;
    return resolved.home + realPath.mid(resolved.realHome.size());
}

ResolvedPlaces resolveProtectedPlaces(const QStringList& alsoFolders)
{
    ResolvedPlaces resolved;
    const ProtectedPlaces places = protectedPlaces();
    resolved.home = homePath();
    const QString realHome = FileWalker::realPath(resolved.home);
    resolved.realHome = realHome.isEmpty() ? resolved.home : realHome;
    resolved.prefixes = places.prefixes;
    resolved.homeSubpaths = places.homeSubpaths;
    resolved.protectedFolders = places.folders;
    resolved.trashFiles = standardizePath(trashFilesPath());
    resolved.trashInfo = standardizePath(trashInfoPath());
    resolved.bundle = standardizePath(ownBundlePath());

    const QString& home = resolved.home;
    resolved.folders = alsoFolders;
    for (const QString& sub : places.homeSubpaths)
        resolved.folders.append(home + QLatin1Char('/') + sub);
    addRealPlaces(resolved.folders, resolved, &resolved.realPlaces);
    // Where the links in the key folders lead is protected as the folders
    // themselves are.
    addKeyPlaces(resolved, places.keyFolders);
    for (const QString& place : std::as_const(resolved.keyPlaces)) {
        if (!resolved.folders.contains(place))
            resolved.folders.append(place);
    }

    for (const UserFolder& folder : homeUserFolders())
        resolved.userFolders.append(home + QLatin1Char('/') + folder.relativePath);
    addRealPlaces(resolved.userFolders, resolved);

    resolved.kept = {home};
    if (resolved.realHome != home)
        resolved.kept.append(resolved.realHome);
    for (const QString& trash : trashFolders()) {
        if (!resolved.kept.contains(trash))
            resolved.kept.append(trash);
    }
    addRealPlaces(resolved.kept, resolved);
    return resolved;
}

bool liesInKeyPlace(const QString& place, const ResolvedPlaces& resolved)
{
    return std::any_of(resolved.keyPlaces.cbegin(), resolved.keyPlaces.cend(),
                       [&place](const QString& key) { return isAtOrBelow(place, key); });
}

bool liesInKeyFolderAsWritten(const QString& path, const ResolvedPlaces& resolved)
{
    return std::any_of(resolved.keyFolders.cbegin(), resolved.keyFolders.cend(),
                       [&path](const QString& key) { return path != key && isAtOrBelow(path, key); });
}

bool holdsProtectedPlace(const QString& place, const ResolvedPlaces& resolved)
{
    if (!place.startsWith(QLatin1Char('/')))
        return true;
    return anyAtOrBelow(resolved.folders, place) || anyAtOrBelow(resolved.userFolders, place)
        || anyAtOrBelow(resolved.kept, place) || liesInKeyPlace(place, resolved);
}

} // namespace Platform
