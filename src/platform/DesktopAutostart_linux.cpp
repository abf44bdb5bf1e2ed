#include "platform/DesktopAutostart.h"

#include "platform/DesktopEntries.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"
#include "platform/SystemdUnits.h"
#include "platform/XdgDirs.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <sys/stat.h>

namespace Platform::DesktopAutostart {

namespace {

// Whether the path leads to something, by its bytes (a dangling or looping
// link leads nowhere).
bool existsFollowingLinks(const QString& path)
{
    struct stat st {};
    return ::stat(pathBytes(path).constData(), &st) == 0;
}

QList<Entry> readAutostartFolder(const QString& folder, Kind kind)
{
    QList<Entry> entries;
    std::optional<QStringList> names = listFolderNames(folder);
    if (!names)
        return entries;
    std::sort(names->begin(), names->end());
    for (const QString& name : *names) {
        // Every name the session reads, dot-named ones too.
        if (!name.endsWith(QLatin1String(".desktop")))
            continue;
        Entry entry;
        entry.path = folder + QLatin1Char('/') + name;
        entry.label = name.chopped(8);
        entry.kind = kind;
        const FileRead read = DesktopEntries::readEntryFile(entry.path);
        const auto values = read.ok() ? DesktopEntries::parseMainGroup(read.data) : std::nullopt;
        // A file that could be read but holds no main group is no
        // autostart entry (a link to a private key, say): not listed.
        if (read.ok() && !values)
            continue;
        if (values) {
            entry.name = DesktopEntries::localizedName(*values);
            entry.detail = values->value(QStringLiteral("Exec")).trimmed();
            // The one answer the guard and the privacy check give too.
            entry.enabled = SessionPlacesLinux::startsInThisSession(*values);
        }
        // A link that leads nowhere (dangling, or looping) starts nothing;
        // a system entry that cannot be read (a pipe, a device, too large)
        // is not counted by the guard either.
        if (!values && (kind == Kind::systemFile || !existsFollowingLinks(entry.path)))
            entry.enabled = false;
        if (entry.name.isEmpty())
            entry.name = entry.label;
        if (entry.detail.isEmpty())
            entry.detail = QStringLiteral("自启项（无可用元数据）");
        entries.append(entry);
    }
    return entries;
}

QList<Entry> readUnits(const QString& folder, Kind kind)
{
    QList<Entry> entries;
    for (const SystemdUnits::Unit& unit : SystemdUnits::enabledUnits(folder)) {
        Entry entry;
        entry.name = unit.name;
        entry.label = unit.name;
        entry.path = unit.path;
        entry.detail = unit.command.isEmpty() ? QStringLiteral("systemd 单元") : unit.command;
        entry.kind = kind;
        entries.append(entry);
    }
    return entries;
}

} // namespace

QString userAutostartFolder()
{
    return XdgDirs::configHome() + QStringLiteral("/autostart");
}

QString userUnitFolder()
{
    return XdgDirs::configHome() + QStringLiteral("/systemd/user");
}

QList<Entry> userAutostartFiles()
{
    return readAutostartFolder(userAutostartFolder(), Kind::autostartFile);
}

QList<Entry> userEntries()
{
    QList<Entry> entries = userAutostartFiles();
    QList<Entry> units = readUnits(userUnitFolder(), Kind::userUnit);
    QStringList names;
    for (const Entry& u : units)
        names.append(u.name);
    const QHash<QString, bool> active = SystemdUnits::activeUserUnits(names);
    for (Entry& u : units)
        u.enabled = active.value(u.name, false);
    return entries + units;
}

QStringList userEntriesStartingHere()
{
    const QString folder = userAutostartFolder();
    std::optional<QStringList> names = listFolderNames(folder);
    if (!names)
        return {};
    std::sort(names->begin(), names->end());
    QStringList paths;
    for (const QString& name : *names) {
        if (!name.endsWith(QLatin1String(".desktop")))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const FileRead read = DesktopEntries::readEntryFile(path);
        if (read.ok()) {
            // A file without a main group is no autostart entry.
            const auto values = DesktopEntries::parseMainGroup(read.data);
            if (!values || !SessionPlacesLinux::startsInThisSession(*values))
                continue;
        } else if (!existsFollowingLinks(path)) {
            continue;
        }
        paths.append(path);
    }
    return paths;
}

QList<Entry> systemAgentEntries()
{
    // The folders the session reads, as the guard reads them: each
    // $XDG_CONFIG_DIRS folder (default /etc/xdg) with /autostart, the first
    // that holds a name winning over the later ones. An entry of the user's
    // folder with the same file name takes the system's place: the user's
    // is the one listed.
    const std::optional<QStringList> own = listFolderNames(userAutostartFolder());
    QSet<QString> seen;
    QList<Entry> entries;
    for (const QString& base : SessionPlacesLinux::Parts::absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"))) {
        const QString folder = base == QLatin1String("/etc/xdg") ? systemFolder(SystemFolder::XdgAutostart)
                                                                 : base + QStringLiteral("/autostart");
        const std::optional<QStringList> names = listFolderNames(folder);
        if (!names)
            continue;
        for (Entry& e : readAutostartFolder(folder, Kind::systemFile)) {
            const QString name = lastPathComponent(e.path);
            if (seen.contains(name) || (own && own->contains(name)))
                continue;
            // Read-only, each as it starts in this session.
            entries.append(e);
        }
        for (const QString& name : *names)
            seen.insert(name);
    }
    return entries;
}

QList<Entry> systemDaemonEntries()
{
    return readUnits(systemFolder(SystemFolder::SystemdSystem), Kind::systemUnit);
}

Change disableUnit(const QString& name)
{
    const SystemdUnits::Change change = SystemdUnits::disableUserUnit(name);
    return {change.ok, change.failure};
}

} // namespace Platform::DesktopAutostart
