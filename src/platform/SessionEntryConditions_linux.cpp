// Whether an autostart entry would start in this session, by the rules of
// the desktop that reads it: the keys every session honours, and
// X-KDE-autostart-condition where KDE starts the entries.

#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"

#include "platform/DesktopApps_linux.h"
#include "platform/DesktopEntries.h"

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
    // Hidden is a boolean too: GLib reads "1" as true.
    if (DesktopEntries::isTrue(values, QStringLiteral("Hidden"))
        || glibBoolean(values.value(QStringLiteral("Hidden"))).value_or(false))
        return true;
    // gnome-session turns an entry off when the key is there and does not
    // read as true: a value that is no boolean turns it off as well.
    const auto gnome = values.constFind(QStringLiteral("X-GNOME-Autostart-enabled"));
    return gnome != values.constEnd() && !glibBoolean(*gnome).value_or(false);
}

bool startsInThisSession(const QHash<QString, QString>& values)
{
    if (turnedOff(values))
        return false;
    const QString type = values.value(QStringLiteral("Type"));
    if (!type.isEmpty() && type != QLatin1String("Application"))
        return false;
    const QStringList desktops = currentDesktops();
    // AutostartCondition (GSettings, GNOME3 if-session, ...) needs the
    // settings database or the session's own state: counted as met. The KDE
    // condition is Plasma's alone: no other session reads it.
    return shownHere(values, desktops) && tryExecPresent(values)
        && (!desktops.contains(QLatin1String("KDE")) || kdeConditionMet(values));
}

} // namespace Platform::SessionPlacesLinux
