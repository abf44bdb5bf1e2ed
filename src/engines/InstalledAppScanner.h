#pragma once
// The application bundles of the three application folders (on Linux also
// the AppImage files of ~/Applications), and moving chosen ones to the
// Trash (quitting them first when they run).

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/AppRecords.h"
#include "model/CleanupReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// Why a move was refused or failed. Screens show description() only.
enum class InstalledAppServiceErrorCase {
    batchTooLarge, outsideAllowedRoot, protectedPath, holdsProtected, runningApp, notExists, moveFailed
};

class InstalledAppServiceError
    : public EngineError<InstalledAppServiceError, InstalledAppServiceErrorCase> {
public:
    static InstalledAppServiceError batchTooLarge(qint64 count) { return {Case::batchTooLarge, QString(), count}; }
    static InstalledAppServiceError outsideAllowedRoot(const QString& path) { return {Case::outsideAllowedRoot, path}; }
    static InstalledAppServiceError protectedPath(const QString& path) { return {Case::protectedPath, path}; }
    static InstalledAppServiceError holdsProtected(const QString& path) { return {Case::holdsProtected, path}; }
    static InstalledAppServiceError runningApp(const QString& path) { return {Case::runningApp, path}; }
    static InstalledAppServiceError notExists(const QString& pathOrText) { return {Case::notExists, pathOrText}; }
    static InstalledAppServiceError moveFailed(const QString& reason) { return {Case::moveFailed, reason}; }

    static QString describe(Case c, const QString& payload, qint64 count);

private:
    using EngineError::EngineError;
    friend EngineError;
};

namespace InstalledAppScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;
// How long one wait for quitting applications lasts, and how often it looks.
inline constexpr double quitWaitSeconds = 2.5;
inline constexpr double quitPollSeconds = 0.2;

// "/Applications", home + "/Applications", "/System/Applications", in this
// order (the two system folders follow Platform::systemFolder()).
QStringList searchRoots();

// True when the path lies under "/System/" (or under the system
// applications folder, wherever Platform::systemFolder() puts it).
bool isProtectedPath(const QString& path);

// True when the path lies under "/Applications/" (Platform::systemFolder())
// or home + "/Applications/".
bool isAllowedDeleteRoot(const QString& path);

// The bundles (".app" and ".bundle" folders) of the search roots (running
// when a process runs from that bundle, as the move would quit it, not
// when another copy has its identifier) and the AppImages of
// Platform::appImagesFolder() (named without ".AppImage", sized as the
// file, running when a process runs that file). One that is or holds a
// protected folder of home or where one really lies, a user folder, home
// or the Trash (ProtectedPaths::holdsProtected, judged as listed and where
// it really lies, the places resolved once per scan) is protected, with
// holdsProtectedPlace set. Largest
// first (equal sizes keep root order, then listing order). Never throws; a
// root that cannot be listed counts in permissionErrors (on Linux a
// missing one does not).
InstalledAppScanResult scan();

// The outcome of one batch: one line per path, in the order passed, and the
// bytes actually freed.
using MoveResult = BatchMoveResult;

// Moves 1 to maxBatch bundles to the Trash, checking each path again and
// quitting (then waiting for) a running application first. One that holds
// a protected place (judged as the scan does, the places resolved once
// per batch) is refused before anything is quit. Throws
// InstalledAppServiceError only for an empty list or more than maxBatch
// paths; every other fault is that path's line.
// With listed in force, only applications listed there, in the folder the
// scan listed, are quit and moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace InstalledAppScanner
