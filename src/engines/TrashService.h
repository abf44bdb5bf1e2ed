#pragma once
// The user's Trash folder: its top-level entries, and their removal for
// good. Nothing removed here can be restored.

#include "engines/EngineError.h"
#include "model/CleanupReport.h"
#include "model/FileRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum class TrashServiceErrorCase { invalidPath, outsideTrash, notExists, batchTooLarge, deleteFailed, noAccess };

// Why a Trash deletion was refused or failed. Screens show description() only.
class TrashServiceError : public EngineError<TrashServiceError, TrashServiceErrorCase> {
public:
    static TrashServiceError invalidPath(const QString& text) { return {Case::invalidPath, text}; }
    static TrashServiceError outsideTrash(const QString& path) { return {Case::outsideTrash, path}; }
    static TrashServiceError notExists(const QString& path) { return {Case::notExists, path}; }
    static TrashServiceError batchTooLarge(qint64 count) { return {Case::batchTooLarge, QString(), count}; }
    static TrashServiceError deleteFailed(const QString& reason) { return {Case::deleteFailed, reason}; }
    static TrashServiceError noAccess() { return {Case::noAccess}; }

    static QString describe(Case c, const QString& payload, qint64 count);

private:
    using EngineError::EngineError;
    friend EngineError;
};

namespace TrashService {

// The most paths one deleteSelected call accepts.
inline constexpr int maxBatch = 10;

// The Trash folder the screen lists: Platform::trashFilesPath() (macOS
// ~/.Trash; Linux the freedesktop Trash/files folder), read afresh on
// every call.
QString trashRoot();

struct DeleteResult {
    QList<ReportItem> results;   // one line per path, in the order passed
    QList<TrashItem> removed;    // the entries really removed, in path order
    qint64 freed = 0;            // the sum of their sizes
};

struct EmptyResult {
    TrashScanResult before{};    // the Trash as the call found it
    TrashScanResult after{};     // the Trash once it was done
    qint64 freed = 0;            // the sum of the sizes of the entries removed
    // The failed lines of results; empty when everything listed went.
    QList<ReportItem> failures{};
    // One line per listed entry the call found in the Trash, in name
    // order: removed (with its size), or why it stayed. A Trash folder
    // replaced since the listing is one failed line of its own.
    QList<ReportItem> results{};
    QList<TrashItem> removed{};  // the entries removed, as the call measured them
    // Listed entries no longer in the Trash when their turn came (another
    // program removed them), as the lines name them: neither removed nor
    // failed, and no line of results.
    QStringList gone{};
    // Every name left in the Trash folder afterwards: also entries that
    // came after the listing, and hidden names of removals still running.
    qint64 remaining = 0;
    // The Trash could be read once done (its folders, and every name left):
    // only then does remaining 0 say it is empty.
    bool readAfter = true;
    bool complete() const { return failures.isEmpty(); }
};

// The top-level entries of the Trash (hidden ones included, nothing
// entered), by name in code-point order. A folder is measured by the
// regular files below it, a link as the link itself. A name that is not
// UTF-8 is listed too: its path carries its bytes exactly, its name shows
// them as "\xNN" (TrashServiceNames.h). Removals cut short are put back
// first; only the names of removals running right now are left out
// (counted in inRemoval). A missing Trash reads as empty; one that is
// there but cannot be read (no permission on it or on a folder above it,
// entries that cannot be looked at, an info folder that cannot be read)
// as empty with permissionDenied, with nothing touched. Never throws.
TrashScanResult scan();

// Removes 1 to maxBatch direct entries of the Trash for good (on Linux with
// their .trashinfo files). A file system mounted below an entry is never
// entered: such an entry stays in part and its line says so. Throws
// TrashServiceError only for an empty list or more than maxBatch paths;
// every other fault is that path's line. With listed in force, only
// entries listed there, in the Trash folder the scan listed, are removed;
// without it, only the entry looked at when the call began. An entry is
// taken out of its name before it is removed, so an item that takes the
// name meanwhile stays; one that cannot be removed wholly is put back.
DeleteResult deleteSelected(const QStringList& paths, const AsListed& listed = {});

// Removes for good the entries of the Trash that `listed` (the listing the
// user confirmed) shows, each only while it and the Trash folder are still
// as listed, by the same checked removal as deleteSelected, never entering
// a file system mounted below one; then waits 0.3 s, lists the Trash again
// and counts every name left in it. An entry that came into the Trash
// after the listing stays (it is counted in remaining); one another
// program removed meanwhile is gone, not failed; a listing not in force
// removes nothing. Throws noAccess when the Trash cannot be read (every
// failure but "not there"); a missing Trash removes nothing.
EmptyResult emptyTrash(const AsListed& listed);

// Tests: called with the entry's path in the Trash folder once an entry
// has been judged and before it is removed. An empty function removes the hook.
void setBeforeRemovalForTesting(std::function<void(const QString& path)> hook);

} // namespace TrashService
