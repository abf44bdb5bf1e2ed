// The command runner against real child processes: output on both pipes,
// programs that cannot start, time-outs with a real sleep, a script that
// ignores the terminate request, and reaping; a stop that wakes the
// runner, and a killed child held in a stalled FUSE read (the tests'
// own stalling_fuse) that nobody waits for.

#include "support/FixtureHome.h"

#include "support/FuseMount.h"
#include "support/ProcessState.h"

#include "platform/ChildReaper.h"
#include "platform/ProcessRunner.h"
#include "platform/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Platform;

namespace {

// True when this test process has no child left, not even a zombie.
bool noChildrenLeft()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Live (not zombie) processes whose process group is `group` (from /proc).
int membersOfGroup(pid_t group)
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid pgrp ...
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toInt() == group)
            ++count;
    }
    return count;
}

// The voluntary context switches of thread `tid` of this process so far:
// each is one time it went to sleep.
qint64 sleepsOfThread(pid_t tid)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(int(qstrlen("voluntary_ctxt_switches:"))).trimmed().toLongLong();
    }
    return -1;
}

QString writeScript(const FixtureHome& home, const QString& name, const QByteArray& body)
{
    const QString path = home.makeFileWithContent(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestProcessRunner : public QObject {
    Q_OBJECT

private slots:
    void collectsBothOutputsAndExitCode()
    {
        const ProcessResult r = runProcess(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf 'a\\n\\nb\\n'; printf oops >&2; exit 3")}, 10);
        QVERIFY(r.started);
        QVERIFY(!r.timedOut);
        QVERIFY(r.exitedNormally);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.standardOutput, QByteArray("a\n\nb\n"));
        QCOMPARE(r.standardError, QByteArray("oops"));
        QVERIFY(noChildrenLeft());
    }

    void argumentsAreNotInterpreted()
    {
        // Each argument reaches the program as it is: no shell in between.
        const QString tricky = QStringLiteral("$(touch x); `id` 'q' \"w\" * 中文");
        const ProcessResult r = runProcess(QStringLiteral("/usr/bin/printf"), {QStringLiteral("%s|%s"), tricky, QStringLiteral("")}, 10);
        QVERIFY(r.started);
        QCOMPARE(QString::fromUtf8(r.standardOutput), tricky + QStringLiteral("|"));
    }

    void largeOutputOnBothPipesDoesNotStall()
    {
        // Far more than a pipe holds, on both outputs at once.
        const ProcessResult r = runProcess(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("head -c 1000000 /dev/zero >&2 & head -c 3000000 /dev/zero; wait")}, 20);
        QVERIFY(r.started);
        QVERIFY(!r.timedOut);
        QCOMPARE(r.standardOutput.size(), 3000000);
        QCOMPARE(r.standardError.size(), 1000000);
        QVERIFY(noChildrenLeft());
    }

    void endlessOutputIsCappedAndStillTimesOut()
    {
        QElapsedTimer timer;
        timer.start();
        const ProcessResult r = runProcess(QStringLiteral("/usr/bin/yes"), {}, 0.3, 1024 * 1024);
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY(r.outputTruncated);
        QCOMPARE(r.standardOutput.size(), 1024 * 1024);
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(noChildrenLeft());
    }

    void standardInputIsEmpty()
    {
        QElapsedTimer timer;
        timer.start();
        const ProcessResult r = runProcess(QStringLiteral("/bin/cat"), {}, 10);
        QVERIFY(r.started && !r.timedOut);
        QVERIFY(r.standardOutput.isEmpty());
        QVERIFY(timer.elapsed() < 5000);
    }

    void programThatCannotStart()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString notExecutable = home.makeFileWithContent(QStringLiteral("plain.txt"), "echo hi\n");
        for (const QString& program : {home.filePath(QStringLiteral("missing-tool")), notExecutable, QString()}) {
            const ProcessResult r = runProcess(program, {}, 5);
            QVERIFY(!r.started);
            QVERIFY(!r.timedOut);
            QVERIFY(r.standardOutput.isEmpty());
        }
        QVERIFY(noChildrenLeft());
    }

    void sleepPastItsTimeOutIsTerminatedAndReaped()
    {
        QElapsedTimer timer;
        timer.start();
        const ProcessResult r = runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("20")}, 0.3);
        const qint64 elapsed = timer.elapsed();
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY2(elapsed >= 300 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        QVERIFY(!r.exitedNormally);
        QCOMPARE(r.exitSignal, SIGTERM);
        QVERIFY(noChildrenLeft());
    }

    void scriptIgnoringTerminateIsKilledAfterTheGrace()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        // The shell and the sleeps it starts ignore SIGTERM; it prints its
        // pid (the process group) before it loops.
        const QString script = writeScript(home, QStringLiteral("stubborn.sh"),
            "trap '' TERM\necho $$\nwhile :; do sleep 0.05; done\n");
        QElapsedTimer timer;
        timer.start();
        const ProcessResult r = runProcess(script, {}, 0.4);
        const qint64 elapsed = timer.elapsed();
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY2(elapsed >= 400 + terminateGraceMilliseconds - 20 && elapsed < 4000,
                 qPrintable(QString::number(elapsed)));
        QCOMPARE(r.exitSignal, SIGKILL);
        // Output written before the time-out was still collected.
        const pid_t pid = pid_t(r.standardOutput.trimmed().toInt());
        QVERIFY(pid > 0);
        QVERIFY(noChildrenLeft());
        QCOMPARE(::kill(pid, 0), -1);
        // Nothing of its group lingers (the sleeps it started are gone too).
        QTRY_COMPARE_WITH_TIMEOUT(membersOfGroup(pid), 0, 2000);
    }

    void withoutTimeOutWaitsToTheEnd_data()
    {
        QTest::addColumn<bool>("throughToolRunner");
        QTest::newRow("runner, no time-out") << false;
        QTest::newRow("system tool (ps, lsof)") << true;
    }

    // No time-out: a program that runs longer than any of the callers'
    // time-outs' minimum is waited for, and all its output is kept.
    void withoutTimeOutWaitsToTheEnd()
    {
        const QStringList args = {QStringLiteral("-c"), QStringLiteral("sleep 1.3; echo late; echo noise >&2")};
        QElapsedTimer timer;
        timer.start();
        QByteArray output;
        if (QFETCH(bool, throughToolRunner); throughToolRunner) {
            const std::optional<QByteArray> out = runToolOutput(QStringLiteral("/bin/sh"), args);
            QVERIFY(out);
            output = *out;
        } else {
            const ProcessResult r = runProcess(QStringLiteral("/bin/sh"), args, ProcessOptions{});
            QVERIFY(r.started);
            QVERIFY(!r.timedOut);
            QVERIFY(r.exitedNormally);
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.standardError, QByteArray("noise\n"));
            output = r.standardOutput;
        }
        QVERIFY2(timer.elapsed() >= 1300, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(output, QByteArray("late\n"));
        QVERIFY(noChildrenLeft());
    }

    // A system tool runs with the numeric locale "C" (LC_ALL moved to
    // LC_CTYPE), and one that cannot start gives nothing.
    void systemToolEnvironmentAndStartFailure()
    {
        qputenv("LC_ALL", "zh_CN.UTF-8");
        qputenv("LC_NUMERIC", "de_DE.UTF-8");
        const std::optional<QByteArray> out = runToolOutput(QStringLiteral("/usr/bin/env"), {});
        qunsetenv("LC_ALL");
        qunsetenv("LC_NUMERIC");
        QVERIFY(out);
        const QList<QByteArray> lines = out->split('\n');
        QVERIFY(lines.contains("LC_NUMERIC=C"));
        QVERIFY(lines.contains("LC_CTYPE=zh_CN.UTF-8"));
        QVERIFY(!lines.contains("LC_ALL=zh_CN.UTF-8"));
        QVERIFY(!lines.contains("LC_NUMERIC=de_DE.UTF-8"));
        QVERIFY(!runToolOutput(QStringLiteral("/nonexistent/tool"), {}));
        QVERIFY(!runToolOutput(QString(), {}));
        QVERIFY(noChildrenLeft());
    }

    // An output handed to a file of the caller's lands there, also when the
    // program is ended at its time-out; the start error is told.
    void outputIntoCallersFiles()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QByteArray outPath = QFile::encodeName(home.filePath(QStringLiteral("out.txt")));
        const int fd = ::open(outPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ProcessOptions options;
        options.timeoutSeconds = 0.3;
        options.standardOutputFd = fd;
        const ProcessResult r = runProcess(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo first; echo err >&2; exec sleep 20")}, options);
        ::close(fd);
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY(r.standardOutput.isEmpty());
        QCOMPARE(r.standardError, QByteArray("err\n"));
        QFile written(QFile::decodeName(outPath));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("first\n"));
        QVERIFY(noChildrenLeft());

        const ProcessResult missing = runProcess(home.filePath(QStringLiteral("missing")), {}, ProcessOptions{});
        QVERIFY(!missing.started);
        QCOMPARE(missing.startError, ENOENT);
    }

    // A caller's open file is the program's input, and the caller hears
    // its pid once it runs.
    void inputFromCallersFile()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString path = home.makeFileWithContent(QStringLiteral("in.txt"), "line one\nline two\n");
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        pid_t seen = 0;
        ProcessOptions options;
        options.timeoutSeconds = 10;
        options.standardInputFd = fd;
        options.started = [&seen](pid_t pid) { seen = pid; };
        const ProcessResult r = runProcess(QStringLiteral("/bin/cat"), {}, options);
        ::close(fd);
        QVERIFY(r.started && !r.timedOut && !r.stopped);
        QCOMPARE(r.standardOutput, QByteArray("line one\nline two\n"));
        QVERIFY(seen > 0);
        QVERIFY(noChildrenLeft());
    }

    // A program whose caller stops it is killed without the grace a
    // time-out gives, and reaped.
    void stoppedProgramIsKilledAtOnce()
    {
        const Platform::ScanStop stop = Platform::ScanStop::make();
        ProcessOptions options;
        options.timeoutSeconds = 20;
        options.stop = stop;
        options.started = [stop](pid_t) {
            std::thread([stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                stop.requestStop();
            }).detach();
        };
        const ProcessResult r = runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("20")}, options);
        QVERIFY(r.started);
        QVERIFY(r.stopped);
        QVERIFY(!r.timedOut);
        QVERIFY(!r.exitedNormally);
        QCOMPARE(r.exitSignal, SIGKILL);
        QVERIFY(noChildrenLeft());
    }

    // The runner sleeps while the program runs quietly: it looks at
    // nothing now and then (its thread goes to sleep about once in a
    // third of a second), so it is the stop itself that wakes it; it then
    // kills and collects the program.
    void stopWakesTheSleepingRunner()
    {
        const Platform::ScanStop stop = Platform::ScanStop::make();
        std::promise<pid_t> runnerThread;
        std::promise<void> childStarted;
        ProcessOptions options;
        options.stop = stop;
        options.started = [&childStarted](pid_t) { childStarted.set_value(); };
        std::future<ProcessResult> done = std::async(std::launch::async, [&] {
            runnerThread.set_value(pid_t(::syscall(SYS_gettid)));
            return runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, options);
        });
        const pid_t tid = runnerThread.get_future().get();
        childStarted.get_future().wait();
        QThread::msleep(50); // into its wait
        const qint64 before = sleepsOfThread(tid);
        QThread::msleep(300);
        const qint64 after = sleepsOfThread(tid);
        QVERIFY(before >= 0 && after >= 0);
        QVERIFY2(after - before <= 1, qPrintable(QStringLiteral("woke %1 times while idle").arg(after - before)));
        stop.requestStop();
        QVERIFY(done.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        const ProcessResult r = done.get();
        QVERIFY(r.started && r.stopped && !r.timedOut && !r.collectedLater);
        QCOMPARE(r.exitSignal, SIGKILL);
        QVERIFY(noChildrenLeft());
    }

    // A program killed while it waits in a read that its file system does
    // not answer stays in the kernel (state D) until it is answered: the
    // runner returns without it, and it is collected once it ends.
    void killedChildHeldInAStalledReadIsNotWaitedFor()
    {
        const QString noFuse = FuseMount::enterOwnNamespace();
        if (!noFuse.isEmpty())
            QSKIP(qPrintable(noFuse));
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString source = home.filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(source));
        QVERIFY(!home.makeFileWithContent(QStringLiteral("source/stall-read.bin"), QByteArray(1024 * 1024, 'x')).isEmpty());
        const QString root = home.filePath(QStringLiteral("fuse"));
        FuseMount mount;
        const QString reason = mount.setUpOwn(QStringLiteral("stalling_fuse"), source, root);
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));

        const Platform::ScanStop stop = Platform::ScanStop::make();
        std::atomic<pid_t> child{0};
        ProcessOptions options;
        options.stop = stop;
        options.timeoutSeconds = 60;
        options.started = [&child](pid_t pid) { child = pid; };
        std::future<ProcessResult> done = std::async(std::launch::async, [&] {
            return runProcess(QStringLiteral("/bin/cat"), {root + QStringLiteral("/stall-read.bin")}, options);
        });
        // The first 128 KiB come; the read past them stalls.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(source + QStringLiteral("/.stalled")), 10000);
        QThread::msleep(50);
        stop.requestStop();
        const bool returned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        const char state = processState(child);
        // Whatever happened, the read is answered now (the child can end).
        QVERIFY(home.makeFileWithContent(QStringLiteral("source/.release"), "").size() > 0);
        QVERIFY2(returned, "the runner waited for a child held in the kernel");
        const ProcessResult r = done.get();
        QVERIFY(r.started && r.stopped);
        QVERIFY(r.standardOutput.size() >= 128 * 1024);
        QVERIFY2(r.collectedLater, qPrintable(QStringLiteral("the killed child was collected at once (state %1)").arg(state)));
        QCOMPARE(state, 'D');
        QCOMPARE(r.exitSignal, SIGKILL);
        // Once answered, it ends and the background reaper collects it.
        QTRY_COMPARE_WITH_TIMEOUT(Platform::childrenAwaitingReap(), 0, 10000);
        QCOMPARE(processState(child), char(0));
        mount.takeDown();
        QVERIFY(noChildrenLeft());
    }

    // Given no grace, a program past its time-out is killed, not asked.
    void noGraceKillsAtTheTimeOut()
    {
        ProcessOptions options;
        options.timeoutSeconds = 0.3;
        options.terminateGraceMs = 0;
        const ProcessResult r = runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("20")}, options);
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY(!r.stopped);
        QCOMPARE(r.exitSignal, SIGKILL);
        QVERIFY(noChildrenLeft());
    }

    void descendantHoldingThePipeDoesNotBlock()
    {
        // The child exits at once; a background sleep keeps the pipe open.
        QElapsedTimer timer;
        timer.start();
        const ProcessResult r = runProcess(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo done; sleep 2 &")}, 10);
        QVERIFY(r.started && !r.timedOut);
        QCOMPARE(r.standardOutput, QByteArray("done\n"));
        QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(noChildrenLeft());
    }

    void callableFromManyThreads()
    {
        std::vector<std::thread> threads;
        std::vector<QByteArray> outputs(6);
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back([i, &outputs] {
                outputs[size_t(i)] = runProcess(QStringLiteral("/bin/echo"), {QString::number(i)}, 10).standardOutput;
            });
        }
        for (auto& t : threads)
            t.join();
        for (int i = 0; i < 6; ++i)
            QCOMPARE(outputs[size_t(i)], QByteArray::number(i) + "\n");
        QVERIFY(noChildrenLeft());
    }
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_process_runner.moc"
