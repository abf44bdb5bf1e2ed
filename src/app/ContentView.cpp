#include "app/ContentView.h"

#include "app/DiskStatusCard.h"
#include "app/HomeTabView.h"
#include "app/ModeStrip.h"
#include "app/OverlayLayer.h"
#include "app/ReportView.h"
#include "app/components/ConfirmOverlay.h"
#include "app/components/Theme.h"
#include "engines/DiskUsageService.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace Sweep {

// Lives on the main thread for as long as anyone holds it. Background work
// and screens that are gone hold it instead of the view: results are posted
// to it and reach the view only while the view exists.
class ContentView::Relay : public QObject {
public:
    QPointer<ContentView> view;
};

namespace {

// A small framed caption of the status bar.
class StatusChip : public QLabel {
public:
    StatusChip(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(ThemeFont::body(10.5, QFont::Medium));
        Theme::setTextColor(this, ThemeColors::ink2());
        setContentsMargins(7, 2, 7, 2);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            Theme::paintRoundedBox(p, QRectF(rect()), 5, ThemeColors::surfaceMuted(),
                                   ThemeColors::line());
        }
        QLabel::paintEvent(event);
    }
};

// The bottom bar with its 1 px rule along the top edge.
class StatusBar : public QWidget {
public:
    explicit StatusBar(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), 1), ThemeColors::line());
    }
};

// The 22 × 22 logo of the header.
class LogoView : public QWidget {
public:
    LogoView(QPixmap pixmap, QWidget* parent) : QWidget(parent), m_pixmap(std::move(pixmap)) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

} // namespace

ContentView::ContentView(QWidget* parent)
    : QWidget(parent), m_relay(new Relay, [](Relay* relay) {
          // The last holder may be a queued result that the application
          // destroys while it shuts down, under the lock of its event
          // queue: posting the deletion then would wait on that lock for
          // ever. At that point the process is ending; the relay is left.
          if (!QCoreApplication::closingDown())
              relay->deleteLater();
      })
{
    m_relay->view = this;
    setObjectName(QStringLiteral("contentView"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 16, 24, 8);
    stack->setSpacing(14);

    stack->addWidget(makeHeader());

    m_diskCard = new DiskStatusCard(m_diskInfo, this);
    stack->addWidget(m_diskCard);

    m_strip = new ModeStrip(m_mode, this);
    connect(m_strip, &ModeStrip::chipTapped, this, &ContentView::tapMode);
    stack->addWidget(m_strip);

    m_host = new ScreenHost([this] { return makeScreenContext(); }, m_mode, this);
    stack->addWidget(m_host, 1);

    stack->addWidget(makeStatusBar());
    watchWindow();
}

ContentView::~ContentView()
{
    m_relay->view = nullptr;
}

QWidget* ContentView::makeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* brand = new QHBoxLayout();
    brand->setSpacing(8);
    if (const std::optional<QPixmap> logo = Theme::brandLogo()) {
        auto* logoView = new LogoView(*logo, header);
        logoView->setObjectName(QStringLiteral("logo"));
        brand->addWidget(logoView, 0, Qt::AlignVCenter);
    }
    auto* first = Theme::plainLabel(QStringLiteral("Tolvra"), ThemeFont::title(), ThemeColors::ink(), header);
    first->setObjectName(QStringLiteral("brandFirst"));
    brand->addWidget(first, 0, Qt::AlignVCenter);
    brand->addWidget(Theme::plainLabel(QStringLiteral("Sweepbarrow"), ThemeFont::title(), ThemeColors::ink2(), header), 0,
                     Qt::AlignVCenter);
    brand->addSpacing(6);
    brand->addWidget(Theme::plainLabel(QStringLiteral("扫描 · 选择 · 移入回收站（可恢复） · 生成清理报告"), ThemeFont::body(11.5),
                                ThemeColors::ink3(), header),
                     0, Qt::AlignVCenter);
    row->addLayout(brand);
    row->addStretch(1);

    m_headerTrailing = new QHBoxLayout();
    m_headerTrailing->setSpacing(10);
    row->addLayout(m_headerTrailing);
    return header;
}

QWidget* ContentView::makeStatusBar()
{
    auto* bar = new StatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    row->addWidget(Theme::plainLabel(QStringLiteral("受保护项不会被动 · 删除一律先移入回收站，可恢复"), ThemeFont::body(11),
                              ThemeColors::ink3(), bar));
    row->addStretch(1);
    row->addWidget(new StatusChip(QStringLiteral("Tolvra Sweepbarrow"), bar));
    auto* system = new StatusChip(Platform::systemName(), bar);
    system->setObjectName(QStringLiteral("systemChip"));
    row->addWidget(system);
    return bar;
}

ScreenContext ContentView::makeScreenContext()
{
    ScreenContext context;
    const std::shared_ptr<Relay> relay = m_relay;
    context.onReport = [relay](const CleanupReport& report) {
        Platform::runOn(relay.get(), [relay, report] {
            if (relay->view)
                relay->view->showReport(report);
        });
    };
    context.diskSnapshot = [relay] { return relay->view ? relay->view->diskSnapshot() : DiskInfo::empty; };
    context.onNavigate = [relay](ScanMode mode) {
        if (relay->view)
            relay->view->setMode(mode);
    };
    context.diskInfo = m_diskInfo;
    return context;
}

QSize ContentView::fullSize() const
{
    const QMargins margins = layout()->contentsMargins();
    QSize size = layout()->sizeHint();
    size.setWidth(std::max(size.width(), margins.left() + m_strip->fullWidth() + margins.right()));
    if (const auto* home = qobject_cast<const HomeTabView*>(m_host->currentScreen()))
        size.setHeight(size.height() - m_host->sizeHint().height() + home->fullHeight());
    return size;
}

DiskInfo ContentView::diskSnapshot() const
{
    return m_diskInfo.value_or(DiskInfo::empty);
}

void ContentView::setMode(ScanMode mode)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    m_strip->setCurrentMode(mode);
    m_host->setMode(mode);
    if (changed)
        emit modeChanged(mode);
}

void ContentView::tapMode(ScanMode mode)
{
    setMode(mode);
    reloadDisk();
}

void ContentView::reloadDisk()
{
    ++m_diskReadsStarted;
    const std::shared_ptr<Relay> relay = m_relay;
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [relay] {
        const DiskInfo info = DiskUsageService::current();
        Platform::postTo(relay.get(), [relay, info] {
            if (relay->view)
                relay->view->storeDiskInfo(info);
        });
    });
}

void ContentView::storeDiskInfo(const DiskInfo& info)
{
    m_diskInfo = info;
    m_diskCard->setInfo(m_diskInfo);
}

ReportView* ContentView::reportView() const
{
    return m_reportLayer ? qobject_cast<ReportView*>(m_reportLayer->content()) : nullptr;
}

bool ContentView::isConfirmationOpen() const
{
    const QWidget* top = window();
    const QList<ConfirmOverlay*> overlays = top->findChildren<ConfirmOverlay*>();
    return std::any_of(overlays.cbegin(), overlays.cend(), [](const ConfirmOverlay* o) { return o->isVisible(); });
}

void ContentView::showReport(const CleanupReport& report)
{
    if (m_reportLayer || isConfirmationOpen() || !m_queuedReports.isEmpty()) {
        m_queuedReports.append(report);
        reloadDisk();
        showNextReport();
        return;
    }
    presentReport(report);
    reloadDisk();
}

void ContentView::showNextReport()
{
    if (m_reportLayer || m_queuedReports.isEmpty() || isConfirmationOpen())
        return;
    presentReport(m_queuedReports.takeFirst());
}

void ContentView::presentReport(const CleanupReport& report)
{
    m_report = report;
    if (OverlayLayer* old = m_reportLayer) {
        old->hide();
        old->deleteLater();
    }
    auto* view = new ReportView(report, [this] { closeReport(); });
    auto* layer = new OverlayLayer(this, view, reportBackdropOpacity);
    layer->setObjectName(QStringLiteral("reportLayer"));
    // A tap on the backdrop leaves the report up; Escape closes it, wherever
    // the focus is.
    layer->setEscapeAction([this] { closeReport(); });
    m_reportLayer = layer;
    addOverlay(layer, reportLayerRank);
    layer->show();
    view->closeButton()->setFocus(Qt::OtherFocusReason);
    emit reportChanged();
}

void ContentView::closeReport()
{
    m_report.reset();
    if (OverlayLayer* layer = m_reportLayer) {
        layer->hide();
        layer->deleteLater();
    }
    m_reportLayer = nullptr;
    emit reportChanged();
    showNextReport();
}

void ContentView::addOverlay(OverlayLayer* layer, int rank)
{
    if (!layer)
        return;
    layer->setRank(rank);
    if (layer->parentWidget() != this)
        layer->setParent(this);
    layer->setGeometry(rect());
    m_overlays.append(layer);
    restackOverlays();
}

void ContentView::restackOverlays()
{
    m_overlays.removeAll(nullptr);
    std::stable_sort(m_overlays.begin(), m_overlays.end(),
                     [](const QPointer<OverlayLayer>& a, const QPointer<OverlayLayer>& b) { return a->rank() < b->rank(); });
    for (const QPointer<OverlayLayer>& layer : m_overlays)
        layer->raise();
}

void ContentView::onAppearActions()
{
    reloadDisk();
    const QList<std::function<void()>> actions = m_appearActions;
    for (const std::function<void()>& action : actions) {
        if (action)
            action();
    }
}

void ContentView::addAppearAction(std::function<void()> action)
{
    m_appearActions.append(std::move(action));
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeColors::surface());
}

void ContentView::watchWindow()
{
    QWidget* top = window();
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // A confirmation over the window went (it is deleted later than it is
    // hidden): a report waiting for it may open now, on the next turn.
    if (watched == m_watchedWindow && event->type() == QEvent::ChildRemoved && !m_queuedReports.isEmpty()
        && !m_nextReportPosted) {
        m_nextReportPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_nextReportPosted = false;
                showNextReport();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    if (!event->spontaneous())
        onAppearActions();
}

} // namespace Sweep
