// The user units bound to the graphical session, the units a process runs
// in, and the unit systemd's autostart generator runs an entry in.

#include "platform/PathBytes.h"
#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"

#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/SystemdUnits.h"
#include "platform/XdgDirs.h"

namespace Platform::SessionPlacesLinux {

namespace {

using Parts::absoluteList;

// Far more unit files than a system has in one folder.
constexpr qsizetype maxUnitsPerFolder = 5000;
constexpr const char* graphicalSession = "graphical-session.target";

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
    const QString runtime = pathFromBytes(qgetenv("XDG_RUNTIME_DIR"));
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

QString autostartUnitName(const QString& entryFileName)
{
    // systemd's escaping of a unit name: "/" becomes "-", and every byte
    // that is not a letter, a digit, ":", "_" or "." (nor a leading ".")
    // becomes \xNN.
    QByteArray id = entryFileName.toUtf8();
    if (id.endsWith(".desktop"))
        id.chop(8);
    QByteArray escaped;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char c = id.at(i);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
            || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            escaped += '-';
        else if (plain)
            escaped += c;
        else
            escaped += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return QStringLiteral("app-") + QString::fromUtf8(escaped) + QStringLiteral("@autostart.service");
}

} // namespace Platform::SessionPlacesLinux
