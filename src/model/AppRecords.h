#pragma once
// Records and results of the installed-applications scan, the
// running-applications scan and the process and port monitor.
//
// Icons are carried as the path of an icon source (a bundle, an image or
// an icon name); the application screens decode bundle and image icons on
// their scanning worker and look theme names up on the main thread.

#include "model/ActivationPolicy.h"
#include "model/IdentityRecords.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

// One application bundle; identified by its path.
struct InstalledApp {
    QString path;
    QString name;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> icon;
    qint64 size = 0;
    bool isProtected = false;
    bool isRunning = false;
    // Set with isProtected when that is its only reason: a protected folder
    // of home (or where one really lies), a user folder, home or the Trash
    // lies in it, and moving it would take that folder along.
    bool holdsProtectedPlace = false;

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)

    InstalledApp() = default;
    InstalledApp(QString path, QString name, std::optional<QString> bundleIdentifier,
                 std::optional<QString> icon, qint64 size, bool isProtected, bool isRunning)
        : path(std::move(path)), name(std::move(name)),
          bundleIdentifier(std::move(bundleIdentifier)), icon(std::move(icon)), size(size),
          isProtected(isProtected), isRunning(isRunning) {}

    QString id() const { return path; }
    bool canDelete() const { return !isProtected; }
    // The path with a leading `home` + "/" written as "~/"; any other path
    // unchanged (all of them when `home` is empty).
    QString display(const QString& home) const;
    // " 受保护" when it holds a protected place, else " 系统" when
    // protected, else " 运行中" when running, else absent.
    std::optional<QString> statusText() const;
};

// One running application with a user interface; identified by its pid.
struct RunningAppItem {
    qint32 pid = 0;
    QString name;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> icon;
    std::optional<QDateTime> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isProtected = false;

    RunningAppItem() = default;
    RunningAppItem(qint32 pid, QString name, std::optional<QString> bundleIdentifier,
                   std::optional<QString> icon, std::optional<QDateTime> launchDate,
                   ActivationPolicy activationPolicy, bool isProtected)
        : pid(pid), name(std::move(name)), bundleIdentifier(std::move(bundleIdentifier)),
          icon(std::move(icon)), launchDate(std::move(launchDate)),
          activationPolicy(activationPolicy), isProtected(isProtected) {}

    qint64 id() const { return pid; }
    bool canTerminate() const { return !isProtected; }
    // "—" without a launch date, else "MM-dd HH:mm:ss" in local time.
    QString launchTimeText() const;
    // Running time up to now: "—", "N 秒", "M 分 S 秒" or "H 小时 M 分".
    QString durationText() const;
    // The same, measured up to the given moment.
    QString durationText(const QDateTime& now) const;
};

// One process with its listening ports; identified by its pid.
struct ProcessPortItem {
    qint32 pid = 0;
    QString name;
    double cpu = 0;       // percent
    double mem = 0;       // percent
    QString args;         // full command line, executable first
    QList<int> ports;     // listening TCP ports
    bool aiRelated = false;
    bool isProtected = false;
    // When the listed process started, in the system's own unit: a later
    // process on the same pid (listed since by another scan) is not this row.
    quint64 startTime = 0;

    ProcessPortItem() = default;
    ProcessPortItem(qint32 pid, QString name, double cpu, double mem, QString args, QList<int> ports,
                    bool aiRelated, bool isProtected)
        : pid(pid), name(std::move(name)), cpu(cpu), mem(mem), args(std::move(args)),
          ports(std::move(ports)), aiRelated(aiRelated), isProtected(isProtected) {}

    qint64 id() const { return pid; }
    bool canTerminate() const { return !isProtected; }
    QString cpuText() const;     // "12.3%"
    QString memText() const;
    QString portsText() const;   // "—" or "80, 443"
    // Whether the one-click scan may offer to end this process; `home` is
    // the user's home folder (empty: no folder of the user counts).
    bool oneClickTerminable(const QString& home) const;

    // Lower-case names of system processes that are never offered
    // (built once, read-only, safe from any thread).
    static const QSet<QString>& criticalNames();
};

// ---- Scan results ----------------------------------------------------------
// Aggregates: build them with designated initialisers, in field order.

struct InstalledAppScanResult {
    qint64 count = 0;
    qint64 totalBytes = 0;
    QList<InstalledApp> items;
    qint64 runningCount = 0;
    qint64 protectedCount = 0;
    qint64 permissionErrors = 0;   // unreadable search roots
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};

    qint64 deletableCount() const;
};

struct AppUsageScanResult {
    QList<RunningAppItem> items;
    qint64 protectedCount = 0;
    qint64 systemCount = 0;

    qint64 count() const { return items.size(); }
    qint64 terminableCount() const;
};

struct MonitorScanResult {
    QList<ProcessPortItem> items;
    qint64 protectedCount = 0;
    qint64 aiCount = 0;
    qint64 portCount = 0;

    qint64 count() const { return items.size(); }
};
