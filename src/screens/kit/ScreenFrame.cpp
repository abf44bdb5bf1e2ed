/*
 * The base widget of a screen: one column layout, optionally inside a ScrollColumn, into which a
 * subclass adds its rows, a result bar and a content stack. The show methods switch the stack
 * between an empty page, a loading page and the subclass's pages, with a banner slot above it. The
 * frame keeps at most one confirm overlay open and ties the screen to a ModeAction: startMove
 * begins the action and hands the work to MoveFlow, and onActionChanged and showEvent give the
 * ended action's bar to this screen once it is visible. addContent must run before any show
 * method, and setBar only shows anything after addResultBar.
 */
#include "screens/kit/ScreenFrame.h"
#include "app/components/ConfirmOverlay.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/ScrollColumn.h"

#include <QShowEvent>

namespace Sweep {

namespace {

// The content area: as high as the page on show needs at least, never as
// high as the tallest page; its height does not follow its width (a wrapped
// banner page answers its minimum at the current width).
class ContentStack : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;
    // Returning false stops layouts from asking the stack for a height per width.
    bool hasHeightForWidth() const override { return false; }
    QSize minimumSizeHint() const override
    {
        // Width 0 means the stack asks for no width. A page whose layout has height-for-width
        // gives its minimum at the stack's current width; any other page gives the larger of its
        // hint and its set minimum.
        QWidget* page = currentWidget();
        if (!page)
            return {0, 0};
        QLayout* layout = page->layout();
        if (layout && layout->hasHeightForWidth())
            return {0, layout->totalMinimumHeightForWidth(width())};
        return {0, std::max(page->minimumSizeHint().height(), page->minimumHeight())};
    }
    // What the rows around it get first: the area itself takes what is left.
    QSize sizeHint() const override { return minimumSizeHint(); }
};

} // namespace

ScreenFrame::ScreenFrame(QWidget* parent, Scrolling scrolling)
    : QWidget(parent), m_ownAction(new ModeAction(this)), m_jobs(this)
{
    // The screen uses its own ModeAction until bindAction gives it another.
    m_action = m_ownAction;
    connect(m_ownAction, &ModeAction::changed, this, &ScreenFrame::onActionChanged);
    QWidget* body = this;
    // Whole scrolling puts a margin-free outer layout around a ScrollColumn, and rows go into its
    // stack inside its body; otherwise the frame itself holds the row layout.
    if (scrolling == Scrolling::whole) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new ScrollColumn(this);
        outer->addWidget(m_scroll);
        body = m_scroll->body();
        m_layout = m_scroll->stack();
    } else {
        m_layout = new QVBoxLayout(body);
    }
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);
}

void ScreenFrame::setInsets(const QMargins& margins, int spacing)
{
    m_layout->setContentsMargins(margins);
    m_layout->setSpacing(spacing);
}

QWidget* ScreenFrame::body() const
{
    // The const_cast lets a const getter return the frame as a parent for new widgets.
    return m_scroll ? m_scroll->body() : const_cast<ScreenFrame*>(this);
}

ScreenFrame::~ScreenFrame()
{
    // m_overlay is a guarded pointer: it is null once the overlay has been deleted, so only an
    // overlay still open is deleted here.
    if (m_overlay)
        delete m_overlay.data();
}

void ScreenFrame::addRow(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void ScreenFrame::addRow(QLayout* layout)
{
    m_layout->addLayout(layout);
}

void ScreenFrame::addResultBar()
{
    // Hidden until setBar gives it a message.
    m_resultBar = new ResultBar(QString(), BarKind::ok, body());
    m_resultBar->setObjectName(QStringLiteral("resultBar"));
    m_resultBar->hide();
    m_layout->addWidget(m_resultBar);
}

void ScreenFrame::addContent()
{
    // Above the pages: the banner of a place that could not be read.
    m_bannerSlot = new QWidget(body());
    m_bannerSlot->setObjectName(QStringLiteral("bannerSlot"));
    auto* slotColumn = new QVBoxLayout(m_bannerSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    slotColumn->setSpacing(0);
    m_bannerSlot->hide();
    m_layout->addWidget(m_bannerSlot);
    m_stack = new ContentStack(body());
    m_stack->setObjectName(QStringLiteral("content"));
    m_nothing = new QWidget(m_stack);
    m_loading = new LoadingView(QString(), m_stack);
    m_loading->setObjectName(QStringLiteral("loading"));
    m_stack->addWidget(m_nothing);
    m_stack->addWidget(m_loading);
    m_layout->addWidget(m_stack, 1);
}

void ScreenFrame::addBanner(QWidget* banner)
{
    // Does nothing before addContent or for a banner already in the slot; otherwise the banner is
    // moved into the slot and stays hidden until placed.
    if (!m_bannerSlot || banner->parentWidget() == m_bannerSlot)
        return;
    banner->setParent(m_bannerSlot);
    m_bannerSlot->layout()->addWidget(banner);
    banner->hide();
}

void ScreenFrame::placeBanner(QWidget* banner)
{
    // Only one banner shows at a time: the previous one is hidden, not removed. Null hides the
    // whole slot.
    if (m_banner && m_banner != banner)
        m_banner->hide();
    if (!banner) {
        if (m_bannerSlot)
            m_bannerSlot->hide();
        return;
    }
    addBanner(banner);
    m_banner = banner;
    banner->show();
    m_bannerSlot->show();
}

void ScreenFrame::showNothing()
{
    placeBanner(nullptr);
    m_content = Content::nothing;
    m_stack->setCurrentWidget(m_nothing);
    // updateGeometry makes layouts ask again for ContentStack's minimum, which follows the current
    // page.
    m_stack->updateGeometry();
}

void ScreenFrame::showLoading(const QString& text)
{
    placeBanner(nullptr);
    m_content = Content::loading;
    m_loading->setText(text);
    m_stack->setCurrentWidget(m_loading);
    m_stack->updateGeometry();
}

void ScreenFrame::addPage(QWidget* page)
{
    // Adding the same page twice does nothing.
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
}

void ScreenFrame::showPage(QWidget* page, Content content)
{
    placeBanner(nullptr);
    addPage(page);
    m_content = content;
    m_stack->setCurrentWidget(page);
    m_stack->updateGeometry();
}

void ScreenFrame::showBanner(QWidget* banner)
{
    placeBanner(banner);
    m_content = Content::banner;
    // A banner alone shows the empty page below it.
    m_stack->setCurrentWidget(m_nothing);
    m_stack->updateGeometry();
}

void ScreenFrame::showList(QWidget* list, QWidget* banner)
{
    m_list = list;
    // showPage clears the banner, so the list's banner is placed after it.
    showPage(list, Content::list);
    placeBanner(banner);
}

void ScreenFrame::showResult(QWidget* list, QWidget* banner, bool denied, bool hasItems)
{
    // Denied with no items shows the banner alone; denied with items shows the list with the
    // banner above; not denied shows the list with no banner.
    if (denied && !hasItems)
        showBanner(banner);
    else
        showList(list, denied ? banner : nullptr);
}

void ScreenFrame::setBar(const std::optional<BarMessage>& message)
{
    // The message is kept even when there is no bar yet; an empty optional hides the bar.
    m_bar = message;
    if (!m_resultBar)
        return;
    if (message)
        m_resultBar->setMessage(message->text, message->kind);
    m_resultBar->setVisible(message.has_value());
}

void ScreenFrame::openConfirm(ConfirmSpec spec)
{
    // Only one confirm is open at a time. The guarded `self` makes each callback do nothing once
    // the frame is gone. Confirm does not close the panel itself, so onConfirm must do that;
    // startMove starts with closeConfirm.
    closeConfirm();
    QPointer<ScreenFrame> self(this);
    auto* panel = new ConfirmPanel(
        spec.title, spec.message, spec.items, spec.confirmTitle, spec.destructive,
        [self, confirm = spec.onConfirm] {
            if (self && confirm)
                confirm();
        },
        [self] {
            if (self)
                self->closeConfirm();
        });
    panel->setObjectName(QStringLiteral("confirmPanel"));
    panel->confirmButton()->setObjectName(QStringLiteral("confirmButton"));
    panel->cancelButton()->setObjectName(QStringLiteral("cancelButton"));
    auto* overlay = new ConfirmOverlay(this, panel, [self] {
        if (self)
            self->closeConfirm();
    });
    overlay->setObjectName(QStringLiteral("confirmOverlay"));
    m_overlay = overlay;
    m_panel = panel;
    emit confirmVisibleChanged(true);
}

QString ScreenFrame::movingText()
{
    return QStringLiteral("正在移入回收站…");
}

void ScreenFrame::bindAction(ModeAction* action)
{
    // Null goes back to the frame's own action. Rebinding cuts every connection from the old
    // action to this frame before connecting `changed` of the new one.
    ModeAction* next = action ? action : m_ownAction;
    if (next == m_action)
        return;
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = next;
    connect(next, &ModeAction::changed, this, &ScreenFrame::onActionChanged);
}

std::optional<QString> ScreenFrame::actionText() const
{
    // Empty unless the bound action is running for this screen's part.
    if (!m_action || !m_action->isRunningFor(m_part))
        return std::nullopt;
    return m_action->running()->waitText;
}

std::optional<int> ScreenFrame::actionKind() const
{
    if (!m_action || !m_action->isRunningFor(m_part))
        return std::nullopt;
    return m_action->running()->kind;
}

bool ScreenFrame::beginAction(const QString& waitText, int kind)
{
    // False when there is no action or when begin refuses the run. Moves pass kind 0.
    return m_action && m_action->begin(ModeAction::Running{.part = m_part, .kind = kind, .waitText = waitText});
}

bool ScreenFrame::startMove(CheckListModel& ticks, MoveRequest request,
                            std::function<void(const CleanupReport&)> onReport,
                            std::function<std::optional<BarMessage>(const MoveOutcome&)> barOf, const QString& waitText)
{
    // Steps in order: the confirm closes; a running move or an empty list refuses; then the ticks
    // clear before beginAction reports the change.
    closeConfirm();
    if (isMoving() || request.paths.isEmpty())
        return false;
    // What was ticked is on its way: cleared before the screen renders the wait.
    ticks.clearTicks();
    if (!beginAction(waitText, 0))
        return false;
    // onEnd can run after the screen is gone, so it touches only the guarded action, and barOf
    // runs then too. If the action itself is gone, the bar is dropped.
    QPointer<ModeAction> holder(m_action);
    MoveFlow::startHeld(m_jobs, std::move(request), std::move(onReport),
                        [holder, barOf = std::move(barOf)](const MoveOutcome& outcome) {
                            std::optional<BarMessage> bar = barOf ? barOf(outcome) : std::nullopt;
                            if (holder)
                                holder->end(std::move(bar));
                        });
    return true;
}

void ScreenFrame::onActionChanged()
{
    // The ended result is taken only when the action is idle, the screen has appeared and is
    // visible, and the result belongs to this part. takeEnded removes it, so each bar shows once.
    // actionChanged runs in every case.
    if (m_action && !m_action->isRunning() && m_appeared && isVisible() && m_action->hasEnded(m_part)) {
        // The screen of the mode on show takes the result of its part.
        if (const std::optional<ModeAction::Ended> ended = m_action->takeEnded(m_part)) {
            actionEnded(ended->kind);
            if (ended->bar)
                setBar(ended->bar);
        }
    }
    actionChanged();
}

void ScreenFrame::closeConfirm()
{
    if (!m_overlay)
        return;
    // The members are cleared before hiding, so a call made meanwhile finds no overlay.
    // deleteLater lets this run from the overlay's own callbacks.
    QWidget* overlay = m_overlay;
    m_overlay = nullptr;
    m_panel = nullptr;
    overlay->hide();
    overlay->deleteLater();
    emit confirmVisibleChanged(false);
}

QPushButton* ScreenFrame::button(const QString& text, const QString& objectName, Theme::ButtonStyle style,
                                 const QColor& tint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Neither default nor auto-default, so Enter does not press it.
    b->setAutoDefault(false);
    b->setDefault(false);
    Theme::styleButton(b, style, tint);
    return b;
}

QHBoxLayout* ScreenFrame::statRow(const QList<StatCard*>& cards, int spacing)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    // Stretch 1 for each card gives them equal shares of the width.
    for (StatCard* card : cards)
        row->addWidget(card, 1);
    return row;
}

void ScreenFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every show after the first appearance only delivers a pending ended result.
    if (m_appeared) {
        // Shown again (uncovered, restored): an action of its part that
        // ended while it was hidden shows now.
        if (m_action && !m_action->isRunning() && m_action->hasEnded(m_part))
            onActionChanged();
        return;
    }
    // A spontaneous show from the window system does not count as the first appearance.
    if (event->spontaneous())
        return;
    m_appeared = true;
    // A screen built while its part's action runs skips appeared() here.
    if (actionText()) {
        // Built while its part's action runs: it shows the wait, and
        // rescans when the action ends.
        actionChanged();
        return;
    }
    // The ended result is taken before appeared(), and its bar is set after, so it replaces any
    // bar that appeared() set.
    const std::optional<ModeAction::Ended> ended = m_action ? m_action->takeEnded(m_part) : std::nullopt;
    appeared();
    if (ended && ended->bar)
        setBar(ended->bar);
    if (isMoving())
        actionChanged();
}

} // namespace Sweep
