#include "engines/OneClickScanner.h"

#include "engines/AutostartScanner.h"
#include "engines/CacheScanner.h"
#include "engines/MonitorService.h"
#include "platform/MainQueue.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace OneClickScanner {

namespace {

// Lives as long as any report is pending; the guard is made on the caller's
// thread (where the context lives) and read on the main thread only.
struct Delivery {
    ProgressCallback callback;
    QPointer<QObject> context;
    bool hasContext = false;
};

// Schedules one call of the callback on the main thread and returns at once.
void emitProgress(const std::shared_ptr<Delivery>& delivery, OneClickStage stage, double fraction)
{
    if (!delivery->callback)
        return;
    Platform::postToMain([delivery, stage, fraction]() {
        if (delivery->hasContext && !delivery->context)
            return;
        delivery->callback(fraction, stage);
    });
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

QFuture<OneClickScanResult> scan(ProgressCallback progress, QObject* context)
{
    auto delivery = std::make_shared<Delivery>();
    delivery->callback = std::move(progress);
    delivery->context = context;
    delivery->hasContext = context != nullptr;

    auto promise = std::make_shared<QPromise<OneClickScanResult>>();
    QFuture<OneClickScanResult> future = promise->future();
    promise->start();

    QThreadPool::globalInstance()->start([promise, delivery]() {
        QElapsedTimer total;
        total.start();
        QElapsedTimer stage;

        emitProgress(delivery, OneClickStage::cache, 0.05);
        stage.start();
        CacheScanResult cache = CacheScanner::scan();
        const double cacheElapsed = seconds(stage);

        emitProgress(delivery, OneClickStage::process, 0.35);
        stage.restart();
        MonitorScanResult monitor = MonitorService::scan();
        const double processElapsed = seconds(stage);

        emitProgress(delivery, OneClickStage::autostart, 0.72);
        stage.restart();
        AutostartScanResult autostart = AutostartScanner::scan();
        const double autostartElapsed = seconds(stage);

        const double totalElapsed = seconds(total);
        emitProgress(delivery, OneClickStage::finished, 1.0);
        const QDateTime finishedAt = QDateTime::currentDateTime();

        promise->addResult(OneClickScanResult{.cache = std::move(cache),
                                              .processes = std::move(monitor.items),
                                              .autostart = std::move(autostart),
                                              .cacheElapsed = cacheElapsed,
                                              .processElapsed = processElapsed,
                                              .autostartElapsed = autostartElapsed,
                                              .totalElapsed = totalElapsed,
                                              .finishedAt = finishedAt});
        promise->finish();
    });
    return future;
}

} // namespace OneClickScanner
