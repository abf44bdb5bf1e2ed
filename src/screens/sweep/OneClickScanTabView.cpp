#include "screens/sweep/OneClickScanTabView.h"

#include "app/components/EmptyStateView.h"
#include "app/components/HintBanner.h"
#include "app/components/QuenlaCard.h"
#include "safety/FileUtils.h"
#include "screens/kit/MoveFlow.h"
#include "screens/sweep/OneClickRows.h"
#include "platform/PlaceTexts.h"

#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThread>
#include <exception>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "一键扫描：**一次扫描**同时产出三类结果 —— ① 缓存文件（可勾选清理，移入回收站可恢复）② 后台运行程序（可勾选结束，不删除文件）"
    "③ 开机自启动项（登录项 / LaunchAgents / LaunchDaemons）。扫描全程**只读**；系统级自启动项与系统关键进程**只展示不可操作**，"
    "所有处置动作都需逐项勾选并二次确认。");
const QString kFootnote = QStringLiteral(
    "处置口径：缓存条目仅移入回收站（可恢复），系统缓存 com.apple.* 与白名单路径受保护不提供勾选；结束进程不删除文件，"
    "系统关键守护进程与 Tolvra 自身受保护；用户级 LaunchAgent 禁用执行 launchctl bootout + disable（plist 保留可恢复），"
    "登录项不支持单独禁用请用「移除」，系统级 /Library/LaunchAgents、/Library/LaunchDaemons 只展示、不可操作。");
const QString kEmpty = QStringLiteral("点击「开始一键扫描」，一次扫描缓存文件、后台程序与开机自启动项");

QString none()
{
    return QStringLiteral("—");
}

QWidget* rule(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 10, 0, 10);
    auto* line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, ThemeColors::withOpacity(ThemeColors::ink3(), 0.12));
    line->setPalette(p);
    column->addWidget(line);
    return holder;
}

// A vertical scroll area whose content is as wide as the viewport and as
// high as it needs (refit() after the content changed its size).
class FitScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void refit()
    {
        QWidget* content = widget();
        if (!content)
            return;
        if (content->layout())
            content->layout()->activate();
        const int w = viewport()->width();
        const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
        content->resize(w, std::max(h, content->minimumSizeHint().height()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        refit();
    }
};

QLabel* wrapped(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Theme::plainLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

// The working caption of the section an act is busy in.
QString busyText(OneClickScanTabView::PendingAction kind)
{
    switch (kind) {
    case OneClickScanTabView::PendingAction::cleanCache:
        return QStringLiteral("正在将选中的缓存条目移入回收站…");
    case OneClickScanTabView::PendingAction::killProcesses:
        return QStringLiteral("正在结束选中的进程…");
    case OneClickScanTabView::PendingAction::disableAutostart:
        return QStringLiteral("正在禁用选中的自启动项…");
    case OneClickScanTabView::PendingAction::removeAutostart:
        return QStringLiteral("正在移除选中的自启动项…");
    }
    return {};
}

} // namespace

OneClickScanTabView::OneClickScanTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("oneClickTab"));

    // 1. Top bar.
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    top->addWidget(Theme::plainLabel(QStringLiteral("一键扫描"), ThemeFont::system(13, QFont::DemiBold), ThemeColors::secondaryLabel(), this));
    m_finishedLabel = Theme::plainLabel(QString(), ThemeFont::body(11.5), ThemeColors::ink3(), this);
    m_finishedLabel->setObjectName(QStringLiteral("finishedLabel"));
    top->addWidget(m_finishedLabel);
    top->addStretch(1);
    m_scanButton = button(QString(), QStringLiteral("scanButton"), Theme::ButtonStyle::Prominent, ThemeColors::brandPrimary(), this);
    connect(m_scanButton, &QPushButton::clicked, this, &OneClickScanTabView::startScan);
    top->addWidget(m_scanButton);
    addRow(top);

    // 2. Hint.
    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    // 3. Result bar.
    addResultBar();

    // 4. Progress area.
    auto* progressArea = new QVBoxLayout();
    progressArea->setSpacing(6);
    auto* lineRow = new QHBoxLayout();
    lineRow->setSpacing(8);
    m_stageLabel = Theme::plainLabel(QString(), ThemeFont::body(11.5), ThemeColors::ink2(), this);
    m_stageLabel->setObjectName(QStringLiteral("stageLabel"));
    m_timeLabel = Theme::plainLabel(QString(), ThemeFont::mono(11), ThemeColors::ink2(), this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    lineRow->addWidget(m_stageLabel);
    lineRow->addStretch(1);
    lineRow->addWidget(m_timeLabel);
    progressArea->addLayout(lineRow);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                                        "QProgressBar::chunk { border-radius: 3px; background: %2; }")
                             .arg(ThemeColors::line().name(), ThemeColors::brandPrimary().name()));
    progressArea->addWidget(m_bar);
    addRow(progressArea);

    // 5. Statistics.
    m_cacheCard = new StatCard(QStringLiteral("缓存可清理"), none(), this);
    m_processCard = new StatCard(QStringLiteral("后台进程"), none(), this);
    m_autostartCard = new StatCard(QStringLiteral("自启动项"), none(), this);
    m_totalCard = new StatCard(QStringLiteral("总耗时"), none(), this);
    addRow(statRow({m_cacheCard, m_processCard, m_autostartCard, m_totalCard}));

    // 6. Content.
    addContent();
    m_emptyPage = new EmptyStateView(QString(), kEmpty, this);
    m_emptyPage->setObjectName(QStringLiteral("emptyState"));
    addPage(m_emptyPage);

    auto* scroll = new FitScroll(this);
    scroll->setObjectName(QStringLiteral("resultScroll"));
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 4, 0);
    auto* card = new QuenlaCard(false, ThemeRadius::card, holder);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 14, 14, 14);
    cardLayout->setSpacing(0);

    m_cacheList = new OneClickList(1, 220, card);
    m_cacheList->setObjectName(QStringLiteral("cacheList"));
    m_processList = new OneClickList(1, 240, card);
    m_processList->setObjectName(QStringLiteral("processList"));
    m_autostartList = new OneClickList(2, 260, card);
    m_autostartList->setObjectName(QStringLiteral("autostartList"));

    m_cleanButton = button(QString(), QStringLiteral("cleanCacheButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), card);
    m_killButton = button(QString(), QStringLiteral("killButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), card);
    m_disableButton = button(QString(), QStringLiteral("disableButton"), Theme::ButtonStyle::Bordered, {}, card);
    m_removeButton = button(QString(), QStringLiteral("removeButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(), card);
    connect(m_cleanButton, &QPushButton::clicked, this, [this] { request(PendingAction::cleanCache); });
    connect(m_killButton, &QPushButton::clicked, this, [this] { request(PendingAction::killProcesses); });
    connect(m_disableButton, &QPushButton::clicked, this, [this] { request(PendingAction::disableAutostart); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { request(PendingAction::removeAutostart); });

    cardLayout->addWidget(buildSection(QStringLiteral("① 缓存文件"), &m_cacheSummary, &m_cacheAll, {m_cleanButton}, &m_cacheBanner,
                                       &m_cacheStack, m_cacheList, QStringLiteral("未发现缓存条目")));
    cardLayout->addWidget(rule(card));
    cardLayout->addWidget(buildSection(QStringLiteral("② 后台运行程序"), &m_processSummary, &m_processAll, {m_killButton}, &m_processBanner,
                                       &m_processStack, m_processList, QStringLiteral("未获取到进程数据")));
    cardLayout->addWidget(rule(card));
    cardLayout->addWidget(buildSection(QStringLiteral("③ 开机自启动项"), &m_autostartSummary, &m_autostartAll,
                                       {m_disableButton, m_removeButton}, &m_autostartBanner, &m_autostartStack, m_autostartList,
                                       QStringLiteral("未发现开机自启动项")));
    cardLayout->addSpacing(10);
    auto* footnote = wrapped(Platform::placeText(kFootnote), ThemeFont::body(10.5), ThemeColors::ink3(), card);
    footnote->setObjectName(QStringLiteral("footnote"));
    cardLayout->addWidget(footnote);
    holderLayout->addWidget(card);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    m_resultPage = scroll;
    addPage(m_resultPage);

    m_cacheAll->setText(QStringLiteral("全选可清理"));
    m_processAll->setText(QStringLiteral("全选可结束"));
    m_autostartAll->setText(QStringLiteral("全选用户级"));
    connect(m_cacheAll, &QPushButton::clicked, this, &OneClickScanTabView::selectAllCache);
    connect(m_processAll, &QPushButton::clicked, this, &OneClickScanTabView::selectAllProcesses);
    connect(m_autostartAll, &QPushButton::clicked, this, &OneClickScanTabView::selectAllAutostart);
    m_cacheAll->setObjectName(QStringLiteral("cacheSelectAll"));
    m_processAll->setObjectName(QStringLiteral("processSelectAll"));
    m_autostartAll->setObjectName(QStringLiteral("autostartSelectAll"));

    connect(m_cacheList, &OneClickList::toggled, this, [this](int row) {
        if (m_result && row < m_result->cache.items.size())
            toggleCache(m_result->cache.items.at(row));
    });
    connect(m_processList, &OneClickList::toggled, this, [this](int row) {
        if (m_result && row < m_result->processes.size())
            toggleProcess(m_result->processes.at(row));
    });
    connect(m_autostartList, &OneClickList::toggled, this, [this](int row) {
        if (m_result && row < m_result->autostart.items.size())
            toggleAutostart(m_result->autostart.items.at(row));
    });

    m_clock.setInterval(200);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_timeLabel->setText(timeText()); });
    connect(this, &ScreenFrame::confirmVisibleChanged, this, [this](bool visible) {
        if (!visible)
            m_pending.reset();
    });
    render();
}

QWidget* OneClickScanTabView::buildSection(const QString& heading, QLabel** summary, QPushButton** selectAll,
                                           const QList<QPushButton*>& actions, HintBanner** banner, QStackedWidget** stack,
                                           OneClickList* list, const QString& emptyText)
{
    auto* section = new QWidget(list->parentWidget());
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(Theme::plainLabel(heading, ThemeFont::section(), ThemeColors::ink(), section));
    *summary = Theme::plainLabel(QString(), ThemeFont::body(11.5), ThemeColors::ink3(), section);
    header->addWidget(*summary);
    header->addStretch(1);
    *selectAll = button(QString(), QString(), Theme::ButtonStyle::Bordered, {}, section);
    header->addWidget(*selectAll);
    for (QPushButton* action : actions) {
        action->setParent(section);
        header->addWidget(action);
    }
    column->addLayout(header);
    *banner = new HintBanner(QString(), section);
    (*banner)->hide();
    column->addWidget(*banner);
    *stack = new QStackedWidget(section);
    list->setParent(*stack);
    (*stack)->addWidget(list);
    auto* empty = Theme::plainLabel(emptyText, ThemeFont::body(11.5), ThemeColors::ink3(), *stack);
    empty->setContentsMargins(0, 8, 0, 8);
    empty->setObjectName(QStringLiteral("emptyLine"));
    (*stack)->addWidget(empty);
    auto* busy = new LoadingView(QString(), *stack);
    busy->setObjectName(QStringLiteral("busy"));
    busy->setFixedHeight(96);
    (*stack)->addWidget(busy);
    column->addWidget(*stack);
    return section;
}

void OneClickScanTabView::appeared()
{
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
        if (m_selectedCache.contains(item.path) && !item.isProtected)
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
        if (m_selectedProcess.contains(item.id()) && item.oneClickTerminable())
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

// --- Scan --------------------------------------------------------------------------

double OneClickScanTabView::progressValue() const
{
    if (m_scanning)
        return std::max(m_progress, 0.02);
    return m_result ? 1.0 : 0.0;
}

QString OneClickScanTabView::stageText() const
{
    if (m_scanning)
        return rawValue(m_stage);
    return m_result ? QStringLiteral("三类结果已就绪") : QStringLiteral("尚未扫描");
}

QString OneClickScanTabView::timeText() const
{
    if (m_scanning && m_scanStartedAt) {
        const double seconds = static_cast<double>(m_scanStartedAt->msecsTo(QDateTime::currentDateTime())) / 1000.0;
        return QStringLiteral("已用时 %1 秒").arg(seconds, 0, 'f', 1);
    }
    if (m_result)
        return QStringLiteral("总耗时 ") + m_result->elapsedText() + QStringLiteral("（") + m_result->elapsedDetailText() + QStringLiteral("）");
    return {};
}

void OneClickScanTabView::startScan()
{
    if (m_scanning)
        return;
    m_scanning = true;
    m_progress = 0;
    m_stage = OneClickStage::cache;
    m_scanStartedAt = QDateTime::currentDateTime();
    setBar(std::nullopt);
    m_selectedCache.clear();
    m_selectedProcess.clear();
    m_selectedAutostart.clear();
    m_clock.start();
    render();

    QPointer<OneClickScanTabView> self(this);
    OneClickPorts::Progress progress = [self](double value, OneClickStage stage) {
        auto apply = [self, value, stage] {
            if (self)
                self->applyProgress(value, stage);
        };
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            apply();
        else
            Platform::postToMain(std::move(apply));
    };
    jobs().scan<OneClickScanResult>(
        [scan = m_ports.scan, progress](const Platform::ScanStop& stop) { return scan(progress, stop); },
        [this](OneClickScanResult result) { storeResult(std::move(result)); });
}

void OneClickScanTabView::applyProgress(double value, OneClickStage stage)
{
    if (!m_scanning)
        return;
    m_progress = value;
    m_stage = stage;
    render();
}

void OneClickScanTabView::storeResult(OneClickScanResult result)
{
    // A process id ticked on the earlier rows only stays ticked when it
    // still names the same program (ids are reused).
    QHash<qint64, QString> programs;
    if (m_result) {
        for (const ProcessPortItem& item : m_result->processes)
            programs.insert(item.id(), item.name + QLatin1Char('\n') + item.args);
    }
    m_result = std::move(result);
    m_scanning = false;
    m_scanStartedAt.reset();
    m_progress = 1.0;
    m_stage = OneClickStage::finished;
    m_clock.stop();
    // Ticks made during the scan on the earlier rows only stay when the new
    // result still lists an eligible entry with that key.
    QSet<QString> paths;
    for (const CacheItem& item : m_result->cleanableCacheItems())
        paths.insert(item.path);
    QSet<qint64> pids;
    for (const ProcessPortItem& item : m_result->terminableProcesses()) {
        if (programs.value(item.id()) == item.name + QLatin1Char('\n') + item.args)
            pids.insert(item.id());
    }
    QSet<QUuid> ids;
    for (const AutostartItem& item : m_result->operableAutostart())
        ids.insert(item.id);
    m_selectedCache.intersect(paths);
    m_selectedProcess.intersect(pids);
    m_selectedAutostart.intersect(ids);
    render();
}

// --- Ticks -------------------------------------------------------------------------

void OneClickScanTabView::toggleCache(const CacheItem& item)
{
    if (item.isProtected || m_acting)
        return;
    if (!m_selectedCache.remove(item.path))
        m_selectedCache.insert(item.path);
    render();
}

void OneClickScanTabView::toggleProcess(const ProcessPortItem& item)
{
    if (!item.oneClickTerminable() || m_acting)
        return;
    if (!m_selectedProcess.remove(item.id()))
        m_selectedProcess.insert(item.id());
    render();
}

void OneClickScanTabView::toggleAutostart(const AutostartItem& item)
{
    if (!item.isOperable() || m_acting)
        return;
    if (!m_selectedAutostart.remove(item.id))
        m_selectedAutostart.insert(item.id);
    render();
}

void OneClickScanTabView::selectAllCache()
{
    if (!m_result || m_scanning || m_acting)
        return;
    m_selectedCache.clear();
    for (const CacheItem& item : m_result->cleanableCacheItems())
        m_selectedCache.insert(item.path);
    render();
}

void OneClickScanTabView::selectAllProcesses()
{
    if (!m_result || m_scanning || m_acting)
        return;
    m_selectedProcess.clear();
    for (const ProcessPortItem& item : m_result->terminableProcesses())
        m_selectedProcess.insert(item.id());
    render();
}

void OneClickScanTabView::selectAllAutostart()
{
    if (!m_result || m_scanning || m_acting)
        return;
    m_selectedAutostart.clear();
    for (const AutostartItem& item : m_result->operableAutostart())
        m_selectedAutostart.insert(item.id);
    render();
}

// --- Acts --------------------------------------------------------------------------

void OneClickScanTabView::request(PendingAction kind)
{
    if (!m_result || m_acting)
        return;
    QList<ConfirmItem> items;
    QString title, message, confirm;
    switch (kind) {
    case PendingAction::cleanCache: {
        const QList<CacheItem> list = selectedCacheItems();
        if (list.isEmpty()) {
            setBar(BarMessage{QStringLiteral("请先勾选要清理的缓存条目"), BarKind::warn});
            return;
        }
        qint64 total = 0;
        for (const CacheItem& item : list) {
            total += item.size;
            items << ConfirmItem{.size = item.size, .text = item.name};
        }
        title = QStringLiteral("清理缓存确认");
        message = QStringLiteral("将把以下 %1 个缓存条目（共 %2）移入回收站，可从回收站恢复：").arg(list.size()).arg(FileUtils::humanSize(total));
        confirm = QStringLiteral("确定清理");
        break;
    }
    case PendingAction::killProcesses: {
        const QList<ProcessPortItem> list = selectedProcessItems();
        if (list.isEmpty()) {
            setBar(BarMessage{QStringLiteral("请先勾选要结束的进程"), BarKind::warn});
            return;
        }
        for (const ProcessPortItem& item : list)
            items << ConfirmItem{.size = 0, .text = QStringLiteral("%1（PID %2）").arg(item.name).arg(item.pid)};
        title = QStringLiteral("结束进程确认");
        message = QStringLiteral("将结束以下 %1 个进程（不会删除文件，但可能导致未保存内容丢失）：").arg(list.size());
        confirm = QStringLiteral("确定结束");
        break;
    }
    case PendingAction::disableAutostart:
    case PendingAction::removeAutostart: {
        const bool removing = kind == PendingAction::removeAutostart;
        const QList<AutostartItem> list = selectedAutostartItems();
        if (list.isEmpty()) {
            setBar(BarMessage{removing ? QStringLiteral("请先勾选要移除的自启动项") : QStringLiteral("请先勾选要禁用的自启动项"), BarKind::warn});
            return;
        }
        for (const AutostartItem& item : list)
            items << ConfirmItem{.size = 0, .text = item.name + QStringLiteral("［") + Platform::placeText(rawValue(item.source)) + QStringLiteral("］")};
        if (removing) {
            title = QStringLiteral("移除自启动项确认");
            message = Platform::placeText(QStringLiteral("将移除以下 %1 个自启动项（登录项直接移出登录项列表；用户级 plist 移入回收站可恢复）：")).arg(list.size());
            confirm = QStringLiteral("确定移除");
        } else {
            title = QStringLiteral("禁用自启动项确认");
            message = Platform::placeText(QStringLiteral("将禁用以下 %1 个用户级自启动项（plist 保留，可随时恢复）：")).arg(list.size());
            confirm = QStringLiteral("确定禁用");
        }
        break;
    }
    }
    // The act covers what the panel listed and nothing ticked after it
    // opened (the keyboard still reaches the rows and buttons beneath).
    const QSet<QString> listedCache = m_selectedCache;
    const QSet<qint64> listedProcess = m_selectedProcess;
    const QSet<QUuid> listedAutostart = m_selectedAutostart;
    openConfirm(ConfirmSpec{
        .title = title,
        .message = message,
        .items = items,
        .confirmTitle = confirm,
        .destructive = true,
        .onConfirm =
            [this, kind, listedCache, listedProcess, listedAutostart] {
                closeConfirm();
                if (m_acting)
                    return;
                if (kind == PendingAction::cleanCache)
                    m_selectedCache.intersect(listedCache);
                else if (kind == PendingAction::killProcesses)
                    m_selectedProcess.intersect(listedProcess);
                else
                    m_selectedAutostart.intersect(listedAutostart);
                execute(kind);
            },
    });
    m_pending = kind;
}

void OneClickScanTabView::execute(PendingAction kind)
{
    if (!m_result || m_acting)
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
        work = [base, list, end = m_ports.endProcess] {
            Outcome out = base;
            for (const ProcessPortItem& item : list) {
                if (end && end(item))
                    ++out.ok;
                else
                    out.failures << item.name;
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
    m_acting = kind;
    render();
    jobs().run<Outcome>(std::move(work), [this](Outcome outcome) { finishAct(outcome); });
}

void OneClickScanTabView::finishAct(const Outcome& outcome)
{
    m_acting.reset();
    const int failed = static_cast<int>(outcome.failures.size());
    BarMessage message{QString(), failed == 0 ? BarKind::ok : BarKind::warn};
    switch (outcome.kind) {
    case PendingAction::cleanCache:
        m_selectedCache.clear();
        if (failed == 0)
            message.text = QStringLiteral("已清理 %1 个缓存条目，释放 %2（已移入回收站，可恢复）").arg(outcome.ok).arg(FileUtils::humanSize(outcome.freed));
        else
            message.text = QStringLiteral("缓存清理完成：成功 %1 项，释放 %2，失败 %3 项（%4）")
                               .arg(outcome.ok)
                               .arg(FileUtils::humanSize(outcome.freed))
                               .arg(failed)
                               .arg(outcome.failures.mid(0, 2).join(QStringLiteral("；")));
        break;
    case PendingAction::killProcesses:
        m_selectedProcess.clear();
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
        m_selectedAutostart.clear();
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
    render();
    setBar(message);
    refreshAfterAction();
}

void OneClickScanTabView::refreshAfterAction()
{
    // A scan already running when the time comes is not doubled.
    QTimer::singleShot(500, this, [this] { startScan(); });
}

// --- Drawing -----------------------------------------------------------------------

void OneClickScanTabView::render()
{
    const bool busy = m_scanning || m_acting.has_value();
    if (m_scanning)
        m_finishedLabel->setText(QStringLiteral("扫描中…"));
    else if (m_result)
        m_finishedLabel->setText(QStringLiteral("扫描完成于 ") + m_result->finishedAt.toString(QStringLiteral("HH:mm:ss")));
    else
        m_finishedLabel->clear();
    Theme::setTextColor(m_finishedLabel, m_scanning ? ThemeColors::ink2() : ThemeColors::ink3());
    m_scanButton->setText(m_scanning ? QStringLiteral("扫描中…") : (m_result ? QStringLiteral("重新扫描") : QStringLiteral("开始一键扫描")));
    m_scanButton->setEnabled(!busy);

    m_stageLabel->setText(m_acting ? busyText(*m_acting) : stageText());
    m_timeLabel->setText(timeText());
    m_bar->setValue(static_cast<int>(progressValue() * 1000.0 + 0.5));

    if (m_result) {
        m_cacheCard->setValue(FileUtils::humanSize(m_result->cacheReclaimable()));
        m_processCard->setValue(QStringLiteral("%1 个").arg(m_result->processes.size()));
        m_autostartCard->setValue(QStringLiteral("%1 个").arg(m_result->autostart.count()));
        m_totalCard->setValue(m_result->elapsedText());
    } else {
        for (StatCard* card : {m_cacheCard, m_processCard, m_autostartCard, m_totalCard})
            card->setValue(none());
    }

    if (m_result) {
        renderSections();
        showList(m_resultPage);
    } else if (m_scanning) {
        showLoading(rawValue(m_stage) + QStringLiteral("…"));
    } else {
        showPage(m_emptyPage, Content::nothing);
    }
}

void OneClickScanTabView::renderSections()
{
    const OneClickScanResult& r = *m_result;
    const bool busy = m_scanning || m_acting.has_value();

    m_cacheSummary->setText(QStringLiteral("%1 项 · 可清理 %2").arg(r.cache.count).arg(FileUtils::humanSize(r.cacheReclaimable())));
    m_processSummary->setText(QStringLiteral("%1 个 · 可结束 %2 个").arg(r.processes.size()).arg(r.terminableProcesses().size()));
    m_autostartSummary->setText(
        QStringLiteral("%1 项 · 用户级 %2 · 系统级 %3").arg(r.autostart.count()).arg(r.autostart.userCount()).arg(r.autostart.systemCount()));

    m_cacheAll->setEnabled(!busy && !r.cleanableCacheItems().isEmpty());
    m_processAll->setEnabled(!busy && !r.terminableProcesses().isEmpty());
    m_autostartAll->setEnabled(!busy && !r.operableAutostart().isEmpty());

    m_cleanButton->setText(QStringLiteral("清理选中（%1）").arg(selectedCacheItems().size()));
    m_killButton->setText(QStringLiteral("结束选中（%1）").arg(selectedProcessItems().size()));
    const auto autostartCount = selectedAutostartItems().size();
    m_disableButton->setText(QStringLiteral("禁用选中（%1）").arg(autostartCount));
    m_removeButton->setText(QStringLiteral("移除选中（%1）").arg(autostartCount));
    m_cleanButton->setEnabled(!busy && !m_selectedCache.isEmpty());
    m_killButton->setEnabled(!busy && !m_selectedProcess.isEmpty());
    m_disableButton->setEnabled(!busy && !m_selectedAutostart.isEmpty());
    m_removeButton->setEnabled(!busy && !m_selectedAutostart.isEmpty());

    m_cacheBanner->setVisible(r.cache.permissionDenied);
    if (r.cache.permissionDenied)
        m_cacheBanner->setText(QStringLiteral("缓存目录存在读取受限条目（%1 处），结果可能不完整，可在系统设置中授予「完全磁盘访问」后重扫")
                                   .arg(r.cache.permissionErrors));
    m_autostartBanner->setVisible(r.autostart.loginItemsUnreadable);
    if (r.autostart.loginItemsUnreadable)
        m_autostartBanner->setText(QStringLiteral(
            "登录项未能读取：需在「系统设置 → 隐私与安全性 → 自动化」中允许 Tolvra 控制「系统事件」，或系统版本不再向该接口返回登录项；其余来源已正常采集"));

    QList<OneClickRowLook> cacheRows;
    for (const CacheItem& item : r.cache.items)
        cacheRows << OneClickCacheRow::look(item, m_selectedCache.contains(item.path));
    QList<OneClickRowLook> processRows;
    for (const ProcessPortItem& item : r.processes)
        processRows << OneClickProcessRow::look(item, m_selectedProcess.contains(item.id()));
    QList<OneClickRowLook> autostartRows;
    for (const AutostartItem& item : r.autostart.items)
        autostartRows << OneClickAutostartRow::look(item, m_selectedAutostart.contains(item.id));

    const auto place = [this](QStackedWidget* stack, OneClickList* list, QList<OneClickRowLook> rows, bool acting) {
        const bool empty = rows.isEmpty();
        list->setRows(std::move(rows));
        if (acting) {
            auto* busyView = stack->findChild<LoadingView*>(QStringLiteral("busy"));
            busyView->setText(busyText(*m_acting));
            stack->setCurrentWidget(busyView);
        } else {
            stack->setCurrentIndex(empty ? 1 : 0);
        }
        // The section is as high as the page it shows.
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* page = stack->widget(i);
            const bool current = page == stack->currentWidget();
            page->setSizePolicy(QSizePolicy::Preferred, current ? QSizePolicy::Fixed : QSizePolicy::Ignored);
        }
        stack->setFixedHeight(stack->currentWidget()->sizeHint().height());
    };
    place(m_cacheStack, m_cacheList, std::move(cacheRows), m_acting == PendingAction::cleanCache);
    place(m_processStack, m_processList, std::move(processRows), m_acting == PendingAction::killProcesses);
    place(m_autostartStack, m_autostartList, std::move(autostartRows),
          m_acting == PendingAction::disableAutostart || m_acting == PendingAction::removeAutostart);
    static_cast<FitScroll*>(m_resultPage)->refit();
}

} // namespace Sweep
