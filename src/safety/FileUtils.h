#pragma once
// Dates for display, external commands with a time-out, reveal in the
// file manager and copy a path. No state; every function may be called
// from any thread (openInFinder and copyPath are meant for the main
// thread, where the desktop services live). Byte counts are written by
// NumberText::humanSize, folder sizes measured by Platform::dirSize.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

namespace FileUtils {

// "yyyy-MM-dd" in the local time zone.
QString dateString(const QDateTime& date);

// `du -sk -x path`: (bytes, false) on success; (0, false) when du cannot
// start or its output is not a size; (0, true) at the time-out.
std::pair<qint64, bool> duSize(const QString& path, double timeout = 25);

// Runs a program with an argument list and returns the non-empty lines of
// its standard output, untrimmed, in order. An empty list when it cannot
// start, times out, or its output is not UTF-8. Standard error is ignored.
QStringList runCommand(const QString& executable, const QStringList& args, double timeout = 30);

// Reveals the path in the file manager when it exists (a link counts as
// existing); otherwise asks the desktop to open its file URL.
void openInFinder(const QString& path);

// Puts the path on the clipboard as one shell word that names exactly that
// entry: a plain path as it stands, any other quoted as GNU ls quotes for a
// shell (Platform::shellPathText).
void copyPath(const QString& path);

} // namespace FileUtils
