// What the desktop starts by itself: the programs of the system's
// autostart entries for the current desktop, and the user units bound to
// the graphical session.

#include "platform/SessionPlaces_linux.h"

#include "platform/DesktopApps_linux.h"
#include "platform/DesktopEntries.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/SystemdUnits.h"
#include "platform/XdgDirs.h"

#include <QFileInfo>

namespace Platform::SessionPlacesLinux {

namespace {

// Far more unit files than a system has in one folder.
constexpr qsizetype maxUnitsPerFolder = 5000;
constexpr const char* graphicalSession = "graphical-session.target";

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

bool isFalse(const QHash<QString, QString>& values, const QString& key)
{
    return values.value(key).trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

// Whether an autostart entry starts its program on this desktop.
bool startsHere(const QHash<QString, QString>& values, const QStringList& desktops)
{
    if (DesktopEntries::isTrue(values, QStringLiteral("Hidden"))
        || isFalse(values, QStringLiteral("X-GNOME-Autostart-enabled")))
        return false;
    const QString type = values.value(QStringLiteral("Type"));
    if (!type.isEmpty() && type != QLatin1String("Application"))
        return false;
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

// The file name of the program an Exec= value runs: its first word, or
// for "env [-options] [NAME=value]... program" the program env runs.
// Empty for a shell, an interpreter or another launcher, which names no
// program of its own.
QString programOf(const QString& exec)
{
    const QStringList words = DesktopApps::execWords(exec);
    qsizetype at = 0;
    if (QFileInfo(words.value(0)).fileName() == QLatin1String("env")) {
        for (at = 1; at < words.size(); ++at) {
            const QString& word = words.at(at);
            // -u NAME and -C FOLDER take the next word; -S splits a string
            // of its own, which names no program here.
            if (word == QLatin1String("-u") || word == QLatin1String("-C"))
                ++at;
            else if (word.startsWith(QLatin1String("-S")) || word.startsWith(QLatin1String("--split-string")))
                return QString();
            else if (!word.startsWith(QLatin1Char('-')) && !word.contains(QLatin1Char('=')))
                break;
        }
    }
    const QString program = QFileInfo(words.value(at)).fileName();
    return DesktopApps::isLauncherProgram(program) ? QString() : program;
}

// Whether the user's own entry of that name turns the system's off.
bool userTurnedOff(const QString& name)
{
    const QString path = XdgDirs::configHome() + QStringLiteral("/autostart/") + name;
    const std::optional<QHash<QString, QString>> values = DesktopEntries::readMainGroup(path);
    return values
        && (DesktopEntries::isTrue(*values, QStringLiteral("Hidden"))
            || isFalse(*values, QStringLiteral("X-GNOME-Autostart-enabled")));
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

QSet<QString> autostartPrograms()
{
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops.append(d.trimmed());
    QSet<QString> seen, programs;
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
            const auto values = DesktopEntries::readMainGroup(folder + QLatin1Char('/') + name);
            if (!values || !startsHere(*values, desktops) || userTurnedOff(name))
                continue;
            const QString program = programOf(values->value(QStringLiteral("Exec")));
            if (!program.isEmpty())
                programs.insert(program);
        }
    }
    return programs;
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
