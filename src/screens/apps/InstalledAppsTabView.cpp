#include "screens/apps/InstalledAppsTabView.h"

#include "app/components/ConfirmText.h"
#include "engines/InstalledAppScanner.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"
#include "platform/Platform.h"
#include "platform/PlaceTexts.h"
#include "screens/apps/RowKeys.h"
#include "screens/apps/AppIcons.h"
#include "screens/apps/TabParts.h"
#include "screens/kit/MoveResultText.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"
#include "screens/kit/KeysNotice.h"

#include <QLabel>

#include <algorithm>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "安全保护：扫描 `/Applications`、`~/Applications` 与 `/System/Applications` 下的已安装程序；\n"
    "系统关键应用（`com.apple.*`、`/System` 路径）与 Tolvra 自身**受保护不可删除**；**正在运行**的程序删除时**将自动退出进程**后再移入回收站；\n"
    "删除操作将程序**移入回收站（可恢复）**，不是物理删除；支持全选，一次可勾选全部程序。");
const QString kLoading = QStringLiteral("正在扫描本机已安装程序…");
// A move quits the running programs among its applications first, and
// waits for them.
const QString kQuitting = QStringLiteral("正在等待程序退出，随后移入回收站…");
const QString kMoving = QStringLiteral("正在移入回收站…");
const QString kPermission = QStringLiteral(
    "部分应用目录无法访问（如 /System/Applications 无权限），当前未发现可展示的程序。请在系统设置中授权「完全磁盘访问」后重试。");
const QString kProtectedHelp = QStringLiteral("系统程序受保护，不可删除");
const QString kHoldsProtectedHelp =
    QStringLiteral("其中有受保护的文件夹（如 ~/.ssh 的实际位置、用户文件夹或回收站），不可删除");

// Why a protected application cannot be ticked.
QString protectedHelp(const InstalledApp& item)
{
    return item.holdsProtectedPlace ? kHoldsProtectedHelp : kProtectedHelp;
}

// The warning after a scan: protected (the system's, then those holding a
// protected folder), then running applications.
std::optional<BarMessage> scanWarning(const InstalledAppScanResult& result)
{
    const qint64 holding = std::count_if(result.items.cbegin(), result.items.cend(),
                                         [](const InstalledApp& app) { return app.holdsProtectedPlace; });
    QStringList parts;
    if (result.protectedCount - holding >= 1)
        parts << QStringLiteral("%1 个系统程序受保护").arg(result.protectedCount - holding);
    if (holding >= 1)
        parts << QStringLiteral("%1 个程序中有受保护的文件夹").arg(holding);
    // Only what a removal can quit: a protected program is never ticked.
    const qint64 quittable = std::count_if(result.items.cbegin(), result.items.cend(),
                                           [](const InstalledApp& app) { return app.isRunning && !app.isProtected; });
    if (quittable >= 1)
        parts << QStringLiteral("%1 个程序正在运行（将自动退出）").arg(quittable);
    if (parts.isEmpty())
        return std::nullopt;
    return BarMessage{parts.join(QStringLiteral("，")), BarKind::warn};
}

} // namespace

ListLayout InstalledAppRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QString(), .width = 26, .align = Qt::AlignLeft, .keep = true},
            ListColumn{.title = Platform::placeText(QStringLiteral("程序（名称 / Bundle ID）")), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("安装路径"), .width = 260, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("大小"), .width = 92, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("状态"), .width = 80, .align = Qt::AlignRight},
        },
    };
}

RowCells InstalledAppRow::cells(const InstalledApp& item)
{
    const RowCell icon = TabParts::iconCell(item.icon, item.name);
    const RowCell name = TabParts::nameCell(item.name, item.bundleIdentifier, item.isProtected, protectedHelp(item));

    const QString display = item.display(Platform::homePath());
    // A byte of the place that is not text reads as "\xNN", as on every row.
    RowCell place = RowParts::textCell(Platform::shownPath(display), ThemeFont::mono(11), ThemeColors::ink2());
    place.elide = Qt::ElideMiddle;
    place.tooltip = Platform::shownPath(item.path);

    const std::optional<QString> status = item.statusText();
    const QColor tone = item.isProtected ? ThemeColors::systemOrange()
        : item.isRunning                 ? ThemeColors::systemBlue()
                                         : ThemeColors::systemGreen();

    QString tick;
    if (item.isProtected)
        tick = protectedHelp(item);
    else if (item.isRunning)
        tick = QStringLiteral("程序正在运行，删除时将自动退出");

    return RowCells{
        .cells = {
            icon,
            name,
            place,
            RowParts::sizeCell(item.size),
            RowParts::textCell(status.value_or(QStringLiteral("✓ 可删除")), ThemeFont::system(11), tone),
        },
        .tickTooltip = tick,
    };
}

InstalledAppsTabView::Ports InstalledAppsTabView::enginePorts()
{
    return Ports{
        .scan = [](const Platform::ScanStop&) { return InstalledAppScanner::scan(); },
        .move = [](const QStringList& paths, const AsListed& listed) { return InstalledAppScanner::moveToTrash(paths, listed); },
        .maxBatch = InstalledAppScanner::maxBatch,
        .desktop = {},
    };
}

InstalledAppsTabView::InstalledAppsTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("installedAppsTab"));

    addRow(TabParts::hint(kHint, this));

    addRow(TabParts::titleRow(QStringLiteral("本机已安装程序"), [this] { load(); }, this));

    m_countCard = new StatCard(QStringLiteral("已安装程序"), StatTexts::count(0), this);
    m_totalCard = new StatCard(QStringLiteral("总占用"), NumberText::humanSize(0), this);
    m_deletableCard = new StatCard(QStringLiteral("可删除"), StatTexts::count(0), this);
    addRow(statRow({m_countCard, m_totalCard, m_deletableCard}));

    addResultBar();

    m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    connect(m_moveButton, &QPushButton::clicked, this, &InstalledAppsTabView::requestMove);
    addRow(TabParts::actionRow(m_moveButton, [this] { load(); }, QStringLiteral(" 系统受保护 ·  运行中（自动退出）"), this));

    addContent();

    m_panel = new ListPanel(InstalledAppRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("未发现已安装程序"));
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return InstalledAppRow::cells(m_result->items.at(row)); });
    m_model.setCheckable([this](int row) { return !m_result->items.at(row).isProtected; });
    connect(&m_model, &CheckListModel::tickedChanged, this, &InstalledAppsTabView::render);
    connect(&m_model, &CheckListModel::toggled, this, &InstalledAppsTabView::rowToggled);
    connect(&m_model, &CheckListModel::toggleRefused, this, [this](int row) {
        if (m_result && row >= 0 && row < m_result->items.size())
            setBar(BarMessage{protectedHelp(m_result->items.at(row)), BarKind::warn});
    });

    m_banner = Sweep::permissionBanner(TCCBanner::AccessPlace::applications, kPermission,
                                       [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    addBanner(m_banner);

    render();
}

QList<InstalledApp> InstalledAppsTabView::selectedItems() const
{
    QList<InstalledApp> out;
    if (!m_result)
        return out;
    for (const InstalledApp& item : m_result->items) {
        if (!item.isProtected && m_model.isTicked(RowKeys::path(item.id())))
            out.append(item);
    }
    return out;
}

void InstalledAppsTabView::rowToggled(int row, bool ticked)
{
    if (!ticked || !m_result || row < 0 || row >= m_result->items.size() || !m_result->items.at(row).isRunning)
        return;
    // Said for every running program ticked, not for the last alone.
    const QList<InstalledApp> ticks = selectedItems();
    const auto running = std::count_if(ticks.cbegin(), ticks.cend(), [](const InstalledApp& app) { return app.isRunning; });
    setBar(BarMessage{running > 1 ? QStringLiteral("已勾选的 %1 个程序正在运行，将自动退出后移入回收站").arg(running)
                                  : QStringLiteral("该程序正在运行，将自动退出后移入回收站"),
                      BarKind::warn});
}

void InstalledAppsTabView::load(bool keepBar)
{
    m_loading = true;
    if (!keepBar)
        setBar(std::nullopt);
    render();
    // The icons are read and decoded on the worker too.
    jobs().scan<InstalledAppScanResult>([scan = m_ports.scan](const Platform::ScanStop& stop) {
        InstalledAppScanResult result = scan(stop);
        AppIcons::decodeIconsOf(result.items, TabParts::iconSize, stop);
        return result;
    }, [this](InstalledAppScanResult result) {
        m_result = std::move(result);
        QList<QUuid> ids;
        for (const InstalledApp& item : std::as_const(m_result->items))
            ids.append(RowKeys::path(item.id()));
        m_model.reset(ids);
        m_loading = false;
        showKeysNotice(this, m_result->keysNotice);
        if (const auto warning = scanWarning(*m_result))
            setBar(warning);
        render();
        // The ticks went with the old result: a panel still listing them goes too.
        if (isConfirmVisible())
            closeConfirm();
    });
}

QString InstalledAppsTabView::confirmMessage(const QList<InstalledApp>& items, int maxBatch)
{
    qint64 total = 0;
    int running = 0;
    for (const InstalledApp& item : items) {
        total += item.size;
        running += item.isRunning ? 1 : 0;
    }
    const int n = static_cast<int>(items.size());
    QString text = QStringLiteral("以下 **%1** 个程序（共 **%2**）将被**移入回收站**（可在回收站中恢复）：").arg(n).arg(NumberText::humanSize(total));
    if (running > 0)
        text += QStringLiteral("\n\n⚠ 其中 **%1** 个程序**正在运行**，删除时将**自动退出进程**后再移入回收站。").arg(running);
    return text + ConfirmText::batchNote(n, maxBatch);
}

void InstalledAppsTabView::requestMove()
{
    if (isMoving())
        return;
    const QList<InstalledApp> items = selectedItems();
    if (m_model.tickedCount() == 0 || items.isEmpty()) {
        setBar(BarMessage{QStringLiteral("请先勾选要移入回收站的程序"), BarKind::warn});
        return;
    }
    QList<ConfirmItem> rows;
    for (const InstalledApp& item : items)
        rows.append(ConfirmItem{.size = item.size, .text = item.display(Platform::homePath())});
    openConfirm(ConfirmSpec{
        .title = QStringLiteral("⚠ 最终确认"),
        .message = confirmMessage(items, m_ports.maxBatch),
        .items = rows,
        .confirmTitle = QStringLiteral("✔ 确认移入回收站（可恢复）"),
        .destructive = false,
        .onConfirm = [this] { performMoveToTrash(); },
    });
}

void InstalledAppsTabView::performMoveToTrash()
{
    const QList<InstalledApp> items = selectedItems();
    QStringList paths;
    for (const InstalledApp& item : items)
        paths << item.path;
    if (paths.isEmpty())
        return;
    const AsListed listed = AsListed::of(m_result ? m_result->roots : QList<FolderIdentity>(), items);
    const DiskInfo before = m_context.diskSnapshot ? m_context.diskSnapshot() : DiskInfo::empty;
    // A removal of a running program first waits for it to quit.
    const bool running = std::any_of(items.cbegin(), items.cend(), [](const InstalledApp& item) { return item.isRunning; });
    startMove(
        m_model,
        MoveRequest{
            .paths = paths,
            .maxBatch = m_ports.maxBatch,
            .move = [move = m_ports.move, listed](const QStringList& batch) { return BatchResult(move(batch, listed)); },
            .readDisk = m_ports.desktop.readDisk,
            .diskBefore = before,
            .action = ReportActionType::installedApps,
        },
        m_context.onReport, [](const MoveOutcome& outcome) { return moveMessage(outcome); }, running ? kQuitting : kMoving);
}

BarMessage InstalledAppsTabView::moveMessage(const MoveOutcome& outcome)
{
    return MoveResultText::message(outcome, MoveResultText::Wording{
                                                .done = QStringLiteral("已移入回收站 %1 个程序（可恢复，释放 %2）"),
                                                .reasons = MoveResultText::Reasons::pathLines,
                                                .lastError = false,
                                            });
}

void InstalledAppsTabView::render()
{
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_deletableCard->setValue(StatTexts::count(m_result ? m_result->deletableCount() : 0));
    m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
    m_moveButton->setEnabled(!isMoving() && m_model.tickedCount() > 0);
    if (const std::optional<QString> waiting = actionText())
        showLoading(*waiting);
    else if (m_loading)
        showLoading(kLoading);
    else if (!m_result)
        showNothing();
    else
        // The banner says that nothing could be shown: it stands only for a
        // scan that listed nothing.
        showResult(m_panel, m_banner, m_result->permissionErrors > 0 && m_result->items.isEmpty(),
                   !m_result->items.isEmpty());
}

} // namespace Sweep
