#include "screens/sweep/SweepPorts.h"

#include "engines/AutostartScanner.h"
#include "engines/CacheScanner.h"
#include "engines/MonitorService.h"
#include "engines/OneClickScanner.h"
#include "safety/WhiteListStore.h"

namespace Sweep {

std::function<OneClickScanResult(OneClickPorts::Progress, const Platform::ScanStop&)> OneClickPorts::defaultScan()
{
    return [](Progress progress, const Platform::ScanStop&) {
        // The engine posts its progress to the main thread itself; the
        // future is awaited here, on the screen's pool thread.
        QFuture<OneClickScanResult> future = OneClickScanner::scan(std::move(progress));
        return future.result();
    };
}

ListedMove<BatchMoveResult> OneClickPorts::defaultCleanCaches()
{
    return [](const QStringList& paths, const AsListed& listed) { return CacheScanner::moveToTrash(paths, listed); };
}

std::function<QList<bool>(const QList<ProcessPortItem>&)> OneClickPorts::defaultEndProcesses()
{
    return [](const QList<ProcessPortItem>& items) { return MonitorService::terminate(items); };
}

std::function<AutostartActionResult(const AutostartItem&)> OneClickPorts::defaultDisable()
{
    return [](const AutostartItem& item) { return AutostartScanner::disable(item); };
}

std::function<AutostartActionResult(const AutostartItem&)> OneClickPorts::defaultRemove()
{
    return [](const AutostartItem& item) { return AutostartScanner::remove(item); };
}

std::function<std::optional<QStringList>()> WhiteListPorts::defaultList()
{
    return [] { return WhiteListStore::keptList(); };
}

std::function<std::optional<QString>()> WhiteListPorts::defaultTrouble()
{
    return []() -> std::optional<QString> {
        if (const std::optional<WhiteListStore::Trouble> trouble = WhiteListStore::keptTrouble())
            return WhiteListStore::troubleListText(*trouble);
        return std::nullopt;
    };
}

std::function<void(const QString&)> WhiteListPorts::defaultAdd()
{
    return [](const QString& path) { WhiteListStore::add(path); };
}

std::function<void(const QString&)> WhiteListPorts::defaultRemove()
{
    return [](const QString& entry) { WhiteListStore::remove(entry); };
}

std::function<PrivacyScanResult(const Platform::ScanStop&)> PrivacyPorts::defaultScan()
{
    return [](const Platform::ScanStop&) { return PrivacyService::scan(); };
}

ListedMove<PrivacyService::MoveResult> PrivacyPorts::defaultMove()
{
    return [](const QStringList& paths, const AsListed& listed) { return PrivacyService::moveToTrash(paths, listed); };
}

} // namespace Sweep
