// The acting half of the one-click screen: the action buttons' requests,
// the confirmation each opens, the act itself on a pool thread and its
// outcome line, then the deferred rescan.

#include "model/NumberText.h"
#include "screens/sweep/OneClickScanTabView.h"

#include "platform/PlaceTexts.h"
#include "screens/apps/AppPorts.h"
#include "screens/kit/MoveFlow.h"

#include <QTimer>
#include <exception>
#include <stdexcept>
#include <utility>

namespace Sweep {

QString OneClickScanTabView::busyText(PendingAction kind)
{
    switch (kind) {
    case PendingAction::cleanCache:
        return QStringLiteral("正在将选中的缓存条目移入回收站…");
    case PendingAction::killProcesses:
        return QStringLiteral("正在结束选中的进程…");
    case PendingAction::disableAutostart:
        return QStringLiteral("正在禁用选中的自启动项…");
    case PendingAction::removeAutostart:
        return QStringLiteral("正在移除选中的自启动项…");
    }
    return {};
}

void OneClickScanTabView::request(PendingAction kind)
{
    if (!m_result || acting())
        return;
    // Whether nothing eligible is ticked for `kind`, and the warning then.
    const auto [none, warning] = [&]() -> std::pair<bool, QString> {
        switch (kind) {
        case PendingAction::cleanCache:
            return {selectedCacheItems().isEmpty(), QStringLiteral("请先勾选要清理的缓存条目")};
        case PendingAction::killProcesses:
            return {selectedProcessItems().isEmpty(), QStringLiteral("请先勾选要结束的进程")};
        case PendingAction::disableAutostart:
            return {selectedAutostartItems().isEmpty(), QStringLiteral("请先勾选要禁用的自启动项")};
        case PendingAction::removeAutostart:
            return {selectedAutostartItems().isEmpty(), QStringLiteral("请先勾选要移除的自启动项")};
        }
        return {true, QString()};
    }();
    if (none) {
        setBar(BarMessage{warning, BarKind::warn});
        return;
    }
    // The act covers what the panel listed and nothing ticked after it
    // opened (the keyboard still reaches the rows and buttons beneath).
    m_listed = Listed{.cache = m_selectedCache, .process = m_selectedProcess, .autostart = m_selectedAutostart};
    openPanel(kind);
}

OneClickScanTabView::Panel OneClickScanTabView::panelFor(PendingAction kind) const
{
    // The listed ticks that are still ticked and still eligible: exactly
    // what confirming acts on.
    const Listed listed = m_listed.value_or(Listed{});
    Panel panel;
    switch (kind) {
    case PendingAction::cleanCache: {
        qint64 total = 0;
        int count = 0;
        for (const CacheItem& item : selectedCacheItems()) {
            if (!listed.cache.contains(item.path))
                continue;
            total += item.size;
            ++count;
            panel.items << ConfirmItem{.size = item.size, .text = item.name};
            panel.keys << item.path + QLatin1Char('\n') + QString::number(item.size);
        }
        panel.title = QStringLiteral("清理缓存确认");
        panel.message = QStringLiteral("将把以下 %1 个缓存条目（共 %2）移入回收站，可从回收站恢复：").arg(count).arg(NumberText::humanSize(total));
        panel.confirm = QStringLiteral("确定清理");
        break;
    }
    case PendingAction::killProcesses: {
        for (const ProcessPortItem& item : selectedProcessItems()) {
            if (!listed.process.contains(item.id()))
                continue;
            panel.items << ConfirmItem{.size = std::nullopt, .text = QStringLiteral("%1（PID %2）").arg(item.name).arg(item.pid)};
            panel.keys << panel.items.last().text;
        }
        panel.title = QStringLiteral("结束进程确认");
        panel.message = QStringLiteral("将结束以下 %1 个进程（不会删除文件，但可能导致未保存内容丢失）：").arg(panel.items.size());
        panel.confirm = QStringLiteral("确定结束");
        break;
    }
    case PendingAction::disableAutostart:
    case PendingAction::removeAutostart: {
        for (const AutostartItem& item : selectedAutostartItems()) {
            if (!listed.autostart.contains(item.id))
                continue;
            panel.items << ConfirmItem{.size = std::nullopt, .text = item.name + QStringLiteral("［") + Platform::placeText(rawValue(item.source)) + QStringLiteral("］")};
            panel.keys << item.id.toString();
        }
        if (kind == PendingAction::removeAutostart) {
            panel.title = QStringLiteral("移除自启动项确认");
            panel.message =
                Platform::placeText(QStringLiteral("将移除以下 %1 个自启动项（登录项直接移出登录项列表；用户级 plist 移入回收站可恢复）：")).arg(panel.items.size());
            panel.confirm = QStringLiteral("确定移除");
        } else {
            panel.title = QStringLiteral("禁用自启动项确认");
            panel.message = Platform::placeText(QStringLiteral("将禁用以下 %1 个用户级自启动项（plist 保留，可随时恢复）：")).arg(panel.items.size());
            panel.confirm = QStringLiteral("确定禁用");
        }
        break;
    }
    }
    return panel;
}

void OneClickScanTabView::openPanel(PendingAction kind)
{
    Panel panel = panelFor(kind);
    // Opening closes a panel already open, which forgets its ticks.
    const Listed listed = m_listed.value_or(Listed{});
    openConfirm(ConfirmSpec{
        .title = panel.title,
        .message = panel.message,
        .items = panel.items,
        .confirmTitle = panel.confirm,
        .destructive = true,
        .onConfirm =
            [this, kind, listed] {
                closeConfirm();
                if (acting())
                    return;
                if (kind == PendingAction::cleanCache)
                    m_selectedCache.intersect(listed.cache);
                else if (kind == PendingAction::killProcesses)
                    m_selectedProcess.intersect(listed.process);
                else
                    m_selectedAutostart.intersect(listed.autostart);
                execute(kind);
            },
    });
    m_pending = kind;
    m_listed = listed;
    m_panelKeys = panel.keys;
}

void OneClickScanTabView::refreshPanel()
{
    // An open panel follows the ticks it lists: when some of them go (a
    // rescan empties every tick), it is drawn again with what is left, so
    // it never names an entry its confirm would not act on.
    if (!m_pending || !isConfirmVisible())
        return;
    if (panelFor(*m_pending).keys != m_panelKeys)
        openPanel(*m_pending);
}

void OneClickScanTabView::execute(PendingAction kind)
{
    if (!m_result || acting())
        return;
    Outcome base{.kind = kind, .ok = 0, .freed = 0, .failures = {}};
    std::function<Outcome()> work;
    switch (kind) {
    case PendingAction::cleanCache: {
        QStringList paths;
        for (const CacheItem& item : selectedCacheItems())
            paths << item.path;
        if (paths.isEmpty()) {
            setBar(BarMessage{QStringLiteral("没有可清理的缓存条目"), BarKind::warn});
            return;
        }
        const AsListed listed = AsListed::of(m_result->cache.roots, selectedCacheItems());
        work = [base, paths, listed, move = m_ports.cleanCaches, maxBatch = m_ports.maxBatch] {
            Outcome out = base;
            for (const QStringList& batch : MoveFlow::batches(paths, maxBatch)) {
                try {
                    if (!move)
                        throw std::runtime_error("no move");
                    const BatchMoveResult r = move(batch, listed);
                    out.freed += r.freed;
                    for (const ReportItem& item : r.results) {
                        if (item.ok)
                            ++out.ok;
                        else if (item.error)
                            out.failures << *item.error;
                    }
                } catch (const std::exception& e) {
                    out.failures << QString::fromUtf8(e.what());
                } catch (...) {
                    out.failures << QStringLiteral("移入回收站失败");
                }
            }
            return out;
        };
        break;
    }
    case PendingAction::killProcesses: {
        const QList<ProcessPortItem> list = selectedProcessItems();
        if (list.isEmpty()) {
            setBar(BarMessage{QStringLiteral("没有可结束的进程"), BarKind::warn});
            return;
        }
        work = [base, list, end = m_ports.endProcess, endAll = m_ports.endProcesses] {
            Outcome out = base;
            // All at once (the session read once), or one by one through
            // a fake.
            const QList<bool> ended = endEach(list, endAll, end);
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (ended.at(i))
                    ++out.ok;
                else
                    out.failures << list.at(i).name;
            }
            return out;
        };
        break;
    }
    case PendingAction::disableAutostart:
    case PendingAction::removeAutostart: {
        const QList<AutostartItem> list = selectedAutostartItems();
        if (list.isEmpty()) {
            setBar(BarMessage{QStringLiteral("没有可操作的自启动项"), BarKind::warn});
            return;
        }
        const auto act = kind == PendingAction::removeAutostart ? m_ports.removeAutostart : m_ports.disableAutostart;
        work = [base, list, act] {
            Outcome out = base;
            for (const AutostartItem& item : list) {
                const AutostartActionResult r = act ? act(item) : AutostartActionResult(false, QString());
                if (r.ok)
                    ++out.ok;
                else
                    out.failures << r.message;
            }
            return out;
        };
        break;
    }
    }
    // The mode's action: work that must complete (quitting waits for it, as
    // for every move); its outcome reaches the screen of the mode on show,
    // also one built after this one was left.
    startAction<Outcome>(busyText(kind), static_cast<int>(kind), std::move(work),
                         [](const Outcome& outcome) -> std::optional<BarMessage> { return actMessage(outcome); });
}

void OneClickScanTabView::actionEnded(int kind)
{
    switch (static_cast<PendingAction>(kind)) {
    case PendingAction::cleanCache:
        m_selectedCache.clear();
        break;
    case PendingAction::killProcesses:
        m_selectedProcess.clear();
        break;
    case PendingAction::disableAutostart:
    case PendingAction::removeAutostart:
        m_selectedAutostart.clear();
        break;
    }
    render();
    refreshAfterAction();
}

BarMessage OneClickScanTabView::actMessage(const Outcome& outcome)
{
    const int failed = static_cast<int>(outcome.failures.size());
    BarMessage message{QString(), failed == 0 ? BarKind::ok : BarKind::warn};
    switch (outcome.kind) {
    case PendingAction::cleanCache:
        if (failed == 0)
            message.text = QStringLiteral("已清理 %1 个缓存条目，释放 %2（已移入回收站，可恢复）").arg(outcome.ok).arg(NumberText::humanSize(outcome.freed));
        else
            message.text = QStringLiteral("缓存清理完成：成功 %1 项，释放 %2，失败 %3 项（%4）")
                               .arg(outcome.ok)
                               .arg(NumberText::humanSize(outcome.freed))
                               .arg(failed)
                               .arg(outcome.failures.mid(0, 2).join(QStringLiteral("；")));
        break;
    case PendingAction::killProcesses:
        if (failed == 0)
            message.text = QStringLiteral("已结束 %1 个进程").arg(outcome.ok);
        else
            message.text = QStringLiteral("进程结束完成：成功 %1 个，失败 %2 个（%3，受保护或权限不足）")
                               .arg(outcome.ok)
                               .arg(failed)
                               .arg(outcome.failures.mid(0, 3).join(QStringLiteral("、")));
        break;
    case PendingAction::disableAutostart:
    case PendingAction::removeAutostart:
        if (failed == 0)
            message.text = QStringLiteral("已%1 %2 个用户级自启动项")
                               .arg(outcome.kind == PendingAction::removeAutostart ? QStringLiteral("移除") : QStringLiteral("禁用"))
                               .arg(outcome.ok);
        else
            message.text = QStringLiteral("自启动项处理完成：成功 %1 个，失败 %2 个（%3）")
                               .arg(outcome.ok)
                               .arg(failed)
                               .arg(outcome.failures.mid(0, 2).join(QStringLiteral("；")));
        break;
    }
    return message;
}

void OneClickScanTabView::refreshAfterAction()
{
    // A scan already running when the time comes is not doubled.
    QTimer::singleShot(500, this, [this] { startScan(); });
}

} // namespace Sweep
