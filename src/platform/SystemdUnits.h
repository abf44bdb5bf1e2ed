#pragma once
// systemd units as autostart items: the units enabled in one unit folder
// (the links in its "*.wants" and "*.requires" sub-folders), whether they
// run, and turning a user unit off. systemctl runs with the program's
// 10 s command time-out, then terminate, 200 ms, kill.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Platform::SystemdUnits {

inline constexpr double systemctlTimeoutSec = 10.0;

struct Unit {
    QString name;      // "foo.service"
    // The unit file when it lies directly in the unit folder, else the
    // link that enables it.
    QString path;
    // The command of ExecStart= (its prefix marks dropped); empty when the
    // unit file names none or cannot be read.
    QString command;
};

// The values a unit file gives the keys in one group ("Service", "Unit"),
// in the file's order, each trimmed. The file is read through the bounded
// reader (at most 256 KiB; a FIFO or a device in its place is never
// opened for reading); nothing when it cannot be read.
QList<QPair<QString, QString>> unitFileValues(const QString& unitFile, const QString& group, const QStringList& keys);

// The units enabled in the folder, by name, each once.
QList<Unit> enabledUnits(const QString& unitFolder);

// Which of the user's units run now (systemctl --user is-active); a unit
// missing from the answer, or every unit when systemctl fails, runs not.
QHash<QString, bool> activeUserUnits(const QStringList& names);

struct Change {
    bool ok = false;
    QString failure; // why not, for the user
};

// systemctl --user disable --now -- NAME; ok only when it exits 0.
Change disableUserUnit(const QString& name);

} // namespace Platform::SystemdUnits
