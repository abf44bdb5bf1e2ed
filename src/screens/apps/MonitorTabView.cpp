/*
 * Process and listening-port monitor screen. It scans through the injected ports off the GUI
 * thread, sorts a copy of the result by the picked key, and shows it in a checkable list whose row
 * keys come from each item's id. Ticks live in m_selected, and m_tickedAs records name plus args
 * at tick time, so after a rescan a tick stays only on a row whose process still matches.
 * killSelected or a row's kill action fills m_pendingKill, openKillConfirm shows the overlay, and
 * performKill runs the ending as the mode's action, which reports counts to the result bar. render
 * derives cards, button and page from this state and runs after every change.
 */
#include "screens/apps/MonitorTabView.h"

#include "app/components/ConfirmOverlay.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/QuenlaCard.h"
#include "app/components/SizeTextList.h"
#include "engines/MonitorService.h"
#include "screens/apps/DetailSheet.h"
#include "screens/apps/ProcessRow.h"
#include "screens/apps/RowKeys.h"
#include "screens/apps/TabParts.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/SegmentedPicker.h"
#include "screens/kit/StatTexts.h"

#include <QCollator>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "进程端口监测（纯本地实现）：**ps + lsof** 枚举本机全部进程与监听端口，按 PID 关联展示 CPU / 内存 / 端口；"
    "命中 **AI 开发工具关键词**（ollama / comfyui / python / node 等）自动标记告警。结束进程**不会删除文件**，"
    "但可能导致未保存内容丢失；系统关键守护进程与 Tolvra 自身**受保护不可结束**。");
const QString kLoading = QStringLiteral("正在枚举进程与监听端口…");
const QString kEnding = QStringLiteral("正在结束进程…");

} // namespace

// The scan and the batch ending come from the monitor engine. The single-item terminate is left
// empty, so performKill passes endEach an empty function beside the batch one.
MonitorTabView::Ports MonitorTabView::enginePorts()
{
    return Ports{
        .scan = [] { return MonitorService::scan(); },
        .terminate = {},
        .terminateAll = [](const QList<ProcessPortItem>& items) { return MonitorService::terminate(items); },
    };
}

// This order is the picker's segment order. Index 0 (cpu) is the picker's initial segment and the
// fallback in the constructor's callback, and setSortKey maps a key back to its segment through
// indexOf.
QList<MonitorTabView::SortKey> MonitorTabView::sortKeys()
{
    return {SortKey::cpu, SortKey::mem, SortKey::ports, SortKey::name};
}

// Each key's raw value is also its picker label. The final return is reached only for a value
// outside the four enumerators.
QString MonitorTabView::rawValue(SortKey key)
{
    switch (key) {
    case SortKey::cpu:
        return QStringLiteral("CPU");
    case SortKey::mem:
        return QStringLiteral("内存");
    case SortKey::ports:
        return QStringLiteral("端口数");
    case SortKey::name:
        return QStringLiteral("名称");
    }
    return QString();
}

// Inverse of rawValue by linear search over sortKeys; any string that is not one of the four
// labels gives nullopt.
std::optional<MonitorTabView::SortKey> MonitorTabView::sortKeyFromRawValue(const QString& raw)
{
    for (SortKey key : sortKeys()) {
        if (rawValue(key) == raw)
            return key;
    }
    return std::nullopt;
}

MonitorTabView::MonitorTabView(Ports ports, QWidget* parent) : ScreenFrame(parent), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("monitorTab"));

    addRow(TabParts::hint(kHint, this));

    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    header->addWidget(TabParts::title(QStringLiteral("进程与监听端口"), this));
    QStringList labels;
    for (SortKey key : sortKeys())
        labels << rawValue(key);
    // The picker's index maps back through sortKeys; an index out of range falls back to cpu
    // instead of failing.
    m_picker = new SegmentedPicker(labels, 0, [this](int index) { setSortKey(sortKeys().value(index, SortKey::cpu)); }, this);
    m_picker->setObjectName(QStringLiteral("sortPicker"));
    m_picker->setAccessibleName(QStringLiteral("排序"));
    m_picker->setMaximumWidth(240);
    header->addWidget(m_picker);
    header->addStretch(1);
    auto* rescan = button(QStringLiteral(" 重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(rescan, &QPushButton::clicked, this, &MonitorTabView::load);
    header->addWidget(rescan);
    addRow(header);

    m_countCard = new StatCard(QStringLiteral("进程数"), StatTexts::count(0), this);
    m_portCard = new StatCard(QStringLiteral("监听端口"), StatTexts::count(0), this);
    m_aiCard = new StatCard(QStringLiteral("AI 相关进程"), StatTexts::count(0), this);
    m_protectedCard = new StatCard(QStringLiteral("受保护"), StatTexts::count(0), this);
    addRow(statRow({m_countCard, m_portCard, m_aiCard, m_protectedCard}));

    addResultBar();

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    m_killButton = button(QString(), QStringLiteral("killButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    connect(m_killButton, &QPushButton::clicked, this, &MonitorTabView::killSelected);
    actions->addWidget(m_killButton);
    actions->addStretch(1);
    actions->addWidget(Theme::plainLabel(QStringLiteral("受保护进程： 系统守护 / Tolvra 自身"), ThemeFont::system(11), ThemeColors::ink2(), this));
    addRow(actions);

    addContent();

    m_panel = new ListPanel(ProcessRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("未获取到进程数据"));
    addPage(m_panel);
    // Both callbacks index m_sorted by row, so the model's rows must match m_sorted in length and
    // order; showSorted is where both are rebuilt together.
    m_model.setCells([this](int row, bool) { return ProcessRow::cells(m_sorted.at(row)); });
    // Rows whose process cannot be terminated get no usable tick box, so they never enter
    // m_selected through the list.
    m_model.setCheckable([this](int row) { return m_sorted.at(row).canTerminate(); });
    connect(m_panel->view(), &CheckListView::actionTriggered, this, &MonitorTabView::rowAction);
    connect(&m_model, &CheckListModel::tickedChanged, this, &MonitorTabView::syncSelected);

    render();
}

// An open confirmation is deleted together with the screen, so its buttons can never reach a
// destroyed screen.
MonitorTabView::~MonitorTabView()
{
    // The overlay lives in the window, not in the screen.
    if (m_killOverlay)
        delete m_killOverlay.data();
}

// Sorts a copy and leaves the scan result untouched. stable_sort keeps the scan's order among
// equal keys, so two processes both at 0.0 CPU stay in listed order. cpu, mem and ports sort
// descending; name sorts ascending.
QList<ProcessPortItem> MonitorTabView::sortedItems(const MonitorScanResult& result) const
{
    QList<ProcessPortItem> items = result.items;
    switch (m_sortKey) {
    case SortKey::cpu:
        std::stable_sort(items.begin(), items.end(), [](const ProcessPortItem& a, const ProcessPortItem& b) { return a.cpu > b.cpu; });
        break;
    case SortKey::mem:
        std::stable_sort(items.begin(), items.end(), [](const ProcessPortItem& a, const ProcessPortItem& b) { return a.mem > b.mem; });
        break;
    case SortKey::ports:
        std::stable_sort(items.begin(), items.end(),
                         [](const ProcessPortItem& a, const ProcessPortItem& b) { return a.ports.size() > b.ports.size(); });
        break;
    case SortKey::name: {
        // Locale-aware, case-insensitive comparison, so "python" and "Python" sort together rather
        // than by code point.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(items.begin(), items.end(),
                         [&collator](const ProcessPortItem& a, const ProcessPortItem& b) { return collator.compare(a.name, b.name) < 0; });
        break;
    }
    }
    return items;
}

void MonitorTabView::setSortKey(SortKey key)
{
    m_sortKey = key;
    // Sets the picker explicitly because setSortKey can also be called without a picker click.
    m_picker->setCurrent(static_cast<int>(sortKeys().indexOf(key)));
    // Without a result there is nothing to re-sort. After a re-sort the list jumps to the top,
    // since the old scroll position no longer points at the same rows.
    if (m_result) {
        showSorted();
        m_panel->view()->scrollToTop();
    }
    render();
}

namespace {

// The NUL separator keeps the split between name and args visible: name "ab" with args "c" and
// name "a" with args "bc" give different identities.
QString identityOf(const ProcessPortItem& item)
{
    return item.name + QChar(0) + item.args;
}

} // namespace

// The first pass drops a tick when the id is listed again but for a process with another name or
// args. Ticked ids absent from this scan are left alone. The second pass builds one row key per
// item and marks the ticked ones.
void MonitorTabView::showSorted()
{
    m_sorted = m_result ? sortedItems(*m_result) : QList<ProcessPortItem>();
    for (const ProcessPortItem& item : std::as_const(m_sorted)) {
        const auto it = m_tickedAs.constFind(item.id());
        if (it != m_tickedAs.constEnd() && *it != identityOf(item)) {
            m_selected.remove(item.id());
            m_tickedAs.remove(item.id());
        }
    }
    QList<QUuid> ids;
    ids.reserve(m_sorted.size());
    QSet<QUuid> ticked;
    for (const ProcessPortItem& item : std::as_const(m_sorted)) {
        ids.append(RowKeys::pid(item.id()));
        if (m_selected.contains(item.id()))
            ticked.insert(ids.last());
    }
    // While the model is reset its ticks are empty. Without the guard, syncSelected would see
    // every row unticked and erase all selections before setTicked could restore them.
    m_syncing = true;
    m_model.reset(ids);
    m_model.setTicked(ticked);
    m_syncing = false;
}

// Copies the model's ticks back into m_selected and m_tickedAs, recording the identity each
// process has at the moment it is ticked.
void MonitorTabView::syncSelected()
{
    if (m_syncing)
        return;
    // The rows on show follow the list; ticked pids that the last scan no
    // longer lists stay ticked.
    for (const ProcessPortItem& item : std::as_const(m_sorted)) {
        if (m_model.isTicked(RowKeys::pid(item.id()))) {
            m_selected.insert(item.id());
            m_tickedAs.insert(item.id(), identityOf(item));
        } else {
            m_selected.remove(item.id());
            m_tickedAs.remove(item.id());
        }
    }
    render();
}

// QSet::remove returns whether the id was present, so one call both tests and unticks. The model
// is then rebuilt from the updated set.
void MonitorTabView::toggle(const ProcessPortItem& item)
{
    if (m_selected.remove(item.id())) {
        m_tickedAs.remove(item.id());
    } else {
        m_selected.insert(item.id());
        m_tickedAs.insert(item.id(), identityOf(item));
    }
    showSorted();
    render();
}

// The confirmation is closed and the pending list dropped even when a scan or ending is already
// running and the method returns early.
void MonitorTabView::load()
{
    // The engine checks a pid against its latest listing: a confirmation
    // shown before a scan must not be acted on after it.
    closeKillConfirm();
    m_pendingKill.clear();
    // While an ending runs the screen says so; it relists when it is done.
    if (m_loading || actionText())
        return;
    m_loading = true;
    // Remember which process stands at the top of the list.
    m_anchorPid.reset();
    CheckListView* view = m_panel->view();
    if (content() == Content::list && view->isVisible()) {
        const QModelIndex top = view->indexAt(QPoint(1, 1));
        if (top.isValid() && top.row() < m_sorted.size()) {
            m_anchorPid = m_sorted.at(top.row()).id();
            m_anchorOffset = view->visualRect(top).top();
        }
    }
    render();
    // The job captures a copy of the scan function rather than the screen; a missing scan yields
    // an empty result.
    jobs().scan<MonitorScanResult>([scan = m_ports.scan](const Platform::ScanStop&) { return scan ? scan() : MonitorScanResult(); },
                                   [this](MonitorScanResult result) {
                                       m_result = std::move(result);
                                       m_loading = false;
                                       showSorted();
                                       render();
                                       if (!m_anchorPid)
                                           return;
                                       const auto it = std::find_if(m_sorted.cbegin(), m_sorted.cend(),
                                                                    [this](const ProcessPortItem& i) { return i.id() == *m_anchorPid; });
                                       if (it == m_sorted.cend())
                                           return;
                                       CheckListView* view = m_panel->view();
                                       // Put the anchored row at the top, then shift by the saved
                                       // offset. With an offset of -12 the scroll value rises by
                                       // 12, so the row again sits 12 px above the edge. If the
                                       // process is gone, the position is left as the reset gave
                                       // it.
                                       view->scrollTo(m_model.index(static_cast<int>(it - m_sorted.cbegin())), QAbstractItemView::PositionAtTop);
                                       view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - m_anchorOffset);
                                   });
}

// The item is copied out of m_sorted before the handlers run. A kill action is checked against
// canTerminate again, so a protected row cannot start a confirmation.
void MonitorTabView::rowAction(int row, int action)
{
    if (row < 0 || row >= m_sorted.size())
        return;
    const ProcessPortItem item = m_sorted.at(row);
    if (action == ProcessRow::detail)
        showDetail(item);
    else if (action == ProcessRow::kill && item.canTerminate())
        requestKill(item);
}

// Gathers in scan order, not display order, and only ids the latest scan still lists; a tick kept
// for a vanished id is not ended. With nothing gathered, a warning is shown instead of a
// confirmation.
void MonitorTabView::killSelected()
{
    if (m_loading || isMoving())
        return;
    QList<ProcessPortItem> gathered;
    if (m_result) {
        for (const ProcessPortItem& item : m_result->items) {
            if (m_selected.contains(item.id()))
                gathered.append(item);
        }
    }
    if (gathered.isEmpty()) {
        setBar(BarMessage{QStringLiteral("请先勾选要结束的进程"), BarKind::warn});
        return;
    }
    m_pendingKill = gathered;
    openKillConfirm();
}

// A single row's kill replaces any pending list from an earlier selection.
void MonitorTabView::requestKill(const ProcessPortItem& item)
{
    if (m_loading || isMoving())
        return;
    m_pendingKill = {item};
    openKillConfirm();
}

void MonitorTabView::showDetail(const ProcessPortItem& item)
{
    // The old sheet is closed before m_detailItem is set. The old sheet's finished handler still
    // sees itself as current and resets the item, so the reverse order would lose the new one.
    if (m_sheet)
        m_sheet->close();
    m_detailItem = item;
    auto* sheet = new DetailSheet(item, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MonitorTabView> self(this);
    connect(sheet, &QDialog::finished, this, [self, sheet] {
        if (self && self->m_sheet == sheet)
            self->m_detailItem.reset();
    });
    m_sheet = sheet;
    sheet->open();
}

void MonitorTabView::cancelKill()
{
    closeKillConfirm();
}

// The overlay is closed first in every case. A stale or busy request is dropped rather than
// queued.
void MonitorTabView::performKill()
{
    closeKillConfirm();
    if (m_pendingKill.isEmpty() || m_loading || isMoving()) {
        m_pendingKill.clear();
        return;
    }
    QList<ProcessPortItem> items;
    // Filters by canTerminate again, because the pending items are copies taken when the
    // confirmation opened.
    for (const ProcessPortItem& item : std::as_const(m_pendingKill)) {
        if (item.canTerminate())
            items.append(item);
    }
    m_selected.clear();
    m_tickedAs.clear();
    m_pendingKill.clear();
    // The guard only skips syncSelected, whose outcome would be the same empty selection.
    m_syncing = true;
    m_model.clearTicks();
    m_syncing = false;
    // Ending reads the session and runs ps: off the GUI thread, as the
    // mode's action (nothing else starts meanwhile, also on a screen of the
    // mode built later), to its end even when the screen is left.
    struct Outcome {
        int succeeded = 0;
        int failed = 0;
    };
    startAction<Outcome>(
        kEnding, 0,
        [items, terminate = m_ports.terminate, terminateAll = m_ports.terminateAll] {
            Outcome outcome;
            if (items.isEmpty())
                return outcome;
            // Each value endEach yields counts once: with three items and one false, the bar reads
            // success 2, failure 1 as a warning.
            for (bool ended : endEach(items, terminateAll, terminate))
                ++(ended ? outcome.succeeded : outcome.failed);
            return outcome;
        },
        [](const Outcome& outcome) -> std::optional<BarMessage> {
            return BarMessage{QStringLiteral("结束进程完成：成功 %1 个，失败 %2 个").arg(outcome.succeeded).arg(outcome.failed),
                              outcome.failed != 0 ? BarKind::warn : BarKind::ok};
        });
}

// The panel reads m_pendingKill, so callers set it before calling. Any previous overlay is closed
// first, so at most one is open.
void MonitorTabView::openKillConfirm()
{
    closeKillConfirm();
    QWidget* panel = buildKillPanel();
    // A click on the dimmed layer does nothing here: only the two buttons
    // close it, and Escape, which cancels as on the other confirmations.
    auto* overlay = new ConfirmOverlay(this, panel, {});
    overlay->setEscapeAction([self = QPointer<MonitorTabView>(this)] {
        if (self)
            self->cancelKill();
    });
    overlay->setObjectName(QStringLiteral("confirmOverlay"));
    m_killOverlay = overlay;
    m_killPanel = panel;
}

// The members are cleared before hiding, so a nested call finds nothing open. deleteLater is used
// because this runs inside the panel's own button clicks, where deleting the sender at once is not
// allowed.
void MonitorTabView::closeKillConfirm()
{
    if (!m_killOverlay)
        return;
    QWidget* overlay = m_killOverlay;
    m_killOverlay = nullptr;
    m_killPanel = nullptr;
    overlay->hide();
    overlay->deleteLater();
}

// Builds the confirmation card from m_pendingKill: a title, the count, a scrolling list of names
// and pids, and cancel and confirm buttons.
QWidget* MonitorTabView::buildKillPanel()
{
    auto* panel = new QuenlaCard(false, 16);
    panel->setObjectName(QStringLiteral("killPanel"));
    panel->setFixedWidth(420);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* title = Theme::plainLabel(QStringLiteral("结束进程确认"), ThemeFont::system(16, QFont::Bold), ThemeColors::ink(), panel);
    title->setObjectName(QStringLiteral("killTitle"));
    column->addWidget(title);
    auto* message = Theme::plainLabel(
        QStringLiteral("将结束以下 %1 个进程（不会删除文件，但可能导致未保存内容丢失）：").arg(m_pendingKill.size()),
        ThemeFont::system(12), ThemeColors::ink2(), panel);
    message->setObjectName(QStringLiteral("killMessage"));
    message->setWordWrap(true);
    column->addWidget(message);

    // One line per process (two for a long name), in a list that lays out
    // and paints only the rows in view, however many were ticked.
    auto* box = new RoundedBox(12, ThemeColors::warmBackground(), ThemeColors::warmBorder(), panel);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    QList<SizeTextRow> rows;
    rows.reserve(m_pendingKill.size());
    for (const ProcessPortItem& item : std::as_const(m_pendingKill))
        rows.append(SizeTextRow{.sizeText = QString(),
                                .text = QStringLiteral("· ") + item.name
                                    + QStringLiteral("（PID %1）").arg(QString::asprintf("%d", item.pid)),
                                .danger = false});
    const QFont font = ThemeFont::system(12, QFont::Medium);
    // maxHeight 160 with fitContent lets a short list shrink to its rows while a long one scrolls
    // inside a fixed box.
    const SizeTextListStyle style{
        .sizeColumn = 0,
        .columnGap = 0,
        .rowGap = 6,
        .padding = 0,
        .sizeFont = font,
        .textFont = font,
        .maxHeight = 160,
        .fitContent = true,
    };
    auto* list = new SizeTextList(rows, style, box);
    list->setObjectName(QStringLiteral("killList"));
    boxLayout->addWidget(list);
    column->addWidget(box);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    auto* cancel = button(QStringLiteral("取消"), QStringLiteral("cancelButton"), Theme::ButtonStyle::Bordered, {}, panel);
    connect(cancel, &QPushButton::clicked, this, &MonitorTabView::cancelKill);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* confirm = button(QStringLiteral("确定结束"), QStringLiteral("confirmButton"), Theme::ButtonStyle::Prominent,
                           ThemeColors::systemRed(), panel);
    connect(confirm, &QPushButton::clicked, this, &MonitorTabView::performKill);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // Focus starts on Cancel, so pressing Space right away cancels rather than ends processes.
    cancel->setFocus();
    return panel;
}

// Cards show zero until a result exists. The button counts every ticked id, including ones the
// last scan no longer lists, and stays disabled while a scan or ending runs. The page shows, in
// order of precedence, the action's text, the scan text, the list, and otherwise nothing.
void MonitorTabView::render()
{
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count() : 0));
    m_portCard->setValue(StatTexts::count(m_result ? m_result->portCount : 0));
    m_aiCard->setValue(StatTexts::count(m_result ? m_result->aiCount : 0));
    m_protectedCard->setValue(StatTexts::count(m_result ? m_result->protectedCount : 0));
    m_killButton->setText(QStringLiteral("⏹ 结束进程（选中 %1）").arg(m_selected.size()));
    m_killButton->setEnabled(!m_selected.isEmpty() && !m_loading && !isMoving());
    if (const std::optional<QString> waiting = actionText())
        showLoading(*waiting);
    else if (m_loading)
        showLoading(kLoading);
    else if (m_result)
        showList(m_panel);
    else
        showNothing();
}

} // namespace Sweep
