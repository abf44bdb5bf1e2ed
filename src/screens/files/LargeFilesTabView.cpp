#include "screens/files/LargeFilesTabView.h"

#include "app/components/ConfirmText.h"
#include "app/components/HintBanner.h"
#include "app/components/PreviewController.h"
#include "engines/LargeFileScanner.h"
#include "safety/FileUtils.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"

#include <QLabel>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "安全保护：仅扫描主目录 `~/`（排除 `Library`、`.Trash` 等系统/缓存目录）；\n"
    "删除操作将文件**移入回收站（可恢复）**，不是物理删除；支持全选，一次可勾选全部文件。");
const QString kLoading = QStringLiteral("正在扫描大文件（排除系统/缓存目录）…");
const QString kPermission = QStringLiteral(
    "需要「完全磁盘访问」授权才能扫描主目录。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。");

} // namespace

ListLayout LargeFileRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("文件（完整路径）"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("修改日期"), .width = 140, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight},
        },
    };
}

RowCells LargeFileRow::cells(const LargeFile& item)
{
    return RowCells{.cells = {
                        RowParts::nameCell(item.name, item.display, item.safe,
                                           QStringLiteral("可安全处理：缓存/日志/临时文件/安装包等可再生内容"),
                                           ThemeFont::mono(11)),
                        RowParts::sizeCell(item.size),
                        RowParts::textCell(item.date, ThemeFont::system(12), ThemeColors::ink2()),
                        RowParts::fileActions(),
                    }};
}

LargeFilesTabView::Ports LargeFilesTabView::enginePorts()
{
    return Ports{
        .scan = [](int minMB, const Platform::ScanStop& stop) { return LargeFileScanner::scan(minMB, LargeFileScanner::defaultLimit, stop); },
        .move = [](const QStringList& paths) { return LargeFileScanner::moveToTrash(paths); },
        .maxBatch = LargeFileScanner::maxBatch,
        .desktop = {},
    };
}

QString LargeFilesTabView::sizeLabel(int minMB)
{
    return minMB < 1000 ? QStringLiteral("%1 MB").arg(minMB) : QStringLiteral("%1 GB").arg(minMB / 1000);
}

LargeFilesTabView::LargeFilesTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("largeFilesTab"));

    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    auto* pickerRow = new QHBoxLayout();
    pickerRow->setSpacing(16);
    pickerRow->addWidget(Theme::plainLabel(QStringLiteral("最小文件大小："), ThemeFont::system(13), ThemeColors::ink2(), this));
    QStringList labels;
    for (int option : sizeOptions)
        labels << sizeLabel(option);
    m_picker = new SegmentedPicker(labels, 0, [this](int index) { setMinMB(sizeOptions.value(index, 100)); }, this);
    m_picker->setFixedWidth(320);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    auto* rescan = button(QStringLiteral(" 重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(rescan, &QPushButton::clicked, this, &LargeFilesTabView::load);
    pickerRow->addWidget(rescan);
    addRow(pickerRow);

    m_countCard = new StatCard(QStringLiteral("找到文件"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("总占用"), FileUtils::humanSize(0), this);
    m_timeCard = new StatCard(QStringLiteral("扫描耗时"), StatTexts::none(), this);
    addRow(statRow({m_countCard, m_totalCard, m_timeCard}));

    addResultBar();

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Prominent,
                          ThemeColors::systemRed(), this);
    connect(m_moveButton, &QPushButton::clicked, this, &LargeFilesTabView::requestMove);
    actions->addWidget(m_moveButton);
    auto* refresh = button(QStringLiteral(" 刷新"), QStringLiteral("refreshButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(refresh, &QPushButton::clicked, this, &LargeFilesTabView::load);
    actions->addWidget(refresh);
    actions->addStretch(1);
    addRow(actions);

    addContent();

    m_panel = new ListPanel(LargeFileRow::layout(), &m_model, this);
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return LargeFileRow::cells(m_result->items.at(row)); });
    connect(m_panel->view(), &CheckListView::actionTriggered, this, &LargeFilesTabView::rowAction);
    connect(m_panel->view(), &CheckListView::rowDoubleClicked, this, &LargeFilesTabView::preview);
    connect(&m_model, &CheckListModel::tickedChanged, this, &LargeFilesTabView::render);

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

void LargeFilesTabView::setMinMB(int minMB)
{
    m_minMB = minMB;
    m_picker->setCurrent(static_cast<int>(sizeOptions.indexOf(minMB)));
    render();
}

QList<LargeFile> LargeFilesTabView::selectedItems() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<LargeFile>();
}

void LargeFilesTabView::load()
{
    m_loading = true;
    setBar(std::nullopt);
    render();
    const int minMB = m_minMB;
    jobs().scan<LargeScanResult>([scan = m_ports.scan, minMB](const Platform::ScanStop& stop) { return scan(minMB, stop); },
                                 [this](LargeScanResult result) {
                                     m_result = std::move(result);
                                     m_model.reset(recordIds(m_result->items));
                                     m_loading = false;
                                     render();
                                     // The ticks went with the old result: a panel still listing them goes too.
                                     if (isConfirmVisible())
                                         closeConfirm();
                                 });
}

void LargeFilesTabView::requestMove()
{
    const QList<LargeFile> items = selectedItems();
    if (m_model.tickedCount() == 0)
        return;
    qint64 total = 0;
    QList<ConfirmItem> rows;
    for (const LargeFile& item : items) {
        total += item.size;
        rows.append(ConfirmItem{.size = item.size, .text = item.display});
    }
    openConfirm(ConfirmSpec{
        .title = QStringLiteral("⚠ 最终确认"),
        .message = ConfirmText::moveToTrashMessage(QStringLiteral("文件"), static_cast<int>(items.size()), total, m_ports.maxBatch),
        .items = rows,
        .confirmTitle = QStringLiteral("✔ 确认移入回收站（可恢复）"),
        .destructive = false,
        .onConfirm = [this] { performMoveToTrash(); },
    });
}

void LargeFilesTabView::performMoveToTrash()
{
    QStringList paths;
    for (const LargeFile& item : selectedItems())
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
                        setBar(MoveFlow::moveMessage(outcome, QStringLiteral("文件")));
                    });
}

void LargeFilesTabView::preview(int row)
{
    if (!m_result || row < 0 || row >= m_result->items.size())
        return;
    m_previewURL = QuickLookPreview::url(m_result->items.at(row).path);
    if (m_ports.desktop.preview)
        m_ports.desktop.preview(m_previewURL);
}

void LargeFilesTabView::rowAction(int row, int action)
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

void LargeFilesTabView::render()
{
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(FileUtils::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(m_result ? StatTexts::elapsed(m_result->elapsedSec, m_result->permissionErrors) : StatTexts::none());
    m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
    m_moveButton->setEnabled(m_model.tickedCount() > 0);
    m_panel->setEmptyText(QStringLiteral("未找到 ≥ %1 的大文件").arg(sizeLabel(m_minMB)));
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
