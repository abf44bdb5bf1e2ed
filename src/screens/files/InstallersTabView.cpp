#include "screens/files/InstallersTabView.h"

#include "engines/InstallerScanner.h"
#include "model/NumberText.h"
#include "platform/InstallerFormats.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"

#include <QLabel>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "安全保护：仅扫描主目录 `~/`（排除 `Library`、`.Trash` 等系统/缓存目录与 `/System`、`/Library`、`/Applications`、`/Volumes` 等保护路径）；\n"
    "安装包/压缩包大多可重新下载，删除操作将文件**移入回收站（可恢复）**，不是物理删除；支持全选，一次可勾选全部文件。");
// The formats named are this system's (macOS: .dmg/.pkg/.zip/...).
QString loadingText()
{
    return QStringLiteral("正在扫描安装包（") + Platform::installerFormatsText() + QStringLiteral(" 等）…");
}
const QString kNoun = QStringLiteral("安装包");
const QString kPermission = QStringLiteral(
    "需要「完全磁盘访问」授权才能扫描主目录。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。");

} // namespace

ListLayout InstallerRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("安装包（完整路径）"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("修改日期"), .width = 140, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight, .keep = true},
        },
    };
}

RowCells InstallerRow::cells(const InstallerFile& item)
{
    return RowCells{.cells = {
                        RowParts::nameCell(item.name, item.display, item.safe,
                                           QStringLiteral("可安全处理：安装包/压缩包可再生"),
                                           ThemeFont::mono(11)),
                        RowParts::sizeCell(item.size),
                        RowParts::textCell(item.date, ThemeFont::system(12), ThemeColors::ink2()),
                        RowParts::fileActions(),
                    }};
}

InstallersTabView::Ports InstallersTabView::enginePorts()
{
    return Ports{
        .scan = [](const Platform::ScanStop& stop) { return InstallerScanner::scan(InstallerScanner::defaultLimit, stop); },
        .move = [](const QStringList& paths, const AsListed& listed) { return InstallerScanner::moveToTrash(paths, listed); },
        .maxBatch = InstallerScanner::maxBatch,
        .desktop = {},
    };
}

InstallersTabView::InstallersTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : FileListScreen(context, std::move(ports), kNoun, parent)
{
    setObjectName(QStringLiteral("installersTab"));

    addHint(kHint);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(16);
    titleRow->addWidget(Theme::plainLabel(QStringLiteral("安装包 / 压缩包"), ThemeFont::system(13, QFont::DemiBold),
                                          ThemeColors::ink2(), this));
    titleRow->addStretch(1);
    titleRow->addWidget(rescanButton());
    addRow(titleRow);

    m_countCard = new StatCard(QStringLiteral("找到安装包"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("总占用"), NumberText::humanSize(0), this);
    m_timeCard = new StatCard(QStringLiteral("扫描耗时"), StatTexts::none(), this);
    addRow(statRow({m_countCard, m_totalCard, m_timeCard}));

    addResultBar();
    addMoveActions();
    addListPages(InstallerRow::layout(), QStringLiteral("未找到安装包/压缩包"), kPermission, &InstallerRow::cells);
    render();
}

void InstallersTabView::load()
{
    scanWith(m_ports.scan);
}

void InstallersTabView::render()
{
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(m_result ? StatTexts::elapsed(m_result->elapsedSec, m_result->permissionErrors) : StatTexts::none());
    renderMoveState(loadingText());
}

} // namespace Sweep
