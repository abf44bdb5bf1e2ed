#pragma once
// The confirmed move of ticked entries, written once for every screen.
//
//   MoveFlow::start(m_jobs, MoveRequest{
//                       .paths = paths,
//                       .maxBatch = m_ports.maxBatch,
//                       .move = m_ports.move,
//                       .readDisk = m_ports.desktop.readDisk,
//                       .diskBefore = m_context.diskSnapshot(),
//                   },
//                   m_context.onReport,
//                   [this](const MoveOutcome& outcome) { ... rescan, show the message ... });
//
// On a pool thread the paths go to `move` in consecutive batches of at most
// `maxBatch` (one call per batch, in list order). A batch that throws marks
// each of its paths failed (size 0, the error's description) and the
// remaining batches still run. Then the disk is read again (see
// MoveRequest::readDisk) and a CleanupReport is built. Back on the main thread the report goes to
// `onReport` first, always (also when the screen is gone; unless
// MoveRequest::reportIf says no), then `onScreen` runs only while the
// screen still exists.

#include "model/CleanupReport.h"
#include "model/DiskInfo.h"
#include "model/IdentityRecords.h"
#include "screens/kit/ScreenJobs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/components/ResultBar.h"
#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"

namespace Sweep {

// What one batch call gives back. Converts from the engines' move result;
// the Trash deletion also fills `removed`.
struct BatchResult {
    QList<ReportItem> results{};
    qint64 freed = 0;
    QList<TrashItem> removed{};

    BatchResult() = default;
    BatchResult(const BatchMoveResult& r) : results(r.results), freed(r.freed) {}  // NOLINT: implicit on purpose
};

// What a finished move collected, in request order.
struct MoveOutcome {
    QList<ReportItem> results{};
    QList<TrashItem> removed{};
    qint64 freed = 0;
    // The description of the last batch that threw.
    std::optional<QString> lastError{};
    // Batch sizes in call order.
    QList<int> batchSizes{};
    // How many batches threw.
    int thrownBatches = 0;

    int okCount() const;
    int failedCount() const { return static_cast<int>(results.size()) - okCount(); }
    bool allOk() const { return failedCount() == 0; }
};

struct MoveRequest {
    QStringList paths{};
    int maxBatch = 10;
    std::function<BatchResult(const QStringList&)> move{};
    // Read after the last batch for the report's after state; when empty,
    // both states are DiskInfo::empty (screens that take no disk reading).
    std::function<DiskInfo()> readDisk{};
    DiskInfo diskBefore = DiskInfo::empty;
    // Read the before state with readDisk on the pool thread, right before
    // the first batch, instead of taking diskBefore (screens that get no
    // disk reading from the main view).
    bool diskBeforeInTask = false;
    ReportActionType action = ReportActionType::moveToTrash;
    // Whether the outcome makes a report at all (e.g. not when every batch
    // was refused as a whole); empty: always.
    std::function<bool(const MoveOutcome&)> reportIf{};
};

namespace MoveFlow {

// The batches of `paths`: consecutive slices of at most maxBatch (at least 1).
QList<QStringList> batches(const QStringList& paths, int maxBatch);

// Runs every batch in the calling thread and collects the outcome.
MoveOutcome runBatches(const QStringList& paths, int maxBatch,
                       const std::function<BatchResult(const QStringList&)>& move);

// The file screens' outcome line: all ok: "已移入回收站 {n} 个{noun}（可恢复，释放 {size}）"
// (ok); otherwise "成功 {ok} / 失败 {failed}（释放 {size}）" followed, when a
// batch threw, by "：" and its description (err).
BarMessage moveMessage(const MoveOutcome& outcome, const QString& noun);

// One batch in which the paths `unchanged` refuses (changed since they were
// listed) are not passed to `batch`: each gets a failed line of
// `changedText` + path. Lines come back in the order of `paths`. Runs on
// the pool thread, right before the batch acts.
BatchResult runAsListed(const std::function<BatchResult(const QStringList&)>& batch,
                        const std::function<bool(const QString&)>& unchanged, const QString& changedText,
                        const QStringList& paths);

// Whether `path` is still as a scan listed it: a regular file of `size`
// bytes. A path that is gone or is no regular file counts as unchanged
// (the engine's own checks speak for it).
bool regularFileStillOfSize(const QString& path, qint64 size);

// Whether `path` is still the entry a scan listed (Platform::matchesListed).
// A path that is gone counts as unchanged (the engine's own checks
// speak for it). Records without an identity (not from a scan) fall back
// to regularFileStillOfSize with `size`.
bool stillAsListed(const QString& path, const EntryIdentity& identity, qint64 size);

// Starts the move on a pool thread (see the top of this file). Does nothing
// for an empty path list.
void start(ScreenJobs& jobs, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
           std::function<void(const MoveOutcome&)> onScreen);

// As start(), but `onEnd` runs on the main thread whether or not the screen
// still exists (right after the report): it must not touch the screen. The
// mode's action holder takes the outcome through it (ScreenFrame::startMove).
void startHeld(ScreenJobs& jobs, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
               std::function<void(const MoveOutcome&)> onEnd);

} // namespace MoveFlow

} // namespace Sweep
