#pragma once
// The top level of the user's cache folder, ~/Library/Caches: every entry
// with its size, the system's own entries and whitelisted paths marked
// protected, and the validated move of chosen entries to the Trash.

#include "model/CacheRecords.h"
#include "model/CleanupReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

// Why a cache move was refused or failed. Screens show description() only.
class CacheServiceError : public std::exception {
public:
    enum class Case { batchTooLarge, outsideCaches, protectedPath, notExists, moveFailed };

    static CacheServiceError batchTooLarge(qint64 count);
    static CacheServiceError outsideCaches(const QString& path);
    static CacheServiceError protectedPath(const QString& path);
    static CacheServiceError notExists(const QString& path);
    static CacheServiceError moveFailed(const QString& text);

    Case errorCase() const { return m_case; }
    QString payload() const { return m_payload; }
    qint64 count() const { return m_count; }

    // The exact Chinese text shown to the user.
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    CacheServiceError(Case c, const QString& payload, qint64 count);
    Case m_case;
    QString m_payload;
    qint64 m_count = 0;
    QByteArray m_what;
};

namespace CacheScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;

// home + "/Library/Caches", computed on every call (not standardised).
QString cachesRoot();

// True when the lower-cased entry name begins with "com.apple.".
bool isSystemProtected(const QString& name);

struct MoveResult {
    QList<ReportItem> results;   // one line per path, in the order passed
    qint64 freed = 0;            // bytes of the entries actually moved
};

// Entries of the cache folder (hidden names and dangling links left out),
// largest first, equal sizes in name order. A folder counts its total
// size, a file its size, a link its own size. Never throws.
CacheScanResult scan();

// Moves 1 to maxBatch entries strictly inside the cache folder to the
// Trash, checking each again. Throws CacheServiceError only for an empty
// list or more than maxBatch paths.
MoveResult moveToTrash(const QStringList& paths);

} // namespace CacheScanner
