#include "screens/files/DuplicateFilesTabView.h"

#include "engines/DuplicateScanner.h"
#include "engines/LargeFileScanner.h"
#include "model/NumberText.h"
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
            ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight, .keep = true},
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
        .move = [](const QStringList& paths, const AsListed& listed) { return DuplicateScanner::moveToTrash(paths, listed); },
        .maxBatch = LargeFileScanner::maxBatch,
        .desktop = {},
    };
}

DuplicateFilesTabView::DuplicateFilesTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : FileListScreen(context, std::move(ports), kNoun, parent)
{
    setObjectName(QStringLiteral("duplicatesTab"));

    addHint(kHint);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(16);
    titleRow->addWidget(Theme::plainLabel(QStringLiteral("重复文件检测"), ThemeFont::system(13, QFont::DemiBold),
                                          ThemeColors::ink2(), this));
    titleRow->addStretch(1);
    titleRow->addWidget(rescanButton());
    addRow(titleRow);

    m_groupCard = new StatCard(QStringLiteral("重复组数"), groups(0), this);
    m_countCard = new StatCard(QStringLiteral("可删副本"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("可释放空间"), NumberText::humanSize(0), this);
    m_timeCard = new StatCard(QStringLiteral("扫描耗时"), StatTexts::none(), this);
    addRow(statRow({m_groupCard, m_countCard, m_totalCard, m_timeCard}));

    addResultBar();
    addMoveActions();
    addListPages(DuplicateItemRow::layout(), QStringLiteral("未找到重复文件（每组保留 1 份，副本列在下方）"), kPermission,
                 &DuplicateItemRow::cells);
    render();
}

void DuplicateFilesTabView::load()
{
    scanWith(m_ports.scan);
}

void DuplicateFilesTabView::showResult(DuplicateScanResult result)
{
    takeResult(std::move(result));
    // An open panel follows the new (empty) selection.
    if (isConfirmVisible())
        openMovePanel();
}

void DuplicateFilesTabView::render()
{
    m_groupCard->setValue(groups(m_result ? m_result->groupCount : 0));
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(m_result ? StatTexts::elapsed(m_result->elapsedSec, m_result->permissionErrors) : StatTexts::none());
    renderMoveState(kLoading);
}

} // namespace Sweep
