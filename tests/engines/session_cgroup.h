#pragma once
// Helpers of the process-protection tests: a real cgroup of the unified
// (v2) hierarchy that a test child is moved into, removed again once the
// child has ended; a fake /proc that mirrors one real process with a
// cgroup of the test's choosing (and more files where a test writes
// them); logind's session folder replaced by a test's; a process's
// session id; and whether a process was left unended.

#include "platform/ProcessProtection.h"
#include "support/ProcessState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace SessionCgroup {

// Milliseconds a test waits for something bound to happen (generous for a
// machine under full load; a wait ends as soon as it has happened).
inline constexpr int patience = 60000;

// Field 6 of /proc/PID/stat (the session id); 0 when unreadable.
inline qint32 sessionId(qint32 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? 0 : stat.mid(close + 1).simplified().split(' ').value(3).toInt();
}

// The state letter of a process (field 3 of its stat): 'S' sleeping, 'T'
// stopped, 'Z' zombie; 0 when it is gone.
using ::processState;

// Whether no signal has ended the process (or is on its way to): the
// kernel drops a stop request for a process that a fatal signal already
// reached, so the process stops only when nothing ended it. It is let go
// on again afterwards. No stretch of time is waited out: the answer is
// the state the process reaches, stopped or gone.
inline bool leftUnended(qint32 pid)
{
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return false;
    const bool settled = QTest::qWaitFor([pid] {
        const char state = processState(pid);
        return state == 'T' || state == 'Z' || state == 'X' || state == 0;
    }, patience);
    const bool stopped = settled && processState(pid) == 'T';
    ::kill(pid, SIGCONT);
    return stopped;
}

// Where the unified cgroup hierarchy is mounted ("" when it is not).
inline QString unifiedMount()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype dash = line.indexOf(" - ");
        if (dash < 0 || !line.mid(dash + 3).startsWith("cgroup2 "))
            continue;
        return QFile::decodeName(line.left(dash).split(' ').value(4));
    }
    return QString();
}

// A cgroup made for one test under the unified hierarchy's root; the
// folders are removed on destruction (the process in it must have ended
// by then: declare this before the child).
class TestCgroup {
public:
    TestCgroup() = default;
    TestCgroup(const TestCgroup&) = delete;
    TestCgroup& operator=(const TestCgroup&) = delete;
    ~TestCgroup() { remove(); }

    // Moves the process into <test folder>/<relative>; false when the
    // system does not let us (no cgroup2, not writable), with nothing left.
    bool place(qint32 pid, const QString& relative)
    {
        const QString mount = unifiedMount();
        if (mount.isEmpty() || !QFileInfo(mount).isWritable())
            return false;
        static std::atomic<int> counter {0};
        QString path = QStringLiteral("%1/sweepbarrow-test-%2-%3").arg(mount).arg(::getpid()).arg(counter++);
        m_folders.clear();
        const QStringList parts = relative.split(QLatin1Char('/'));
        for (qsizetype i = -1; i < parts.size(); ++i) {
            if (i >= 0)
                path += QLatin1Char('/') + parts.at(i);
            if (!QDir().mkdir(path)) {
                remove();
                return false;
            }
            m_folders.prepend(path);
        }
        QFile procs(path + QStringLiteral("/cgroup.procs"));
        const bool moved = procs.open(QIODevice::WriteOnly) && procs.write(QByteArray::number(pid)) > 0 && procs.flush();
        procs.close();
        QFile own(QStringLiteral("/proc/%1/cgroup").arg(pid));
        const bool inside = moved && own.open(QIODevice::ReadOnly)
            && own.readAll().contains(QFile::encodeName(path.mid(mount.size())) + '\n');
        if (!inside)
            remove();
        return inside;
    }

private:
    void remove()
    {
        // A cgroup is busy until its last process has been collected.
        for (const QString& folder : std::as_const(m_folders)) {
            const bool removed = QTest::qWaitFor([&folder] {
                return ::rmdir(QFile::encodeName(folder).constData()) == 0 || !QFileInfo::exists(folder);
            }, patience);
            Q_UNUSED(removed);
        }
        m_folders.clear();
    }

    QStringList m_folders;   // deepest first
};

// A folder laid out as /proc for one real process, its cgroup replaced;
// installed as the protection rules' /proc until destruction.
class FakeProcRoot {
public:
    FakeProcRoot() = default;
    FakeProcRoot(const FakeProcRoot&) = delete;
    FakeProcRoot& operator=(const FakeProcRoot&) = delete;
    ~FakeProcRoot()
    {
        if (m_installed)
            Platform::setProcRootForTesting(std::nullopt);
    }

    bool mirror(const QString& root, qint32 pid, const QString& cgroup)
    {
        const QString dir = root + QLatin1Char('/') + QString::number(pid);
        if (!QDir().mkpath(dir))
            return false;
        for (const char* leaf : {"stat", "comm", "cmdline"}) {
            QFile from(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(leaf)));
            QFile to(dir + QLatin1Char('/') + QLatin1String(leaf));
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
                return false;
            to.write(from.readAll());
        }
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (exe.isEmpty() || !QFile::link(exe, dir + QStringLiteral("/exe")))
            return false;
        QFile group(dir + QStringLiteral("/cgroup"));
        if (!group.open(QIODevice::WriteOnly) || group.write("0::/" + cgroup.toUtf8() + '\n') <= 0)
            return false;
        group.close();
        Platform::setProcRootForTesting(root);
        m_root = root;
        m_installed = true;
        return true;
    }

    // Writes (or replaces) one file of a process in the mirrored /proc.
    bool write(qint32 pid, const QString& leaf, const QByteArray& content)
    {
        const QString dir = m_root + QLatin1Char('/') + QString::number(pid);
        QFile f(dir + QLatin1Char('/') + leaf);
        return m_installed && QDir().mkpath(dir) && f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && f.write(content) == content.size();
    }

private:
    QString m_root;
    bool m_installed = false;
};

// logind's session folder replaced by `folder` (which need not exist)
// until destruction. A session file is written as logind does, with the
// FIFO logind keeps beside it.
class LoginSessions {
public:
    explicit LoginSessions(const QString& folder) : m_folder(folder)
    {
        Platform::setLoginSessionsFolderForTesting(folder);
    }
    LoginSessions(const LoginSessions&) = delete;
    LoginSessions& operator=(const LoginSessions&) = delete;
    ~LoginSessions() { Platform::setLoginSessionsFolderForTesting(std::nullopt); }

    bool add(const QString& id, const QByteArray& content)
    {
        QFile f(m_folder + QLatin1Char('/') + id);
        const QByteArray fifo = QFile::encodeName(m_folder + QLatin1Char('/') + id + QStringLiteral(".ref"));
        return QDir().mkpath(m_folder) && f.open(QIODevice::WriteOnly) && f.write(content) == content.size()
            && ::mkfifo(fifo.constData(), 0600) == 0;
    }

private:
    QString m_folder;
};

} // namespace SessionCgroup
