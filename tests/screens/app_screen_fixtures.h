#pragma once
// Records for the application screen tests: processes, running
// applications and installed applications with the fields that matter.

#include "model/AppRecords.h"

#include <QDateTime>

namespace AppFixtures {

inline ProcessPortItem process(qint32 pid, const QString& name, double cpu, double mem = 0.5, QList<int> ports = {},
                               bool ai = false, bool isProtected = false, const QString& args = QString())
{
    return ProcessPortItem(pid, name, cpu, mem, args.isEmpty() ? QStringLiteral("/usr/bin/") + name : args, std::move(ports), ai,
                           isProtected);
}

inline MonitorScanResult monitorResult(const QList<ProcessPortItem>& items)
{
    qint64 prot = 0, ai = 0, ports = 0;
    for (const ProcessPortItem& p : items) {
        prot += p.isProtected ? 1 : 0;
        ai += p.aiRelated ? 1 : 0;
        ports += p.ports.size();
    }
    return MonitorScanResult{.items = items, .protectedCount = prot, .aiCount = ai, .portCount = ports};
}

inline RunningAppItem runningApp(qint32 pid, const QString& name, std::optional<QString> bundle, bool isProtected = false,
                                 std::optional<QDateTime> launch = std::nullopt, std::optional<QString> icon = std::nullopt)
{
    return RunningAppItem(pid, name, std::move(bundle), std::move(icon), std::move(launch), ActivationPolicy::regular, isProtected);
}

inline AppUsageScanResult usageResult(const QList<RunningAppItem>& items)
{
    qint64 prot = 0;
    for (const RunningAppItem& a : items)
        prot += a.isProtected ? 1 : 0;
    return AppUsageScanResult{.items = items, .protectedCount = prot, .systemCount = prot};
}

inline InstalledApp installed(const QString& path, const QString& name, qint64 size, bool isProtected = false, bool running = false,
                              std::optional<QString> bundle = std::nullopt)
{
    return InstalledApp(path, name, std::move(bundle), std::nullopt, size, isProtected, running);
}

inline InstalledAppScanResult installedResult(const QList<InstalledApp>& items, qint64 permissionErrors = 0)
{
    qint64 total = 0, running = 0, prot = 0;
    for (const InstalledApp& a : items) {
        total += a.size;
        running += a.isRunning ? 1 : 0;
        prot += a.isProtected ? 1 : 0;
    }
    return InstalledAppScanResult{.count = items.size(), .totalBytes = total, .items = items,
                                  .runningCount = running, .protectedCount = prot,
                                  .permissionErrors = permissionErrors};
}

} // namespace AppFixtures
