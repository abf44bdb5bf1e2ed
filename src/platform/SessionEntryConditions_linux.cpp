// Whether an autostart entry would start in this session, by the rules of
// the program that starts the entries on this desktop. On Debian 12:
//
// | $XDG_CURRENT_DESKTOP names         | what starts the entries            | its own rules                      |
// |------------------------------------|------------------------------------|------------------------------------|
// | GNOME (also ubuntu:GNOME,          | gnome-session                      | X-GNOME-Autostart-enabled          |
// |   Budgie:GNOME, GNOME-Flashback),  |                                    |                                    |
// |   Unity, Pantheon                  |                                    |                                    |
// | X-Cinnamon                         | cinnamon-session (gnome-session's  | X-GNOME-Autostart-enabled          |
// |                                    |   fork, the same key)              |                                    |
// | MATE                               | mate-session 1.26                  | no enabled key (its dialog writes  |
// |                                    |                                    |   Hidden; X-MATE-Autostart-enabled |
// |                                    |                                    |   is read no more)                 |
// | KDE                                | systemd 252's autostart generator  | no enabled key; Type=Application   |
// |                                    |   (Plasma 5.27 starts through      |   required; X-GNOME-Autostart-     |
// |                                    |   systemd)                         |   Phase or X-systemd-skip=true:    |
// |                                    |                                    |   not started; X-KDE-autostart-    |
// |                                    |                                    |   condition                        |
// | XFCE                               | xfce4-session 4.18                 | no enabled key; OnlyShowIn and     |
// |                                    |                                    |   NotShowIn against "XFCE" in any  |
// |                                    |                                    |   case; X-XFCE-Autostart-Override  |
// |                                    |                                    |   =true lifts OnlyShowIn and       |
// |                                    |                                    |   NotShowIn; RunHook other than 0  |
// |                                    |                                    |   is a logout or shutdown hook     |
// | LXQt                               | lxqt-session (libqtxdg)            | no enabled key                     |
// | sway and any other                 | no session of its own: dex or      | no enabled key                     |
// |                                    |   systemd's generator, if anything |                                    |
//
// Every one honours Hidden (each reading a boolean its own way: GLib's
// true or 1 for the GLib sessions and sway's; systemd's 1, yes, y, true, t
// or on; libxfce4util's true, on or yes in any case; Qt's anything but
// empty, 0 or false for lxqt-session), OnlyShowIn/NotShowIn and TryExec.

#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"

#include "platform/DesktopApps_linux.h"

namespace Platform::SessionPlacesLinux {

namespace {

QStringList listOf(const QHash<QString, QString>& values, const QString& key)
{
    return values.value(key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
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
    const std::optional<QString> value = Parts::rcValue(parts.at(0), parts.at(1), parts.at(2));
    return value ? Parts::kconfigTrue(*value) : fallback;
}

// GLib's reading of a boolean value: "true" and "1" (trailing blanks
// aside) are true, "false" and "0" false, anything else no boolean.
std::optional<bool> glibBoolean(QString value)
{
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// What starts the autostart entries on the current desktop.
enum class Starter { gnomeSession, plasmaSystemd, xfceSession, lxqtSession, other };

Starter starterOf(const QStringList& desktops)
{
    // The first name the table knows decides ("Budgie:GNOME" is GNOME's).
    for (const QString& d : desktops) {
        if (d == QLatin1String("GNOME") || d == QLatin1String("Unity") || d == QLatin1String("Pantheon")
            || d == QLatin1String("X-Cinnamon") || d == QLatin1String("Budgie"))
            return Starter::gnomeSession;
        if (d == QLatin1String("KDE"))
            return Starter::plasmaSystemd;
        if (d == QLatin1String("XFCE"))
            return Starter::xfceSession;
        if (d == QLatin1String("LXQt"))
            return Starter::lxqtSession;
        if (d == QLatin1String("MATE") || d == QLatin1String("sway"))
            return Starter::other;
    }
    return Starter::other;
}

// The key the desktop's session turns an entry off with; empty where the
// session reads none.
QString enabledKeyOf(Starter starter)
{
    return starter == Starter::gnomeSession ? QStringLiteral("X-GNOME-Autostart-enabled") : QString();
}

// libxfce4util's reading of a boolean: true, on or yes, in any case.
bool xfceTrue(const QHash<QString, QString>& values, const QString& key)
{
    const QString v = values.value(key).trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("on") || v == QLatin1String("yes");
}

// xfce4-session's own OnlyShowIn and NotShowIn: "XFCE" in any case,
// whatever $XDG_CURRENT_DESKTOP says; X-XFCE-Autostart-Override=true
// starts the entry whatever either says.
bool shownOnXfce(const QHash<QString, QString>& values)
{
    const auto holdsXfce = [&values](const QString& key) {
        for (const QString& d : listOf(values, key)) {
            if (d.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (xfceTrue(values, QStringLiteral("X-XFCE-Autostart-Override")))
        return true;
    if (values.contains(QStringLiteral("OnlyShowIn")) && !holdsXfce(QStringLiteral("OnlyShowIn")))
        return false;
    return !holdsXfce(QStringLiteral("NotShowIn"));
}

// systemd's reading of a boolean that holds: 1, yes, y, true, t or on, in
// any case.
bool systemdTrue(const QString& value)
{
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("yes"), QStringLiteral("y"),
                                 QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("on")};
    return yes.contains(value.trimmed().toLower());
}

// The keys systemd's autostart generator skips an entry for: a startup
// phase (gnome-session's alone), X-systemd-skip, a type other than
// Application (or none).
bool generatorSkips(const QHash<QString, QString>& values)
{
    return values.contains(QStringLiteral("X-GNOME-Autostart-Phase"))
        || systemdTrue(values.value(QStringLiteral("X-systemd-skip")))
        || values.value(QStringLiteral("Type")) != QLatin1String("Application");
}

// Hidden as what starts the entries here reads it.
bool hidden(const QHash<QString, QString>& values, Starter starter)
{
    const auto found = values.constFind(QStringLiteral("Hidden"));
    if (found == values.constEnd())
        return false;
    switch (starter) {
    case Starter::plasmaSystemd:
        return systemdTrue(*found);
    case Starter::xfceSession:
        return xfceTrue(values, QStringLiteral("Hidden"));
    case Starter::lxqtSession: {
        // libqtxdg reads the value through QVariant.
        const QString v = found->trimmed().toLower();
        return !v.isEmpty() && v != QLatin1String("0") && v != QLatin1String("false");
    }
    default:
        return glibBoolean(*found).value_or(false);
    }
}

// xfce4-session starts at login only the entries whose RunHook is 0 (the
// default): the others run at logout, shutdown and the like.
bool xfceLoginHook(const QHash<QString, QString>& values)
{
    const auto hook = values.constFind(QStringLiteral("RunHook"));
    return hook == values.constEnd() || hook->trimmed().toInt() == 0;
}

} // namespace

QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops.append(d.trimmed());
    return desktops;
}

bool turnedOff(const QHash<QString, QString>& values)
{
    if (hidden(values, starterOf(currentDesktops())))
        return true;
    // gnome-session (and cinnamon-session, its fork) turns an entry off when the key is there and does not read as true:
    // a value that is no boolean turns it off as well. No other desktop's
    // session reads these keys.
    const QString key = enabledKeyOf(starterOf(currentDesktops()));
    if (key.isEmpty())
        return false;
    const auto enabled = values.constFind(key);
    return enabled != values.constEnd() && !glibBoolean(*enabled).value_or(false);
}

bool startsInThisSession(const QHash<QString, QString>& values)
{
    if (turnedOff(values))
        return false;
    const QStringList desktops = currentDesktops();
    const Starter starter = starterOf(desktops);
    const QString type = values.value(QStringLiteral("Type"));
    if (starter == Starter::plasmaSystemd) {
        if (generatorSkips(values))
            return false;
    } else if (starter == Starter::xfceSession) {
        if ((!type.isEmpty() && type.compare(QLatin1String("Application"), Qt::CaseInsensitive) != 0)
            || !xfceLoginHook(values))
            return false;
    } else if (!type.isEmpty() && type != QLatin1String("Application")) {
        return false;
    }
    const bool shown = starter == Starter::xfceSession ? shownOnXfce(values) : shownHere(values, desktops);
    // AutostartCondition (GSettings, GNOME3 if-session, ...) needs the
    // settings database or the session's own state: counted as met. The KDE
    // condition is Plasma's alone: no other session reads it.
    return shown && tryExecPresent(values) && (starter != Starter::plasmaSystemd || kdeConditionMet(values));
}

} // namespace Platform::SessionPlacesLinux
