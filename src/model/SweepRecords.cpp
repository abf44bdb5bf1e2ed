#include "SweepRecords.h"

#include "NumberText.h"

#include <algorithm>

// ---- RiskLevel -------------------------------------------------------------

QString rawValue(RiskLevel level)
{
    switch (level) {
    case RiskLevel::high: return QStringLiteral("高");
    case RiskLevel::medium: return QStringLiteral("中");
    case RiskLevel::low: return QStringLiteral("低");
    }
    return QString();
}

template <>
std::optional<RiskLevel> fromRawValue<RiskLevel>(const QString& raw)
{
    for (auto level : {RiskLevel::high, RiskLevel::medium, RiskLevel::low}) {
        if (rawValue(level) == raw)
            return level;
    }
    return std::nullopt;
}

// ---- Privacy findings ------------------------------------------------------

QString PrivacyRiskItem::categoryText() const
{
    if (category == QLatin1String("ai_residual"))
        return QStringLiteral("AI 工具残留");
    if (category == QLatin1String("credential"))
        return QStringLiteral("凭据/密钥");
    if (category == QLatin1String("autostart"))
        return QStringLiteral("常驻程序");
    if (category == QLatin1String("sensitive_dir"))
        return QStringLiteral("敏感目录");
    return category;
}

qint64 PrivacyScanResult::highCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [](const PrivacyRiskItem& item) { return item.level == RiskLevel::high; });
}

qint64 PrivacyScanResult::mediumCount() const
{
    return std::count_if(items.cbegin(), items.cend(), [](const PrivacyRiskItem& item) {
        return item.level == RiskLevel::medium;
    });
}

qint64 PrivacyScanResult::cleanableCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [](const PrivacyRiskItem& item) { return item.cleanable; });
}

// ---- Autostart -------------------------------------------------------------

QString rawValue(AutostartSource source)
{
    switch (source) {
    case AutostartSource::loginItem: return QStringLiteral("登录项");
    case AutostartSource::userAgent: return QStringLiteral("用户级 LaunchAgents");
    case AutostartSource::systemAgent: return QStringLiteral("系统级 LaunchAgents");
    case AutostartSource::systemDaemon: return QStringLiteral("系统级 LaunchDaemons");
    }
    return QString();
}

template <>
QList<AutostartSource> allCases<AutostartSource>()
{
    return {AutostartSource::loginItem, AutostartSource::userAgent, AutostartSource::systemAgent,
            AutostartSource::systemDaemon};
}

template <>
std::optional<AutostartSource> fromRawValue<AutostartSource>(const QString& raw)
{
    for (auto source : allCases<AutostartSource>()) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

QString AutostartItem::scopeText() const
{
    return isUserLevel(source) ? QStringLiteral("用户级") : QStringLiteral("系统级");
}

QString AutostartItem::statusText() const
{
    if (!isUserLevel(source))
        return QStringLiteral("只读");
    return isEnabled ? QStringLiteral("已生效") : QStringLiteral("未装载");
}

qint64 AutostartScanResult::userCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [](const AutostartItem& item) { return isUserLevel(item.source); });
}

qint64 AutostartScanResult::systemCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [](const AutostartItem& item) { return !isUserLevel(item.source); });
}

// ---- One-click scan --------------------------------------------------------

QString rawValue(OneClickStage stage)
{
    switch (stage) {
    case OneClickStage::idle: return QStringLiteral("待扫描");
    case OneClickStage::cache: return QStringLiteral("正在扫描缓存文件");
    case OneClickStage::process: return QStringLiteral("正在枚举后台运行程序");
    case OneClickStage::autostart: return QStringLiteral("正在读取开机自启动项");
    case OneClickStage::finished: return QStringLiteral("扫描完成");
    case OneClickStage::cancelled: return QStringLiteral("扫描已取消");
    }
    return QString();
}

template <>
std::optional<OneClickStage> fromRawValue<OneClickStage>(const QString& raw)
{
    for (auto stage : {OneClickStage::idle, OneClickStage::cache, OneClickStage::process,
                       OneClickStage::autostart, OneClickStage::finished,
                       OneClickStage::cancelled}) {
        if (rawValue(stage) == raw)
            return stage;
    }
    return std::nullopt;
}

QList<CacheItem> OneClickScanResult::cleanableCacheItems() const
{
    QList<CacheItem> kept;
    for (const CacheItem& item : cache.items) {
        if (item.isCleanable())
            kept << item;
    }
    return kept;
}

qint64 OneClickScanResult::cacheReclaimable() const
{
    qint64 total = 0;
    for (const CacheItem& item : cache.items) {
        if (item.isCleanable())
            total += item.size;
    }
    return total;
}

QList<ProcessPortItem> OneClickScanResult::terminableProcesses(const QString& home) const
{
    QList<ProcessPortItem> kept;
    for (const ProcessPortItem& process : processes) {
        if (process.oneClickTerminable(home))
            kept << process;
    }
    return kept;
}

QList<AutostartItem> OneClickScanResult::operableAutostart() const
{
    QList<AutostartItem> kept;
    for (const AutostartItem& item : autostart.items) {
        if (item.isOperable())
            kept << item;
    }
    return kept;
}

QString OneClickScanResult::elapsedText() const
{
    return NumberText::fixed(totalElapsed, 1) + QStringLiteral(" 秒");
}

QString OneClickScanResult::elapsedDetailText() const
{
    return QStringLiteral("缓存 %1s · 进程 %2s · 自启动 %3s")
        .arg(NumberText::fixed(cacheElapsed, 1), NumberText::fixed(processElapsed, 1),
             NumberText::fixed(autostartElapsed, 1));
}
