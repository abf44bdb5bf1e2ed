#pragma once
// Display texts for sizes and dates, folder sizes, external commands with
// a time-out, reveal in the file manager and copy a path. No state; every
// function may be called from any thread (openInFinder and copyPath are
// meant for the main thread, where the desktop services live).

#include "platform/ScanStop.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>

namespace FileUtils {

// "0 B" below 1; otherwise B, KB, MB, GB, TB (steps of 1024, TB the last)
// with two decimals below 100 and one from 100 on: "1.50 KB", "150.0 MB".
// Never depends on the locale.
QString humanSize(qint64 bytes);

// "yyyy-MM-dd" in the local time zone.
QString dateString(const QDateTime& date);

// Sum of the sizes of the regular files below a folder. Hidden entries
// (names beginning with ".") and everything below them are skipped, links
// are not followed, and packages below the folder (.app, .bundle, ... ) are
// not entered. 0 when the folder cannot be opened. A stop request ends the
// walk early with the sum so far.
qint64 dirSize(const QString& path, const Platform::ScanStop& stop = {});
qint64 dirSize(const QUrl& url, const Platform::ScanStop& stop = {});
// The same for the folder the descriptor folderFd holds (never looked up
// again by path; path names it). The descriptor stays open.
qint64 dirSizeOfOpen(int folderFd, const QString& path, const Platform::ScanStop& stop = {});

// Folder extensions (lower case) that count as packages for dirSize.
bool isPackageExtension(const QString& lowerCaseExtension);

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

// Puts the path on the clipboard as plain text.
void copyPath(const QString& path);

} // namespace FileUtils
