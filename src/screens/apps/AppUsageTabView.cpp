#include "screens/apps/AppUsageTabView.h"

#include "engines/AppUsageScanner.h"
#include "platform/PathBytes.h"
#include "platform/PlaceTexts.h"
#include "screens/apps/RowKeys.h"
#include "screens/apps/AppIcons.h"
#include "screens/apps/TabParts.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"

#include <QLabel>

#include <QThread>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "安全保护：基于系统当前**正在运行**的应用近似扫描，不读取任何个人文件；\n"
    "结束进程**不会删除文件**，但可能导致**未保存内容丢失**，请先保存工作；系统关键应用（`com.apple.*`）与 Tolvra 自身"
    "**受保护不可结束**，支持全选；**应用存储占用**请前往「已安装应用」查看并清理。");
const QString kLoading = QStringLiteral("正在扫描运行中的应用…");
const QString kEnding = QStringLiteral("正在结束进程…");
const QString kProtectedHelp = QStringLiteral("系统应用受保护，不可结束");

struct KillOutcome {
    int ok = 0;
    int fail = 0;
};

} // namespace

ListLayout RunningAppRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QString(), .width = 26, .align = Qt::AlignLeft, .keep = true},
            ListColumn{.title = Platform::placeText(QStringLiteral("应用（名称 / Bundle ID）")), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("PID"), .width = 70, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("启动时间"), .width = 132, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("运行时长"), .width = 96, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 96, .align = Qt::AlignRight, .keep = true},
        },
    };
}

RowCells RunningAppRow::cells(const RunningAppItem& item)
{
    const RowCell icon = TabParts::iconCell(item.icon, item.name);
    const RowCell name = TabParts::nameCell(item.name, item.bundleIdentifier, item.isProtected, kProtectedHelp);

    RowCell action;
    action.font = ThemeFont::system(11, QFont::DemiBold);
    if (item.canTerminate()) {
        action.actions.append(RowAction{.text = QStringLiteral("⏹ 结束"),
                                        .tooltip = QStringLiteral("结束进程（优雅退出，失败自动 kill）"),
                                        .name = QStringLiteral("kill"),
                                        .color = ThemeColors::systemRed(),
                                        .fill = ThemeColors::withOpacity(ThemeColors::systemRed(), 0.1)});
    } else {
        action.tooltip = kProtectedHelp;
    }

    return RowCells{
        .cells = {
            icon,
            name,
            RowParts::textCell(QString::asprintf("%d", item.pid), ThemeFont::mono(12), ThemeColors::ink2()),
            RowParts::textCell(item.launchTimeText(), ThemeFont::system(12), ThemeColors::ink2()),
            RowParts::textCell(item.durationText(), ThemeFont::system(12), ThemeColors::ink()),
            action,
        },
        .tickTooltip = item.canTerminate() ? QString() : kProtectedHelp,
    };
}

AppUsageTabView::Ports AppUsageTabView::enginePorts()
{
    return Ports{
        .scan = [] { return AppUsageScanner::scan(); },
        .terminate = {},
        .terminateAll = [](const QList<RunningAppItem>& items) { return AppUsageScanner::terminate(items); },
        .settle = [] { QThread::msleep(settleMilliseconds); },
    };
}

AppUsageTabView::AppUsageTabView(Ports ports, QWidget* parent) : ScreenFrame(parent), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("appUsageTab"));

    addRow(TabParts::hint(kHint, this));

    addRow(TabParts::titleRow(QStringLiteral("后台应用（进程）"), [this] { load(); }, this));

    m_countCard = new StatCard(QStringLiteral("运行中应用"), StatTexts::count(0), this);
    m_terminableCard = new StatCard(QStringLiteral("可结束"), StatTexts::count(0), this);
    m_protectedCard = new StatCard(QStringLiteral("受保护（系统）"), StatTexts::count(0), this);
    addRow(statRow({m_countCard, m_terminableCard, m_protectedCard}));

    addResultBar();

    m_killButton = button(QString(), QStringLiteral("killButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    connect(m_killButton, &QPushButton::clicked, this, &AppUsageTabView::killSelected);
    addRow(TabParts::actionRow(m_killButton, [this] { load(); }, QStringLiteral("受保护进程： 系统应用 / Tolvra 自身"), this));

    addContent();

    m_panel = new ListPanel(RunningAppRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("未发现可展示的运行中应用"));
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return RunningAppRow::cells(m_result->items.at(row)); });
    m_model.setCheckable([this](int row) { return m_result->items.at(row).canTerminate(); });
    connect(&m_model, &CheckListModel::tickedChanged, this, &AppUsageTabView::render);
    connect(&m_model, &CheckListModel::toggleRefused, this,
            [this] { setBar(BarMessage{QStringLiteral("受保护进程（系统应用）不可结束"), BarKind::warn}); });
    connect(m_panel->view(), &CheckListView::actionTriggered, this, [this](int row, int) {
        if (m_result && row >= 0 && row < m_result->items.size() && m_result->items.at(row).canTerminate())
            requestKill(m_result->items.at(row));
    });

    render();
}

QList<RunningAppItem> AppUsageTabView::selectedItems() const
{
    QList<RunningAppItem> out;
    if (!m_result)
        return out;
    for (const RunningAppItem& item : m_result->items) {
        if (m_model.isTicked(RowKeys::pid(item.id())))
            out.append(item);
    }
    return out;
}

void AppUsageTabView::load(bool keepBar)
{
    // An ending runs: it rescans when it is done, and until then the
    // screen says that it ends applications, nothing else.
    if (actionText())
        return;
    m_loading = true;
    if (!keepBar)
        setBar(std::nullopt);
    render();
    // The icons are read and decoded on the worker too.
    jobs().scan<AppUsageScanResult>([scan = m_ports.scan](const Platform::ScanStop& stop) {
                                        AppUsageScanResult result = scan ? scan() : AppUsageScanResult();
                                        AppIcons::decodeIconsOf(result.items, TabParts::iconSize, stop);
                                        return result;
                                    },
                                    [this](AppUsageScanResult result) {
                                        m_result = std::move(result);
                                        QList<QUuid> ids;
                                        for (const RunningAppItem& item : std::as_const(m_result->items))
                                            ids.append(RowKeys::pid(item.id()));
                                        m_model.reset(ids);
                                        m_loading = false;
                                        render();
                                    });
}

void AppUsageTabView::killSelected()
{
    if (isMoving())
        return;
    QList<RunningAppItem> pending;
    for (const RunningAppItem& item : selectedItems()) {
        if (item.canTerminate())
            pending.append(item);
    }
    if (pending.isEmpty()) {
        setBar(BarMessage{QStringLiteral("请先勾选要结束的应用进程"), BarKind::warn});
        return;
    }
    m_pendingKill = pending;
    openKillConfirm();
}

void AppUsageTabView::requestKill(const RunningAppItem& item)
{
    if (isMoving())
        return;
    m_pendingKill = {item};
    openKillConfirm();
}

void AppUsageTabView::openKillConfirm()
{
    QStringList texts;
    QList<ConfirmItem> rows;
    for (const RunningAppItem& item : std::as_const(m_pendingKill)) {
        // A name's byte that is not text reads as "\xNN", as on its row.
        // The confirmation's rows show their text so themselves.
        texts << Platform::shownPath(item.name) + QStringLiteral("（PID %1）").arg(item.pid);
        rows.append(ConfirmItem{.size = std::nullopt, .text = item.name + QStringLiteral("（PID %1）").arg(item.pid)});
    }
    const int n = static_cast<int>(m_pendingKill.size());
    openConfirm(ConfirmSpec{
        .title = QStringLiteral("⚠ 确认结束进程"),
        .message = QStringLiteral("将结束以下 **%1** 个应用进程：\n").arg(n) + texts.join(QStringLiteral("、"))
            + QStringLiteral("\n\n⚠ 未保存内容可能丢失。受保护进程（系统应用 / Tolvra 自身）不会出现在此列表中。"),
        .items = rows,
        .confirmTitle = QStringLiteral("✔ 确认结束（%1）").arg(n),
        .destructive = true,
        .onConfirm = [this] { performKill(); },
    });
}

void AppUsageTabView::performKill()
{
    const QList<RunningAppItem> items = m_pendingKill;
    m_pendingKill.clear();
    closeConfirm();
    // One ending at a time: what was ticked is on its way.
    if (items.isEmpty() || isMoving())
        return;
    m_model.clearTicks();
    // The mode's action: it runs to its end even when the screen is left
    // meanwhile, and its outcome reaches the screen of the mode on show.
    startAction<KillOutcome>(
        kEnding, 0,
        [items, terminate = m_ports.terminate, terminateAll = m_ports.terminateAll, settle = m_ports.settle] {
            KillOutcome outcome;
            for (bool ended : endEach(items, terminateAll, terminate))
                ++(ended ? outcome.ok : outcome.fail);
            if (settle)
                settle();
            return outcome;
        },
        [](const KillOutcome& outcome) -> std::optional<BarMessage> {
            return outcome.fail == 0
                ? BarMessage{QStringLiteral("已结束 %1 个进程").arg(outcome.ok), BarKind::ok}
                : BarMessage{QStringLiteral("成功 %1 / 失败 %2（受保护、已退出或权限不足）").arg(outcome.ok).arg(outcome.fail), BarKind::err};
        });
}

void AppUsageTabView::render()
{
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count() : 0));
    m_terminableCard->setValue(StatTexts::count(m_result ? m_result->terminableCount() : 0));
    m_protectedCard->setValue(StatTexts::count(m_result ? m_result->protectedCount : 0));
    m_killButton->setText(QStringLiteral("⏹ 结束进程（选中 %1）").arg(m_model.tickedCount()));
    m_killButton->setEnabled(m_model.tickedCount() > 0 && !isMoving());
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
