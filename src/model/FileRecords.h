#pragma once
// Records and results of the file scans: large files, installers,
// duplicates, Downloads, Trash entries and large folders.
//
// Every record gets a new random id when it is built, so the same file
// found by two scans yields two identities. Records compare all their
// fields, id included. Results hold exactly the figures their engine
// passed in; nothing is derived from items.

#include "model/IdentityRecords.h"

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

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)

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

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)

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

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)
    QList<ListedEntry> copies{}; // every copy of its group as read, the kept one first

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

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)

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

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)

    TrashItem() = default;
    TrashItem(QString name, QString kind, qint64 size, QString date, QString path, bool isDirectory)
        : name(std::move(name)), kind(std::move(kind)), size(size), date(std::move(date)),
          path(std::move(path)), isDirectory(isDirectory) {}
    bool operator==(const TrashItem&) const = default;
};

// An aggregate: built with designated initialisers, in field order.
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
    EntryIdentity identity{};         // as the scan saw it

    bool operator==(const LargeFolder&) const = default;
};

// ---- Scan results ----------------------------------------------------------
// Aggregates: build them with designated initialisers, in field order.

struct LargeScanResult {
    qint64 minMB = 0;
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;   // the root folder is unreadable as a whole
    qint64 permissionErrors = 0;     // unreadable folders below the root
    QList<LargeFile> items;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
};

struct DuplicateScanResult {
    qint64 groupCount = 0;
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;
    QList<DuplicateItem> items;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
};

struct InstallerScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;
    QList<InstallerFile> items;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
};

struct DownloadScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;
    QList<DownloadItem> items;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
    // Entries left out because they are protected (hidden names aside), and
    // whether the folder itself lies in a protected place (every entry is
    // then left out).
    qint64 protectedCount = 0;
    bool folderProtected = false;
};

struct TrashScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    QList<TrashItem> items;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    bool permissionDenied = false;   // the Trash folder is there but cannot be read
    qint64 inRemoval = 0;            // entries left out: a removal running now holds them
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
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
};
