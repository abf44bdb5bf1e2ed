#pragma once
// A finished cleanup report as a Markdown file in the Downloads folder,
// named "磁盘清理报告-<yyyyMMdd-HHmmss>.md" after the moment of saving,
// UTF-8 without a byte-order mark, lines joined by "\n" with none after the
// last line.
//
// Paths and error texts come from the file system, so they are escaped: a
// backslash goes before every character that Markdown could read as markup
// (\ ` * _ [ ] < > |), and line breaks and other control characters are
// written as "\xNN" (U+2028 and U+2029 as "\u2028", "\u2029"). A file name
// can therefore neither break a line nor fake one.

#include "model/CleanupReport.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Sweep {

namespace MarkdownReportWriter {

// The report as Markdown text.
QString markdown(const CleanupReport& report);

// Saves the text atomically into Platform::downloadsPath() (used as found,
// never created): a temporary file made in that folder, then renamed onto
// the name there only where nothing stands. Whatever stands at the name (a
// file of the user's, a symbolic link) is never replaced nor written
// through: the report takes the next free name ("磁盘清理报告-<stamp>-2.md"
// and so on). The saved file's path, or nothing when the write fails.
std::optional<QString> write(const CleanupReport& report);

// The escaping applied to data inside the text.
QString escapeText(const QString& text);

// "磁盘清理报告-" + stamp + ".md" for the given moment.
QString fileNameFor(const QDateTime& moment);

} // namespace MarkdownReportWriter

} // namespace Sweep
