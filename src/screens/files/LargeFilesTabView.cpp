#include "screens/files/LargeFilesTabView.h"

#include "engines/LargeFileScanner.h"
#include "model/NumberText.h"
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
            ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight, .keep = true},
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
        .move = [](const QStringList& paths, const AsListed& listed) { return LargeFileScanner::moveToTrash(paths, listed); },
        .maxBatch = LargeFileScanner::maxBatch,
        .desktop = {},
    };
}

QString LargeFilesTabView::sizeLabel(int minMB)
{
    return minMB < 1000 ? QStringLiteral("%1 MB").arg(minMB) : QStringLiteral("%1 GB").arg(minMB / 1000);
}

LargeFilesTabView::LargeFilesTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : FileListScreen(context, std::move(ports), QStringLiteral("文件"), parent)
{
    setObjectName(QStringLiteral("largeFilesTab"));

    addHint(kHint);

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
    pickerRow->addWidget(rescanButton());
    addRow(pickerRow);

    m_countCard = new StatCard(QStringLiteral("找到文件"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("总占用"), NumberText::humanSize(0), this);
    m_timeCard = new StatCard(QStringLiteral("扫描耗时"), StatTexts::none(), this);
    addRow(statRow({m_countCard, m_totalCard, m_timeCard}));

    addResultBar();
    addMoveActions();
    // The empty text follows the picked size (render()).
    addListPages(LargeFileRow::layout(), QString(), kPermission, &LargeFileRow::cells);
    render();
}

void LargeFilesTabView::setMinMB(int minMB)
{
    m_minMB = minMB;
    m_picker->setCurrent(static_cast<int>(sizeOptions.indexOf(minMB)));
    render();
}

void LargeFilesTabView::load()
{
    const int minMB = m_minMB;
    scanWith([scan = m_ports.scan, minMB](const Platform::ScanStop& stop) { return scan(minMB, stop); });
}

void LargeFilesTabView::render()
{
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(m_result ? StatTexts::elapsed(m_result->elapsedSec, m_result->permissionErrors) : StatTexts::none());
    m_panel->setEmptyText(QStringLiteral("未找到 ≥ %1 的大文件").arg(sizeLabel(m_minMB)));
    renderMoveState(kLoading);
}

} // namespace Sweep
