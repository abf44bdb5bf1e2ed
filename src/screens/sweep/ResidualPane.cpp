/*
 * Builds the leftovers pane: count, size and suspect cards, scan, tick-suspects and clean buttons,
 * a whitelist note, the permission banner and the folder list. load clears the bar and runs the
 * scan port. The result replaces the model's ids and feeds the whitelist note and the bar, and
 * render recomputes cards, buttons and the shown state through PaneParts::showState. requestMove
 * hands the confirmation the ids ticked at that moment. performMoveToTrash keeps the selected
 * items among those ids and passes their paths to PaneParts::startMove with the move port and an
 * AsListed guard built from the scan's roots.
 */
#include "screens/sweep/ResidualPane.h"

#include "engines/ResidualScanner.h"
#include "model/NumberText.h"
#include "screens/kit/RowParts.h"
#include "screens/sweep/CachePane.h"
#include "screens/sweep/PaneParts.h"
#include "platform/PlaceTexts.h"
#include "screens/kit/KeysNotice.h"

namespace Sweep {

// Name, size, state and the open action in the order cells() fills them. Size, state and action
// align right.
ListLayout ResidualRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("目录名称"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("状态"), .width = 130, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 80, .align = Qt::AlignRight, .keep = true},
        },
        .padV = 7,
    };
}

// State follows a fixed precedence: protected over unreadable, unreadable over suspect, anything
// else matched. A protected folder that is also suspect shows 受保护 with its reason, not ⚠. Only
// protected and unreadable rows set why, which becomes the tick's tooltip.
RowCells ResidualRow::cells(const ResidualItem& item)
{
    RowCell state;
    QString why;
    if (item.isProtected) {
        state = PaneParts::stateCell(QStringLiteral(" 受保护"), ThemeColors::secondaryLabel());
        PaneParts::explainState(state, protectedWord(item.protectedBecause));
        why = protectedSentence(item.protectedBecause, true, item.protectedFolder);
        state.tooltip = why;
    } else if (item.isUnreadable) {
        state = PaneParts::unreadableState();
        why = PaneParts::unreadableSentence();
    } else if (item.isSuspect)
        state = PaneParts::stateCell(QStringLiteral("⚠ 疑似残留"), ThemeColors::systemOrange());
    else
        state = PaneParts::stateCell(QStringLiteral("正常（已匹配应用）"), ThemeColors::brandPrimary());
    // An unreadable folder's size is not known: no figure rather than 0 B.
    RowCell size = RowParts::sizeCell(item.size);
    if (item.isUnreadable)
        PaneParts::unreadableSize(size);
    return RowCells{.cells = {PaneParts::nameCell(item.name, item.path), size, state, PaneParts::openCell()},
                    .tickTooltip = why};
}

// Binds the pane to ResidualScanner for the scan, the move and the batch limit. desktop is left
// default-constructed.
ResidualPane::Ports ResidualPane::enginePorts()
{
    return Ports{
        .scan = [](const Platform::ScanStop&) { return ResidualScanner::scan(); },
        .move = [](const QStringList& paths, const AsListed& listed) { return ResidualScanner::moveToTrash(paths, listed); },
        .maxBatch = ResidualScanner::maxBatch,
        .desktop = {},
    };
}

ResidualPane::ResidualPane(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent, Scrolling::none), m_context(context), m_ports(std::move(ports))
{
    PaneParts::setUpFrame(this, QStringLiteral("residualPane"));
    setActionPart(QStringLiteral("residual"));

    m_countCard = new StatCard(QStringLiteral("目录总数"), QStringLiteral("0 个"), this);
    m_sizeCard = new StatCard(QStringLiteral("占用空间"), NumberText::humanSize(0), this);
    m_suspectCard = new StatCard(QStringLiteral("疑似残留"), QStringLiteral("0 个"), this);
    addRow(statRow({m_countCard, m_sizeCard, m_suspectCard}, 10));

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    auto* scanButton = PaneParts::scanButton(QStringLiteral("扫描残留"), this);
    connect(scanButton, &QPushButton::clicked, this, &ResidualPane::load);
    actions->addWidget(scanButton);
    m_suspectButton = button(QStringLiteral("勾选疑似残留"), QStringLiteral("suspectButton"), Theme::ButtonStyle::Prominent,
                             ThemeColors::brandPrimary(), this);
    m_suspectButton->setIcon(Theme::symbol(QStringLiteral("sparkles"), Qt::white, 12));
    connect(m_suspectButton, &QPushButton::clicked, this, &ResidualPane::tickSuspects);
    actions->addWidget(m_suspectButton);
    actions->addStretch(1);
    m_cleanButton = button(QString(), QStringLiteral("cleanButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(m_cleanButton, &QPushButton::clicked, this, &ResidualPane::requestMove);
    actions->addWidget(m_cleanButton);
    for (QPushButton* b : {scanButton, m_suspectButton, m_cleanButton})
        b->setFont(ThemeFont::system(12, QFont::DemiBold));
    addRow(actions);
    // Above the rows: the whitelist could not be read.
    m_whiteListNote = new WhiteListNote(this);
    addRow(m_whiteListNote);

    addContent();
    m_panel = new ListPanel(ResidualRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("未发现残留目录"));
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return ResidualRow::cells(m_result->items.at(row)); });
    // Protected and unreadable folders cannot be ticked. A click on their box arrives as
    // toggleRefused below.
    m_model.setCheckable([this](int row) {
        return m_result && !m_result->items.at(row).isProtected && !m_result->items.at(row).isUnreadable;
    });
    connect(&m_model, &CheckListModel::tickedChanged, this, &ResidualPane::render);
    // A refused tick explains itself in the bar with the same sentence the row uses. The row index
    // is checked against the current result before use.
    connect(&m_model, &CheckListModel::toggleRefused, this, [this](int row) {
        if (!m_result || row < 0 || row >= m_result->items.size())
            return;
        const ResidualItem& item = m_result->items.at(row);
        setBar(BarMessage{item.isProtected ? protectedSentence(item.protectedBecause, true, item.protectedFolder)
                                              : PaneParts::unreadableSentence(),
                          BarKind::warn});
    });
    // Reveals the row's folder through the desktop port, only for an index inside the current
    // result.
    const auto open = [this](int row) {
        if (m_result && row >= 0 && row < m_result->items.size())
            m_ports.desktop.reveal(m_result->items.at(row).path);
    };
    PaneParts::connectOpen(m_panel, this, open);

    // The banner's two actions open the system settings through the desktop port, or scan again.
    m_banner = permissionBanner(TCCBanner::AccessPlace::appData, QStringLiteral("无法读取应用支持目录，请检查磁盘访问权限。"),
                                [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    addBanner(m_banner);
    render();
}

QList<ResidualItem> ResidualPane::selectedItems() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<ResidualItem>();
}

// load always passes false, so a scan started here clears the bar first.
void ResidualPane::load()
{
    scan(false);
}

void ResidualPane::scan(bool keepBar)
{
    m_loading = true;
    if (!keepBar)
        setBar(std::nullopt);
    render();
    jobs().scan<ResidualScanResult>(m_ports.scan, [this](ResidualScanResult result) {
        m_result = std::move(result);
        // New entries: ticks of the earlier list match none and are dropped.
        m_model.reset(recordIds(m_result->items));
        m_whiteListNote->setTrouble(m_result->whitelistTrouble);
        m_loading = false;
        showKeysNotice(this, m_result->keysNotice);
        // An empty scan writes no bar and leaves the one set before the scan.
        if (m_result->count >= 1)
            setBar(BarMessage{QStringLiteral("扫描完成：%1 个目录，疑似残留 %2 个（目录名未匹配到已安装应用）").arg(m_result->count).arg(m_result->suspectCount),
                              BarKind::ok});
        render();
    });
}

// Counts every unprotected suspect but ticks at most maxBatch of them, in list order. With
// maxBatch 3 and 5 suspects, the first 3 are ticked and the bar reads "疑似残留 5 个，已自动勾选前 3 个". With
// no suspects the ticks stay as they were.
void ResidualPane::tickSuspects()
{
    // A folder the whitelist would spare may show as a suspect: nothing is
    // ticked for the user while it cannot be read.
    if (!m_result || m_whiteListNote->isRaised())
        return;
    QSet<QUuid> ids;
    int suspects = 0;
    for (const ResidualItem& item : m_result->items) {
        if (!item.isSuspect || item.isProtected)
            continue;
        ++suspects;
        if (ids.size() < m_ports.maxBatch)
            ids.insert(item.id);
    }
    if (suspects == 0)
        return;
    m_model.setTicked(ids);
    if (suspects > m_ports.maxBatch)
        setBar(BarMessage{QStringLiteral("疑似残留 %1 个，已自动勾选前 %2 个").arg(suspects).arg(m_ports.maxBatch), BarKind::warn});
}

// The confirmation lists the ticked items. Its callback carries the ids ticked at this moment,
// which performMoveToTrash later matches against.
void ResidualPane::requestMove()
{
    if (isMoving() || m_model.tickedCount() == 0)
        return;
    openConfirm(PaneParts::moveConfirm(selectedItems(), QStringLiteral("残留目录"), m_ports.maxBatch,
                                       [this, listed = m_model.ticked()] { performMoveToTrash(listed); }));
}

void ResidualPane::performMoveToTrash(const QSet<QUuid>& listed)
{
    // Only what the panel listed: a tick made under it (the keyboard still
    // reaches the list) is not acted on.
    const QStringList paths = PaneParts::listedPaths(selectedItems(), listed);
    const AsListed asListed = AsListed::of(m_result ? m_result->roots : QList<FolderIdentity>(), selectedItems());
    // With nothing of the listed set still selected, the confirmation just closes.
    if (paths.isEmpty()) {
        closeConfirm();
        return;
    }
    // Re-renders only when a move started. startMove closes the confirmation and clears the ticks
    // on its own.
    if (PaneParts::startMove(this, m_model, paths, m_ports.maxBatch, m_ports.move, asListed, m_context.onReport,
                             QStringLiteral("目录")))
        render();
}

// The suspect button and the header's select-all box are disabled while the whitelist note is
// raised, matching tickSuspects' refusal. The clean button follows the tick count and any running
// move.
void ResidualPane::render()
{
    m_countCard->setValue(QStringLiteral("%1 个").arg(m_result ? m_result->count : 0));
    m_sizeCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_suspectCard->setValue(QStringLiteral("%1 个").arg(m_result ? m_result->suspectCount : 0));
    m_suspectButton->setEnabled(m_result && m_result->suspectCount > 0 && !m_whiteListNote->isRaised());
    m_panel->header()->checkBox()->setEnabled(!m_whiteListNote->isRaised());
    m_cleanButton->setText(QStringLiteral(" 清理选中（%1）").arg(m_model.tickedCount()));
    m_cleanButton->setEnabled(!isMoving() && m_model.tickedCount() > 0);
    // showState puts a running action first, then this scanning text, then the banner and list
    // from the result, else nothing.
    PaneParts::showState(this, m_loading, Platform::placeText(QStringLiteral("正在扫描应用支持目录（比对已安装应用，可能需要几秒）…")), m_result, m_banner, m_panel);
}

} // namespace Sweep
