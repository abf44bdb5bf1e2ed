/*
 * Builds the privacy check screen: a hint, four count cards, the result bar, a rescan and a move
 * button, and a list of findings fed from the stored scan result through the check list model.
 * load runs the scan port through jobs(); when the result arrives it is stored, the model is reset
 * to its record ids, and the screen is rendered. render derives every card, the button and the
 * shown page from the result, the loading flag, the ticks and the mode's running action.
 * requestClean copies the ticked findings into m_pending and opens PrivacyConfirmPanel in an
 * overlay. confirmClean closes that overlay, turns the pending findings into paths and starts the
 * move as the mode's action, whose outcome becomes a bar message.
 */
#include "screens/sweep/PrivacyTabView.h"
#include "platform/PathBytes.h"

#include "app/components/ConfirmOverlay.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "app/components/Theme.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/KeysNotice.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// The hint above the cards. Pairs of ** mark the spans meant to stand out, the same marking the
// confirmation message passes through InlineMarks::toHtml.
const QString kHint = QStringLiteral(
    "隐私体检（纯本地实现）：检测 **AI 工具残留数据**（Ollama / ComfyUI / 模型缓存）、**API Key / SSH 私钥 / 云凭据明文**、"
    "**后台常驻程序**（LaunchAgents）与 **敏感目录权限暴露**。清理操作一律**移入回收站（可恢复）**；系统级路径与仅提示项不可一键清理。");

// High maps to red and medium to orange. Low, and any value outside the three cases, falls out of
// the switch to the secondary label colour.
QColor levelColor(RiskLevel level)
{
    switch (level) {
    case RiskLevel::high:
        return ThemeColors::systemRed();
    case RiskLevel::medium:
        return ThemeColors::systemOrange();
    case RiskLevel::low:
        break;
    }
    return ThemeColors::secondaryLabel();
}

} // namespace

// Four columns in the order cells() fills them: level, category, description, path. Only the
// description column has no fixed width (0).
ListLayout PrivacyRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("等级"), .width = 50, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("类别"), .width = 90, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("风险描述"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("路径"), .width = 240, .align = Qt::AlignLeft},
        },
        .padV = 7,
        .spacing = 8,
    };
}

// Builds one row in column order. The level word is bold in its level colour, then comes the
// category text. The detail has the recommendation as a smaller secondary line below it. Last is
// the path in monospace, elided in the middle so both ends of a long path stay visible.
RowCells PrivacyRow::cells(const PrivacyRiskItem& item)
{
    RowCell description;
    description.text = item.detail;
    description.font = ThemeFont::system(12, QFont::Medium);
    description.color = ThemeColors::primaryLabel();
    description.elide = Qt::ElideRight;
    description.sub = item.recommendation;
    description.subFont = ThemeFont::system(10);
    description.subColor = ThemeColors::secondaryLabel();
    description.subElide = Qt::ElideRight;
    // The same Platform::shownPath form the confirmation lines use, so a path reads identically in
    // the row and in the panel.
    RowCell path = RowParts::textCell(Platform::shownPath(item.path), ThemeFont::mono(10), ThemeColors::secondaryLabel());
    path.elide = Qt::ElideMiddle;
    return RowCells{.cells = {
                        RowParts::textCell(rawValue(item.level), ThemeFont::system(11, QFont::Bold), levelColor(item.level)),
                        RowParts::textCell(item.categoryText(), ThemeFont::system(11), ThemeColors::secondaryLabel()),
                        description,
                        path,
                    }};
}

// --- Confirmation panel ----------------------------------------------------------------

PrivacyConfirmPanel::PrivacyConfirmPanel(const QList<PrivacyRiskItem>& items, std::function<void()> onConfirm,
                                         std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
{
    // The width is fixed at panelWidth (480) so the wrapping labels wrap to a known width. The
    // height comes from adjustSize once every row is in.
    setObjectName(QStringLiteral("privacyConfirmPanel"));
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addWidget(Theme::plainLabel(QStringLiteral("清理确认"), ThemeFont::system(16, QFont::Bold), ThemeColors::primaryLabel(), this));
    // The count is of the findings passed in: three ticked findings give "以下 3 项…". The ** marks
    // are turned into HTML below, hence the rich text format on the label.
    const QString message =
        QStringLiteral("以下 %1 项将被**移入回收站**（可恢复）。请确认这些数据已不再需要：").arg(items.size());
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::RichText);
    m_message->setText(InlineMarks::toHtml(message, Theme::monoFamily()));
    m_message->setFont(ThemeFont::system(12));
    m_message->setWordWrap(true);
    Theme::setTextColor(m_message, ThemeColors::secondaryLabel());
    column->addWidget(m_message);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("findings"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* box = new RoundedBox(12, ThemeColors::warmBackground(), QColor(), scroll);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(10, 10, 10, 10);
    lines->setSpacing(6);
    // One label per finding. Each text is also kept in m_lines so the shown lines can be read back
    // through lines().
    for (const PrivacyRiskItem& item : items) {
        // A byte of the path that is not text reads as "\xNN", as on the rows.
        const QString text = QStringLiteral("· [") + rawValue(item.level) + QStringLiteral("] ") + Platform::shownPath(item.path);
        m_lines << text;
        QLabel* line = Theme::plainLabel(text, ThemeFont::system(12, QFont::Medium), ThemeColors::primaryLabel(), box);
        line->setWordWrap(true);
        lines->addWidget(line);
    }
    lines->addStretch(1);
    scroll->setWidget(box);
    // The findings area grows with its content up to 180 px, then scrolls. A box hinting 60 px
    // gives a 62 px area, while a long list is capped at 180.
    scroll->setFixedHeight(std::min(180, box->sizeHint().height() + 2));
    // The viewport is left unfilled so the rounded box sits directly on the panel's own painted
    // card.
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Neither button is made a default button, so neither fires merely by being the panel's
    // default.
    m_cancel->setAutoDefault(false);
    Theme::styleButton(m_cancel, Theme::ButtonStyle::Bordered);
    m_confirm = new QPushButton(QStringLiteral("确认移入回收站"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setAutoDefault(false);
    Theme::styleButton(m_confirm, Theme::ButtonStyle::Prominent, ThemeColors::systemRed());
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // The focus starts on 取消: Return on a fresh panel never moves anything.
    setFocusProxy(m_cancel);
    // Each callback is moved into its connection and tested before the call, so a panel built with
    // an empty callback ignores that click.
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    connect(m_confirm, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
    // Sizes the panel's height to its layout now that every row and button has been added.
    adjustSize();
}

// Draws the card behind the children. The half-pixel inset keeps the border stroke inside the
// widget's rectangle instead of clipped at its edge.
void PrivacyConfirmPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Theme::paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ThemeRadius::panel, ThemeColors::warmCard(), ThemeColors::warmBorder());
}

// --- Screen ------------------------------------------------------------------------

PrivacyTabView::PrivacyTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("privacyTab"));

    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    m_countCard = new StatCard(QStringLiteral("风险项"), QStringLiteral("0 项"), this);
    m_highCard = new StatCard(QStringLiteral("高危"), QStringLiteral("0 项"), this);
    m_mediumCard = new StatCard(QStringLiteral("中危"), QStringLiteral("0 项"), this);
    m_cleanableCard = new StatCard(QStringLiteral("可清理"), QStringLiteral("0 项"), this);
    addRow(statRow({m_countCard, m_highCard, m_mediumCard, m_cleanableCard}));

    addResultBar();

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    // Rescan goes straight to load, which returns at once while a scan is already running.
    auto* rescan = button(QStringLiteral("重新体检"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
    rescan->setIcon(Theme::symbol(QStringLiteral("arrow.clockwise"), ThemeColors::ink(), 12));
    connect(rescan, &QPushButton::clicked, this, &PrivacyTabView::load);
    actions->addWidget(rescan);
    actions->addStretch(1);
    // Starts without text: render writes the label with the current tick count.
    m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    connect(m_moveButton, &QPushButton::clicked, this, &PrivacyTabView::requestClean);
    actions->addWidget(m_moveButton);
    addRow(actions);

    addContent();
    m_list = new ListPanel(PrivacyRow::layout(), &m_model, this);
    m_list->setEmptyText(QStringLiteral("未发现隐私风险项，环境很干净"));
    // No select-all here: every finding is ticked on its own.
    m_list->header()->checkBox()->hide();
    addPage(m_list);
    // Cells are built on demand from m_result. The model only gets row ids in load, right after
    // m_result is stored.
    m_model.setCells([this](int row, bool) { return PrivacyRow::cells(m_result->items.at(row)); });
    // Only findings marked cleanable can be ticked, and before any result no row can be.
    m_model.setCheckable([this](int row) { return m_result && m_result->items.at(row).cleanable; });
    // Every tick change re-renders, so the button's count and enabled state follow the ticks.
    connect(&m_model, &CheckListModel::tickedChanged, this, &PrivacyTabView::render);
    // The first render shows zero counts and no page until appeared() triggers a scan.
    render();
}

// Deletes an overlay that is still open together with the screen. The QPointer is null once the
// overlay is gone, so one already deleted is not deleted again.
PrivacyTabView::~PrivacyTabView()
{
    if (m_overlay)
        delete m_overlay.data();
}

// With no result there is nothing ticked, so the list is empty. Otherwise it holds the result's
// findings whose ids the model holds ticked.
QList<PrivacyRiskItem> PrivacyTabView::selectedItems() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<PrivacyRiskItem>();
}

// A call during a running scan is dropped, so scans never overlap. The flag is set and rendered
// before the job starts, so the loading text shows at once.
void PrivacyTabView::load()
{
    if (m_loading)
        return;
    m_loading = true;
    render();
    jobs().scan<PrivacyScanResult>(m_ports.scan, [this](PrivacyScanResult result) {
        m_result = std::move(result);
        // Resetting to the new ids drops every earlier tick.
        m_model.reset(recordIds(m_result->items));
        m_loading = false;
        showKeysNotice(this, m_result->keysNotice);
        render();
    });
}

// Refuses while a move runs, and with no ticks it only warns in the bar. Otherwise it replaces any
// open panel and snapshots the ticked findings into m_pending. The panel is built on that
// snapshot, so later tick changes do not alter what is confirmed.
void PrivacyTabView::requestClean()
{
    if (isMoving())
        return;
    const QList<PrivacyRiskItem> items = selectedItems();
    if (items.isEmpty()) {
        setBar(BarMessage{QStringLiteral("请先勾选要清理的风险项"), BarKind::warn});
        return;
    }
    closePanel();
    m_pending = items;
    // The callbacks hold a guarded pointer, so a click or Escape reaching them after the screen is
    // gone does nothing.
    QPointer<PrivacyTabView> self(this);
    auto* panel = new PrivacyConfirmPanel(
        m_pending,
        [self] {
            if (self)
                self->confirmClean();
        },
        [self] {
            if (self)
                self->cancelClean();
        });
    // The backdrop takes no action of its own: only the two buttons close
    // it, and Escape, which cancels.
    auto* overlay = new ConfirmOverlay(this, panel);
    overlay->setEscapeAction([self] {
        if (self)
            self->cancelClean();
    });
    overlay->setObjectName(QStringLiteral("privacyOverlay"));
    // m_overlay being set is what isPanelVisible and closePanel test.
    m_overlay = overlay;
    m_panel = panel;
}

// Clears both pointers before hiding, so a nested call finds no overlay. It uses deleteLater
// because it runs from inside the panel's own button click through confirmClean or cancelClean.
void PrivacyTabView::closePanel()
{
    if (!m_overlay)
        return;
    QWidget* overlay = m_overlay;
    m_overlay = nullptr;
    m_panel = nullptr;
    overlay->hide();
    overlay->deleteLater();
}

void PrivacyTabView::cancelClean()
{
    closePanel();
}

// Takes the paths and the as-listed guard from m_pending, checked against the result's roots. It
// then clears the ticks and the pending list whatever follows.
void PrivacyTabView::confirmClean()
{
    closePanel();
    QStringList paths;
    for (const PrivacyRiskItem& item : m_pending)
        paths << item.path;
    const AsListed listed = AsListed::of(m_result ? m_result->roots : QList<FolderIdentity>(), m_pending);
    m_model.clearTicks();
    m_pending.clear();
    // Nothing starts when nothing was pending or a move already runs, yet the ticks are gone
    // either way.
    if (paths.isEmpty() || isMoving())
        return;
    // The move touches the user's files: on the pool, as the mode's action
    // (its outcome reaches the screen of the mode on show), never on the
    // GUI thread.
    startAction<PrivacyService::MoveResult>(
        ScreenFrame::movingText(), 0,
        [move = m_ports.move, paths, listed] { return move ? move(paths, listed) : PrivacyService::MoveResult{}; },
        [](const PrivacyService::MoveResult& moved) -> std::optional<BarMessage> {
            // Five moved and one failed read "成功 5 个，失败 1 个" as a warning. With no failure the
            // message is ok.
            return BarMessage{QStringLiteral("清理完成：移入回收站成功 %1 个，失败 %2 个").arg(moved.ok).arg(moved.fail),
                              moved.fail != 0 ? BarKind::warn : BarKind::ok};
        });
}

// Recomputes everything from state on each call. Counts come from the result or 0, and the move
// button shows the tick count and is enabled only with ticks and no move running.
void PrivacyTabView::render()
{
    const auto count = [](qint64 n) { return QStringLiteral("%1 项").arg(n); };
    m_countCard->setValue(count(m_result ? m_result->count() : 0));
    m_highCard->setValue(count(m_result ? m_result->highCount() : 0));
    m_mediumCard->setValue(count(m_result ? m_result->mediumCount() : 0));
    m_cleanableCard->setValue(count(m_result ? m_result->cleanableCount() : 0));
    m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
    m_moveButton->setEnabled(m_model.tickedCount() > 0 && !isMoving());
    // A running action of the mode takes precedence: its text shows even during a scan. Next comes
    // the scan text, then the list once a result exists, else nothing.
    if (const std::optional<QString> waiting = actionText())
        showLoading(*waiting);
    else if (m_loading)
        showLoading(QStringLiteral("正在执行隐私体检…"));
    else if (m_result)
        showList(m_list);
    else
        showNothing();
}

} // namespace Sweep
