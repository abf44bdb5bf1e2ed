// What the system's autostart entries start in this session, and whether
// a process is the very instance the session started of one of them.

#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"

#include "platform/BoundedRead.h"
#include "platform/DesktopApps_linux.h"
#include "platform/DesktopEntries.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/XdgDirs.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace Platform::SessionPlacesLinux {

namespace Parts {

QStringList absoluteList(const QByteArray& variable, const QString& fallback)
{
    QString value = pathFromBytes(qgetenv(variable.constData()));
    if (value.isEmpty())
        value = fallback;
    QStringList out;
    for (const QString& d : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (d.startsWith(QLatin1Char('/')) && !out.contains(withoutTrailingSlash(d)))
            out.append(withoutTrailingSlash(d));
    }
    return out;
}

QString fileNameOf(const QString& word)
{
    return QFileInfo(word).fileName();
}

QStringList systemAutostartPaths(const std::function<QString(const QString& base)>& folderOf)
{
    const std::optional<QStringList> own = listFolderNames(XdgDirs::configHome() + QStringLiteral("/autostart"));
    QSet<QString> seen;
    QStringList paths;
    for (const QString& base : absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"))) {
        const QString folder = folderOf(base);
        std::optional<QStringList> names = listFolderNames(folder);
        if (!names)
            continue;
        std::sort(names->begin(), names->end());
        for (const QString& name : *names) {
            if (!name.endsWith(QLatin1String(".desktop")) || seen.contains(name))
                continue;
            seen.insert(name);
            if (!own || !own->contains(name))
                paths.append(folder + QLatin1Char('/') + name);
        }
    }
    return paths;
}

std::optional<std::pair<quint64, quint64>> fileId(const QString& path, bool* executable)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(Platform::pathBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    if (executable)
        *executable = (st.st_mode & 0111) != 0;
    return std::pair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
}

} // namespace Parts

namespace {

using Parts::fileId;
using Parts::fileNameOf;

// The program words[0] names with the rest as its arguments, as the
// session finds it.
std::optional<AutostartStart> startOfWords(const QStringList& words, const QString& entryPath)
{
    if (words.isEmpty())
        return std::nullopt;
    const QString file = DesktopApps::findProgram(words.first());
    bool executable = false;
    const auto id = fileId(file, &executable);
    if (!id || !executable)
        return std::nullopt;
    AutostartStart start;
    start.entry = entryPath;
    start.program = Platform::realPathOf(file);
    start.name = fileNameOf(words.first());
    start.device = id->first;
    start.inode = id->second;
    start.byName = fileNameOf(start.program) != start.name;
    BoundedReadOptions head;
    head.cap = 2;
    head.truncate = true;
    start.script = readBoundedFile(file, head).data == "#!";
    start.arguments = words.mid(1);
    return start;
}

// The programs an autostart entry starts: its program with its arguments
// and, where a launcher that stays stands in front (timeout, firejail,
// xterm -e), that launcher with the whole command.
QList<AutostartStart> startsOf(const QHash<QString, QString>& values, const QString& entryPath)
{
    QList<AutostartStart> starts;
    const QStringList words = execWordsOf(values, entryPath);
    const qsizetype at = Parts::programIndex(words);
    if (at < 0)
        return starts;
    if (const std::optional<AutostartStart> program = startOfWords(words.mid(at), entryPath))
        starts.append(*program);
    if (at > 0) {
        if (const std::optional<AutostartStart> launcher = startOfWords(words, entryPath))
            starts.append(*launcher);
    }
    return starts;
}

// Whether the process runs a launcher the entries look through.
bool isLaunching(const ProcessProgram& process)
{
    QString exe = process.exePath;
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    return Parts::isLaunchingName(fileNameOf(exe))
        || (!process.argv.isEmpty() && Parts::isLaunchingName(fileNameOf(process.argv.first())));
}

// Whether the entry puts a launcher that stays in front of its program
// (timeout, firejail, xterm -e): only then is the launcher's child the
// entry's program. A terminal the entry starts with no command of its own
// runs the user's shell, which is no program of the entry's.
bool entryKeepsALauncher(const SessionPlaces& places, const std::function<bool(const QString&)>& isEntry)
{
    for (const AutostartStart& start : places.autostart) {
        if (Parts::isLaunchingName(start.name) && isEntry(start.entry))
            return true;
    }
    return false;
}

// What GLib's launch (gnome-session's, and every GLib program's) marks its
// process with: the entry it was started from, and the pid it was started
// as. A child of that process inherits both; only the process itself (and
// what it has exec'd since) has its own pid there.
bool markedByLaunch(const SessionPlaces& places, const ProcessProgram& process, const ProcessReader& readProcess)
{
    if (process.launchedEntry.isEmpty() || !places.autostartEntries.contains(process.launchedEntry))
        return false;
    if (process.launchedPid == process.pid)
        return true;
    // The program a launcher that stays runs: the launcher is the marked
    // process, this its child.
    if (process.launchedPid <= 1 || process.launchedPid != process.parent
        || !entryKeepsALauncher(places, [&](const QString& entry) { return entry == process.launchedEntry; }))
        return false;
    const std::optional<ProcessProgram> parent = readProcess(process.parent);
    return parent && parent->launchedEntry == process.launchedEntry && parent->launchedPid == parent->pid
        && isLaunching(*parent);
}

// What systemd's autostart generator (Plasma's session) runs an entry in:
// a service of its own. Its first process (whose parent lies outside it:
// the user's service manager) is the entry's, and so is the program of a
// launcher that stays; what they start in turn is not.
bool markedByUnit(const SessionPlaces& places, const ProcessProgram& process, const ProcessReader& readProcess)
{
    for (const QString& unit : process.units) {
        if (!places.autostartUnits.contains(unit))
            continue;
        const std::optional<ProcessProgram> parent = readProcess(process.parent);
        if (!parent || !parent->units.contains(unit))
            return true;
        if (!isLaunching(*parent) || !entryKeepsALauncher(places, [&unit](const QString& entry) {
                return autostartUnitName(fileNameOf(entry)) == unit;
            }))
            return false;
        const std::optional<ProcessProgram> grandparent = readProcess(parent->parent);
        return !grandparent || !grandparent->units.contains(unit);
    }
    return false;
}

// Whether the process's command line is one an entry gives: the entry's
// file with exactly the entry's arguments; for a script's entry, an
// interpreter that runs that file (its first or second argument) with
// exactly those arguments after it.
bool runsAnEntrysCommand(const QList<AutostartStart>& starts, const ProcessProgram& process)
{
    if (starts.isEmpty() || process.argv.isEmpty())
        return false;
    QString exePath = process.exePath;
    const bool deleted = exePath.endsWith(QLatin1String(" (deleted)"));
    if (deleted)
        exePath.chop(10);
    // For a script: the files the first two arguments name (an interpreter
    // runs the script as its first argument, or its second after the one
    // argument of a "#!" line), read once.
    const bool interpreted = DesktopApps::isLauncherProgram(fileNameOf(exePath));
    std::optional<std::pair<quint64, quint64>> scriptIds[2];
    if (interpreted) {
        for (int i = 0; i < 2; ++i) {
            const QString word = process.argv.value(i + 1);
            if (word.startsWith(QLatin1Char('/')))
                scriptIds[i] = fileId(word);
        }
    }
    for (const AutostartStart& start : starts) {
        const std::pair<quint64, quint64> id(start.device, start.inode);
        if (start.script) {
            for (int i = 0; i < 2; ++i) {
                if (interpreted && scriptIds[i] == id && process.argv.mid(i + 2) == start.arguments)
                    return true;
            }
            continue;
        }
        // The executable is the entry's file: the same file, or (replaced
        // on disk by an update since it started) the one at its path.
        const bool same = process.exe == id || (deleted && exePath == start.program);
        if (!same)
            continue;
        if (start.byName && fileNameOf(process.argv.first()) != start.name)
            continue;
        if (process.argv.mid(1) == start.arguments)
            return true;
    }
    return false;
}

} // namespace

AutostartReading readAutostart()
{
    AutostartReading reading;
    for (const QString& path :
         Parts::systemAutostartPaths([](const QString& base) { return base + QStringLiteral("/autostart"); })) {
        const auto values = DesktopEntries::readMainGroup(path);
        if (!values || !startsInThisSession(*values))
            continue;
        reading.entries.insert(path);
        reading.units.insert(autostartUnitName(lastPathComponent(path)));
        reading.starts.append(startsOf(*values, path));
    }
    return reading;
}

bool startedByAutostart(const SessionPlaces& places, const ProcessProgram& process, const ProcessReader& readProcess)
{
    return markedByLaunch(places, process, readProcess) || markedByUnit(places, process, readProcess)
        || runsAnEntrysCommand(places.autostart, process);
}

} // namespace Platform::SessionPlacesLinux
