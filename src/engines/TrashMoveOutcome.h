#pragma once
// The one road of every engine's move to the Trash. Each path of a batch is
// checked by its engine, then moved through Platform::moveToTrashBelow from
// the engine's folder, held to what the scan listed and to the engine's
// check of the item it holds; every outcome that is not a move becomes one
// Chinese line. The whole-batch checks (an empty list, too many paths) stay
// with the engines.

#include "engines/BatchMoveResult.h"
#include "model/IdentityRecords.h"
#include "platform/TrashMove.h"
#include "safety/ProtectedPaths.h"

#include <QString>
#include <QStringList>
#include <functional>

#include <sys/stat.h>

namespace TrashMoveOutcome {

// The engine's own sentences for the outcomes whose words are its own.
struct Texts {
    // Nothing at the path (the argument: the path as passed).
    std::function<QString(const QString& path)> notExists;
    // The path, its links resolved, lies outside the engine's folder (the
    // path as passed). Unset: a link on the way is told as a link.
    std::function<QString(const QString& path)> outsideRoot = {};
    // The move itself failed (the argument: the reason).
    std::function<QString(const QString& reason)> moveFailed;
};

// One path as its engine prepared it for the move.
struct PathMove {
    // Not empty: the engine refused the path before anything was opened,
    // with this line.
    QString refusal;
    // The engine's folder the move descends from, and the standardised path
    // strictly below it.
    QString root;
    QString path;
    // The engine's check of the item once it is held (see
    // Platform::TrashMoveRequest::check); unset lets every item go.
    std::function<QString(const Platform::HeldItem& held)> check;
    // The bytes that went, measured where the item now lies; `own` is the
    // entry as it was held. Unset: nothing is counted.
    std::function<qint64(const QString& trashedPath, const struct stat& own)> sizeOf;
    // The names tried in the Trash (unset: the platform's own).
    std::function<QString(const QString& name, int n)> candidateName;

    static PathMove refused(const QString& text)
    {
        PathMove m;
        m.refusal = text;
        return m;
    }
};

// The line of a move that did not end in the Trash, for the path as passed
// (`how` is what the engine prepared for it; `listedPath`: the scan listed
// this path). Missing is the engine's notExists, a failed move its
// moveFailed with the move's Chinese reason, a link on the way
// linkOnTheWayText; every other refusal carries its own Chinese text.
QString textOf(const Platform::CheckedTrashMove& moved, const QString& pathAsPassed, const PathMove& how,
               const Texts& texts, bool listedPath);

// The line for a path one of whose folders below root (or root itself) is a
// link: the engine's outsideRoot when the path, links resolved, lies
// outside root; otherwise that a folder on the path is a link (replaced
// since the scan, when the scan listed the path).
QString linkOnTheWayText(const QString& pathAsPassed, const QString& standardized, const QString& root,
                         const Texts& texts, bool listedPath);

// Runs each path in order: an empty path (or one holding a NUL) is
// missing; otherwise `prepare` checks it, and what it lets through is
// moved. One line per path; freed sums what really went. A folder is
// judged against the protected places once more as it is held: `places`
// as the caller resolved them for this batch (with no further folders),
// or else resolved once, for the batch's first folder.
BatchMoveResult moveEach(const QStringList& paths, const AsListed& listed, const Texts& texts,
                         const std::function<PathMove(const QString& pathAsPassed)>& prepare,
                         std::optional<ProtectedPaths::Resolved> places = std::nullopt);

} // namespace TrashMoveOutcome
