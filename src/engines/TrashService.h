#pragma once
// The user's Trash folder: its top-level entries, and their removal for
// good. Nothing removed here can be restored.

#include "model/CleanupReport.h"
#include "model/FileRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

// Why a Trash deletion was refused or failed. Screens show description() only.
class TrashServiceError : public std::exception {
public:
    enum class Case { invalidPath, outsideTrash, notExists, batchTooLarge, deleteFailed, noAccess };

    static TrashServiceError invalidPath(const QString& text);
    static TrashServiceError outsideTrash(const QString& path);
    static TrashServiceError notExists(const QString& path);
    static TrashServiceError batchTooLarge(qint64 count);
    static TrashServiceError deleteFailed(const QString& reason);
    static TrashServiceError noAccess();

    Case errorCase() const { return m_case; }
    // The path or text the error carries ("" for batchTooLarge and noAccess).
    QString payload() const { return m_payload; }
    // The count of batchTooLarge (0 otherwise).
    qint64 count() const { return m_count; }

    // The exact Chinese text shown to the user.
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    TrashServiceError(Case c, const QString& payload, qint64 count);
    Case m_case;
    QString m_payload;
    qint64 m_count = 0;
    QByteArray m_what;
};

namespace TrashService {

// The most paths one deleteSelected call accepts.
inline constexpr int maxBatch = 10;

// The Trash folder the screen lists (macOS ~/.Trash; Linux the freedesktop
// Trash/files folder), read afresh on every call.
QString trashRoot();

struct DeleteResult {
    QList<ReportItem> results;   // one line per path, in the order passed
    QList<TrashItem> removed;    // the entries really removed, in path order
    qint64 freed = 0;            // the sum of their sizes
};

struct EmptyResult {
    TrashScanResult before;
    TrashScanResult after;
    qint64 freed = 0;            // before.totalBytes - after.totalBytes, never negative
};

// The top-level entries of the Trash (hidden ones included, nothing
// entered), by name in code-point order. A folder is measured by the
// regular files below it, a link as the link itself. An unreadable or
// missing Trash reads as empty. Never throws.
TrashScanResult scan();

// Removes 1 to maxBatch direct entries of the Trash for good (on Linux with
// their .trashinfo files). Throws TrashServiceError only for an empty list
// or more than maxBatch paths; every other fault is that path's line.
DeleteResult deleteSelected(const QStringList& paths);

// Removes every top-level entry of the Trash for good, ignoring failures,
// waits 0.3 s and lists the Trash again. Throws noAccess when the Trash
// folder exists but cannot be listed; a missing Trash removes nothing.
EmptyResult emptyTrash();

} // namespace TrashService
