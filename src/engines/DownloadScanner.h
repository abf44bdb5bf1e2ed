#pragma once
// The top level of the user's Downloads folder with sizes, and the
// validated move of chosen entries to the Trash.

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/CleanupReport.h"
#include "model/FileRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class DownloadServiceErrorCase { batchTooLarge, outsideDownloads, protectedPath, notExists, moveFailed };

// Why a Downloads move was refused or failed. Screens show description() only.
class DownloadServiceError : public EngineError<DownloadServiceError, DownloadServiceErrorCase> {
public:
    static DownloadServiceError batchTooLarge(qint64 count) { return {Case::batchTooLarge, QString(), count}; }
    static DownloadServiceError outsideDownloads(const QString& path) { return {Case::outsideDownloads, path}; }
    static DownloadServiceError protectedPath(const QString& path) { return {Case::protectedPath, path}; }
    static DownloadServiceError notExists(const QString& pathOrReason) { return {Case::notExists, pathOrReason}; }
    static DownloadServiceError moveFailed(const QString& reason) { return {Case::moveFailed, reason}; }

    static QString describe(Case c, const QString& payload, qint64 count);

private:
    using EngineError::EngineError;
    friend EngineError;
};

namespace DownloadScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;

// The Downloads folder, read afresh on every call (never home or a folder
// above it: Platform::downloadsScanRoot()).
QString downloadsRoot();

// The outcome of one batch: one line per path, in the order passed, and the
// bytes actually freed.
using MoveResult = BatchMoveResult;

// The visible top-level entries of the Downloads folder (nothing entered;
// names beginning with "." and protected paths left out), largest first,
// equal sizes in listing order. A folder is measured by the regular files
// below it, a link as the link itself. Never throws.
DownloadScanResult scan();

// Moves 1 to maxBatch entries strictly below the Downloads folder to the
// Trash, checking each path again. Throws DownloadServiceError only for an
// empty list or more than maxBatch paths; every other fault is that path's
// line. With listed in force, only entries listed there, in the Downloads
// folder the scan listed, are moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace DownloadScanner
