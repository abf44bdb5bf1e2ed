// The command runner against real child processes: output on both pipes,
// programs that cannot start, time-outs with a real sleep, a script that
// ignores the terminate request, and reaping.

#include "support/FixtureHome.h"

#include "platform/ProcessRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <cerrno>
#include <sys/wait.h>
#include <thread>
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
