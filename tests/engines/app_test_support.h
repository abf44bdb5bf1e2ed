#pragma once
// Helpers of the application and process tests: property lists written
// with libplist, application bundles whose executable is a copy of
// /bin/sleep, and child processes that are always ended and reaped.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QVariant>

#include <plist/plist.h>

#include "signal_probe.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <ctime>
#include <unistd.h>

namespace AppTest {

inline plist_t toPlist(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 secs = v.toDateTime().toSecsSinceEpoch() - 978307200;
        return plist_new_date(int32_t(secs), 0);
    }
    case QMetaType::QVariantList: {
        plist_t a = plist_new_array();
        for (const QVariant& e : v.toList())
            plist_array_append_item(a, toPlist(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        plist_t d = plist_new_dict();
        const QVariantMap m = v.toMap();
        for (auto it = m.constBegin(); it != m.constEnd(); ++it)
            plist_dict_set_item(d, it.key().toUtf8().constData(), toPlist(it.value()));
        return d;
    }
    default:
        return plist_new_string(v.toString().toUtf8().constData());
    }
}

// A property list in XML or binary form.
inline QByteArray plistBytes(const QVariant& root, bool binary)
{
    plist_t node = toPlist(root);
    char* out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node, &out, &length);
    else
        plist_to_xml(node, &out, &length);
    QByteArray bytes(out, qsizetype(length));
    std::free(out);
    plist_free(node);
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A copy of /bin/sleep at the given path, executable.
inline bool copySleep(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral("/bin/sleep"), path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

struct BundleShape {
    QVariantMap info;          // Info.plist content (empty: no Info.plist)
    bool binary = false;       // binary or XML Info.plist
    qint64 payloadBytes = 0;   // size of Contents/Resources/payload
};

// A bundle folder with Contents/Info.plist, Contents/MacOS/<executable> (a
// copy of /bin/sleep; none when the name is empty) and a payload file.
// Returns the executable path.
inline QString makeBundle(const QString& bundlePath, const BundleShape& shape, const QString& executable = QStringLiteral("app"))
{
    QDir().mkpath(bundlePath + QStringLiteral("/Contents"));
    if (!shape.info.isEmpty())
        writeFile(bundlePath + QStringLiteral("/Contents/Info.plist"), plistBytes(shape.info, shape.binary));
    if (shape.payloadBytes > 0)
        writeFile(bundlePath + QStringLiteral("/Contents/Resources/payload"), QByteArray(shape.payloadBytes, 'p'));
    if (executable.isEmpty())
        return QString();
    const QString exe = bundlePath + QStringLiteral("/Contents/MacOS/") + executable;
    copySleep(exe);
    return exe;
}

// A child process that is always ended and reaped.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool start(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        return startWith(program, args, env, false);
    }

    // A program started with SIGTERM blocked (the mask survives exec): a
    // SIGTERM sent to it stays pending, so whether one was sent is read at
    // once with termPending() instead of waited for. SIGKILL still ends it.
    bool startHoldingTerm(const QString& program, const QStringList& args)
    {
        return startWith(program, args, QProcessEnvironment::systemEnvironment(), true);
    }

    bool startWith(const QString& program, const QStringList& args, const QProcessEnvironment& env, bool holdTerm)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(program);
        m_process->setArguments(args);
        m_process->setProcessEnvironment(env);
        if (holdTerm) {
            m_process->setChildProcessModifier([] {
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, SIGTERM);
                ::sigprocmask(SIG_BLOCK, &set, nullptr);
            });
        }
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        m_process->start();
        return m_process->waitForStarted(5000);
    }

    // A program started with SIGTERM ignored (the setting survives exec).
    bool startIgnoringTerm(const QString& program, const QStringList& args)
    {
        QStringList shArgs{QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" \"$@\""), program};
        shArgs += args;
        return start(QStringLiteral("/bin/sh"), shArgs);
    }

    qint32 pid() const { return m_process ? qint32(m_process->processId()) : 0; }
    QProcess* process() const { return m_process.get(); }

    // Waits for the child to end; false at the time-out.
    bool waitEnded(int ms = 5000)
    {
        if (!m_process)
            return true;
        return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(ms);
    }
    bool running() const { return m_process && m_process->state() != QProcess::NotRunning; }

    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

private:
    std::unique_ptr<QProcess> m_process;
};

// The executable the process runs now ("" when unreadable).
inline QString exeOf(qint32 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// Waits (processing events) until a condition holds; false only when it
// still does not after `ms`, a patience meant for a machine under load.
inline bool waitFor(const std::function<bool()>& condition, int ms = 60000)
{
    return QTest::qWaitFor(condition, ms);
}

// Waits until the process runs the given executable (after an exec).
inline bool waitExe(qint32 pid, const QString& exe, int ms = 60000)
{
    return waitFor([&] { return exeOf(pid) == exe; }, ms);
}

// Waits until a process started now would carry a later start time than
// the process `pid` (the system keeps start times in clock ticks, since
// boot): a process made on a reused pid within the same tick would look
// the same, which no program on a real machine can bring about but a test
// that hands a pid out again at once could.
inline bool waitPastStartTick(qint32 pid)
{
    const QList<QByteArray> fields = statFieldsAfterName(pid);
    if (fields.size() < 20)
        return false;
    bool ok = false;
    const qulonglong started = fields.at(19).toULongLong(&ok); // field 22: start time in ticks
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (!ok || hz <= 0)
        return false;
    return waitFor([&] {
        struct timespec now {};
        ::clock_gettime(CLOCK_BOOTTIME, &now);
        const qulonglong ticks = qulonglong(now.tv_sec) * qulonglong(hz) + qulonglong(now.tv_nsec) / (1000000000ULL / qulonglong(hz));
        return ticks > started + 1;
    });
}

// The row of a scan's items (processes, running applications) for a pid.
template <typename Item>
std::optional<Item> itemWithPid(const QList<Item>& items, qint32 pid)
{
    for (const Item& item : items) {
        if (item.pid == pid)
            return item;
    }
    return std::nullopt;
}

} // namespace AppTest
