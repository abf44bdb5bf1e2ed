#include "screens/files/DuplicateFilesTabView.h"

#include "app/components/ConfirmText.h"
#include "app/components/HintBanner.h"
#include "app/components/PreviewController.h"
#include "engines/DuplicateScanner.h"
#include "engines/LargeFileScanner.h"
#include "safety/FileUtils.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"

#include <QLabel>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "重复文件检测：仅扫描主目录 `~/`（排除 `Library`、`.Trash` 等系统/缓存目录）；\n"
    "相同内容（MD5 一致）且≥256KB 的文件才会被列为重复，每组自动保留 1 份；\n"
    "删除操作将文件**移入回收站（可恢复）**，不是物理删除；支持全选，一次可勾选全部文件。");
const QString kLoading = QStringLiteral("正在扫描重复文件（大小/文件名分组 + MD5 校验）…");
const QString kPermission = QStringLiteral(
    "需要「完全磁盘访问」授权才能扫描主目录。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。");
const QString kNoun = QStringLiteral("重复副本");

QString groups(qint64 n)
{
    return QStringLiteral("%1 组").arg(n);
}

} // namespace

ListLayout DuplicateItemRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("重复副本（每组保留 1 份，其余可删）"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("MD5"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("修改日期"), .width = 140, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight},
        },
    };
}

RowCells DuplicateItemRow::cells(const DuplicateItem& item)
{
    RowCell name = RowParts::nameCell(item.name, item.display, false, QString(), ThemeFont::mono(11));
    name.badgeSymbol = QStringLiteral("doc.on.doc.fill");
    name.badgeColor = ThemeColors::systemOrange();
    name.badgeTooltip = QStringLiteral("重复副本（组内已保留 1 份）");
    return RowCells{.cells = {
                        name,
                        RowParts::textCell(item.hash, ThemeFont::mono(10), ThemeColors::ink2()),
                        RowParts::sizeCell(item.size),
                        RowParts::textCell(item.date, ThemeFont::system(12), ThemeColors::ink2()),
                        RowParts::fileActions(),
                    }};
}

DuplicateFilesTabView::Ports DuplicateFilesTabView::enginePorts()
{
    return Ports{
        .scan = [](const Platform::ScanStop& stop) { return DuplicateScanner::scan(stop); },
        .move = [](const QStringList& paths) { return LargeFileScanner::moveToTrash(paths); },
        .maxBatch = LargeFileScanner::maxBatch,
        .desktop = {},
    };
}

DuplicateFilesTabView::DuplicateFilesTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("duplicatesTab"));

    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(16);
    titleRow->addWidget(Theme::plainLabel(QStringLiteral("重复文件检测"), ThemeFont::system(13, QFont::DemiBold),
                                          ThemeColors::ink2(), this));
    titleRow->addStretch(1);
    auto* rescan = button(QStringLiteral(" 重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(rescan, &QPushButton::clicked, this, &DuplicateFilesTabView::load);
    titleRow->addWidget(rescan);
    addRow(titleRow);

    m_groupCard = new StatCard(QStringLiteral("重复组数"), groups(0), this);
    m_countCard = new StatCard(QStringLiteral("可删副本"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("可释放空间"), FileUtils::humanSize(0), this);
    m_timeCard = new StatCard(QStringLiteral("扫描耗时"), StatTexts::none(), this);
    addRow(statRow({m_groupCard, m_countCard, m_totalCard, m_timeCard}));

    addResultBar();

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Prominent,
                          ThemeColors::systemRed(), this);
    connect(m_moveButton, &QPushButton::clicked, this, &DuplicateFilesTabView::requestMove);
    actions->addWidget(m_moveButton);
    auto* refresh = button(QStringLiteral(" 刷新"), QStringLiteral("refreshButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(refresh, &QPushButton::clicked, this, &DuplicateFilesTabView::load);
    actions->addWidget(refresh);
    actions->addStretch(1);
    addRow(actions);

    addContent();

    m_panel = new ListPanel(DuplicateItemRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("未找到重复文件（每组保留 1 份，副本列在下方）"));
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return DuplicateItemRow::cells(m_result->items.at(row)); });
    connect(m_panel->view(), &CheckListView::actionTriggered, this, &DuplicateFilesTabView::rowAction);
    connect(m_panel->view(), &CheckListView::rowDoubleClicked, this, &DuplicateFilesTabView::preview);
    connect(&m_model, &CheckListModel::tickedChanged, this, &DuplicateFilesTabView::render);

    m_banner = new TCCBanner(kPermission, [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    m_banner->setObjectName(QStringLiteral("permissionBanner"));
    m_banner->openSettingsButton()->setObjectName(QStringLiteral("openSettingsButton"));
    m_banner->retryButton()->setObjectName(QStringLiteral("retryButton"));
    addPage(m_banner, true);

    // A panel left open by an earlier screen goes away.
    if (m_ports.desktop.preview)
        m_ports.desktop.preview(std::nullopt);
    render();
}

QList<DuplicateItem> DuplicateFilesTabView::selectedItems() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<DuplicateItem>();
}

void DuplicateFilesTabView::load()
{
    m_loading = true;
    setBar(std::nullopt);
    render();
    jobs().scan<DuplicateScanResult>(m_ports.scan, [this](DuplicateScanResult result) { showResult(std::move(result)); });
}

void DuplicateFilesTabView::showResult(DuplicateScanResult result)
{
    m_result = std::move(result);
    m_model.reset(recordIds(m_result->items));
    m_loading = false;
    render();
    // An open panel follows the new (empty) selection.
    if (isConfirmVisible())
        openMovePanel();
}

void DuplicateFilesTabView::requestMove()
{
    if (m_model.tickedCount() > 0)
        openMovePanel();
}

void DuplicateFilesTabView::openMovePanel()
{
    const QList<DuplicateItem> items = selectedItems();
    qint64 total = 0;
    QList<ConfirmItem> rows;
    rows.reserve(items.size());
    for (const DuplicateItem& item : items) {
        total += item.size;
        rows.append(ConfirmItem{.size = item.size, .text = item.display});
    }
    openConfirm(ConfirmSpec{
        .title = QStringLiteral("⚠ 最终确认"),
        .message = ConfirmText::moveToTrashMessage(kNoun, static_cast<int>(items.size()), total, m_ports.maxBatch),
        .items = rows,
        .confirmTitle = QStringLiteral("✔ 确认移入回收站（可恢复）"),
        .destructive = false,
        .onConfirm = [this] { performMoveToTrash(); },
    });
}

void DuplicateFilesTabView::performMoveToTrash()
{
    QStringList paths;
    for (const DuplicateItem& item : selectedItems())
        paths << item.path;
    if (paths.isEmpty())
        return;
    closeConfirm();
    // The selection is on its way: it cannot be confirmed a second time.
    m_model.clearTicks();
    const DiskInfo before = m_context.diskSnapshot ? m_context.diskSnapshot() : DiskInfo::empty;
    m_loading = true;
    render();
    MoveFlow::start(jobs(),
                    MoveRequest{
                        .paths = paths,
                        .maxBatch = m_ports.maxBatch,
                        .move = m_ports.move,
                        .readDisk = m_ports.desktop.readDisk,
                        .diskBefore = before,
                    },
                    m_context.onReport, [this](const MoveOutcome& outcome) {
                        m_loading = false;
                        load();
                        setBar(MoveFlow::moveMessage(outcome, kNoun));
                    });
}

void DuplicateFilesTabView::preview(int row)
{
    if (!m_result || row < 0 || row >= m_result->items.size())
        return;
    m_previewURL = QuickLookPreview::url(m_result->items.at(row).path);
    if (m_ports.desktop.preview)
        m_ports.desktop.preview(m_previewURL);
}

void DuplicateFilesTabView::rowAction(int row, int action)
{
    if (!m_result || row < 0 || row >= m_result->items.size())
        return;
    const QString path = m_result->items.at(row).path;
    switch (action) {
    case RowParts::reveal:
        m_ports.desktop.reveal(path);
        break;
    case RowParts::copy:
        m_ports.desktop.copy(path);
        break;
    case RowParts::preview:
        preview(row);
        break;
    default:
        break;
    }
}

void DuplicateFilesTabView::render()
{
    m_groupCard->setValue(groups(m_result ? m_result->groupCount : 0));
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(FileUtils::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(m_result ? StatTexts::elapsed(m_result->elapsedSec, m_result->permissionErrors) : StatTexts::none());
    m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
    m_moveButton->setEnabled(m_model.tickedCount() > 0);
    if (m_loading)
        showLoading(kLoading);
    else if (m_result && m_result->permissionDenied)
        showBanner(m_banner);
    else if (m_result)
        showList(m_panel);
    else
        showNothing();
}

} // namespace Sweep
