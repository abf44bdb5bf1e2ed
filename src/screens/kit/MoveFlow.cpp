#include "screens/kit/MoveFlow.h"
#include "platform/PathBytes.h"
#include "screens/kit/MoveResultText.h"

#include "model/NumberText.h"
#include "platform/TrashMove.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include <exception>

namespace Sweep {

int MoveOutcome::okCount() const
{
    return static_cast<int>(std::count_if(results.cbegin(), results.cend(), [](const ReportItem& r) { return r.ok; }));
}

namespace MoveFlow {

QList<QStringList> batches(const QStringList& paths, int maxBatch)
{
    const qsizetype step = std::max(1, maxBatch);
    QList<QStringList> out;
    for (qsizetype i = 0; i < paths.size(); i += step)
        out.append(paths.mid(i, step));
    return out;
}

MoveOutcome runBatches(const QStringList& paths, int maxBatch, const std::function<BatchResult(const QStringList&)>& move)
{
    MoveOutcome outcome;
    for (const QStringList& batch : batches(paths, maxBatch)) {
        outcome.batchSizes.append(static_cast<int>(batch.size()));
        std::optional<QString> error;
        try {
            if (!move)
                throw std::runtime_error("no move");
            BatchResult r = move(batch);
            outcome.results.append(r.results);
            outcome.removed.append(r.removed);
            outcome.freed += r.freed;
            continue;
        } catch (const std::exception& e) {
            // Engine errors carry their Chinese description as what().
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QString();
        }
        outcome.lastError = error;
        ++outcome.thrownBatches;
        for (const QString& path : batch)
            outcome.results.append(ReportItem(path, 0, false, error));
    }
    return outcome;
}

BarMessage moveMessage(const MoveOutcome& outcome, const QString& noun)
{
    return MoveResultText::message(outcome, MoveResultText::Wording{
                                                .done = QStringLiteral("已移入回收站 %1 个") + noun + QStringLiteral("（可恢复，释放 %2）"),
                                                .reasons = MoveResultText::Reasons::none,
                                                .lastError = true,
                                            });
}

namespace {

void startMove(ScreenJobs& jobs, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
               std::function<void(const MoveOutcome&)> then, bool onlyWithScreen)
{
    if (request.paths.isEmpty())
        return;
    struct Finished {
        MoveOutcome outcome;
        CleanupReport report;
        bool makesReport = true;
    };
    jobs.finish<std::shared_ptr<Finished>>(
        [request = std::move(request)] {
            DiskInfo before = request.readDisk ? request.diskBefore : DiskInfo::empty;
            if (request.readDisk && request.diskBeforeInTask)
                before = request.readDisk();
            MoveOutcome outcome = runBatches(request.paths, request.maxBatch, request.move);
            const DiskInfo after = request.readDisk ? request.readDisk() : DiskInfo::empty;
            const bool makesReport = !request.reportIf || request.reportIf(outcome);
            CleanupReport report(request.action, outcome.freed, outcome.results, outcome.removed, before, after);
            return std::make_shared<Finished>(Finished{std::move(outcome), std::move(report), makesReport});
        },
        [onReport = std::move(onReport), then = std::move(then), onlyWithScreen](std::shared_ptr<Finished> done, QObject* screen) {
            if (onReport && done->makesReport)
                onReport(done->report);
            if (then && (screen || !onlyWithScreen))
                then(done->outcome);
        });
}

} // namespace

void start(ScreenJobs& jobs, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
           std::function<void(const MoveOutcome&)> onScreen)
{
    startMove(jobs, std::move(request), std::move(onReport), std::move(onScreen), true);
}

void startHeld(ScreenJobs& jobs, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
               std::function<void(const MoveOutcome&)> onEnd)
{
    startMove(jobs, std::move(request), std::move(onReport), std::move(onEnd), false);
}

BatchResult runAsListed(const std::function<BatchResult(const QStringList&)>& batch,
                        const std::function<bool(const QString&)>& unchanged, const QString& changedText,
                        const QStringList& paths)
{
    QStringList passed;
    QHash<QString, ReportItem> lines;
    for (const QString& path : paths) {
        if (unchanged(path))
            passed << path;
        else
            lines.insert(path, ReportItem(path, 0, false, changedText + path));
    }
    BatchResult out;
    if (!passed.isEmpty()) {
        if (!batch)
            throw std::runtime_error("no engine");
        BatchResult r = batch(passed);
        for (const ReportItem& line : r.results)
            lines.insert(line.path, line);
        out.freed = r.freed;
        out.removed = std::move(r.removed);
    }
    for (const QString& path : paths)
        out.results.append(lines.value(path, ReportItem(path, 0, false, std::nullopt)));
    return out;
}

bool regularFileStillOfSize(const QString& path, qint64 size)
{
    struct stat st {};
    if (::lstat(Platform::pathBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    return qint64(st.st_size) == size;
}

bool stillAsListed(const QString& path, const EntryIdentity& identity, qint64 size)
{
    if (!identity.known())
        return regularFileStillOfSize(path, size);
    const EntryIdentity now = Platform::entryIdentityOf(path);
    if (!now.known())
        return true;
    return Platform::matchesListed(identity, now);
}

} // namespace MoveFlow

} // namespace Sweep
