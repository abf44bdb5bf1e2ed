/*
 * Builds the one-click scan screen. It has a top bar with the scan button, a hint, the result bar,
 * the progress area and the statistics. Below them is either an empty page or a results page with
 * three sections: cache, processes and autostart. Ticks are kept apart from the result, as sets of
 * keys: a cache path, a process id or an autostart id. The selected*Items methods filter the
 * current result by those sets and by eligibility. render() is the single redraw point, called
 * after every change of state. renderSections gives each list a row count and a lambda that reads
 * the result and the tick sets when a row is painted.
 */
#include "screens/sweep/OneClickScanTabView.h"

#include "app/components/EmptyStateView.h"
#include "app/components/HintBanner.h"
#include "model/NumberText.h"
#include "platform/Platform.h"
#include "screens/kit/ScrollColumn.h"
#include "screens/sweep/OneClickProgress.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickSections.h"

#include <QLabel>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "一键扫描：**一次扫描**同时产出三类结果 —— ① 缓存文件（可勾选清理，移入回收站可恢复）② 后台运行程序（可勾选结束，不删除文件）"
    "③ 开机自启动项（登录项 / LaunchAgents / LaunchDaemons）。扫描全程**只读**；系统级自启动项与系统关键进程**只展示不可操作**，"
    "所有处置动作都需逐项勾选并二次确认。");
const QString kEmpty = QStringLiteral("点击「开始一键扫描」，一次扫描缓存文件、后台程序与开机自启动项");

} // namespace

OneClickScanTabView::OneClickScanTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("oneClickTab"));

    // 1. Top bar.
    auto* topBar = new QWidget(this);
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    top->addWidget(Theme::plainLabel(QStringLiteral("一键扫描"), ThemeFont::system(13, QFont::DemiBold), ThemeColors::secondaryLabel(), this));
    m_finishedLabel = Theme::plainLabel(QString(), ThemeFont::body(11.5), ThemeColors::ink3(), this);
    m_finishedLabel->setObjectName(QStringLiteral("finishedLabel"));
    top->addWidget(m_finishedLabel);
    top->addStretch(1);
    // The button is created without text; render sets it for each state.
    m_scanButton = button(QString(), QStringLiteral("scanButton"), Theme::ButtonStyle::Prominent, ThemeColors::brandPrimary(), this);
    connect(m_scanButton, &QPushButton::clicked, this, &OneClickScanTabView::startScan);
    top->addWidget(m_scanButton);
    addRow(topBar);

    // 2. Hint.
    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    // 3. Result bar.
    addResultBar();

    // 4. Progress area.
    m_progressArea = new OneClickProgress(this);
    addRow(m_progressArea);

    // 5. Statistics.
    m_stats = new OneClickStats(this);
    addRow(m_stats);

    // 6. Content.
    addContent();
    m_emptyPage = new EmptyStateView(QString(), kEmpty, this);
    m_emptyPage->setObjectName(QStringLiteral("emptyState"));
    addPage(m_emptyPage);

    // The action buttons start without text; renderSections writes the selected count into each
    // label.
    m_cleanButton = button(QString(), QStringLiteral("cleanCacheButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    m_killButton = button(QString(), QStringLiteral("killButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    m_disableButton = button(QString(), QStringLiteral("disableButton"), Theme::ButtonStyle::Bordered, {}, this);
    m_removeButton = button(QString(), QStringLiteral("removeButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), this);
    connect(m_cleanButton, &QPushButton::clicked, this, [this] { request(PendingAction::cleanCache); });
    connect(m_killButton, &QPushButton::clicked, this, [this] { request(PendingAction::killProcesses); });
    connect(m_disableButton, &QPushButton::clicked, this, [this] { request(PendingAction::disableAutostart); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { request(PendingAction::removeAutostart); });

    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("resultPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The clean button goes to the cache section, the kill button to the process section, and the
    // disable and remove buttons to the autostart section.
    m_results = new OneClickResults({m_cleanButton}, {m_killButton}, {m_disableButton, m_removeButton}, page);
    pageLayout->addWidget(m_results);
    pageLayout->addStretch(1);
    // Above the cache rows, below their heading: the whitelist could not
    // be read.
    m_whiteListNote = new WhiteListNote(m_results->cache());
    if (auto* column = qobject_cast<QVBoxLayout*>(m_results->cache()->layout()))
        column->insertWidget(1, m_whiteListNote);
    m_resultPage = page;
    addPage(m_resultPage);

    connect(m_results->cache()->selectAll(), &QPushButton::clicked, this, &OneClickScanTabView::selectAllCache);
    connect(m_results->process()->selectAll(), &QPushButton::clicked, this, &OneClickScanTabView::selectAllProcesses);
    connect(m_results->autostart()->selectAll(), &QPushButton::clicked, this, &OneClickScanTabView::selectAllAutostart);
    // The row index is checked against the current result before use, and ignored when there is no
    // result.
    connect(cacheList(), &OneClickList::toggled, this, [this](int row) {
        if (m_result && row < m_result->cache.items.size())
            toggleCache(m_result->cache.items.at(row));
    });
    connect(processList(), &OneClickList::toggled, this, [this](int row) {
        if (m_result && row < m_result->processes.size())
            toggleProcess(m_result->processes.at(row));
    });
    connect(autostartList(), &OneClickList::toggled, this, [this](int row) {
        if (m_result && row < m_result->autostart.items.size())
            toggleAutostart(m_result->autostart.items.at(row));
    });

    // Every 200 ms only the time label is refreshed. startScan starts the clock and storeResult
    // stops it.
    m_clock.setInterval(200);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_progressArea->setTime(timeText()); });
    // Hiding the confirm panel drops the pending action and its listed items, so a later
    // confirmation cannot act on an old list.
    connect(this, &ScreenFrame::confirmVisibleChanged, this, [this](bool visible) {
        if (!visible) {
            m_pending.reset();
            m_listed.reset();
        }
    });
    // With no result and no scan, the first render shows the empty page.
    render();
}

OneClickList* OneClickScanTabView::cacheList() const
{
    return m_results->cache()->list();
}

OneClickList* OneClickScanTabView::processList() const
{
    return m_results->process()->list();
}

OneClickList* OneClickScanTabView::autostartList() const
{
    return m_results->autostart()->list();
}

void OneClickScanTabView::appeared()
{
    // The first time the screen appears with nothing scanned, a scan starts by itself. Later
    // appearances keep the existing result, and a running scan is not restarted.
    if (!m_result && !m_scanning)
        startScan();
}

// --- Derived selections --------------------------------------------------------

QList<CacheItem> OneClickScanTabView::selectedCacheItems() const
{
    QList<CacheItem> out;
    if (!m_result)
        return out;
    for (const CacheItem& item : m_result->cache.items) {
        // An item counts only when it is ticked and still cleanable; the output follows the
        // result's order, not the order of ticking.
        if (m_selectedCache.contains(item.path) && item.isCleanable())
            out << item;
    }
    return out;
}

QList<ProcessPortItem> OneClickScanTabView::selectedProcessItems() const
{
    QList<ProcessPortItem> out;
    if (!m_result)
        return out;
    for (const ProcessPortItem& item : m_result->processes) {
        if (m_selectedProcess.contains(item.id()) && item.oneClickTerminable(Platform::homePath()))
            out << item;
    }
    return out;
}

QList<AutostartItem> OneClickScanTabView::selectedAutostartItems() const
{
    QList<AutostartItem> out;
    if (!m_result)
        return out;
    for (const AutostartItem& item : m_result->autostart.items) {
        if (m_selectedAutostart.contains(item.id) && item.isOperable())
            out << item;
    }
    return out;
}

// --- Ticks -------------------------------------------------------------------------

void OneClickScanTabView::toggleCache(const CacheItem& item)
{
    // Ignored for ineligible items and while an action is running.
    if (!item.isCleanable() || acting())
        return;
    // QSet::remove reports whether the key was there, so one call both un-ticks and tells when to
    // tick instead.
    if (!m_selectedCache.remove(item.path))
        m_selectedCache.insert(item.path);
    render();
}

void OneClickScanTabView::toggleProcess(const ProcessPortItem& item)
{
    if (!item.oneClickTerminable(Platform::homePath()) || acting())
        return;
    if (!m_selectedProcess.remove(item.id()))
        m_selectedProcess.insert(item.id());
    render();
}

void OneClickScanTabView::toggleAutostart(const AutostartItem& item)
{
    if (!item.isOperable() || acting())
        return;
    if (!m_selectedAutostart.remove(item.id))
        m_selectedAutostart.insert(item.id);
    render();
}

void OneClickScanTabView::selectAllCache()
{
    // A cache the whitelist would spare may show as cleanable: nothing is
    // ticked all at once while it cannot be read.
    if (!m_result || m_scanning || acting() || !m_result->cache.whitelistTrouble.isEmpty())
        return;
    // Clearing first makes select-all replace the ticks rather than add to them.
    m_selectedCache.clear();
    for (const CacheItem& item : m_result->cleanableCacheItems())
        m_selectedCache.insert(item.path);
    render();
}

void OneClickScanTabView::selectAllProcesses()
{
    if (!m_result || m_scanning || acting())
        return;
    m_selectedProcess.clear();
    for (const ProcessPortItem& item : m_result->terminableProcesses(Platform::homePath()))
        m_selectedProcess.insert(item.id());
    render();
}

void OneClickScanTabView::selectAllAutostart()
{
    if (!m_result || m_scanning || acting())
        return;
    m_selectedAutostart.clear();
    for (const AutostartItem& item : m_result->operableAutostart())
        m_selectedAutostart.insert(item.id);
    render();
}

// --- Drawing -----------------------------------------------------------------------

void OneClickScanTabView::render()
{
    // Scanning or running an action both count as busy: the scan button and every action button
    // are then disabled.
    const bool busy = m_scanning || acting().has_value();
    if (m_scanning)
        m_finishedLabel->setText(QStringLiteral("扫描中…"));
    else if (m_result)
        m_finishedLabel->setText(QStringLiteral("扫描完成于 ") + m_result->finishedAt.toString(QStringLiteral("HH:mm:ss")));
    else
        m_finishedLabel->clear();
    Theme::setTextColor(m_finishedLabel, m_scanning ? ThemeColors::ink2() : ThemeColors::ink3());
    m_scanButton->setText(m_scanning ? QStringLiteral("扫描中…") : (m_result ? QStringLiteral("重新扫描") : QStringLiteral("开始一键扫描")));
    m_scanButton->setEnabled(!busy);

    // While an action runs, its busy text replaces the scan stage.
    m_progressArea->setState(acting() ? busyText(*acting()) : stageText(), timeText(), progressValue());
    m_stats->setResult(m_result);

    // An existing result takes precedence: startScan does not clear it, so the old rows stay
    // visible during a rescan.
    if (m_result) {
        renderSections();
        showList(m_resultPage);
    } else if (m_scanning) {
        // The loading page appears only when scanning with no earlier result.
        showLoading(rawValue(m_stage) + QStringLiteral("…"));
    } else if (const std::optional<PendingAction> act = acting()) {
        // Built while an act of the mode runs: nothing listed until it ends.
        showLoading(busyText(*act));
    } else {
        showPage(m_emptyPage, Content::nothing);
    }
    // The screen's scroll takes the new heights at once, not a few turns
    // later.
    if (ScrollColumn* scroll = scrollColumn())
        scroll->refit();
    refreshPanel();
}

void OneClickScanTabView::renderSections()
{
    const OneClickScanResult& r = *m_result;
    const bool busy = m_scanning || acting().has_value();
    OneClickSection* cache = m_results->cache();
    OneClickSection* process = m_results->process();
    OneClickSection* autostart = m_results->autostart();

    cache->setSummary(QStringLiteral("%1 项 · 可清理 %2").arg(r.cache.count).arg(NumberText::humanSize(r.cacheReclaimable())));
    // m_terminableProcesses comes from storeResult and is not worked out again here.
    process->setSummary(QStringLiteral("%1 个 · 可结束 %2 个").arg(r.processes.size()).arg(m_terminableProcesses));
    autostart->setSummary(
        QStringLiteral("%1 项 · 用户级 %2 · 系统级 %3").arg(r.autostart.count()).arg(r.autostart.userCount()).arg(r.autostart.systemCount()));

    m_whiteListNote->setTrouble(r.cache.whitelistTrouble);
    // This matches the guard in selectAllCache: no select-all while the whitelist cannot be read.
    cache->selectAll()->setEnabled(!busy && !r.cleanableCacheItems().isEmpty() && r.cache.whitelistTrouble.isEmpty());
    process->selectAll()->setEnabled(!busy && m_terminableProcesses > 0);
    autostart->selectAll()->setEnabled(!busy && !r.operableAutostart().isEmpty());

    m_cleanButton->setText(QStringLiteral("清理选中（%1）").arg(selectedCacheItems().size()));
    m_killButton->setText(QStringLiteral("结束选中（%1）").arg(selectedProcessItems().size()));
    const auto autostartCount = selectedAutostartItems().size();
    m_disableButton->setText(QStringLiteral("禁用选中（%1）").arg(autostartCount));
    m_removeButton->setText(QStringLiteral("移除选中（%1）").arg(autostartCount));
    // Each action button needs a non-empty tick set and no scan or action running.
    m_cleanButton->setEnabled(!busy && !m_selectedCache.isEmpty());
    m_killButton->setEnabled(!busy && !m_selectedProcess.isEmpty());
    m_disableButton->setEnabled(!busy && !m_selectedAutostart.isEmpty());
    m_removeButton->setEnabled(!busy && !m_selectedAutostart.isEmpty());

    std::optional<QString> cacheBanner;
    if (r.cache.permissionDenied)
        cacheBanner = QStringLiteral("缓存目录存在读取受限条目（%1 处），结果可能不完整，可在系统设置中授予「完全磁盘访问」后重扫")
                          .arg(r.cache.permissionErrors);
    cache->setBanner(cacheBanner);
    std::optional<QString> autostartBanner;
    if (r.autostart.loginItemsUnreadable)
        autostartBanner = QStringLiteral(
            "登录项未能读取：需在「系统设置 → 隐私与安全性 → 自动化」中允许 Tolvra 控制「系统事件」，或系统版本不再向该接口返回登录项；其余来源已正常采集");
    autostart->setBanner(autostartBanner);

    // Each section draws the rows in view; a row's look is made from the
    // result and the ticks as they stand when it is shown.
    const auto cacheLook = [this](int row) {
        if (!m_result || row >= m_result->cache.items.size())
            return OneClickRowLook{};
        const CacheItem& item = m_result->cache.items.at(row);
        return OneClickCacheRow::look(item, m_selectedCache.contains(item.path));
    };
    const auto processLook = [this](int row) {
        if (!m_result || row >= m_result->processes.size())
            return OneClickRowLook{};
        const ProcessPortItem& item = m_result->processes.at(row);
        return OneClickProcessRow::look(item, m_selectedProcess.contains(item.id()));
    };
    const auto autostartLook = [this](int row) {
        if (!m_result || row >= m_result->autostart.items.size())
            return OneClickRowLook{};
        const AutostartItem& item = m_result->autostart.items.at(row);
        return OneClickAutostartRow::look(item, m_selectedAutostart.contains(item.id));
    };

    // Returns the busy text for the section whose action is running. The autostart section covers
    // two kinds of action.
    const auto busyFor = [this](std::initializer_list<PendingAction> kinds) -> std::optional<QString> {
        for (PendingAction kind : kinds) {
            if (acting() == kind)
                return busyText(kind);
        }
        return std::nullopt;
    };
    // Each count comes from the same result the lambdas read, so the model never asks for a row
    // beyond it.
    cache->showRows(static_cast<int>(r.cache.items.size()), cacheLook, busyFor({PendingAction::cleanCache}));
    process->showRows(static_cast<int>(r.processes.size()), processLook, busyFor({PendingAction::killProcesses}));
    autostart->showRows(static_cast<int>(r.autostart.items.size()), autostartLook,
                        busyFor({PendingAction::disableAutostart, PendingAction::removeAutostart}));
}

} // namespace Sweep
