#include "screens/files/DownloadsTabView.h"

#include "app/components/ConfirmText.h"
#include "app/components/HintBanner.h"
#include "engines/DownloadScanner.h"
#include "model/NumberText.h"
#include "screens/kit/FileListScreen.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/MoveResultText.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"
#include "screens/kit/KeysNotice.h"

#include <cmath>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "扫描 **~/Downloads** 下的文件与文件夹，可勾选后一键移入回收站；文件夹按内容总大小排序，文件已按安全等级标记。");
const QString kNoun = QStringLiteral("下载条目");

qint64 sizeOf(const QList<DownloadItem>& items)
{
    qint64 total = 0;
    for (const DownloadItem& item : items)
        total += item.size;
    return total;
}

} // namespace

ListLayout DownloadRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("名称"), .width = 240, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("类型"), .width = 110, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("修改日期"), .width = 140, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight, .keep = true},
        },
        .padV = 7,
        .subGap = 3,
        // A ticked entry shows only its tick: the row has no background.
        .tintTicked = false,
    };
}

RowCells DownloadRow::cells(const DownloadItem& item)
{
    RowCell name = RowParts::nameCell(item.name, item.display, false, QString(), ThemeFont::system(10));
    name.elide = Qt::ElideMiddle;
    return RowCells{.cells = {
                        name,
                        RowParts::textCell(item.kind, ThemeFont::system(11), ThemeColors::ink2()),
                        RowParts::sizeCell(item.size),
                        RowParts::textCell(item.date, ThemeFont::system(11), ThemeColors::ink2()),
                        RowParts::linkActions(),
                    }};
}

DownloadsTabView::Ports DownloadsTabView::enginePorts()
{
    return Ports{
        .scan = [](const Platform::ScanStop&) { return DownloadScanner::scan(); },
        .move = [](const QStringList& paths, const AsListed& listed) { return DownloadScanner::moveToTrash(paths, listed); },
        .maxBatch = DownloadScanner::maxBatch,
        .desktop = {},
    };
}

DownloadsTabView::DownloadsTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("downloadsTab"));

    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    m_countCard = new StatCard(QStringLiteral("条目"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("总大小"), NumberText::humanSize(0), this);
    m_safeCard = new StatCard(QStringLiteral("可安全处理"), QString(), this);
    addRow(statRow({m_countCard, m_totalCard, m_safeCard}, 10));

    addResultBar();

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    const QFont captionFont = ThemeFont::system(12, QFont::DemiBold);
    auto* rescan = button(QStringLiteral("重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
    rescan->setIcon(Theme::symbol(QStringLiteral("arrow.clockwise"), ThemeColors::ink(), 12));
    connect(rescan, &QPushButton::clicked, this, &DownloadsTabView::load);
    m_safeButton = button(QString(), QStringLiteral("safeButton"), Theme::ButtonStyle::Prominent, ThemeColors::brandPrimary(), this);
    m_safeButton->setIcon(Theme::symbol(QStringLiteral("sparkles"), Qt::white, 12));
    connect(m_safeButton, &QPushButton::clicked, this, &DownloadsTabView::selectSafe);
    m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(m_moveButton, &QPushButton::clicked, this, &DownloadsTabView::requestMove);
    for (QPushButton* b : {rescan, m_safeButton, m_moveButton})
        b->setFont(captionFont);
    actions->addWidget(rescan);
    actions->addWidget(m_safeButton);
    actions->addStretch(1);
    actions->addWidget(m_moveButton);
    addRow(actions);

    addContent();

    m_panel = new ListPanel(DownloadRow::layout(), &m_model, this);
    m_panel->setEmptyText(emptyText(std::nullopt));
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return DownloadRow::cells(m_result->items.at(row)); });
    connect(m_panel->view(), &CheckListView::actionTriggered, this, &DownloadsTabView::rowAction);
    connect(m_panel->view(), &CheckListView::rowDoubleClicked, this,
            [this](int row) { rowAction(row, RowParts::reveal); });
    connect(&m_model, &CheckListModel::tickedChanged, this, &DownloadsTabView::render);

    m_banner = permissionBanner(TCCBanner::AccessPlace::downloads, QStringLiteral("无法读取下载目录，请检查磁盘访问权限。"),
                                [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    addBanner(m_banner);
    render();
}

QList<DownloadItem> DownloadsTabView::selectedItems() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<DownloadItem>();
}

QList<DownloadItem> DownloadsTabView::safeItems() const
{
    QList<DownloadItem> out;
    if (m_result) {
        for (const DownloadItem& item : m_result->items) {
            if (item.safe)
                out.append(item);
        }
    }
    return out;
}

void DownloadsTabView::load()
{
    m_loading = true;
    setBar(std::nullopt);
    render();
    jobs().scan<DownloadScanResult>(m_ports.scan, [this](DownloadScanResult result) {
        m_result = std::move(result);
        m_model.reset(recordIds(m_result->items));
        m_loading = false;
        showKeysNotice(this, m_result->keysNotice);
        if (m_result->count >= 1)
            setBar(BarMessage{QStringLiteral("扫描完成：找到 %1 个条目，共 %2")
                                      .arg(m_result->count)
                                      .arg(NumberText::humanSize(m_result->totalBytes))
                                  + (m_result->protectedCount > 0
                                         ? QStringLiteral("；另有 %1 个受保护的条目未列出").arg(m_result->protectedCount)
                                         : QString()),
                              BarKind::ok});
        render();
        // The ticks went with the old result: a panel still listing them goes too.
        if (isConfirmVisible())
            closeConfirm();
    });
}

void DownloadsTabView::requestMove()
{
    if (isMoving() || m_model.tickedCount() == 0)
        return;
    openConfirmation();
}

void DownloadsTabView::selectSafe()
{
    const QList<DownloadItem> safe = safeItems();
    if (safe.isEmpty() || isMoving())
        return;
    QSet<QUuid> ids;
    for (const DownloadItem& item : safe)
        ids.insert(item.id);
    m_model.setTicked(ids);
    openConfirmation();
    const int n = static_cast<int>(safe.size());
    if (n > m_ports.maxBatch)
        setBar(BarMessage{QStringLiteral("已自动勾选 %1 个安全文件，将分 %2 批移入回收站").arg(n).arg(ConfirmText::batchCount(n, m_ports.maxBatch)),
                          BarKind::warn});
}

void DownloadsTabView::openConfirmation()
{
    openConfirm(moveToTrashConfirm(kNoun, selectedItems(), m_ports.maxBatch, [this] { performMoveToTrash(); }));
}

void DownloadsTabView::performMoveToTrash()
{
    const QList<DownloadItem> items = selectedItems();
    const QStringList paths = pathsOf(items);
    if (paths.isEmpty())
        return;
    startMove(m_model,
              MoveRequest{
                  .paths = paths,
                  .maxBatch = m_ports.maxBatch,
                  .move = moveAsListed(m_ports.move, items, m_result ? m_result->roots : QList<FolderIdentity>()),
                  .readDisk = {},
                  .diskBefore = DiskInfo::empty,
              },
              m_context.onReport,
              [](const MoveOutcome& outcome) { return MoveResultText::trashedTally(outcome, QStringLiteral("条目")); });
}

void DownloadsTabView::rowAction(int row, int action)
{
    if (!m_result || row < 0 || row >= m_result->items.size())
        return;
    const QString path = m_result->items.at(row).path;
    if (action == RowParts::reveal)
        m_ports.desktop.reveal(path);
    else if (action == RowParts::copy)
        m_ports.desktop.copy(path);
}

QString DownloadsTabView::emptyText(const std::optional<DownloadScanResult>& result)
{
    // Entries left out because they are protected are there: never "empty".
    if (result && result->folderProtected && result->protectedCount > 0)
        return QStringLiteral("下载目录位于受保护位置，其中的条目不可清理");
    if (result && result->protectedCount > 0)
        return QStringLiteral("下载目录中的 %1 个条目受保护，不可清理").arg(result->protectedCount);
    return QStringLiteral("下载目录为空，没有可清理的条目");
}

void DownloadsTabView::render()
{
    const QList<DownloadItem> safe = safeItems();
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_safeCard->setValue(QStringLiteral("%1 个 / %2").arg(safe.size()).arg(NumberText::humanSize(sizeOf(safe))));
    m_safeButton->setText(QStringLiteral("一键处理安全文件（%1）").arg(safe.size()));
    m_safeButton->setEnabled(!isMoving() && !safe.isEmpty());
    m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
    m_moveButton->setEnabled(!isMoving() && m_model.tickedCount() > 0);
    m_panel->setEmptyText(emptyText(m_result));
    if (const std::optional<QString> waiting = actionText())
        showLoading(*waiting);
    else if (m_loading)
        showLoading(QStringLiteral("正在扫描下载目录…"));
    else if (m_result)
        showResult(m_panel, m_banner, m_result->permissionDenied, !m_result->items.isEmpty());
    else
        showNothing();
}

} // namespace Sweep
