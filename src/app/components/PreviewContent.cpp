#include "app/components/PreviewContent.h"

#include "platform/PathBytes.h"
#include "platform/BoundedRead.h"
#include "platform/PdfPage.h"
#include "platform/PictureCaps.h"
#include "platform/PictureClient.h"
#include "model/NumberText.h"

#include <QStringDecoder>
#include <QStringList>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace Sweep::PreviewContent {

namespace {

bool looksLikePdf(const QByteArray& head)
{
    // The PDF reader takes the header anywhere in the first 1024 bytes and
    // nothing without one, whatever the name says: a file without it is
    // never handed to the reader, which would read on through a huge one
    // (and ends the program where it runs out of memory).
    return head.left(1024).contains("%PDF-");
}

bool isTextSuffix(const QString& suffix)
{
    static const QStringList known = {
        QStringLiteral("txt"),  QStringLiteral("text"), QStringLiteral("md"),   QStringLiteral("markdown"),
        QStringLiteral("log"),  QStringLiteral("csv"),  QStringLiteral("tsv"),  QStringLiteral("json"),
        QStringLiteral("xml"),  QStringLiteral("yaml"), QStringLiteral("yml"),  QStringLiteral("ini"),
        QStringLiteral("conf"), QStringLiteral("cfg"),  QStringLiteral("toml"), QStringLiteral("srt"),
        QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("css"),  QStringLiteral("js"),
        QStringLiteral("ts"),   QStringLiteral("c"),    QStringLiteral("h"),    QStringLiteral("cpp"),
        QStringLiteral("hpp"),  QStringLiteral("cc"),   QStringLiteral("py"),   QStringLiteral("sh"),
        QStringLiteral("rs"),   QStringLiteral("go"),   QStringLiteral("java"), QStringLiteral("swift"),
        QStringLiteral("rb"),   QStringLiteral("pl"),   QStringLiteral("php"),  QStringLiteral("sql"),
        QStringLiteral("tex"),  QStringLiteral("desktop"),
    };
    return known.contains(suffix);
}

// The first 64 KiB of a text file (`head` holds one byte more when the
// file is longer), or nothing when the file is not text: no NUL byte, and
// clean UTF-8 unless the name says text.
std::optional<QString> textOf(const QString& path, const QByteArray& head, bool* truncated)
{
    *truncated = head.size() > textLimit;
    const QByteArray shown = head.left(textLimit);
    if (shown.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(shown);
    if (decoder.hasError() && !isTextSuffix(Platform::Pictures::nameSuffix(path)))
        return std::nullopt;
    return text;
}

} // namespace

namespace {

// What the file at the open `fd` shows as; `size`: its size as shown.
Content readOpen(int fd, const QString& path, const QString& size, const Platform::ScanStop& stop)
{
    Content c;
    c.info = size;
    // The first bytes, through the bounded reader (one beyond the text
    // limit tells a longer file, also one that grew); an empty file shows
    // as name and size only.
    Platform::BoundedReadOptions options;
    options.cap = textLimit + 1;
    options.truncate = true;
    const Platform::FileRead head = Platform::readBoundedFd(fd, options);
    if (!head.ok() || head.data.isEmpty())
        return c;

    // Why a picture or a page is not shown, when nothing else is either.
    QString reason;
    if (looksLikePdf(head.data)) {
        // Rendered in the helper, which gets this open file and no name:
        // whatever is put at the path meanwhile, it reads this file.
        Platform::PdfPage::Rendered page = Platform::PdfPage::renderFirstPage(fd, stop);
        if (page.end == Platform::PdfPage::End::page) {
            c.kind = Kind::Pdf;
            c.image = std::move(page.image);
            c.info = QStringLiteral("PDF · 共 %1 页 · %2").arg(page.pages).arg(size);
            return c;
        }
        // A page refused for its cost or a fault, or not waited for, is
        // nothing else either; a file the reader cannot load may be text
        // that holds the PDF mark, else it shows why it has no page.
        c.reason = Platform::PdfPage::reasonText(page.end);
        if (page.end != Platform::PdfPage::End::damaged)
            return c;
        reason = c.reason;
        c.reason.clear();
    }
    // Pictures first (an SVG is text too, but shows as a picture), decoded
    // in the helper, which gets this open file and the name's suffix.
    if (Platform::Pictures::looksLikePicture(path, head.data)) {
        Platform::Pictures::Shown shown = Platform::Pictures::decodePreview(fd, path, maxPictureSide, stop);
        const Platform::Pictures::Picture& picture = shown.picture;
        if (shown.end != Platform::Pictures::End::answered) {
            c.reason = Platform::Pictures::reasonText(shown.end);
            return c;
        }
        if (picture.status == Platform::Pictures::Status::picture && !picture.image.isNull()) {
            c.kind = Kind::Image;
            c.image = std::move(shown.picture.image);
            c.info = QStringLiteral("图片 · %1 × %2 · %3").arg(c.image.width()).arg(c.image.height()).arg(size);
            return c;
        }
        // A picture refused for what it would cost, or with not one
        // visible pixel, is no text either.
        if (picture.status == Platform::Pictures::Status::refused) {
            c.reason = QStringLiteral("图片过大或过于复杂，未生成预览");
            return c;
        }
        if (picture.status == Platform::Pictures::Status::blank) {
            c.reason = QStringLiteral("图片没有可见的内容");
            return c;
        }
    }
    bool truncated = false;
    if (const std::optional<QString> text = textOf(path, head.data, &truncated)) {
        c.kind = Kind::Text;
        c.text = *text;
        c.info = truncated ? QStringLiteral("文本 · %1 · 仅显示前 64 KB").arg(size) : QStringLiteral("文本 · %1").arg(size);
        return c;
    }
    c.reason = reason;
    return c;
}

} // namespace

Content read(const QString& path, const Platform::ScanStop& stop)
{
    // One open serves the kind, the picture, the page and the text: all
    // are of the same file, whatever is put at the path meanwhile.
    // Anything but a regular file shows as name and size only.
    struct stat st {};
    const int fd = Platform::openRegularFd(path);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        Content c;
        c.info = NumberText::humanSize(::stat(Platform::pathBytes(path).constData(), &st) == 0 ? qint64(st.st_size) : 0);
        return c;
    }
    Content c = readOpen(fd, path, NumberText::humanSize(st.st_size), stop);
    ::close(fd);
    return c;
}

} // namespace Sweep::PreviewContent
