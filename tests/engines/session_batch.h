#pragma once
// Many session-program cases judged on one reading of each road: every
// case's child is started first, then the processes list and the running
// applications are read once, the protected rows are offered to every
// road's end in one request each (a row that shows them endable
// included), and the endable ones are ended through the road the case
// names. A table's rows are gathered by its _data() function; the first
// row that runs judges the whole group it belongs to, and every row then
// reads its own verdict (empty when it holds).

#include "app_test_support.h"
#include "session_cgroup.h"

#include "engines/AppUsageScanner.h"
#include "engines/MonitorService.h"
#include "platform/Platform.h"
#include "platform/ProcessProtection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTest>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace SessionBatch {

// One child to judge: whether it must be protected, whether the one-click
// stage may offer it (endable and run from the home folder), and through
// which road an endable one is ended.
struct Judged {
    QString row;
    AppTest::Child* child = nullptr;
    bool expectProtected = false;
    bool fromHome = true;
    bool endThroughApps = true;
    // Listed by the running-applications engine as well (a program with
    // an application entry).
    bool listedAsApp = true;
    // The process judged, where it is not the child itself (the program a
    // launcher runs).
    qint32 pid = 0;

    qint32 judgedPid() const { return pid > 0 ? pid : child->pid(); }
};

// Whether the process has ended (gone, or a zombie awaiting its parent).
inline bool processEnded(qint32 pid)
{
    const char state = SessionCgroup::processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

inline void fail(QHash<QString, QString>& verdicts, const QString& row, const QString& what)
{
    QString& v = verdicts[row];
    if (v.isEmpty())
        v = what;
}

// Adds verdicts to those already given: a row's first fault stands.
inline void merge(QHash<QString, QString>& verdicts, const QHash<QString, QString>& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        if (it.value().isEmpty())
            verdicts.insert(it.key(), verdicts.value(it.key()));
        else
            fail(verdicts, it.key(), it.value());
    }
}

// Judges every child on one reading of each engine; the verdicts by row.
inline QHash<QString, QString> judgeAll(const QList<Judged>& cases)
{
    QHash<QString, QString> verdicts;
    for (const Judged& c : cases)
        verdicts.insert(c.row, QString());
    // The guard the four roads share, on one reading of the session.
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    for (const Judged& c : cases) {
        if (Platform::processGuard(c.judgedPid(), sessions).isProtected != c.expectProtected)
            fail(verdicts, c.row, QStringLiteral("guard: protected %1").arg(!c.expectProtected));
    }
    const MonitorScanResult processes = MonitorService::scan();
    const AppUsageScanResult apps = AppUsageScanner::scan();
    QList<RunningAppItem> staleApps, endApps;
    QList<ProcessPortItem> staleProcesses, asListed, endProcesses;
    QList<const Judged*> protectedOnes, staleAppOnes, endAppOnes, endProcessOnes;
    for (const Judged& c : cases) {
        const qint32 pid = c.judgedPid();
        const auto process = AppTest::itemWithPid(processes.items, pid);
        if (!process) {
            fail(verdicts, c.row, QStringLiteral("not on the processes list"));
            continue;
        }
        if (process->isProtected != c.expectProtected)
            fail(verdicts, c.row, QStringLiteral("processes list: protected %1").arg(process->isProtected));
        if (process->oneClickTerminable(Platform::homePath()) != (!c.expectProtected && c.fromHome))
            fail(verdicts, c.row, QStringLiteral("one-click stage: offered %1").arg(!process->isProtected));
        const auto app = AppTest::itemWithPid(apps.items, pid);
        if (c.listedAsApp && !app)
            fail(verdicts, c.row, QStringLiteral("not on the running applications"));
        if (app && app->isProtected != c.expectProtected)
            fail(verdicts, c.row, QStringLiteral("running applications: protected %1").arg(app->isProtected));
        if (c.expectProtected) {
            protectedOnes.append(&c);
            ProcessPortItem stale = *process;
            stale.isProtected = false;
            staleProcesses.append(stale);
            asListed.append(*process);
            if (app) {
                RunningAppItem staleApp = *app;
                staleApp.isProtected = false;
                staleApps.append(staleApp);
                staleAppOnes.append(&c);
            }
        } else if (c.endThroughApps && app) {
            endApps.append(*app);
            endAppOnes.append(&c);
        } else {
            endProcesses.append(*process);
            endProcessOnes.append(&c);
        }
    }
    // Every road is asked to end the protected ones, each in one request.
    const QList<bool> byApps = AppUsageScanner::terminate(staleApps);
    for (qsizetype i = 0; i < staleAppOnes.size(); ++i) {
        if (byApps.value(i))
            fail(verdicts, staleAppOnes.at(i)->row, QStringLiteral("ended by the running applications"));
    }
    const QList<bool> byStale = MonitorService::terminate(staleProcesses);
    const QList<bool> byListed = MonitorService::terminate(asListed);
    for (qsizetype i = 0; i < protectedOnes.size(); ++i) {
        if (byStale.value(i) || byListed.value(i))
            fail(verdicts, protectedOnes.at(i)->row, QStringLiteral("ended by the processes road"));
    }
    const QList<bool> endedApps = AppUsageScanner::terminate(endApps);
    for (qsizetype i = 0; i < endAppOnes.size(); ++i) {
        if (!endedApps.value(i))
            fail(verdicts, endAppOnes.at(i)->row, QStringLiteral("not ended by the running applications"));
    }
    const QList<bool> endedProcesses = MonitorService::terminate(endProcesses);
    for (qsizetype i = 0; i < endProcessOnes.size(); ++i) {
        if (!endedProcesses.value(i))
            fail(verdicts, endProcessOnes.at(i)->row, QStringLiteral("not ended by the processes road"));
    }
    for (const Judged& c : cases) {
        if (!verdicts.value(c.row).isEmpty())
            continue;
        const qint32 pid = c.judgedPid();
        if (c.expectProtected) {
            if (!SessionCgroup::leftUnended(pid) || processEnded(pid))
                fail(verdicts, c.row, QStringLiteral("a protected process was ended"));
        } else if (!AppTest::waitFor([pid] { return processEnded(pid); }, SessionCgroup::patience)) {
            fail(verdicts, c.row, QStringLiteral("an endable process still runs"));
        }
    }
    return verdicts;
}

// The rows of one table, gathered by its _data() function with what each
// row needs (Spec), each in the group it is judged in.
template <typename Spec>
class Table {
public:
    using Rows = QList<std::pair<QString, Spec>>;
    using Judge = std::function<QHash<QString, QString>(const Rows& rows)>;

    // Adds the row to the current QtTest table as well.
    void add(const QString& row, const QString& group, const Spec& spec)
    {
        QTest::newRow(row.toUtf8().constData());
        m_rows.append({row, spec});
        m_groupOf.insert(row, group);
    }

    // The verdict of the current row, its group judged first when it has
    // not been yet.
    QString verdict(const Judge& judge)
    {
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        if (!m_groupOf.contains(row))
            return QStringLiteral("no such row");
        const QString group = m_groupOf.value(row);
        if (!m_judged.contains(group)) {
            m_judged.insert(group);
            Rows rows;
            for (const auto& r : std::as_const(m_rows)) {
                if (m_groupOf.value(r.first) == group)
                    rows.append(r);
            }
            const QHash<QString, QString> verdicts = judge(rows);
            for (const auto& r : std::as_const(rows))
                m_verdicts.insert(r.first, verdicts.value(r.first, QStringLiteral("not judged")));
        }
        return m_verdicts.value(row);
    }

    // The current row's spec.
    Spec spec() const
    {
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        for (const auto& r : m_rows) {
            if (r.first == row)
                return r.second;
        }
        return Spec();
    }

private:
    Rows m_rows;
    QHash<QString, QString> m_groupOf;
    QHash<QString, QString> m_verdicts;
    QSet<QString> m_judged;
};

} // namespace SessionBatch
