#pragma once
// /proc/PID/stat and /proc/PID/exe, each read in one place.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// The fields of a stat text after the command name, which is put in
// parentheses and may itself hold blanks and parentheses: fields[0] is the
// state (field 3 of stat), fields[1] the parent's pid (field 4), and so on.
// Empty when the text holds no ")".
QList<QByteArray> splitStatFields(const QByteArray& stat);

// The fields of PID's stat file below procRoot ("/proc", or a stand-in
// folder laid out the same way); empty when it cannot be read.
QList<QByteArray> readStatFields(const QByteArray& procRoot, qint32 pid);

// The program a process runs: the target of <procRoot>/<process>/exe
// (process: a pid in decimal, or "self"), " (deleted)" kept where the
// kernel adds it. Absent when the link cannot be read (gone, a kernel
// thread, another user's) or its target is longer than a path may be.
std::optional<QString> readProcExecutable(const QByteArray& procRoot, const QByteArray& process);
std::optional<QString> readProcExecutable(const QByteArray& procRoot, qint32 pid);

} // namespace Platform
