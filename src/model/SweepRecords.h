#pragma once
// Records of the privacy check, the autostart scan and the one-click scan.

#include "AppRecords.h"
#include "CacheRecords.h"
#include "model/IdentityRecords.h"
#include "RawValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

// ---- Risk level ------------------------------------------------------------

// The underlying values are the scores, so the built-in ordering is
// low < medium < high.
enum class RiskLevel { high = 3, medium = 2, low = 1 };

QString rawValue(RiskLevel level);   // "高", "中", "低" (also the display word)
template <>
std::optional<RiskLevel> fromRawValue<RiskLevel>(const QString& raw);
inline int score(RiskLevel level) { return static_cast<int>(level); }

inline size_t qHash(RiskLevel level, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(level), seed);
}

// ---- Privacy findings ------------------------------------------------------

struct PrivacyRiskItem {
    QUuid id = QUuid::createUuid();
    QString category;   // "ai_residual", "credential", "autostart" or "sensitive_dir"
    RiskLevel level = RiskLevel::low;
    QString path;
    QString detail;
    QString recommendation;
    bool cleanable = false;

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)

    PrivacyRiskItem() = default;
    PrivacyRiskItem(QString category, RiskLevel level, QString path, QString detail,
                    QString recommendation, bool cleanable)
        : category(std::move(category)), level(level), path(std::move(path)),
          detail(std::move(detail)), recommendation(std::move(recommendation)),
          cleanable(cleanable) {}

    // Display word of the category; an unknown code is returned unchanged.
    QString categoryText() const;
};

struct PrivacyScanResult {
    QList<PrivacyRiskItem> items;
    QList<FolderIdentity> roots{};   // the folders the scan walked, as it found them
    // Non-empty when a key folder leads to the root folder or to home:
    // nothing was offered, and this says which folder leads where.
    QString keysNotice{};

    PrivacyScanResult() = default;
    explicit PrivacyScanResult(QList<PrivacyRiskItem> items) : items(std::move(items)) {}

    qint64 count() const { return items.size(); }
    qint64 highCount() const;
    qint64 mediumCount() const;
    qint64 cleanableCount() const;
};

// ---- Autostart -------------------------------------------------------------

// Raw value = display label.
enum class AutostartSource { loginItem, userAgent, systemAgent, systemDaemon };

QString rawValue(AutostartSource source);
template <>
std::optional<AutostartSource> fromRawValue<AutostartSource>(const QString& raw);
template <>
QList<AutostartSource> allCases<AutostartSource>();
// Position in declaration order.
inline int sortIndex(AutostartSource source) { return static_cast<int>(source); }
// loginItem and userAgent are user level; the other two system level.
inline bool isUserLevel(AutostartSource source)
{
    return source == AutostartSource::loginItem || source == AutostartSource::userAgent;
}

inline size_t qHash(AutostartSource source, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(source), seed);
}

struct AutostartItem {
    QUuid id = QUuid::createUuid();
    QString name;
    QString label;      // launchd job label; empty for login items
    QString path;       // property-list path, or the login item's path
    AutostartSource source = AutostartSource::loginItem;
    QString detail;
    bool isEnabled = false;

    EntryIdentity identity{};   // as the scan saw it (lstat of the entry)
    FolderIdentity folder{};    // the user folder it lies in, as the scan found it

    AutostartItem() = default;
    AutostartItem(QString name, QString label, QString path, AutostartSource source, QString detail,
                  bool isEnabled)
        : name(std::move(name)), label(std::move(label)), path(std::move(path)), source(source),
          detail(std::move(detail)), isEnabled(isEnabled) {}

    // Only user-level items may be disabled or removed.
    bool isOperable() const { return isUserLevel(source); }
    QString scopeText() const;    // "用户级" or "系统级"
    QString statusText() const;   // "只读", "已生效" or "未装载"
};

struct AutostartScanResult {
    QList<AutostartItem> items;
    bool loginItemsUnreadable = false;

    AutostartScanResult() = default;
    AutostartScanResult(QList<AutostartItem> items, bool loginItemsUnreadable)
        : items(std::move(items)), loginItemsUnreadable(loginItemsUnreadable) {}

    qint64 count() const { return items.size(); }
    qint64 userCount() const;
    qint64 systemCount() const;
};

// The outcome of disabling or removing one autostart item.
struct AutostartActionResult {
    bool ok = false;
    QString message;

    AutostartActionResult() = default;
    AutostartActionResult(bool ok, QString message) : ok(ok), message(std::move(message)) {}
};

// ---- One-click scan --------------------------------------------------------

// Raw value = caption shown.
enum class OneClickStage { idle, cache, process, autostart, finished, cancelled };

QString rawValue(OneClickStage stage);
template <>
std::optional<OneClickStage> fromRawValue<OneClickStage>(const QString& raw);

inline size_t qHash(OneClickStage stage, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(stage), seed);
}

// An aggregate: built with designated initialisers, in field order.
struct OneClickScanResult {
    CacheScanResult cache;
    QList<ProcessPortItem> processes;
    AutostartScanResult autostart;
    double cacheElapsed = 0;
    double processElapsed = 0;
    double autostartElapsed = 0;
    double totalElapsed = 0;
    QDateTime finishedAt;

    // Every filter keeps the order of the list it filters.
    QList<CacheItem> cleanableCacheItems() const;     // neither protected nor unreadable
    qint64 cacheReclaimable() const;                   // sum of their sizes
    QList<ProcessPortItem> terminableProcesses(const QString& home) const; // see oneClickTerminable()
    QList<AutostartItem> operableAutostart() const;
    QString elapsedText() const;         // "12.3 秒"
    QString elapsedDetailText() const;   // "缓存 1.0s · 进程 0.5s · 自启动 0.2s"
};
