#pragma once
// The top-level folders where applications keep their data
// (~/Library/Application Support; on Linux ~/.var/app and the entries of
// ~/.config and ~/.local/share named by an application id): their sizes,
// which ones are protected (the system's own, this program's own,
// whitelisted), which ones match no installed application (suspect
// leftovers), and the validated move of chosen folders to the Trash.

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/CacheRecords.h"
#include "model/CleanupReport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Why a leftover move was refused or failed. Screens show description().
enum class ResidualServiceErrorCase { batchTooLarge, outsideSupport, protectedPath, notExists, moveFailed };

class ResidualServiceError : public EngineError<ResidualServiceError, ResidualServiceErrorCase> {
public:
    static ResidualServiceError batchTooLarge(qint64 count) { return {Case::batchTooLarge, QString(), count}; }
    static ResidualServiceError outsideSupport(const QString& path) { return {Case::outsideSupport, path}; }
    static ResidualServiceError protectedPath(const QString& path) { return {Case::protectedPath, path}; }
    static ResidualServiceError notExists(const QString& path) { return {Case::notExists, path}; }
    static ResidualServiceError moveFailed(const QString& text) { return {Case::moveFailed, text}; }

    static QString describe(Case c, const QString& payload, qint64 count);

private:
    using EngineError::EngineError;
    friend EngineError;
};

namespace ResidualScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;

// The first of Platform::leftoverFolders() (home + "/Library/Application
// Support" on macOS), computed on every call.
QString supportRoot();

// True when the lower-cased name begins with "com.apple." or "tolvra".
bool isProtectedName(const QString& name);

// Lower-cased bundle identifiers and bundle file names of the ".app" and
// ".bundle" entries at the top of /Applications, ~/Applications and
// /System/Applications, and the platform's other installed application ids
// (Linux: desktop file ids, Flatpaks). Built afresh on every call.
QSet<QString> installedBundleIDs();

using MoveResult = BatchMoveResult;

// Folders of the application-support folder (hidden names, files and
// dangling links left out), largest first, equal sizes in name order.
// Never throws.
ResidualScanResult scan();

// Moves 1 to maxBatch entries strictly inside one of the leftover folders
// (in a folder shared with other data, only entries named by an
// application id) to the Trash, checking each again. Throws ResidualServiceError only for an empty
// list or more than maxBatch paths.
// With listed in force, only entries listed there, in the folder the scan
// listed, are moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace ResidualScanner
