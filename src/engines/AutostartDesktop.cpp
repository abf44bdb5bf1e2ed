#include "engines/AutostartDesktop.h"

#include "engines/AutostartScanner.h"
#include "engines/SweepFs.h"
#include "platform/DesktopAutostart.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"
#include "platform/UserFolders.h"

namespace AutostartDesktop {

namespace {

using Platform::DesktopAutostart::Kind;

bool isFreedesktopInUse()
{
    return Platform::autostartStyle() == Platform::AutostartStyle::freedesktop;
}

AutostartSource sourceOf(Kind kind)
{
    switch (kind) {
    case Kind::autostartFile:
    case Kind::userUnit:
        return AutostartSource::userAgent;
    case Kind::systemFile:
        return AutostartSource::systemAgent;
    case Kind::systemUnit:
        break;
    }
    return AutostartSource::systemDaemon;
}


// What a user item of the freedesktop desktop is, judged from its path
// alone: an autostart entry directly in the user's autostart folder, or a
// unit file (or its enabling link in a ".wants" or ".requires" folder) of
// the user's unit folder whose name is the item's label.
enum class UserItem { none, autostartFile, unit };

UserItem userItemKind(const AutostartItem& item)
{
    if (item.path.contains(QChar(u'\0')) || !item.path.startsWith(QLatin1Char('/')))
        return UserItem::none;
    const QString path = Platform::standardizePath(item.path);
    const QString name = Platform::lastPathComponent(path);
    const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (name == QLatin1String(".") || name == QLatin1String("..") || !AutostartScanner::entryFolderIsSafe(path))
        return UserItem::none;
    // The desktop starts a dot-named entry as any other: it is the user's
    // to disable or remove.
    const QString autostart = Platform::standardizePath(Platform::DesktopAutostart::userAutostartFolder());
    if (!autostart.isEmpty() && parent == autostart && name.endsWith(QLatin1String(".desktop")))
        return UserItem::autostartFile;
    const QString units = Platform::standardizePath(Platform::DesktopAutostart::userUnitFolder());
    if (units.isEmpty() || name.startsWith(QLatin1Char('.')) || name != item.label)
        return UserItem::none;
    if (parent == units)
        return UserItem::unit;
    const QString grand = parent.left(parent.lastIndexOf(QLatin1Char('/')));
    const QString sub = Platform::lastPathComponent(parent);
    if (grand == units && (sub.endsWith(QLatin1String(".wants")) || sub.endsWith(QLatin1String(".requires"))))
        return UserItem::unit;
    return UserItem::none;
}

// The user folder a user item is moved from.
QString userFolderOf(UserItem kind)
{
    return Platform::standardizePath(kind == UserItem::unit ? Platform::DesktopAutostart::userUnitFolder()
                                                            : Platform::DesktopAutostart::userAutostartFolder());
}

// The identities of the entries of the user folders (the unit folder's
// ".wants" and ".requires" folders included) and of the folders, keyed by
// standardised path. Taken before the entries are read, so that an entry
// changed while or after it is read is no longer the one listed.
QHash<QString, EntryIdentity> userEntryIdentities()
{
    QHash<QString, EntryIdentity> identities;
    const auto note = [&identities](const QString& folder, bool withSubfolders) {
        if (folder.isEmpty())
            return;
        const std::optional<QStringList> names = Platform::listFolderNames(folder);
        for (const QString& name : names.value_or(QStringList())) {
            const QString path = folder + QLatin1Char('/') + name;
            identities.insert(path, Platform::entryIdentityOf(path));
            if (withSubfolders && (name.endsWith(QLatin1String(".wants")) || name.endsWith(QLatin1String(".requires")))) {
                for (const QString& sub : Platform::listFolderNames(path).value_or(QStringList()))
                    identities.insert(path + QLatin1Char('/') + sub, Platform::entryIdentityOf(path + QLatin1Char('/') + sub));
            }
        }
    };
    note(userFolderOf(UserItem::autostartFile), false);
    note(userFolderOf(UserItem::unit), true);
    return identities;
}

QList<AutostartItem> listItems()
{
    const QHash<QString, EntryIdentity> before = userEntryIdentities();
    const FolderIdentity autostartFolder = Platform::folderIdentityOf(userFolderOf(UserItem::autostartFile));
    const FolderIdentity unitFolder = Platform::folderIdentityOf(userFolderOf(UserItem::unit));
    QList<AutostartItem> items;
    const auto add = [&items](const QList<Platform::DesktopAutostart::Entry>& entries) {
        for (const auto& e : entries)
            items.append(AutostartItem(e.name, e.label, e.path, sourceOf(e.kind), e.detail, e.enabled));
    };
    add(Platform::DesktopAutostart::userEntries());
    add(Platform::DesktopAutostart::systemAgentEntries());
    add(Platform::DesktopAutostart::systemDaemonEntries());
    // What a removal is held to: the entry and the user folder it lies in.
    for (AutostartItem& item : items) {
        const UserItem kind = userItemKind(item);
        if (kind == UserItem::none)
            continue;
        // An entry that was not there before it was read has no identity:
        // it is never removed as listed.
        item.identity = before.value(Platform::standardizePath(item.path));
        item.folder = kind == UserItem::unit ? unitFolder : autostartFolder;
    }
    return items;
}

AutostartActionResult outsideUserFolders(const QString& path)
{
    return AutostartActionResult(false, QStringLiteral("操作失败：路径不在用户自启目录内：") + path);
}

AutostartActionResult disableItem(const AutostartItem& item)
{
    const UserItem kind = userItemKind(item);
    if (kind == UserItem::none)
        return outsideUserFolders(item.path);
    // Nothing is written or turned off for an item that is not the one
    // listed: the same check as a removal's.
    if (const QString refusal = AutostartScanner::changedSinceListed(item, userFolderOf(kind),
                                                                     Platform::DesktopAutostart::notDisabled);
        !refusal.isEmpty())
        return AutostartActionResult(false, QStringLiteral("禁用 ") + item.name + QStringLiteral(" 失败：") + refusal);
    switch (kind) {
    case UserItem::autostartFile: {
        // Written on what is held, compared with the listing once more.
        const auto change = Platform::DesktopAutostart::hideEntry(Platform::standardizePath(item.path),
                                                                  item.folder, item.identity);
        if (!change.ok)
            return AutostartActionResult(false, QStringLiteral("禁用 ") + item.name + QStringLiteral(" 失败：")
                                                    + change.failure);
        return AutostartActionResult(true, QStringLiteral("已禁用 ") + item.name
                                               + QStringLiteral("（自启文件保留，可随时恢复）"));
    }
    case UserItem::unit: {
        const auto change = Platform::DesktopAutostart::disableUnit(item.label);
        if (!change.ok)
            return AutostartActionResult(false, QStringLiteral("禁用 ") + item.label
                                                    + QStringLiteral(" 失败：") + change.failure);
        return AutostartActionResult(true, QStringLiteral("已禁用 ") + item.name
                                               + QStringLiteral("（单元文件保留，可随时恢复）"));
    }
    case UserItem::none:
        break;
    }
    return outsideUserFolders(item.path);
}

AutostartActionResult removeItem(const AutostartItem& item)
{
    const UserItem kind = userItemKind(item);
    if (kind == UserItem::none)
        return outsideUserFolders(item.path);
    const QString path = Platform::standardizePath(item.path);
    // Nothing is disabled for an item that is not the one listed.
    if (const QString refusal = AutostartScanner::changedSinceListed(item, userFolderOf(kind),
                                                                     Platform::DesktopAutostart::notRemoved);
        !refusal.isEmpty())
        return AutostartActionResult(false, QStringLiteral("移入回收站失败：") + refusal);
    if (kind == UserItem::unit) {
        const auto change = Platform::DesktopAutostart::disableUnit(item.label);
        if (!change.ok)
            return AutostartActionResult(false, QStringLiteral("禁用 ") + item.label
                                                    + QStringLiteral(" 失败：") + change.failure);
        // Disabling removes an enabling link itself; nothing is left to move.
        if (!SweepFs::existsNoFollow(path))
            return AutostartActionResult(true, QStringLiteral("已禁用并移除 ") + item.name);
    }
    // Moved from the user folder it was judged in, through no link below it.
    const QString root = userFolderOf(kind);
    const QString failure = AutostartScanner::moveListedToTrash(
        item, root,
        [&](const Platform::HeldItem& held) {
            if (!AutostartScanner::heldPlaceIsSafe(held, root))
                return QStringLiteral("路径不在用户自启目录内：") + item.path;
            return QString();
        },
        QStringLiteral("路径不在用户自启目录内："));
    if (!failure.isEmpty())
        return AutostartActionResult(false, failure);
    return AutostartActionResult(true, QStringLiteral("已将 ") + item.name
                                           + (kind == UserItem::unit ? QStringLiteral(" 的单元文件")
                                                                     : QStringLiteral(" 的自启文件"))
                                           + QStringLiteral("移入回收站（可恢复）"));
}

} // namespace

bool isInUse()
{
    return isFreedesktopInUse();
}

QList<AutostartItem> items()
{
    return listItems();
}

AutostartActionResult disable(const AutostartItem& item)
{
    return disableItem(item);
}

AutostartActionResult remove(const AutostartItem& item)
{
    return removeItem(item);
}

} // namespace AutostartDesktop
