/*
 * Decides whether a path must never be moved or deleted, either against rules read from the
 * platform on each call or against a Resolved value taken once for a batch. Both isProtected
 * overloads build a Rules view and pass it to isProtectedBy, which tries system prefixes, folders
 * protected by themselves, home subpaths, the Trash folders and the program's bundle, in that
 * order. The resolved overload also tests the resolved folders through liesIn. The remaining
 * queries scan the lists of a Resolved value or pass it on to Platform functions.
 */
#include "safety/ProtectedPaths.h"

#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/ProtectedPlacesResolve.h"
#include "platform/Trash.h"

#include <algorithm>


namespace ProtectedPaths {

using Platform::isAtOrBelow;

// Each of these three reads the platform's places afresh and returns one of its lists.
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
    // The root prefix never exempts anything, and neither does an empty home or a path outside
    // home.
    if (home.isEmpty() || prefix == QLatin1String("/") || !isAtOrBelow(path, home) || !isAtOrBelow(home, prefix))
        return false;
    // Home /var/home/ann under prefix /var leaves "home/ann", which holds a slash, so
    // /var/home/ann/x is judged by home's rules; home /home/ann under /home leaves "ann", which
    // holds none, and the prefix still applies.
    return home.mid(prefix.size() + 1).count(QLatin1Char('/')) >= 1;
}

} // namespace

namespace {

// The fixed rules, read now or as a resolve took them.
struct Rules {
    // References only: a Rules value must not outlive the strings it names, which both callers
    // keep alive for the whole call.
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
    // Everything below compares the standardised form, so a path such as "a/../b" is judged as the
    // place it names.
    const QString standardized = Platform::standardizePath(path);
    // Empty or relative: nothing this program could safely act on.
    if (standardized.isEmpty() || !standardized.startsWith(QLatin1Char('/')))
        return true;

    const QString& home = rules.home;
    for (const QString& prefix : rules.prefixes) {
        if (isAtOrBelow(standardized, prefix) && !homeDeepBelow(home, prefix, standardized))
            return true;
    }
    // An exact match only: a folder on this list is protected itself, not what lies below it.
    if (rules.folders.contains(standardized))
        return true;

    if (!home.isEmpty() && isAtOrBelow(standardized, home)) {
        QString rest;
        // Home /home/ann and path /home/ann/.ssh/id give rest ".ssh/id", which lies below sub
        // ".ssh"; with home "/" only the leading slash is dropped.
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

    // An empty bundle path protects nothing.
    return !rules.bundle.isEmpty() && isAtOrBelow(standardized, rules.bundle);
}

} // namespace

bool isProtected(const QString& path)
{
    // The trash and bundle paths are standardised so they compare like the standardised path they
    // are tested against.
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
    return Platform::homeFormIn(realPath, resolved);
}

Resolved resolve(const QStringList& alsoFolders)
{
    return Platform::resolveProtectedPlaces(alsoFolders);
}

QString leadsWideText(const Resolved& resolved)
{
    QStringList lines;
    for (const KeyFolderLeadsWide& wide : resolved.leadsWide) {
        // A folder holding home is named as HOME writes it: shown as the
        // rows show a name (a byte that is not text as "\xNN", on one line).
        const QString folder = Platform::shownPath(wide.folder);
        // An unread folder gets the note that nothing in it is listed; otherwise the note names
        // where it leads.
        const QString line = wide.unread
            ? QStringLiteral("受保护目录 ") + folder
                + QStringLiteral(" 中的项目过多，其中的链接未能读完，任何内容均不会列出或移动")
            : QStringLiteral("受保护目录 ") + folder + QStringLiteral(" 指向 ") + Platform::shownPath(wide.leadsTo)
                + QStringLiteral("，其下的内容均不会列出或移动");
        // Two entries that give the same note show it once, in the order first met.
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

bool liesIn(const QString& place, const Resolved& resolved)
{
    // The place is compared as given and is not standardised here.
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
    return Platform::holdsProtectedPlace(place, resolved);
}

bool liesInKeyPlace(const QString& place, const Resolved& resolved)
{
    // An empty place is never in a key place, and the platform is not asked.
    return !place.isEmpty() && Platform::liesInKeyPlace(place, resolved);
}

QString protectedFolderLyingAt(const QString& place, const Resolved& resolved)
{
    // Each pair is (folder as written, real place); the first pair whose real place equals the
    // given place decides.
    for (const QPair<QString, QString>& pair : resolved.realPlaces) {
        if (pair.second == place)
            return pair.first;
    }
    return QString();
}

bool holdsUserFolder(const QString& place, const Resolved& resolved)
{
    // A place that is not absolute holds no user folder here, unlike holdsProtected.
    return place.startsWith(QLatin1Char('/'))
        && std::any_of(resolved.userFolders.cbegin(), resolved.userFolders.cend(),
                       [&place](const QString& folder) { return isAtOrBelow(folder, place); });
}

bool liesInUserFolder(const QString& place, const Resolved& resolved)
{
    return std::any_of(resolved.userFolders.cbegin(), resolved.userFolders.cend(), [&place](const QString& folder) {
        // A place equal to a user folder is not inside it; only places strictly below it count.
        return place != folder && isAtOrBelow(place, folder);
    });
}

} // namespace ProtectedPaths
