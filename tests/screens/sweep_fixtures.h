#pragma once
// Scan results for the one-click, deep clean and privacy screen tests.

#include "model/SweepRecords.h"
#include "platform/Platform.h"

#include <QDateTime>

namespace SweepFixtures {

inline constexpr qint64 kMiB = 1024 * 1024;

inline CacheScanResult caches(const QString& root = QStringLiteral("/home/demo/.cache"))
{
    QList<CacheItem> items;
    items << CacheItem(root + QStringLiteral("/google-chrome"), QStringLiteral("google-chrome"), 812 * kMiB, QStringLiteral("2024-05-01"),
                       QStringLiteral("缓存目录"), false);
    items << CacheItem(root + QStringLiteral("/com.apple.Safari"), QStringLiteral("com.apple.Safari"), 420 * kMiB, QStringLiteral("2024-05-02"),
                       QStringLiteral("缓存目录"), true);
    items.last().protectedBecause = ProtectedBecause::systemOwn;
    items << CacheItem(root + QStringLiteral("/pip"), QStringLiteral("pip"), 96 * kMiB, QStringLiteral("2024-04-11"), QStringLiteral("缓存目录"), false);
    items << CacheItem(root + QStringLiteral("/thumbnails"), QStringLiteral("thumbnails"), 12 * kMiB, QStringLiteral("2024-03-01"),
                       QStringLiteral("缓存目录"), false);
    items << CacheItem(root + QStringLiteral("/fontconfig-<b>x</b>.cache"), QStringLiteral("fontconfig-<b>x</b>.cache"), 300 * 1024,
                       QStringLiteral("2024-01-01"), QStringLiteral("缓存文件"), false);
    qint64 total = 0;
    for (const CacheItem& item : items)
        total += item.size;
    return CacheScanResult{items.size(), total, 1.2, false, 0, items};
}

// The caches with a row kept for each reason the engine gives, and a
// folder that cannot be read.
inline CacheScanResult cachesKeptForEachReason(const QString& root = QStringLiteral("/home/demo/.cache"))
{
    CacheScanResult r = caches(root);
    const auto kept = [&](const char* name, qint64 size, ProtectedBecause because) {
        r.items << CacheItem(root + QLatin1Char('/') + QString::fromUtf8(name), QString::fromUtf8(name), size,
                             QStringLiteral("2024-02-01"), QStringLiteral("缓存目录"), true);
        r.items.last().protectedBecause = because;
        r.totalBytes += size;
    };
    kept("音乐", 64 * kMiB, ProtectedBecause::userFolder);
    kept("gpgcache", 2 * kMiB, ProtectedBecause::realPlace);
    r.items.last().protectedFolder = Platform::homePath() + QStringLiteral("/.gnupg");
    kept("keys-app", 3 * kMiB, ProtectedBecause::protectedPlace);
    kept("ibus", 1 * kMiB, ProtectedBecause::kept);
    kept("keep-me", 512 * 1024, ProtectedBecause::whitelisted);
    r.items << CacheItem(root + QStringLiteral("/locked"), QStringLiteral("locked"), 0, QStringLiteral("2024-02-01"),
                         QStringLiteral("缓存目录"), false);
    r.items.last().isUnreadable = true;
    r.count = r.items.size();
    return r;
}

inline QList<ProcessPortItem> processes()
{
    QList<ProcessPortItem> list;
    list << ProcessPortItem(4242, QStringLiteral("ollama"), 12.5, 8.1, QStringLiteral("/usr/local/bin/ollama serve --host 127.0.0.1"),
                            {11434}, true, false);
    list << ProcessPortItem(1, QStringLiteral("systemd"), 0.1, 0.2, QStringLiteral("/sbin/init splash"), {}, false, true);
    list << ProcessPortItem(5120, QStringLiteral("node"), 3.0, 2.5,
                            QStringLiteral("/opt/homebrew/bin/node /home/demo/Projects/a/very/long/path/to/some/deeply/nested/server/index.js --port 3000"),
                            {3000, 9229}, false, false);
    list << ProcessPortItem(777, QStringLiteral("cupsd"), 0.0, 0.1, QStringLiteral("/usr/sbin/cupsd -l"), {631}, false, false);
    list << ProcessPortItem(888, QStringLiteral("mystery"), 0.0, 0.0, QString(), {}, false, false);
    return list;
}

inline AutostartScanResult autostart()
{
    QList<AutostartItem> items;
    items << AutostartItem(QStringLiteral("Dropbox"), QStringLiteral("dropbox"), QStringLiteral("/home/demo/.config/autostart/dropbox.desktop"),
                           AutostartSource::userAgent, QStringLiteral("Exec=dropbox start -i"), true);
    items << AutostartItem(QStringLiteral("syncthing.service"), QStringLiteral("syncthing.service"),
                           QStringLiteral("/home/demo/.config/systemd/user/syncthing.service"), AutostartSource::userAgent,
                           QStringLiteral("ExecStart=/usr/bin/syncthing serve --no-browser"), false);
    items << AutostartItem(QStringLiteral("print-applet"), QStringLiteral("print-applet"), QStringLiteral("/etc/xdg/autostart/print-applet.desktop"),
                           AutostartSource::systemAgent, QStringLiteral("Exec=system-config-printer-applet"), true);
    items << AutostartItem(QStringLiteral("cups.service"), QStringLiteral("cups.service"), QStringLiteral("/etc/systemd/system/cups.service"),
                           AutostartSource::systemDaemon, QStringLiteral("ExecStart=/usr/sbin/cupsd -l"), true);
    return AutostartScanResult(items, false);
}

inline OneClickScanResult oneClick()
{
    return OneClickScanResult{caches(), processes(), autostart(), 2.1, 0.6, 0.5, 3.2,
                              QDateTime(QDate(2026, 12, 12), QTime(14, 3, 27))};
}

inline ResidualScanResult residuals(int suspects = 3, const QString& root = QStringLiteral("/home/demo/.var/app"))
{
    QList<ResidualItem> items;
    items << ResidualItem(root + QStringLiteral("/org.gimp.GIMP"), QStringLiteral("org.gimp.GIMP"), 640 * kMiB, QStringLiteral("2024-01-01"),
                          false, false);
    items << ResidualItem(root + QStringLiteral("/com.apple.thing"), QStringLiteral("com.apple.thing"), 20 * kMiB, QStringLiteral("2024-01-01"),
                          true, false);
    for (int i = 0; i < suspects; ++i)
        items << ResidualItem(root + QStringLiteral("/com.example.Old%1").arg(i + 1), QStringLiteral("com.example.Old%1").arg(i + 1),
                              (120 - i) * kMiB, QStringLiteral("2023-06-01"), false, true);
    items[1].protectedBecause = ProtectedBecause::systemOwn;
    qint64 total = 0;
    for (const ResidualItem& item : items)
        total += item.size;
    return ResidualScanResult{items.size(), total, 2.0, false, 0, items, suspects};
}

// The leftovers with a folder that cannot be read and one that holds where
// a protected folder really lies.
inline ResidualScanResult residualsWithUnreadable(const QString& root = QStringLiteral("/home/demo/.var/app"))
{
    ResidualScanResult r = residuals(3, root);
    r.items << ResidualItem(root + QStringLiteral("/org.locked.App"), QStringLiteral("org.locked.App"), 0, QStringLiteral("2024-01-01"),
                            false, false);
    r.items.last().isUnreadable = true;
    r.items << ResidualItem(root + QStringLiteral("/tool"), QStringLiteral("tool"), 0, QStringLiteral("2024-01-01"), true, false);
    r.items.last().protectedBecause = ProtectedBecause::protectedPlace;
    r.count = r.items.size();
    return r;
}

inline PrivacyScanResult privacy(const QString& home = QStringLiteral("/home/demo"))
{
    QList<PrivacyRiskItem> items;
    items << PrivacyRiskItem(QStringLiteral("credential"), RiskLevel::high, home + QStringLiteral("/.ssh/id_rsa"),
                             QStringLiteral("发现 SSH 私钥文件（权限 644，其他用户可读）"), QStringLiteral("建议 chmod 600，或移除不再使用的私钥"), true);
    items << PrivacyRiskItem(QStringLiteral("credential"), RiskLevel::high, home + QStringLiteral("/.aws/credentials"),
                             QStringLiteral("发现云凭据明文文件"), QStringLiteral("建议改用凭据管理器"), false);
    items << PrivacyRiskItem(QStringLiteral("ai_residual"), RiskLevel::medium, home + QStringLiteral("/.ollama/models"),
                             QStringLiteral("Ollama 本地模型与对话数据"), QStringLiteral("不再使用可移入回收站"), true);
    items << PrivacyRiskItem(QStringLiteral("sensitive_dir"), RiskLevel::medium, home + QStringLiteral("/.ssh"),
                             QStringLiteral("敏感目录权限过宽（755）"), QStringLiteral("建议 chmod 700 ~/.ssh"), false);
    items << PrivacyRiskItem(QStringLiteral("autostart"), RiskLevel::low, home + QStringLiteral("/.config/autostart/dropbox.desktop"),
                             QStringLiteral("用户级常驻程序"), QStringLiteral("确认是否需要开机启动"), false);
    return PrivacyScanResult(items);
}

} // namespace SweepFixtures
