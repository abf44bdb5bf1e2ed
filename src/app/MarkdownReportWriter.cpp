#include "app/MarkdownReportWriter.h"
#include "platform/PathBytes.h"
#include "platform/FileOps.h"

#include "model/NumberText.h"
#include "platform/OwnedFd.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sweep {

namespace MarkdownReportWriter {

QString escapeText(const QString& text)
{
    static const QString markup = QStringLiteral("\\`*_[]<>|");
    QString out;
    out.reserve(text.size() + 8);
    // The text as the rows show it (one line, a byte that is not text as
    // "\xNN", a backslash as "\\", nothing hidden), then Markdown's own
    // marks escaped: the file shows what the rows show.
    for (const char32_t c : Platform::shownPath(text).toUcs4()) {
        if (c < 0x80 && markup.contains(QChar(char16_t(c)))) {
            out += QLatin1Char('\\');
            out += QChar(char16_t(c));
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

QString markdown(const CleanupReport& report)
{
    using NumberText::humanSize;
    QStringList lines;
    lines << QStringLiteral("# 磁盘清理报告") << QString();
    lines << QStringLiteral("- 操作类型：") + report.operationTypeText();
    lines << QStringLiteral("- 操作时间：") + escapeText(report.timestamp);
    lines << QStringLiteral("- 释放空间：") + humanSize(report.freedBytes);
    lines << QStringLiteral("- 成功：") + QString::number(report.successCount) + QStringLiteral(" / 失败：")
            + QString::number(report.failedCount);
    lines << QStringLiteral("- 磁盘状态：操作前 可用 ") + humanSize(report.diskBefore.free)
            + QStringLiteral(" / 已用 ") + humanSize(report.diskBefore.used)
            + QStringLiteral("；操作后 可用 ") + humanSize(report.diskAfter.free)
            + QStringLiteral(" / 已用 ") + humanSize(report.diskAfter.used);
    lines << QString() << QStringLiteral("## 文件明细") << QString();

    // The Trash actions list the entries removed, then their failed lines.
    const bool trash = report.isTrashEmptyAction();
    if (trash) {
        for (const TrashItem& item : report.itemsRemoved)
            lines << QStringLiteral("- [") + humanSize(item.size) + QStringLiteral("] ") + escapeText(item.path);
    }
    for (const ReportItem& item : report.results) {
        if (item.ok && trash)
            continue;
        if (item.ok) {
            lines << QStringLiteral("- [") + humanSize(item.size) + QStringLiteral("] ") + escapeText(item.path);
        } else {
            lines << QStringLiteral("- [失败] ") + escapeText(item.path) + QStringLiteral(" — ")
                    + escapeText(item.error.value_or(QString()));
        }
    }

    lines << QString() << QStringLiteral("> 由 Sweepbarrow 生成");
    return lines.join(QLatin1Char('\n'));
}

namespace {

// How many names a save tries before it gives up.
constexpr int maxNameTries = 100;

// "磁盘清理报告-<stamp>-N.md" for "磁盘清理报告-<stamp>.md".
QString numberedName(const QString& name, int n)
{
    return name.chopped(3) + QLatin1Char('-') + QString::number(n) + QStringLiteral(".md");
}

} // namespace

QString fileNameFor(const QDateTime& moment)
{
    return QStringLiteral("磁盘清理报告-") + moment.toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QStringLiteral(".md");
}

std::optional<QString> write(const CleanupReport& report)
{
    const QString text = markdown(report);
    const QString folder = Platform::downloadsPath();
    if (folder.isEmpty())
        return std::nullopt;
    const QString name = fileNameFor(QDateTime::currentDateTime());

    // Everything happens inside the folder through its descriptor: a new
    // temporary file that no one else can have made (exclusive, no link
    // followed), then one rename onto a name where nothing stands. A file
    // (or link) of that name is the user's, whoever wrote it: it is never
    // replaced nor written through; the report takes the next free name
    // ("…-2.md", "…-3.md").
    const Platform::OwnedFd dir(::open(Platform::pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    const QByteArray temp = ".sweep-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16) + ".tmp";
    bool saved = false;
    {
        const Platform::OwnedFd out(
            ::openat(dir.get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid())
            return std::nullopt;
        saved = Platform::writeAll(out.get(), text.toUtf8()) == 0 && ::fsync(out.get()) == 0;
    }
    QString placed;
    for (int n = 1; saved && placed.isEmpty() && n <= maxNameTries; ++n) {
        const QString candidate = n == 1 ? name : numberedName(name, n);
        if (Platform::renameAtNoReplace(dir.get(), temp, dir.get(), Platform::pathBytes(candidate)))
            placed = candidate;
        else if (errno != EEXIST)
            saved = false;
    }
    if (placed.isEmpty()) {
        ::unlinkat(dir.get(), temp.constData(), 0);
        return std::nullopt;
    }
    return folder + QLatin1Char('/') + placed;
}

} // namespace MarkdownReportWriter

} // namespace Sweep
