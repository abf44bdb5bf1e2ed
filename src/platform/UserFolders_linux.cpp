#include "platform/UserFolders.h"

#include "platform/DesktopEntries.h"
#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/XdgDirs.h"

#include <QStandardPaths>

namespace Platform::native {

namespace {

// A base folder taken from a setting is used only strictly below home:
// one that names home or a folder above it would make its scan list (and
// its move accept) the whole home folder.
QString belowHome(const QString& folder, const QString& fallbackRelative)
{
    const QString home = homePath();
    const QString standardized = standardizePath(folder);
    if (!standardized.startsWith(QLatin1Char('/')) || isAtOrBelow(standardizePath(home), standardized))
        return home + fallbackRelative;
    const QString realHome = FileWalker::realPath(home);
    const QString realFolder = FileWalker::realPath(standardized);
    if (!realHome.isEmpty() && !realFolder.isEmpty() && isAtOrBelow(realHome, realFolder))
        return home + fallbackRelative;
    return standardized;
}

} // namespace

QString userCachesFolder()
{
    return belowHome(XdgDirs::cacheHome(), QStringLiteral("/.cache"));
}

namespace {

// This program's cache folder (Qt's CacheLocation: the organisation and
// application below the cache folder), under the cache folder read by its
// bytes: Qt builds the whole path from the home folder decoded as text.
QString ownCacheFolder()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (own.isEmpty() || generic.isEmpty() || !isAtOrBelow(own, generic))
        return own;
    return XdgDirs::cacheHome() + own.mid(generic.size());
}

} // namespace

bool isKeptCacheEntry(const QString& entryPath)
{
    const QString name = lastPathComponent(entryPath).toLower();
    if (name.startsWith(QLatin1String("tolvra")) || name.startsWith(QLatin1String("sweepbarrow")))
        return true;
    // What the desktop keeps in the caches folder and cannot rebuild (or
    // rebuilds only at a cost the user notices): the input method's
    // learned words (ibus, libpinyin's user_bigram.db), files received
    // over Bluetooth (obexd), the document portal's mount point (doc),
    // Cinnamon's copies of the wallpapers (wallpaper), the GNOME settings'
    // own cache (gnome-control-center) and Evolution's offline mail
    // (evolution).
    static const QStringList desktopKept = {QStringLiteral("ibus"),      QStringLiteral("obexd"),
                                            QStringLiteral("doc"),       QStringLiteral("wallpaper"),
                                            QStringLiteral("gnome-control-center"), QStringLiteral("evolution")};
    if (desktopKept.contains(name))
        return true;
    // An entry that holds this program's cache or the Trash (a setting may
    // put the data folder inside the caches folder).
    const QString entry = standardizePath(entryPath);
    for (const QString& kept : {ownCacheFolder(), trashFolder()}) {
        const QString standardized = standardizePath(kept);
        if (!standardized.isEmpty() && isAtOrBelow(standardized, entry))
            return true;
    }
    return false;
}

QList<LeftoverFolder> leftoverFolders()
{
    const QString home = homePath();
    return {
        LeftoverFolder{.path = home + QStringLiteral("/.var/app"), .applicationIdsOnly = false},
        LeftoverFolder{.path = belowHome(XdgDirs::configHome(), QStringLiteral("/.config")),
                       .applicationIdsOnly = true},
        LeftoverFolder{.path = belowHome(XdgDirs::dataHome(), QStringLiteral("/.local/share")),
                       .applicationIdsOnly = true},
    };
}

QSet<QString> installedApplicationIds()
{
    QSet<QString> ids = DesktopEntries::installedApplicationIds();
    // What starts at login is installed too, even without a menu entry.
    for (const QString& folder : {XdgDirs::configHome() + QStringLiteral("/autostart"),
                                  systemFolder(SystemFolder::XdgAutostart)}) {
        const QStringList folders = {folder};
        const std::optional<QStringList> names = listFolderNames(folder);
        if (!names)
            continue;
        for (const QString& name : *names) {
            if (name.endsWith(QLatin1String(".desktop")))
                ids.insert(DesktopEntries::desktopId(folder + QLatin1Char('/') + name, folders));
        }
    }
    return ids;
}

bool missingApplicationFolderIsUnreadable()
{
    return false;
}

QString appImagesFolder()
{
    return homePath() + QStringLiteral("/Applications");
}

QStringList trashFolders()
{
    QStringList folders;
    for (const QString& folder : {trashFolder(), trashFilesPath(), trashInfoPath(), homePath() + QStringLiteral("/.Trash")}) {
        if (folder.isEmpty())
            continue;
        const QString standardized = standardizePath(folder);
        if (!folders.contains(standardized))
            folders.append(standardized);
        const QString real = FileWalker::realPath(standardized);
        if (!real.isEmpty() && !folders.contains(real))
            folders.append(real);
    }
    return folders;
}

bool hasSearchIndex()
{
    return false;
}

AutostartStyle autostartStyle()
{
    return AutostartStyle::freedesktop;
}

} // namespace Platform::native
