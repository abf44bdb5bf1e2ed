/*
 * Runs the decoding helper in its first-page mode on an open descriptor and turns how it ended
 * into an End, plus the image and page count when a page came back. The helper's own end (stopped,
 * deadline, not started) is decided first; then the Wire exit statuses; only exit 0 with
 * untruncated output that passes takePage counts as a page. reasonText gives the user's message
 * for each End.
 */
#include "platform/PdfPage.h"

#include "platform/DecodeHelper.h"
#include "platform/PdfPageWire.h"

#include <climits>
#include <cstring>

namespace Platform::PdfPage {

namespace {

// The page in what the helper handed back: the header, checked before
// anything is allocated for the pixels, then exactly the pixels it
// declares. False for anything else.
bool takePage(const QByteArray& answer, Rendered& out)
{
    Wire::Header header{};
    if (answer.size() < qsizetype(sizeof(header)))
        return false;
    std::memcpy(&header, answer.constData(), sizeof(header));
    if (std::memcmp(header.magic, Wire::magic, sizeof(header.magic)) != 0)
        return false;
    // Side bounds checked before any allocation keep pixelBytes at most 1200 × 1200 × 4; the page
    // count must fit an int.
    if (header.width < 1 || header.height < 1 || header.width > quint32(maxSide) || header.height > quint32(maxSide)
        || header.pages < 1 || header.pages > quint32(INT_MAX))
        return false;
    const qint64 pixelBytes = qint64(header.width) * header.height * 4;
    // Exact length, no spare bytes: a 1200 × 1200 page is 16 + 5,760,000 bytes.
    if (qint64(answer.size()) != qint64(sizeof(header)) + pixelBytes)
        return false;
    QImage image(int(header.width), int(header.height), QImage::Format_RGB32);
    // A row stride of exactly width × 4 lets one memcpy fill the image from the rows as sent.
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.width) * 4)
        return false;
    std::memcpy(image.bits(), answer.constData() + sizeof(header), size_t(pixelBytes));
    out.image = std::move(image);
    out.pages = int(header.pages);
    return true;
}

} // namespace

Rendered renderFirstPage(int fd, const ScanStop& stop)
{
    Rendered out;
    // A byte beyond the largest page makes the answer invalid.
    const qint64 cap = qint64(sizeof(Wire::Header)) + qint64(maxSide) * maxSide * 4 + 1;
    const ProcessResult run = DecodeHelper::run({QStringLiteral("--first-page")}, fd, 0, deadlineMs, cap, stop);
    // Checked before the exit status, so a stop or a passed deadline wins over whatever code the
    // killed child left.
    if (const std::optional<End> end = DecodeHelper::endOfRun<End>(run, stop))
        out.end = *end;
    else if (run.exitCode == Wire::exitDamaged)
        out.end = End::damaged;
    else if (run.exitCode == Wire::exitEncrypted)
        out.end = End::encrypted;
    else if (run.exitCode == Wire::exitOutOfMemory)
        out.end = End::tooLarge;
    else if (run.exitCode == 0 && !run.outputTruncated && takePage(run.standardOutput, out))
        out.end = End::page;
    else
        out.end = End::failed;
    return out;
}

QString reasonText(End end)
{
    switch (end) {
    case End::tooLarge:
        return QStringLiteral("PDF 页面所需内存超出上限，未生成预览");
    case End::tooSlow:
        return QStringLiteral("PDF 页面 5 秒内未能生成，已停止");
    case End::failed:
        return QStringLiteral("PDF 页面未能生成，文件可能已损坏");
    case End::damaged:
        return QStringLiteral("PDF 文件已损坏，无法预览");
    case End::encrypted:
        return QStringLiteral("PDF 已加密，无法预览");
    case End::noHelper:
        return QStringLiteral("无法启动 PDF 预览");
    case End::page:
    case End::stopped:
        break;
    }
    // Reached for page and stopped, which have no message.
    return QString();
}

} // namespace Platform::PdfPage
