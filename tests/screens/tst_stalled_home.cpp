// The window never waits on a file: with the home folder on a file system
// that stops answering (the tests' own stalling FUSE, as NFS or sshfs when
// the network drops), previewing a file whose lookup stalls, or a PDF
// whose reads past its first 128 KiB stall (its page helper is then held
// in the kernel, killed or not), or opening the home screen and the
// whitelist pane while the program's own settings file stalls (its
// folder's lookup does), leaves the event loop turning, and
// closing the window ends the program within a second. One thing no
// program can do is end a thread of its own that waits in a request the
// file system has already taken (the kernel holds it until the answer
// comes, whatever signal it gets): then the program's main thread ends
// within the second, nothing is shown any more, and the process is gone
// as soon as the file system answers. Each case runs the real window in
// a child (stalled_home_probe), in the test's own mount namespace. Needs
// /dev/fuse, the daemon and the right to mount; skips without them.

#include "support/FixtureHome.h"
#include "support/FuseMount.h"
#include "support/MountedHome.h"
#include "support/ProcessState.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

class TestStalledHome : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString noFuse = FuseMount::enterOwnNamespace();
        if (!noFuse.isEmpty())
            QSKIP(qPrintable(noFuse));
    }

    void windowTurnsAndQuitsOnAStalledFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lookup stalls") << QStringLiteral("stall-attr.pdf");
        QTest::newRow("reads past 128 KiB stall") << QStringLiteral("stall-read.pdf");
        // The settings (card order, whitelist) in a folder whose lookup
        // stalls.
        QTest::newRow("settings file stalls") << QString();
    }

    void windowTurnsAndQuitsOnAStalledFile()
    {
        QFETCH(QString, name);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString source = home.filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(source + QStringLiteral("/.config")));
        // A PDF mark, then more than the first 128 KiB.
        QVERIFY(!home.makeFileWithContent(QStringLiteral("source/") + name,
                                          "%PDF-1.7\n" + QByteArray(600 * 1024, 'x') + "\n%%EOF\n")
                     .isEmpty());
        const QString root = home.filePath(QStringLiteral("fuse"));
        FuseMount mount;
        const QString reason = mount.setUpOwn(QStringLiteral("stalling_fuse"), source, root);
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        MountedHome::pointHomeAt(root);
        const bool settings = name.isEmpty();
        if (settings) {
            // The program's settings folder leads to a folder whose lookup
            // stalls (the rest of ~/.config answers: the toolkit reads
            // there at start; and the stalled lookup holds its folder, in
            // which no other name can be looked up meanwhile).
            QVERIFY(QDir().mkpath(source + QStringLiteral("/.place/stall-attr-settings")));
            QVERIFY(!home.makeFileWithContent(QStringLiteral("source/.place/stall-attr-settings/defaults.json"),
                                              R"({"homeEntriesOrder": ["回收站"], "deepCleanWhiteListPaths": ["~/keep"]})")
                         .isEmpty());
            QVERIFY(QFile::link(QStringLiteral("../.place/stall-attr-settings"), source + QStringLiteral("/.config/sweepbarrow")));
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/stalled_home_probe"),
                    {settings ? QStringLiteral("--settings") : root + QLatin1Char('/') + name});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        QByteArray said;
        QElapsedTimer sinceClose;
        QDeadlineTimer patience(15000);
        while (!said.contains("closing\n") && !patience.hasExpired() && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            said += child.readAllStandardOutput();
        }
        // Ended: the process is gone, or its main thread is (a zombie
        // leader: only a thread the file system holds is left).
        qint64 quitting = -1;
        if (said.contains("closing\n")) {
            sinceClose.start();
            const qint64 pid = child.processId();
            while (sinceClose.elapsed() < 5000) {
                if (child.waitForFinished(5) || processState(pid) == 'Z') {
                    quitting = sinceClose.elapsed();
                    break;
                }
            }
        }
        said += child.readAllStandardOutput();
        // Whatever happened, the file system answers now: nothing it held
        // stays held, and the process is gone.
        QVERIFY(!home.makeFileWithContent(QStringLiteral("source/.release"), "").isEmpty());
        const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(10000);
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }

        QVERIFY2(said.contains("closing\n"), "the window froze on the stalled file");
        if (settings) {
            // The default order (five cards, no one-click card) until the
            // stored one is read; the pane says it is reading.
            QVERIFY2(said.contains("home 5\n"), said.constData());
            QVERIFY2(said.contains("whitelist loading\n"), said.constData());
        }
        QVERIFY2(QFile::exists(source + QStringLiteral("/.stalled")), "the file system did not stall");
        const QByteArray late = said.mid(said.indexOf("late ") + 5).split('\n').value(0);
        QVERIFY2(late.toLongLong() < 1000, qPrintable(QStringLiteral("the event loop stood still %1 ms").arg(QString::fromLatin1(late))));
        QVERIFY2(quitting >= 0, "quitting waited on the stalled file");
        QVERIFY2(quitting < 1000, qPrintable(QStringLiteral("quitting took %1 ms").arg(quitting)));
        QVERIFY2(ended, "the process outlived the file system's answer");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStalledHome)
#include "tst_stalled_home.moc"
