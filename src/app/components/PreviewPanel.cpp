#include "app/components/PreviewPanel.h"

#include "app/components/OverlayEscape.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/components/Theme.h"
#include "app/components/WrapAnywhereLabel.h"
#include "platform/MainQueue.h"
#include "platform/PathBytes.h"

#include <sys/stat.h>

namespace Sweep {

namespace {

enum Page { EmptyPage = 0, ImagePage, TextPage, GenericPage };

// The last name of a path (the path itself when it has none).
QString fileNameOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? path : name;
}

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("预览"));
    // Above every window while it shows: Escape closes it first, wherever
    // it is pressed.
    OverlayEscape::addFloating(this, [this] { orderOut(); });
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
    m_genericReason = new QLabel(m_genericPage);
    m_genericReason->setObjectName(QStringLiteral("genericReason"));
    m_genericReason->setTextFormat(Qt::PlainText);
    m_genericReason->setAlignment(Qt::AlignCenter);
    m_genericReason->setWordWrap(true);
    m_genericReason->setFont(ThemeFont::body(12));
    Theme::setTextColor(m_genericReason, ThemeColors::ink3());
    m_genericReason->hide();
    g->addWidget(m_genericIcon);
    g->addWidget(m_genericName);
    g->addWidget(m_genericSize);
    g->addWidget(m_genericReason);
    g->addStretch(1);
    m_stack->addWidget(m_genericPage);

    layout->addWidget(m_stack, 1);
}

PreviewPanel::~PreviewPanel()
{
    m_stop.requestStop();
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
    stopLoading();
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
    m_path = Platform::pathOfFileUrl(*url);
    // A byte of the name that is not text reads as "\xNN", as on the rows.
    m_title->setText(Platform::shownPath(fileNameOf(m_path)));
    m_title->setToolTipText(Platform::shownPath(m_path));

    // Whether anything is there, a folder or a file, and what the file
    // holds: all found on a worker (the GUI thread never waits on a file
    // system that does not answer). The panel stays blank until the
    // result is back, then shows it in one step.
    m_loading = true;
    m_info->setText(QString());
    m_emptyLabel->setVisible(false);
    m_stack->setCurrentIndex(EmptyPage);
    const quint64 generation = m_generation;
    const QString path = m_path;
    m_stop = Platform::ScanStop::make();
    const Platform::ScanStop stop = m_stop;
    QPointer<PreviewPanel> self(this);
    QThreadPool::globalInstance()->start([self, generation, path, stop] {
        Found found = find(path, stop);
        Platform::postToMain([self, generation, found = std::move(found)] {
            if (self && self->m_generation == generation)
                self->showFound(found);
        });
    });
}

PreviewPanel::Found PreviewPanel::find(const QString& path, const Platform::ScanStop& stop)
{
    Found found;
    // Follows a final link: a link whose target is gone counts as missing.
    struct stat st {};
    if (::stat(Platform::pathBytes(path).constData(), &st) != 0) {
        found.what = Found::What::missing;
        return found;
    }
    if (S_ISDIR(st.st_mode)) {
        found.what = Found::What::folder;
        return found;
    }
    found.content = PreviewContent::read(path, stop);
    return found;
}

void PreviewPanel::showFound(const Found& found)
{
    switch (found.what) {
    case Found::What::missing:
        m_loading = false;
        m_emptyLabel->setVisible(true);
        showGeneric(false, QString(), QStringLiteral("文件已不存在"));
        emit shown();
        return;
    case Found::What::folder:
        m_loading = false;
        m_emptyLabel->setVisible(true);
        showGeneric(true, QStringLiteral("文件夹"));
        emit shown();
        return;
    case Found::What::file:
        showDecoded(found.content);
        return;
    }
}

void PreviewPanel::showDecoded(const PreviewContent::Content& decoded)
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
        showGeneric(false, decoded.info, decoded.reason);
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

void PreviewPanel::stopLoading()
{
    m_stop.requestStop();
    m_stop = Platform::ScanStop();
    ++m_generation;
    m_loading = false;
}

void PreviewPanel::showGeneric(bool folder, const QString& sizeText, const QString& reason)
{
    m_kind = Kind::Generic;
    // Our own symbols, so the panel looks the same on every desktop.
    m_genericIcon->setPixmap(Theme::symbolPixmap(folder ? QStringLiteral("folder") : QStringLiteral("doc"),
                                                 ThemeColors::ink3(), 64, devicePixelRatioF()));
    m_genericName->setText(Platform::shownPath(fileNameOf(m_path)));
    m_genericSize->setText(sizeText);
    m_genericSize->setVisible(!sizeText.isEmpty()); // nothing there: no size
    m_genericReason->setText(reason);
    m_genericReason->setVisible(!reason.isEmpty());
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

QString PreviewPanel::reasonText() const
{
    return m_kind == Kind::Generic ? m_genericReason->text() : QString();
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

void PreviewPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Shown again, the panel reads its file again (makeKeyAndOrderFront).
    if (m_loading)
        stopLoading();
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPixmap();
}

} // namespace Sweep
