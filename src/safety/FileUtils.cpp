/*
 * Formats dates, runs external programs through Platform::runProcess and reads their output, and
 * hands paths to the desktop services. duSize runs du on one path and reads the first non-blank
 * field of the first non-empty output line as kilobytes, which it turns into bytes. runCommand
 * returns output only when the run started, finished in time, was not truncated and decodes as
 * UTF-8. Nothing is kept between calls.
 */
#include "safety/FileUtils.h"
#include "platform/PathBytes.h"

#include "platform/DesktopServices.h"
#include "platform/Platform.h"
#include "platform/ProcessRunner.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <limits>
#include <optional>
#include <sys/stat.h>

namespace FileUtils {

QString dateString(const QDateTime& date)
{
    // An invalid date gives an empty string rather than a formatted one.
    if (!date.isValid())
        return QString(QLatin1String(""));
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Newline is not among these blanks; duSize splits on '\n' before any number is parsed.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Parses "[+-]digits" after trimming blanks; nothing when it is not one.
std::optional<qint64> parseInteger(QByteArray text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    text = text.mid(start, end - start);
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    // A lone sign such as "-" leaves no digits and is rejected just below.
    if (text.at(0) == '+' || text.at(0) == '-') {
        negative = text.at(0) == '-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Stops before value * 10 + digit passes the qint64 maximum: with value
        // 922337203685477580, digit 8 is refused ((max - 8) / 10 is 922337203685477579) and digit
        // 7 is accepted, giving exactly the maximum.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

std::pair<qint64, bool> duSize(const QString& path, double timeout)
{
    // A path that begins with "-" would be read as an option.
    const QString argument = path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
    const Platform::ProcessResult run = Platform::runProcess(
        Platform::toolPath(Platform::Tool::Du),
        {QStringLiteral("-sk"), QStringLiteral("-x"), argument}, timeout);
    if (!run.started)
        return {0, false};
    if (run.timedOut)
        return {0, true};

    // The size is read from the raw bytes: a name that is not UTF-8 later
    // on the line does not matter.
    QByteArray line;
    // du -s prints one "kilobytes<TAB>path" line; the first non-empty line is the one read.
    for (const QByteArray& piece : run.standardOutput.split('\n')) {
        if (!piece.isEmpty()) {
            line = piece;
            break;
        }
    }
    if (line.isEmpty())
        return {0, false};
    QByteArray field;
    for (const QByteArray& piece : line.split('\t')) {
        if (!piece.isEmpty()) {
            field = piece;
            break;
        }
    }
    const std::optional<qint64> kilobytes = parseInteger(field);
    if (!kilobytes)
        return {0, false};
    // Keeps the multiplication by 1024 within qint64; for example, 2048 kilobytes become 2097152
    // bytes.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1024;
    if (*kilobytes > limit || *kilobytes < -limit)
        return {0, false};
    return {*kilobytes * 1024, false};
}

QStringList runCommand(const QString& executable, const QStringList& args, double timeout)
{
    const Platform::ProcessResult run = Platform::runProcess(executable, args, timeout);
    // A truncated output is refused, so a partial list of lines is never returned.
    if (!run.started || run.timedOut || run.outputTruncated)
        return {};
    // Stateless decoding over the whole output sets hasError on any invalid UTF-8 sequence.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(run.standardOutput);
    if (decoder.hasError())
        return {};
    // A "\r" before a newline stays on its line.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void openInFinder(const QString& path)
{
    struct stat st;
    // lstat does not follow a link, so a dangling link still counts as existing and is revealed.
    const bool exists = !path.isEmpty() && ::lstat(Platform::pathBytes(path).constData(), &st) == 0;
    Platform::DesktopServices& services = Platform::DesktopServices::instance();
    if (exists)
        services.revealInFileManager(path);
    else
        services.openUrl(Platform::fileUrlOf(path));
}

void copyPath(const QString& path)
{
    // One shell word: pasted, it names that entry (never a look-alike, as a
    // "?" or U+FFFD would) and runs nothing.
    Platform::DesktopServices::instance().copyText(Platform::shellPathText(path));
}

} // namespace FileUtils
