#pragma once
// Large files of the home folder, and the validated move of chosen files to
// the Trash. The batch limit, the excluded folders and the error type are
// shared with the large-folder, duplicate and installer engines.

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/CleanupReport.h"
#include "model/FileRecords.h"
#include "platform/ScanStop.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace TrashMoveOutcome {
struct Texts;
}

enum class LargeFileServiceErrorCase { batchTooLarge, outsideHome, protectedPath, notExists, notRegularFile, moveFailed };

// Why a move was refused or failed. Screens show description() only.
class LargeFileServiceError : public EngineError<LargeFileServiceError, LargeFileServiceErrorCase> {
public:
    static LargeFileServiceError batchTooLarge(qint64 count) { return {Case::batchTooLarge, QString(), count}; }
    static LargeFileServiceError outsideHome(const QString& path) { return {Case::outsideHome, path}; }
    static LargeFileServiceError protectedPath(const QString& path) { return {Case::protectedPath, path}; }
    static LargeFileServiceError notExists(const QString& path) { return {Case::notExists, path}; }
    static LargeFileServiceError notRegularFile(const QString& path) { return {Case::notRegularFile, path}; }
    static LargeFileServiceError moveFailed(const QString& text) { return {Case::moveFailed, text}; }

    static QString describe(Case c, const QString& payload, qint64 count);

private:
    using EngineError::EngineError;
    friend EngineError;
};

namespace LargeFileScanner {

// The most paths one moveToTrash call accepts (also the large-folder and
// installer engines' limit).
inline constexpr int maxBatch = 10;
// The number of files the large files screen asks a scan to keep.
inline constexpr int defaultLimit = 200;

// The 8 folders of the home folder that the home walks never enter and the
// moves refuse: home + "/Library", "/.Trash", "/.cache", "/.npm",
// "/.gradle", "/.m2", "/.docker", "/node_modules". Built from the current
// home folder on every call; only these exact folders (a deeper
// node_modules is not in the set).
QSet<QString> excludeDirs();

// The sentences of LargeFileServiceError for the outcomes of a move (also
// the large-folder and installer engines').
const TrashMoveOutcome::Texts& moveTexts();

// The outcome of one batch: one line per path, in the order passed, and the
// bytes actually freed.
using MoveResult = BatchMoveResult;

// Files of at least minMB MiB under the home folder (hidden and excluded
// folders not entered, links to folders never followed), largest first,
// equal sizes in walk order, at most limit of them (a negative limit keeps
// none). Never throws. A stop request ends the walk early; the result
// holds what was found until then.
LargeScanResult scan(int minMB, int limit = defaultLimit, const Platform::ScanStop& stop = {});

// Moves 1 to maxBatch regular files under the home folder to the Trash,
// checking each path again. Throws LargeFileServiceError only for an empty
// list or more than maxBatch paths; every other fault is that path's line.
// With listed in force, only entries listed there, in the home folder the
// scan walked, are moved (any other is that path's refused line).
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace LargeFileScanner
