#pragma once
// Large files of the home folder, and the validated move of chosen files to
// the Trash. The batch limit, the excluded folders and the error type are
// shared with the large-folder, duplicate and installer engines.

#include "model/CleanupReport.h"
#include "model/FileRecords.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>

// Why a move was refused or failed. Screens show description() only.
class LargeFileServiceError : public std::exception {
public:
    enum class Case { batchTooLarge, outsideHome, protectedPath, notExists, notRegularFile, moveFailed };

    static LargeFileServiceError batchTooLarge(qint64 count);
    static LargeFileServiceError outsideHome(const QString& path);
    static LargeFileServiceError protectedPath(const QString& path);
    static LargeFileServiceError notExists(const QString& path);
    static LargeFileServiceError notRegularFile(const QString& path);
    static LargeFileServiceError moveFailed(const QString& text);

    Case errorCase() const { return m_case; }
    // The path or text the error carries ("" for batchTooLarge).
    QString payload() const { return m_payload; }
    // The count of batchTooLarge (0 otherwise).
    qint64 count() const { return m_count; }

    // The exact Chinese text shown to the user.
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    LargeFileServiceError(Case c, const QString& payload, qint64 count);
    Case m_case;
    QString m_payload;
    qint64 m_count = 0;
    QByteArray m_what;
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

// The outcome of one batch: one line per path, in the order passed, and the
// bytes actually freed.
struct MoveResult {
    QList<ReportItem> results;
    qint64 freed = 0;
};

// Files of at least minMB MiB under the home folder (hidden and excluded
// folders not entered, links to folders never followed), largest first,
// equal sizes in walk order, at most limit of them (a negative limit keeps
// none). Never throws.
LargeScanResult scan(int minMB, int limit = defaultLimit);

// Moves 1 to maxBatch regular files under the home folder to the Trash,
// checking each path again. Throws LargeFileServiceError only for an empty
// list or more than maxBatch paths; every other fault is that path's line.
MoveResult moveToTrash(const QStringList& paths);

} // namespace LargeFileScanner
