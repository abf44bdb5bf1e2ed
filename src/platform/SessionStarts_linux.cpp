// What the desktop starts by itself: the programs the system's autostart
// entries start in this session, and the user units bound to the
// graphical session.

#include "platform/SessionPlaces_linux.h"

#include "platform/BoundedRead.h"
#include "platform/DesktopApps_linux.h"
#include "platform/PathBytes.h"
#include "platform/DesktopEntries.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/SystemdUnits.h"
#include "platform/XdgDirs.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Platform::SessionPlacesLinux {

namespace {

// Far more unit files than a system has in one folder.
constexpr qsizetype maxUnitsPerFolder = 5000;
constexpr const char* graphicalSession = "graphical-session.target";
// A KDE rc file is a few KiB.
constexpr qint64 maxRcSize = 1 << 20;

QStringList absoluteList(const QByteArray& variable, const QString& fallback)
{
    QString value = qEnvironmentVariable(variable.constData());
    if (value.isEmpty())
        value = fallback;
    QStringList out;
    for (const QString& d : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (d.startsWith(QLatin1Char('/')) && !out.contains(withoutTrailingSlash(d)))
            out.append(withoutTrailingSlash(d));
    }
    return out;
}

QStringList listOf(const QHash<QString, QString>& values, const QString& key)
{
    return values.value(key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops.append(d.trimmed());
    return desktops;
}

// OnlyShowIn and NotShowIn against the current desktops.
bool shownHere(const QHash<QString, QString>& values, const QStringList& desktops)
{
    if (values.contains(QStringLiteral("OnlyShowIn"))) {
        const QStringList only = listOf(values, QStringLiteral("OnlyShowIn"));
        bool shown = false;
        for (const QString& d : desktops)
            shown = shown || only.contains(d);
        if (!shown)
            return false;
    }
    const QStringList not_ = listOf(values, QStringLiteral("NotShowIn"));
    for (const QString& d : desktops) {
        if (not_.contains(d))
            return false;
    }
    return true;
}

// TryExec names a program that must be there: an absolute path, or a name
// on PATH.
bool tryExecPresent(const QHash<QString, QString>& values)
{
    const QString tryExec = values.value(QStringLiteral("TryExec")).trimmed();
    return tryExec.isEmpty() || !DesktopApps::findProgram(tryExec).isEmpty();
}

// KConfig's reading of a boolean: everything but false, no, off and 0.
bool kconfigTrue(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v != QLatin1String("false") && v != QLatin1String("no") && v != QLatin1String("off")
        && v != QLatin1String("0");
}

// The value of `key` in `[group]` of the user's rc file `name`
// ($XDG_CONFIG_HOME/name), as KConfig reads it (the last line of the key
// in the group wins; "key[$i]" carries flags, "key[de]" is another
// language's); nullopt when the file or the key is not there.
std::optional<QString> rcValue(const QString& name, const QString& group, const QString& key)
{
    if (name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
        return std::nullopt;
    BoundedReadOptions options;
    options.cap = maxRcSize;
    const FileRead read = readBoundedFile(XdgDirs::configHome() + QLatin1Char('/') + name, options);
    if (!read.ok())
        return std::nullopt;
    std::optional<QString> found;
    QString current;
    for (const QByteArray& raw : read.data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
            current = close > 0 ? line.mid(1, close - 1) : QString();
            continue;
        }
        if (current != group || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString k = line.left(eq).trimmed();
        const qsizetype bracket = k.indexOf(QLatin1Char('['));
        if (bracket >= 0) {
            if (k.mid(bracket + 1, 1) != QLatin1String("$"))
                continue;
            k.truncate(bracket);
        }
        if (k == key)
            found = line.mid(eq + 1);
    }
    return found;
}

// X-KDE-autostart-condition=rcfile:group:key:default, as Plasma judges it:
// a condition that is not of four parts, or names no file or no key, is
// met.
bool kdeConditionMet(const QHash<QString, QString>& values)
{
    const QString condition = values.value(QStringLiteral("X-KDE-autostart-condition")).trimmed();
    if (condition.isEmpty())
        return true;
    const QStringList parts = condition.split(QLatin1Char(':'));
    if (parts.size() < 4 || parts.at(0).isEmpty() || parts.at(2).isEmpty())
        return true;
    const bool fallback = parts.at(3).toLower() == QLatin1String("true");
    const std::optional<QString> value = rcValue(parts.at(0), parts.at(1), parts.at(2));
    return value ? kconfigTrue(*value) : fallback;
}

QString fileNameOf(const QString& word)
{
    return QFileInfo(word).fileName();
}

// The launchers an autostart Exec= may put in front of its program, and
// where each one's own words end: the index of the program word, or -1
// when the launcher starts none (or one cannot be told).
qsizetype afterEnv(const QStringList& words, qsizetype at)
{
    for (++at; at < words.size(); ++at) {
        const QString& word = words.at(at);
        // -u NAME and -C FOLDER take the next word; -S splits a string of
        // its own, which names no program here.
        if (word == QLatin1String("-u") || word == QLatin1String("-C") || word == QLatin1String("--unset")
            || word == QLatin1String("--chdir"))
            ++at;
        else if (word.startsWith(QLatin1String("-S")) || word.startsWith(QLatin1String("--split-string")))
            return -1;
        else if (word == QLatin1String("--"))
            return at + 1;
        else if (!word.startsWith(QLatin1Char('-')) && !word.contains(QLatin1Char('=')))
            return at;
    }
    return -1;
}

// Options of a launcher: those that take the next word as their value
// (short or long, a long one only without "=value"), the rest flags; the
// first word that is no option (or the one after "--") is the program.
qsizetype afterOptions(const QStringList& words, qsizetype at, const QStringList& valued)
{
    for (++at; at < words.size(); ++at) {
        const QString& word = words.at(at);
        if (word == QLatin1String("--"))
            return at + 1;
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-"))
            return at;
        if (valued.contains(word))
            ++at;
    }
    return -1;
}

qsizetype afterTimeout(const QStringList& words, qsizetype at)
{
    static const QStringList valued{QStringLiteral("-k"), QStringLiteral("-s"), QStringLiteral("--kill-after"),
                                    QStringLiteral("--signal")};
    const qsizetype duration = afterOptions(words, at, valued);
    // The duration comes first, then the program.
    return duration < 0 || duration + 1 >= words.size() ? -1 : duration + 1;
}

qsizetype afterIonice(const QStringList& words, qsizetype at)
{
    for (qsizetype i = at + 1; i < words.size() && words.at(i).startsWith(QLatin1Char('-')); ++i) {
        // -p, -P and -u act on processes already running: no program.
        for (const char* other : {"-p", "-P", "-u", "--pid", "--pgid", "--uid"}) {
            if (words.at(i).startsWith(QLatin1String(other)))
                return -1;
        }
    }
    static const QStringList valued{QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("--class"),
                                    QStringLiteral("--classdata")};
    return afterOptions(words, at, valued);
}

qsizetype afterXterm(const QStringList& words, qsizetype at)
{
    const qsizetype e = words.indexOf(QStringLiteral("-e"), at + 1);
    return e < 0 || e + 1 >= words.size() ? -1 : e + 1;
}

// The launchers an autostart Exec= may put in front of its program, by the
// names each goes by.
struct Launcher {
    QStringList names;
    // The options that take the next word as their value (afterOptions).
    QStringList valued;
    // Where its words end, for a launcher with rules of its own.
    qsizetype (*after)(const QStringList&, qsizetype) = nullptr;
};

const QList<Launcher>& launchers()
{
    static const QList<Launcher> table{
        {{QStringLiteral("env")}, {}, afterEnv},
        {{QStringLiteral("timeout")}, {}, afterTimeout},
        {{QStringLiteral("nice")}, {QStringLiteral("-n"), QStringLiteral("--adjustment")}},
        {{QStringLiteral("ionice")}, {}, afterIonice},
        {{QStringLiteral("firejail"), QStringLiteral("dbus-launch")}, {}},
        {{QStringLiteral("systemd-run")},
         {
             QStringLiteral("-u"), QStringLiteral("-p"), QStringLiteral("-E"), QStringLiteral("-M"),
             QStringLiteral("-H"), QStringLiteral("--unit"), QStringLiteral("--property"),
             QStringLiteral("--description"), QStringLiteral("--slice"), QStringLiteral("--setenv"),
             QStringLiteral("--uid"), QStringLiteral("--gid"), QStringLiteral("--nice"),
             QStringLiteral("--working-directory"), QStringLiteral("--service-type"), QStringLiteral("--machine"),
             QStringLiteral("--host"), QStringLiteral("--on-active"), QStringLiteral("--on-boot"),
             QStringLiteral("--on-startup"), QStringLiteral("--on-unit-active"),
             QStringLiteral("--on-unit-inactive"), QStringLiteral("--on-calendar"),
             QStringLiteral("--path-property"), QStringLiteral("--socket-property"),
             QStringLiteral("--timer-property"), QStringLiteral("--background"),
         }},
        {{QStringLiteral("kstart5"), QStringLiteral("kstart")},
         {QStringLiteral("--window"), QStringLiteral("--windowclass"), QStringLiteral("--desktop"),
          QStringLiteral("--type"), QStringLiteral("--application"), QStringLiteral("--url"),
          QStringLiteral("--service"), QStringLiteral("--activity")}},
        {{QStringLiteral("xterm"), QStringLiteral("uxterm")}, {}, afterXterm},
    };
    return table;
}

// Where the program of the launcher at words[at] stands; `at` itself when
// words[at] is no launcher.
qsizetype lookThrough(const QStringList& words, qsizetype at)
{
    const QString name = fileNameOf(words.at(at));
    for (const Launcher& launcher : launchers()) {
        if (launcher.names.contains(name))
            return launcher.after ? launcher.after(words, at) : afterOptions(words, at, launcher.valued);
    }
    return at;
}

// The device and inode of the file at path (links followed).
std::optional<std::pair<quint64, quint64>> fileId(const QString& path, bool* executable = nullptr)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(Platform::pathBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    if (executable)
        *executable = (st.st_mode & 0111) != 0;
    return std::pair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
}

// The program an autostart entry starts, as the session finds it.
std::optional<AutostartStart> startOf(const QHash<QString, QString>& values, const QString& entryPath)
{
    const QStringList words = startedWords(values, entryPath);
    if (words.isEmpty())
        return std::nullopt;
    const QString file = DesktopApps::findProgram(words.first());
    bool executable = false;
    const auto id = fileId(file, &executable);
    if (!id || !executable)
        return std::nullopt;
    AutostartStart start;
    start.entry = entryPath;
    start.program = QFileInfo(file).canonicalFilePath();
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

// Whether the user's own autostart folder holds an entry of that name,
// which the desktop starts in place of the system's.
bool userReplaces(const std::optional<QStringList>& own, const QString& name)
{
    return own && own->contains(name);
}

// The user unit folders, most important first.
QStringList userUnitFolders()
{
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        if (!folders.contains(folder))
            folders.append(folder);
    };
    add(XdgDirs::configHome() + QStringLiteral("/systemd/user"));
    for (const QString& d : absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        add(d + QStringLiteral("/systemd/user"));
    add(QStringLiteral("/etc/systemd/user"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        add(withoutTrailingSlash(runtime) + QStringLiteral("/systemd/user"));
    add(QStringLiteral("/run/systemd/user"));
    add(XdgDirs::dataHome() + QStringLiteral("/systemd/user"));
    for (const QString& d : XdgDirs::dataDirs())
        add(d + QStringLiteral("/systemd/user"));
    add(QStringLiteral("/usr/local/lib/systemd/user"));
    add(QStringLiteral("/usr/lib/systemd/user"));
    return folders;
}

// Whether a unit file's [Unit] group binds it to the graphical session
// (PartOf=, BindsTo= or Requisite= naming graphical-session.target).
bool boundToGraphicalSession(const QString& unitFile)
{
    const QStringList keys{QStringLiteral("PartOf"), QStringLiteral("BindsTo"), QStringLiteral("Requisite")};
    for (const auto& [key, value] : SystemdUnits::unitFileValues(unitFile, QStringLiteral("Unit"), keys)) {
        if (value.simplified().split(QLatin1Char(' ')).contains(QLatin1String(graphicalSession)))
            return true;
    }
    return false;
}

} // namespace

bool turnedOff(const QHash<QString, QString>& values)
{
    const QString gnome = values.value(QStringLiteral("X-GNOME-Autostart-enabled")).trimmed();
    return DesktopEntries::isTrue(values, QStringLiteral("Hidden"))
        || gnome.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool startsInThisSession(const QHash<QString, QString>& values)
{
    if (turnedOff(values))
        return false;
    const QString type = values.value(QStringLiteral("Type"));
    if (!type.isEmpty() && type != QLatin1String("Application"))
        return false;
    // AutostartCondition (GSettings, GNOME3 if-session, ...) needs the
    // settings database or the session's own state: counted as met.
    return shownHere(values, currentDesktops()) && tryExecPresent(values) && kdeConditionMet(values);
}

QStringList startedWords(const QHash<QString, QString>& values, const QString& entryPath)
{
    const QStringList words = DesktopApps::execArguments(values.value(QStringLiteral("Exec")),
                                                         values.value(QStringLiteral("Icon")), entryPath);
    qsizetype at = 0;
    // A few launchers in a row at most (env nice ionice program).
    for (int depth = 0; depth < 8 && at < words.size(); ++depth) {
        const qsizetype next = lookThrough(words, at);
        if (next < 0)
            return {};
        if (next == at)
            break;
        at = next;
    }
    if (at >= words.size() || words.at(at).isEmpty() || DesktopApps::isLauncherProgram(fileNameOf(words.at(at))))
        return {};
    return words.mid(at);
}

QList<AutostartStart> autostartStarts()
{
    const std::optional<QStringList> own = listFolderNames(XdgDirs::configHome() + QStringLiteral("/autostart"));
    QSet<QString> seen;
    QList<AutostartStart> starts;
    for (const QString& base : absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"))) {
        const QString folder = base + QStringLiteral("/autostart");
        const std::optional<QStringList> names = listFolderNames(folder);
        if (!names)
            continue;
        for (const QString& name : *names) {
            // The first folder that holds a name wins over the later ones.
            if (!name.endsWith(QLatin1String(".desktop")) || seen.contains(name))
                continue;
            seen.insert(name);
            if (userReplaces(own, name))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            const auto values = DesktopEntries::readMainGroup(path);
            if (!values || !startsInThisSession(*values))
                continue;
            if (const std::optional<AutostartStart> start = startOf(*values, path))
                starts.append(*start);
        }
    }
    return starts;
}

bool startedByAutostart(const QList<AutostartStart>& starts, const ProcessProgram& process)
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
    const auto begins = [](const QStringList& args, const QStringList& own) {
        return own.size() <= args.size() && args.mid(0, own.size()) == own;
    };
    for (const AutostartStart& start : starts) {
        const std::pair<quint64, quint64> id(start.device, start.inode);
        if (start.script) {
            for (int i = 0; i < 2; ++i) {
                if (interpreted && scriptIds[i] == id && begins(process.argv.mid(i + 2), start.arguments))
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
        if (begins(process.argv.mid(1), start.arguments))
            return true;
    }
    return false;
}

QSet<QString> graphicalSessionUnits()
{
    QSet<QString> units;
    for (const QString& folder : userUnitFolders()) {
        // Only the names of the links count: nothing in these folders is read.
        for (const char* kind : {".wants", ".requires"}) {
            const QString links = folder + QLatin1Char('/') + QLatin1String(graphicalSession) + QLatin1String(kind);
            for (const QString& name : listFolderNames(links).value_or(QStringList())) {
                if (name.endsWith(QLatin1String(".service")))
                    units.insert(name);
            }
        }
        const std::optional<QStringList> names = listFolderNames(folder);
        if (!names)
            continue;
        qsizetype read = 0;
        for (const QString& name : *names) {
            if (!name.endsWith(QLatin1String(".service")) || units.contains(name))
                continue;
            if (++read > maxUnitsPerFolder)
                break;
            if (boundToGraphicalSession(folder + QLatin1Char('/') + name))
                units.insert(name);
        }
    }
    return units;
}

QStringList unitsOfCgroups(const QList<QByteArray>& paths)
{
    QStringList units;
    for (const QByteArray& path : paths) {
        const QList<QByteArray> parts = path.split('/');
        qsizetype manager = -1;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts.at(i).startsWith("user@") && parts.at(i).endsWith(".service"))
                manager = i;
        }
        if (manager < 0)
            continue;
        // The deepest service below the user manager's cgroup.
        for (qsizetype i = parts.size() - 1; i > manager; --i) {
            if (!parts.at(i).endsWith(".service"))
                continue;
            const QString unit = QString::fromUtf8(parts.at(i));
            units.append(unit);
            const qsizetype at = unit.indexOf(QLatin1Char('@'));
            if (at > 0)
                units.append(unit.left(at + 1) + QStringLiteral(".service"));
            break;
        }
    }
    return units;
}

} // namespace Platform::SessionPlacesLinux
