#include "engines/AppUsageScanner.h"

#include "platform/ProcessProtection.h"
#include "platform/Processes.h"

#include <QCollator>
#include <QHash>
#include <QMutex>
#include <QLocale>

#include <algorithm>
#include <csignal>

namespace AppUsageScanner {

namespace {
const QString systemPrefix = QStringLiteral("com.apple.");

// Who each listed pid was at the last scan: the same pid with the same
// start time may since have become another program (exec), which keeps
// the launcher's desktop entry and so the same identifier.
struct ListedApps {
    QMutex mutex;
    QHash<qint32, Platform::ProcessIdentity> identities;
};

ListedApps& listed()
{
    static ListedApps l;
    return l;
}
}

bool isProtected(const Platform::RunningApplication& app)
{
    return !app.bundleIdentifier || app.bundleIdentifier->startsWith(systemPrefix) || app.isProtected;
}

AppUsageScanResult scan()
{
    const qint32 self = Platform::currentProcessId();
    QList<RunningAppItem> items;
    QHash<qint32, Platform::ProcessIdentity> identities;
    qint64 protectedCount = 0;
    qint64 systemCount = 0;
    for (const Platform::RunningApplication& app : Platform::RunningApplications::instance().list()) {
        if (app.pid == self)
            continue;
        if (app.activationPolicy == ActivationPolicy::prohibited)
            continue;
        if (!app.bundleIdentifier || app.bundleIdentifier->isEmpty())
            continue;
        const bool prot = isProtected(app);
        const QString name = app.localizedName ? *app.localizedName : *app.bundleIdentifier;
        identities.insert(app.pid, app.identity);
        items.append(RunningAppItem(app.pid, name, app.bundleIdentifier, app.icon, app.launchDate,
                                    app.activationPolicy, prot));
        if (prot)
            ++protectedCount;
        if (app.bundleIdentifier->startsWith(systemPrefix))
            ++systemCount;
    }
    {
        ListedApps& l = listed();
        QMutexLocker lock(&l.mutex);
        l.identities = std::move(identities);
    }
    QCollator collator{QLocale::system()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const RunningAppItem& a, const RunningAppItem& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return AppUsageScanResult{.items = items, .protectedCount = protectedCount, .systemCount = systemCount};
}

namespace {

// An item that may be ended; `app` is what its pid runs now.
bool terminateOne(const RunningAppItem& item, const std::optional<Platform::RunningApplication>& app,
                  const Platform::LoginSessions& sessions)
{
    if (Platform::processGuard(item.pid, sessions).isProtected)
        return false;
    if (!app || isProtected(*app))
        return false;
    // The pid must still be the application that was listed: a pid that
    // was freed and taken by another program between the scan and the
    // user's confirmation gets nothing.
    if (app->bundleIdentifier != item.bundleIdentifier || app->launchDate != item.launchDate)
        return false;
    {
        ListedApps& l = listed();
        QMutexLocker lock(&l.mutex);
        const auto it = l.identities.constFind(item.pid);
        if (it != l.identities.constEnd() && it.value() != app->identity)
            return false;
    }
    if (Platform::RunningApplications::instance().requestQuit(*app))
        return true;
    return Platform::signalProcess(app->identity, SIGKILL) == Platform::SignalOutcome::Delivered;
}

} // namespace

QList<bool> terminate(const QList<RunningAppItem>& items)
{
    QList<bool> ended(items.size(), false);
    QList<qint32> pids;
    for (const RunningAppItem& item : items) {
        if (item.canTerminate())
            pids.append(item.pid);
    }
    if (pids.isEmpty())
        return ended;
    // Read once for the whole list: the session, and what each pid runs.
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    const QList<std::optional<Platform::RunningApplication>> apps =
        Platform::RunningApplications::instance().findEach(pids, sessions);
    qsizetype next = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).canTerminate())
            ended[i] = terminateOne(items.at(i), apps.at(next++), sessions);
    }
    return ended;
}

bool terminate(const RunningAppItem& item)
{
    return terminate(QList<RunningAppItem>{item}).value(0, false);
}

} // namespace AppUsageScanner
