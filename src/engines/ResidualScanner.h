#pragma once
// The top-level folders of ~/Library/Application Support: their sizes,
// which ones are protected (the system's own, this program's own,
// whitelisted), which ones match no installed application (suspect
// leftovers), and the validated move of chosen folders to the Trash.

#include "model/CacheRecords.h"
#include "model/CleanupReport.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>

// Why a leftover move was refused or failed. Screens show description().
class ResidualServiceError : public std::exception {
public:
    enum class Case { batchTooLarge, outsideSupport, protectedPath, notExists, moveFailed };

    static ResidualServiceError batchTooLarge(qint64 count);
    static ResidualServiceError outsideSupport(const QString& path);
    static ResidualServiceError protectedPath(const QString& path);
    static ResidualServiceError notExists(const QString& path);
    static ResidualServiceError moveFailed(const QString& text);

    Case errorCase() const { return m_case; }
    QString payload() const { return m_payload; }
    qint64 count() const { return m_count; }

    // The exact Chinese text shown to the user.
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ResidualServiceError(Case c, const QString& payload, qint64 count);
    Case m_case;
    QString m_payload;
    qint64 m_count = 0;
    QByteArray m_what;
};

namespace ResidualScanner {

// The most paths one moveToTrash call accepts.
inline constexpr int maxBatch = 10;

// home + "/Library/Application Support", computed on every call.
QString supportRoot();

// True when the lower-cased name begins with "com.apple." or "tolvra".
bool isProtectedName(const QString& name);

// Lower-cased bundle identifiers and bundle file names of the ".app" and
// ".bundle" entries at the top of /Applications, ~/Applications and
// /System/Applications. Built afresh on every call.
QSet<QString> installedBundleIDs();

struct MoveResult {
    QList<ReportItem> results;   // one line per path, in the order passed
    qint64 freed = 0;            // bytes of the folders actually moved
};

// Folders of the application-support folder (hidden names, files and
// dangling links left out), largest first, equal sizes in name order.
// Never throws.
ResidualScanResult scan();

// Moves 1 to maxBatch entries strictly inside the support folder to the
// Trash, checking each again. Throws ResidualServiceError only for an empty
// list or more than maxBatch paths.
MoveResult moveToTrash(const QStringList& paths);

} // namespace ResidualScanner
