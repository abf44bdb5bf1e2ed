#include "app/components/PreviewPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/components/Theme.h"
#include "app/components/WrapAnywhereLabel.h"
#include "model/NumberText.h"
#include "platform/BoundedRead.h"
#include "platform/IcnsEntries.h"
#include "platform/MainQueue.h"

namespace Sweep {

namespace {

constexpr int kMaxDecodedSide = 2400;   // larger images are decoded scaled down

enum Page { EmptyPage = 0, ImagePage, TextPage, GenericPage };

// The kinds a preview can show, told from the name and the first bytes of
// the file (read through the bounded reader): no lookup in the system's
// type database, which would open files the user can write without our
// checks.
QString suffixOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

bool looksLikePdf(const QString& path, const QByteArray& head)
{
    // Readers take the header anywhere in the first 1024 bytes.
    return suffixOf(path) == QLatin1String("pdf") || head.left(1024).contains("%PDF-");
}

bool isVectorSuffix(const QString& suffix)
{
    return suffix == QLatin1String("svg") || suffix == QLatin1String("svgz");
}

bool looksLikeImage(const QString& path, const QByteArray& head)
{
    static const QList<QByteArray> magic = {
        QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("\xff\xd8\xff"), QByteArray("GIF87a"), QByteArray("GIF89a"),
        QByteArray("BM"), QByteArray("II*\0", 4), QByteArray("MM\0*", 4), QByteArray("\0\0\1\0", 4),
        QByteArray("icns"),
    };
    for (const QByteArray& m : magic) {
        if (head.startsWith(m))
            return true;
    }
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return true;
    // Formats without a mark of their own (and SVG, whose mark any XML
    // file shares) go by the name.
    const QString suffix = suffixOf(path);
    if (suffix.isEmpty())
        return false;
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(suffix.toLatin1());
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

// The bytes of a picture read whole (a vector picture, an .icns): never
// more than this.
constexpr qint64 kMaxWholeBytes = 16 * 1024 * 1024;

QImage readImage(const QString& path, const QByteArray& head)
{
    // A vector picture is parsed whole, and of an .icns only the PNG entry
    // that suits the panel is decoded (the plugin would decode one whole,
    // at whatever size it declares): both from a bounded read. Any other
    // format streams from a file opened as a regular file only.
    const QString suffix = suffixOf(path);
    // The suffix is a hint (a format the bytes do not tell, such as .ico);
    // the bytes decide when it is wrong.
    QByteArray format = suffix.toLatin1();
    QFile file;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QIODevice* device = &file;
    if (isVectorSuffix(suffix) || head.startsWith("icns")) {
        Platform::BoundedReadOptions options;
        options.cap = kMaxWholeBytes;
        Platform::FileRead read = Platform::readBoundedFile(path, options);
        if (!read.ok())
            return QImage();
        bytes = std::move(read.data);
        if (std::optional<QByteArray> png = Platform::icnsPngEntry(bytes, kMaxDecodedSide)) {
            bytes = std::move(*png);
            format = "png";
        }
        if (!buffer.open(QIODevice::ReadOnly))
            return QImage();
        device = &buffer;
    } else if (!Platform::openRegularFile(path, file)) {
        return QImage();
    }
    QImageReader reader(device, format);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QImage();
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxDecodedSide || size.height() > kMaxDecodedSide))
        reader.setScaledSize(size.scaled(kMaxDecodedSide, kMaxDecodedSide, Qt::KeepAspectRatio));
    return reader.read();
}

QImage renderFirstPdfPage(const QString& path, int* pageCount)
{
    QFile file;
    if (!Platform::openRegularFile(path, file))
        return QImage();
    QPdfDocument doc;
    doc.load(&file);
    if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() < 1)
        return QImage();
    *pageCount = doc.pageCount();
    const QSizeF points = doc.pagePointSize(0);
    if (points.isEmpty())
        return QImage();
    const QSize target = points.scaled(QSizeF(1200, 1200), Qt::KeepAspectRatio).toSize();
    QImage page = doc.render(0, target);
    if (page.isNull())
        return page;
    // Pages are transparent where nothing is drawn: put them on white.
    QImage flat(page.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, page);
    return flat;
}

// The first 64 KiB of a text file (`head` holds one byte more when the
// file is longer), or nothing when the file is not text: no NUL byte, and
// clean UTF-8 unless the name says text.
std::optional<QString> textOf(const QString& path, const QByteArray& head, bool* truncated)
{
    *truncated = head.size() > PreviewPanel::textLimit;
    const QByteArray shown = head.left(PreviewPanel::textLimit);
    if (shown.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(shown);
    if (decoder.hasError() && !isTextSuffix(suffixOf(path)))
        return std::nullopt;
    return text;
}

} // namespace

// What a file shows as, worked out away from the GUI thread (the file read,
// the picture or the first PDF page decoded, the text decoded).
struct PreviewPanel::Decoded {
    Kind kind = Kind::Generic;
    QImage image;
    QString text;
    QString info;
};

PreviewPanel::Decoded PreviewPanel::decode(const QString& path)
{
    Decoded d;
    const QFileInfo info(path);
    const QString size = NumberText::humanSize(info.size());
    // The first bytes, through the bounded reader (one beyond the text
    // limit tells a longer file, also one that grew): anything but a
    // regular file shows as name and size only.
    Platform::BoundedReadOptions options;
    options.cap = PreviewPanel::textLimit + 1;
    options.truncate = true;
    const Platform::FileRead head = Platform::readBoundedFile(path, options);
    if (!head.ok())
        return d;

    if (looksLikePdf(path, head.data)) {
        int pages = 0;
        d.image = renderFirstPdfPage(path, &pages);
        if (!d.image.isNull()) {
            d.kind = Kind::Pdf;
            d.info = QStringLiteral("PDF · 共 %1 页 · %2").arg(pages).arg(size);
            return d;
        }
    }
    // Pictures first (an SVG is text too, but shows as a picture).
    if (looksLikeImage(path, head.data)) {
        d.image = readImage(path, head.data);
        if (!d.image.isNull()) {
            d.kind = Kind::Image;
            d.info = QStringLiteral("图片 · %1 × %2 · %3").arg(d.image.width()).arg(d.image.height()).arg(size);
            return d;
        }
    }
    bool truncated = false;
    if (const std::optional<QString> text = textOf(path, head.data, &truncated)) {
        d.kind = Kind::Text;
        d.text = *text;
        d.info = truncated ? QStringLiteral("文本 · %1 · 仅显示前 64 KB").arg(size) : QStringLiteral("文本 · %1").arg(size);
        return d;
    }
    d.kind = Kind::Generic;
    return d;
}

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("预览"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(640, 520);
    setMinimumSize(320, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColors::surface());
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    // One line; a long name is cut in the middle (its extension stays in
    // sight), the whole path in the tooltip.
    m_title = new WrapAnywhereLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->setMaxLines(1);
    m_title->setElideMode(Qt::ElideMiddle);
    m_title->setFont(ThemeFont::title());
    Theme::setTextColor(m_title, ThemeColors::ink());
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_info = new QLabel(this);
    m_info->setTextFormat(Qt::PlainText);
    m_info->setFont(ThemeFont::body(11));
    Theme::setTextColor(m_info, ThemeColors::ink3());
    titles->addWidget(m_title);
    titles->addWidget(m_info);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setIcon(Theme::symbol(QStringLiteral("xmark"), ThemeColors::ink2(), 12));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    Theme::styleButton(close, Theme::ButtonStyle::Plain);
    connect(close, &QToolButton::clicked, this, [this] { orderOut(); });
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_stack = new QStackedWidget(this);

    m_emptyLabel = new QLabel(QStringLiteral("没有可预览的文件"), m_stack);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setFont(ThemeFont::body(12));
    Theme::setTextColor(m_emptyLabel, ThemeColors::ink2());
    m_stack->addWidget(m_emptyLabel);

    m_imageLabel = new QLabel(m_stack);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_imageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_imageLabel->setAutoFillBackground(true);
    QPalette imagePal = m_imageLabel->palette();
    imagePal.setColor(QPalette::Window, ThemeColors::surfaceMuted());
    m_imageLabel->setPalette(imagePal);
    m_stack->addWidget(m_imageLabel);

    m_text = new QPlainTextEdit(m_stack);
    Theme::styleScrollBars(m_text);
    m_text->setReadOnly(true);
    m_text->setFont(ThemeFont::mono(12));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: #F5F6F8; color: #121417; border: 1px solid #E5E8EC; border-radius: 8px; padding: 6px; }"));
    m_stack->addWidget(m_text);

    m_genericPage = new QWidget(m_stack);
    auto* g = new QVBoxLayout(m_genericPage);
    g->setSpacing(8);
    g->addStretch(1);
    m_genericIcon = new QLabel(m_genericPage);
    m_genericIcon->setAlignment(Qt::AlignCenter);
    // Wrapped inside words too (a long name often has no blanks); cut
    // with "…" only when the window is too small for it.
    m_genericName = new WrapAnywhereLabel(QString(), m_genericPage);
    m_genericName->setObjectName(QStringLiteral("genericName"));
    m_genericName->setAlignment(Qt::AlignHCenter);
    m_genericName->setFont(ThemeFont::body(13, QFont::DemiBold));
    Theme::setTextColor(m_genericName, ThemeColors::ink());
    m_genericSize = new QLabel(m_genericPage);
    m_genericSize->setTextFormat(Qt::PlainText);
    m_genericSize->setAlignment(Qt::AlignCenter);
    m_genericSize->setFont(ThemeFont::body(12));
    Theme::setTextColor(m_genericSize, ThemeColors::ink2());
    g->addWidget(m_genericIcon);
    g->addWidget(m_genericName);
    g->addWidget(m_genericSize);
    g->addStretch(1);
    m_stack->addWidget(m_genericPage);

    layout->addWidget(m_stack, 1);
}

PreviewPanel::~PreviewPanel()
{
    QuickLookPanelController::shared().panelDestroyed(this);
}

PreviewPanel* PreviewPanel::shared()
{
    static QPointer<PreviewPanel> panel;
    if (!panel && qobject_cast<QApplication*>(QCoreApplication::instance()))
        panel = new PreviewPanel();
    return panel.data();
}

void PreviewPanel::setDataSource(PreviewPanelDataSource* source)
{
    m_source = source;
}

bool PreviewPanel::isPanelVisible() const
{
    return isVisible();
}

void PreviewPanel::reloadData()
{
    if (m_source && m_source->numberOfPreviewItems() > 0)
        showFile(m_source->previewItemAt(0));
    else
        showFile(std::nullopt);
}

void PreviewPanel::makeKeyAndOrderFront()
{
    reloadData();
    if (!isVisible()) {
        // Centre over the active window (or the screen) when opened.
        QRect area;
        if (QWidget* active = QApplication::activeWindow(); active && active != this)
            area = active->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid()) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(area.center());
            move(r.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void PreviewPanel::orderOut()
{
    hide();
}

void PreviewPanel::showFile(const std::optional<QUrl>& url)
{
    // A file still being read for an earlier call is no longer wanted.
    ++m_generation;
    m_loading = false;
    m_emptyLabel->setVisible(true);
    m_image = QImage();
    m_imageLabel->clear();
    m_text->clear();
    m_kind = Kind::None;
    m_path.clear();

    if (!url || !url->isLocalFile()) {
        m_title->setText(QString());
        m_title->setToolTipText(QString());
        m_info->setText(QString());
        m_stack->setCurrentIndex(EmptyPage);
        return;
    }
    m_path = url->toLocalFile();
    const QFileInfo info(m_path);
    m_title->setText(info.fileName().isEmpty() ? m_path : info.fileName());
    m_title->setToolTipText(m_path);

    if (!info.isFile() || !info.isReadable()) {
        showGeneric(m_path);
        return;
    }
    // Reading and decoding happen on a worker; the panel stays blank until
    // the result is back, then shows it in one step.
    m_loading = true;
    m_info->setText(QString());
    m_emptyLabel->setVisible(false);
    m_stack->setCurrentIndex(EmptyPage);
    const quint64 generation = m_generation;
    const QString path = m_path;
    QPointer<PreviewPanel> self(this);
    QThreadPool::globalInstance()->start([self, generation, path] {
        Decoded decoded = decode(path);
        Platform::postToMain([self, generation, decoded = std::move(decoded)] {
            if (self && self->m_generation == generation)
                self->showDecoded(decoded);
        });
    });
}

void PreviewPanel::showDecoded(const Decoded& decoded)
{
    m_loading = false;
    m_emptyLabel->setVisible(true);
    switch (decoded.kind) {
    case Kind::Pdf:
    case Kind::Image:
        m_kind = decoded.kind;
        m_info->setText(decoded.info);
        showImage(decoded.image);
        break;
    case Kind::Text:
        m_kind = Kind::Text;
        m_text->setPlainText(decoded.text);
        m_info->setText(decoded.info);
        m_stack->setCurrentIndex(TextPage);
        break;
    default:
        showGeneric(m_path);
        break;
    }
    emit shown();
}

void PreviewPanel::showImage(const QImage& image)
{
    m_image = image;
    m_stack->setCurrentIndex(ImagePage);
    fitPixmap();
}

void PreviewPanel::fitPixmap()
{
    if (m_image.isNull())
        return;
    // Before the panel is laid out the label's size means nothing yet.
    const bool laidOut = isVisible() && !m_imageLabel->size().isEmpty();
    const QSize area = laidOut ? m_imageLabel->size() : QSize(600, 420);
    QImage shown = m_image;
    // Shrink to fit; small pictures keep their own size.
    if (shown.width() > area.width() || shown.height() > area.height())
        shown = shown.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_imageLabel->setPixmap(QPixmap::fromImage(shown));
}

void PreviewPanel::showGeneric(const QString& path)
{
    m_kind = Kind::Generic;
    const QFileInfo info(path);
    // Our own symbols, so the panel looks the same on every desktop.
    m_genericIcon->setPixmap(Theme::symbolPixmap(info.isDir() ? QStringLiteral("folder") : QStringLiteral("doc"),
                                                 ThemeColors::ink3(), 64, devicePixelRatioF()));
    m_genericName->setText(info.fileName().isEmpty() ? path : info.fileName());
    const QString sizeText = info.isDir() ? QStringLiteral("文件夹") : NumberText::humanSize(info.size());
    m_genericSize->setText(sizeText);
    m_info->setText(sizeText);
    m_stack->setCurrentIndex(GenericPage);
}

QString PreviewPanel::shownText() const
{
    return m_kind == Kind::Text ? m_text->toPlainText() : QString();
}

QSize PreviewPanel::shownImageSize() const
{
    return m_image.size();
}

QString PreviewPanel::infoText() const
{
    return m_info->text();
}

void PreviewPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        event->accept();
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitPixmap();
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPixmap();
}

} // namespace Sweep
