// The scanning half of the one-click screen: starting a scan, its stages
// and progress, and storing its result (ticks that still name an eligible
// entry stay).

#include "screens/sweep/OneClickScanTabView.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>

namespace Sweep {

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
    // still names the same process (ids are reused): the same program,
    // started at the same moment.
    const auto processKey = [](const ProcessPortItem& item) {
        return item.name + QLatin1Char('\n') + item.args + QLatin1Char('\n') + QString::number(item.startTime);
    };
    QHash<qint64, QString> programs;
    if (m_result) {
        for (const ProcessPortItem& item : m_result->processes)
            programs.insert(item.id(), processKey(item));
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
    const QList<ProcessPortItem> terminable = m_result->terminableProcesses(Platform::homePath());
    m_terminableProcesses = terminable.size();
    for (const ProcessPortItem& item : terminable) {
        if (programs.value(item.id()) == processKey(item))
            pids.insert(item.id());
    }
    QSet<QUuid> ids;
    for (const AutostartItem& item : m_result->operableAutostart())
        ids.insert(item.id);
    // Judged without the whitelist, the cache rows keep no earlier tick.
    if (!m_result->cache.whitelistTrouble.isEmpty())
        paths.clear();
    m_selectedCache.intersect(paths);
    m_selectedProcess.intersect(pids);
    m_selectedAutostart.intersect(ids);
    render();
}

} // namespace Sweep
