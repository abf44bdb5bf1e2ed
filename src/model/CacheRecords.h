#pragma once
// Records and results of the cache scan (~/Library/Caches) and of the
// leftover scan (~/Library/Application Support).

#include "model/IdentityRecords.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <utility>

// Why a listed entry is protected, for the words the screens show.
enum class ProtectedBecause {
    notProtected,
    systemOwn,       // the operating system's own, by its name
    whitelisted,     // on the user's whitelist
    kept,            // kept for the desktop or this program, or holds the Trash
    userFolder,      // is or holds a user folder of home
    protectedPlace,  // holds where a protected folder really lies
    realPlace,       // is where a protected folder (a link to it) really lies
};

// One top-level entry of the cache folder.
struct CacheItem {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    qint64 size = 0;
    QString date;                // "yyyy-MM-dd"; empty when unreadable
    QString kind;                // "缓存目录" or "缓存文件"
    bool isProtected = false;

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)
    ProtectedBecause protectedBecause = ProtectedBecause::notProtected; // set with isProtected
    QString protectedFolder;     // with realPlace: the protected folder as written
    // The folder cannot be opened and searched: its size is unknown and it
    // is not offered for cleaning. Never set with isProtected.
    bool isUnreadable = false;

    CacheItem() = default;
    CacheItem(QString path, QString name, qint64 size, QString date, QString kind, bool isProtected)
        : path(std::move(path)), name(std::move(name)), size(size), date(std::move(date)),
          kind(std::move(kind)), isProtected(isProtected) {}
    // Offered for cleaning: neither protected nor unreadable.
    bool isCleanable() const { return !isProtected && !isUnreadable; }
    bool operator==(const CacheItem&) const = default;
};

// The scan results are aggregates: build them with designated initialisers,
// in field order.
struct CacheScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;   // the cache folder itself cannot be listed
    qint64 permissionErrors = 0;     // 0 or 1
    QList<CacheItem> items;          // largest first
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
    // Why the whitelist could not be read, as the panes say it; empty when
    // it was read. The rows were then judged without it.
    QString whitelistTrouble{};
};

// One top-level folder of the application-support folder.
struct ResidualItem {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    qint64 size = 0;
    QString date;                // "yyyy-MM-dd"; empty when unreadable
    bool isProtected = false;
    bool isSuspect = false;      // never true while isProtected

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)
    ProtectedBecause protectedBecause = ProtectedBecause::notProtected; // set with isProtected
    QString protectedFolder;     // with realPlace: the protected folder as written
    // The folder cannot be opened and searched: its size is unknown and it
    // is offered neither as a leftover nor for cleaning.
    bool isUnreadable = false;

    ResidualItem() = default;
    ResidualItem(QString path, QString name, qint64 size, QString date, bool isProtected,
                 bool isSuspect)
        : path(std::move(path)), name(std::move(name)), size(size), date(std::move(date)),
          isProtected(isProtected), isSuspect(isSuspect) {}
    bool operator==(const ResidualItem&) const = default;
};

struct ResidualScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    double elapsedSec = 0;
    bool permissionDenied = false;
    qint64 permissionErrors = 0;     // 0 or 1
    QList<ResidualItem> items;       // largest first
    qint64 suspectCount = 0;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};
    QString whitelistTrouble{};      // as CacheScanResult's
};
