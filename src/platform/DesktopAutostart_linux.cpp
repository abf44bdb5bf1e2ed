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

// The autostart entry at path, as listed; nullopt for a readable file
// that holds no main group.
std::optional<Entry> readAutostartEntry(const QString& path, Kind kind)
{
    Entry entry;
    entry.path = path;
    entry.label = lastPathComponent(path).chopped(8);
    entry.kind = kind;
    const FileRead read = DesktopEntries::readEntryFile(entry.path);
    const auto values = read.ok() ? DesktopEntries::parseMainGroup(read.data) : std::nullopt;
    // A file that could be read but holds no main group is no autostart
    // entry (a link to a private key, say): not listed.
    if (read.ok() && !values)
        return std::nullopt;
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
    return entry;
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
        if (std::optional<Entry> entry = readAutostartEntry(folder + QLatin1Char('/') + name, kind))
            entries.append(*entry);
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
    // The list's own judgement of each entry.
    QStringList paths;
    for (const Entry& entry : userAutostartFiles()) {
        if (entry.enabled)
            paths.append(entry.path);
    }
    return paths;
}

QList<Entry> systemAgentEntries()
{
    // The entries the guard reads, each read-only, as it starts in this
    // session (the default folder under the test root when one is set).
    QList<Entry> entries;
    const auto folderOf = [](const QString& base) {
        return base == QLatin1String("/etc/xdg") ? systemFolder(SystemFolder::XdgAutostart)
                                                 : base + QStringLiteral("/autostart");
    };
    for (const QString& path : SessionPlacesLinux::Parts::systemAutostartPaths(folderOf)) {
        if (std::optional<Entry> entry = readAutostartEntry(path, Kind::systemFile))
            entries.append(*entry);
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
