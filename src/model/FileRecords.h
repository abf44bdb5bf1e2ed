#pragma once
// Records and results of the file scans: large files, installers,
// duplicates, Downloads, Trash entries and large folders.
//
// Every record gets a new random id when it is built, so the same file
// found by two scans yields two identities. Records compare all their
// fields, id included. Results hold exactly the figures their engine
// passed in; nothing is derived from items.

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

struct LargeFile {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    qint64 size = 0;
    QString date;      // "yyyy-MM-dd"
    QString display;   // path with the home folder written as "~"
    bool safe = false;

    LargeFile() = default;
    LargeFile(QString path, QString name, qint64 size, QString date, QString display, bool safe)
        : path(std::move(path)), name(std::move(name)), size(size), date(std::move(date)),
          display(std::move(display)), safe(safe) {}
    bool operator==(const LargeFile&) const = default;
};

struct InstallerFile {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    qint64 size = 0;
    QString date;
    QString display;
    bool safe = false;

    InstallerFile() = default;
    InstallerFile(QString path, QString name, qint64 size, QString date, QString display, bool safe)
        : path(std::move(path)), name(std::move(name)), size(size), date(std::move(date)),
          display(std::move(display)), safe(safe) {}
    bool operator==(const InstallerFile&) const = default;
};

struct DuplicateItem {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    qint64 size = 0;
    QString date;
    QString display;
    QString hash;      // short content fingerprint shared by one group

    DuplicateItem() = default;
    DuplicateItem(QString path, QString name, qint64 size, QString date, QString display, QString hash)
        : path(std::move(path)), name(std::move(name)), size(size), date(std::move(date)),
          display(std::move(display)), hash(std::move(hash)) {}
    bool operator==(const DuplicateItem&) const = default;
};

struct DownloadItem {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    qint64 size = 0;
    QString date;
    QString kind;      // "文件夹" or upper-cased extension + " 文件"
    QString display;
    bool safe = false;

    DownloadItem() = default;
    DownloadItem(QString path, QString name, qint64 size, QString date, QString kind, QString display,
                 bool safe)
        : path(std::move(path)), name(std::move(name)), size(size), date(std::move(date)),
          kind(std::move(kind)), display(std::move(display)), safe(safe) {}
    bool operator==(const DownloadItem&) const = default;
};

// Note the field order: name first, path fifth.
struct TrashItem {
    QUuid id = QUuid::createUuid();
    QString name;
    QString kind;
    qint64 size = 0;
    QString date;
    QString path;
    bool isDirectory = false;

    TrashItem() = default;
    TrashItem(QString name, QString kind, qint64 size, QString date, QString path, bool isDirectory)
        : name(std::move(name)), kind(std::move(kind)), size(size), date(std::move(date)),
          path(std::move(path)), isDirectory(isDirectory) {}
    bool operator==(const TrashItem&) const = default;
};

struct LargeFolder {
    QUuid id = QUuid::createUuid();
    QString path;
    QString display;
    QString name;
    qint64 size = 0;
    QString category;                 // kind code of the folder
    QString purpose;                  // what the folder holds (Chinese)
    QString advice;                   // recommendation code
    std::optional<QString> appHint;   // owning application, absent when unknown
    bool safe = false;

    LargeFolder() = default;
    LargeFolder(QString path, QString display, QString name, qint64 size, QString category,
                QString purpose, QString advice, std::optional<QString> appHint, bool safe)
        : path(std::move(path)), display(std::move(display)), name(std::move(name)), size(size),
          category(std::move(category)), purpose(std::move(purpose)), advice(std::move(advice)),
          appHint(std::move(appHint)), safe(safe) {}
    bool operator==(const LargeFolder&) const = default;
};

// ---- Scan results ----------------------------------------------------------

struct LargeScanResult {
    qint64 minMB = 0;
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;   // the root folder is unreadable as a whole
    qint64 permissionErrors = 0;     // unreadable folders below the root
    QList<LargeFile> items;

    LargeScanResult() = default;
    LargeScanResult(qint64 minMB, qint64 count, qint64 totalBytes, double elapsedSec,
                    bool permissionDenied, qint64 permissionErrors, QList<LargeFile> items)
        : minMB(minMB), count(count), totalBytes(totalBytes), elapsedSec(elapsedSec),
          permissionDenied(permissionDenied), permissionErrors(permissionErrors),
          items(std::move(items)) {}
};

struct DuplicateScanResult {
    qint64 groupCount = 0;
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;
    QList<DuplicateItem> items;

    DuplicateScanResult() = default;
    DuplicateScanResult(qint64 groupCount, qint64 count, qint64 totalBytes, double elapsedSec,
                        bool permissionDenied, qint64 permissionErrors, QList<DuplicateItem> items)
        : groupCount(groupCount), count(count), totalBytes(totalBytes), elapsedSec(elapsedSec),
          permissionDenied(permissionDenied), permissionErrors(permissionErrors),
          items(std::move(items)) {}
};

struct InstallerScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;
    QList<InstallerFile> items;

    InstallerScanResult() = default;
    InstallerScanResult(qint64 count, qint64 totalBytes, double elapsedSec, bool permissionDenied,
                        qint64 permissionErrors, QList<InstallerFile> items)
        : count(count), totalBytes(totalBytes), elapsedSec(elapsedSec),
          permissionDenied(permissionDenied), permissionErrors(permissionErrors),
          items(std::move(items)) {}
};

struct DownloadScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;
    QList<DownloadItem> items;

    DownloadScanResult() = default;
    DownloadScanResult(qint64 count, qint64 totalBytes, double elapsedSec, bool permissionDenied,
                       qint64 permissionErrors, QList<DownloadItem> items)
        : count(count), totalBytes(totalBytes), elapsedSec(elapsedSec),
          permissionDenied(permissionDenied), permissionErrors(permissionErrors),
          items(std::move(items)) {}
};

struct TrashScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    QList<TrashItem> items;

    TrashScanResult() = default;
    TrashScanResult(qint64 count, qint64 totalBytes, QList<TrashItem> items)
        : count(count), totalBytes(totalBytes), items(std::move(items)) {}
};

struct LargeFolderScanResult {
    qint64 minMB = 0;
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    qint64 scannedCount = 0;   // candidates examined
    qint64 timeoutCount = 0;   // folders whose size measurement timed out
    bool permissionDenied = false;
    QList<LargeFolder> items;

    LargeFolderScanResult() = default;
    LargeFolderScanResult(qint64 minMB, qint64 count, qint64 totalBytes, double elapsedSec,
                          qint64 scannedCount, qint64 timeoutCount, bool permissionDenied,
                          QList<LargeFolder> items)
        : minMB(minMB), count(count), totalBytes(totalBytes), elapsedSec(elapsedSec),
          scannedCount(scannedCount), timeoutCount(timeoutCount),
          permissionDenied(permissionDenied), items(std::move(items)) {}
};
