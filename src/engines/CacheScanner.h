#pragma once
// The top level of the user's cache folder (~/Library/Caches; on Linux
// $XDG_CACHE_HOME or ~/.cache): every entry with its size, the system's own
// entries, this program's own cache, the Trash and whitelisted paths
// marked protected, and the validated move of chosen entries to the Trash.

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/CacheRecords.h"
#include "model/CleanupReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// Why a cache move was refused or failed. Screens show description() only.
enum class CacheServiceErrorCase { batchTooLarge, outsideCaches, protectedPath, notExists, moveFailed };

class CacheServiceError : public EngineError<CacheServiceError, CacheServiceErrorCase> {
public:
    static CacheServiceError batchTooLarge(qint64 count) { return {Case::batchTooLarge, QString(), count}; }
    static CacheServiceError outsideCaches(const QString& path) { return {Case::outsideCaches, path}; }
    static CacheServiceError protectedPath(const QString& path) { return {Case::protectedPath, path}; }
    static CacheServiceError notExists(const QString& path) { return {Case::notExists, path}; }
    static CacheServiceError moveFailed(const QString& text) { return {Case::moveFailed, text}; }

    static QString describe(Case c, const QString& payload, qint64 count);

private:
    using EngineError::EngineError;
    friend EngineError;
};

namespace CacheScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;

// Platform::userCachesFolder(), computed on every call.
QString cachesRoot();

// True when the lower-cased entry name begins with "com.apple.".
bool isSystemProtected(const QString& name);

using MoveResult = BatchMoveResult;

// Entries of the cache folder (hidden names and dangling links left out),
// largest first, equal sizes in name order. A folder counts its total
// size, a file its size, a link its own size. Never throws.
CacheScanResult scan();

// Moves 1 to maxBatch entries strictly inside the cache folder to the
// Trash, checking each again. Throws CacheServiceError only for an empty
// list or more than maxBatch paths.
// With listed in force, only entries listed there, in the folder the scan
// listed, are moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace CacheScanner
