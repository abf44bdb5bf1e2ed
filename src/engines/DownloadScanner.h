#pragma once
// The top level of the user's Downloads folder with sizes, and the
// validated move of chosen entries to the Trash.

#include "model/CleanupReport.h"
#include "model/FileRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

// Why a Downloads move was refused or failed. Screens show description() only.
class DownloadServiceError : public std::exception {
public:
    enum class Case { batchTooLarge, outsideDownloads, protectedPath, notExists, moveFailed };

    static DownloadServiceError batchTooLarge(qint64 count);
    static DownloadServiceError outsideDownloads(const QString& path);
    static DownloadServiceError protectedPath(const QString& path);
    static DownloadServiceError notExists(const QString& pathOrReason);
    static DownloadServiceError moveFailed(const QString& reason);

    Case errorCase() const { return m_case; }
    // The path or text the error carries ("" for batchTooLarge).
    QString payload() const { return m_payload; }
    // The count of batchTooLarge (0 otherwise).
    qint64 count() const { return m_count; }

    // The exact Chinese text shown to the user.
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    DownloadServiceError(Case c, const QString& payload, qint64 count);
    Case m_case;
    QString m_payload;
    qint64 m_count = 0;
    QByteArray m_what;
};

namespace DownloadScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;

// The Downloads folder, read afresh on every call.
QString downloadsRoot();

// The outcome of one batch: one line per path, in the order passed, and the
// bytes actually freed.
struct MoveResult {
    QList<ReportItem> results;
    qint64 freed = 0;
};

// The visible top-level entries of the Downloads folder (nothing entered;
// names beginning with "." and protected paths left out), largest first,
// equal sizes in listing order. A folder is measured by the regular files
// below it, a link as the link itself. Never throws.
DownloadScanResult scan();

// Moves 1 to maxBatch entries strictly below the Downloads folder to the
// Trash, checking each path again. Throws DownloadServiceError only for an
// empty list or more than maxBatch paths; every other fault is that path's
// line.
MoveResult moveToTrash(const QStringList& paths);

} // namespace DownloadScanner
