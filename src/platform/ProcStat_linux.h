#pragma once
// /proc/PID/stat, read and split in one place.

#include <QByteArray>
#include <QList>

namespace Platform {

// The fields of a stat text after the command name, which is put in
// parentheses and may itself hold blanks and parentheses: fields[0] is the
// state (field 3 of stat), fields[1] the parent's pid (field 4), and so on.
// Empty when the text holds no ")".
QList<QByteArray> splitStatFields(const QByteArray& stat);

// The fields of PID's stat file below procRoot ("/proc", or a stand-in
// folder laid out the same way); empty when it cannot be read.
QList<QByteArray> readStatFields(const QByteArray& procRoot, qint32 pid);

} // namespace Platform
