// The one-click scan: its three stages in order, off the main thread, the
// progress reports on the main thread, the stage times and the combined
// result. ps and lsof are the real tools; osascript and launchctl fakes.

#include "engines/MonitorService.h"
#include "engines/OneClickScanner.h"
#include "platform/Platform.h"

#include "support/FixtureHome.h"
#include "tst_sweep_support.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

struct Report {
    double fraction;
    OneClickStage stage;
    bool onMainThread;
};

class TestOneClick : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureHome> home;
    std::optional<SweepTest::Sandbox> sandbox;

    static OneClickScanResult waitFor(QFuture<OneClickScanResult> future)
    {
        QFutureWatcher<OneClickScanResult> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcher<OneClickScanResult>::finished);
        watcher.setFuture(future);
        if (!future.isFinished())
            finished.wait(60000);
        return future.result();
    }

private slots:
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        sandbox.emplace(*home, SweepTest::Sandbox::OwnTmp);
    }
    void cleanup()
    {
        sandbox.reset();
        home.reset();
    }

    void stagesReportInOrderOnTheMainThread()
    {
        home->makeFile(QStringLiteral("Library/Caches/app/blob"), 4096);
        home->makeFile(QStringLiteral("Library/Caches/com.apple.x/blob"), 100);
        SweepTest::writePlist(home->filePath(QStringLiteral("Library/LaunchAgents/com.me.agent.plist")),
                              "<dict><key>Label</key><string>com.me.agent</string></dict>", true);
        SweepTest::writePlist(home->filePath(QStringLiteral("sysroot/Library/LaunchDaemons/d.plist")),
                              "<dict><key>Label</key><string>com.sys.d</string></dict>", false);
        // System Events refuses: the login items are unreadable.
        const auto osa = SweepTest::writeFakeTool(home->filePath(QStringLiteral("fake")), QStringLiteral("osascript"),
                                                  {}, "Not authorised to send Apple events", 1);
        const auto lc = SweepTest::writeFakeTool(home->filePath(QStringLiteral("fake")), QStringLiteral("launchctl"),
                                                 "PID\tStatus\tLabel\n7\t0\tcom.me.agent\n");
        Platform::setToolPathForTesting(Platform::Tool::Osascript, osa.script);
        Platform::setToolPathForTesting(Platform::Tool::Launchctl, lc.script);

        QList<Report> reports;
        QThread* mainThread = QThread::currentThread();
        const QDateTime before = QDateTime::currentDateTime();
        QFuture<OneClickScanResult> future = OneClickScanner::scan([&](double fraction, OneClickStage stage) {
            reports.append({fraction, stage, QThread::currentThread() == mainThread});
        });
        const OneClickScanResult r = waitFor(future);
        const QDateTime after = QDateTime::currentDateTime();
        // Reports are delivered later, through the event loop.
        QTRY_COMPARE(reports.size(), 4);
        // Every report was posted before the scan finished: with the
        // posted events handled, none is left to come.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 4);

        const QList<std::pair<double, OneClickStage>> expected = {
            {0.05, OneClickStage::cache}, {0.35, OneClickStage::process},
            {0.72, OneClickStage::autostart}, {1.0, OneClickStage::finished}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(reports.at(i).fraction, expected.at(i).first);
            QCOMPARE(reports.at(i).stage, expected.at(i).second);
            QVERIFY(reports.at(i).onMainThread);
        }

        // Caches.
        QCOMPARE(r.cache.count, 2);
        QCOMPARE(r.cache.items.at(0).name, QStringLiteral("app"));
        QCOMPARE(r.cleanableCacheItems().size(), 1);
        QCOMPARE(r.cacheReclaimable(), 4096);
        // Processes: the monitor's items in its order (highest CPU first);
        // this test process is among them.
        QVERIFY(!r.processes.isEmpty());
        bool self = false;
        for (int i = 0; i < r.processes.size(); ++i) {
            if (i > 0)
                QVERIFY(r.processes.at(i - 1).cpu >= r.processes.at(i).cpu);
            self = self || r.processes.at(i).pid == qint32(QCoreApplication::applicationPid());
        }
        QVERIFY(self);
        // Autostart: launchd items despite unreadable login items.
        QVERIFY(r.autostart.loginItemsUnreadable);
        QCOMPARE(r.autostart.items.size(), 2);
        QCOMPARE(r.autostart.items.at(0).label, QStringLiteral("com.me.agent"));
        QVERIFY(r.autostart.items.at(0).isEnabled);
        QCOMPARE(r.autostart.items.at(1).source, AutostartSource::systemDaemon);
        QCOMPARE(SweepTest::calls(osa).size(), 1);

        // Times.
        QVERIFY(r.cacheElapsed >= 0 && r.processElapsed > 0 && r.autostartElapsed > 0);
        QVERIFY(r.totalElapsed >= r.cacheElapsed + r.processElapsed + r.autostartElapsed);
        QVERIFY(r.finishedAt >= before);
        QVERIFY(r.finishedAt <= after);
        QVERIFY(before.msecsTo(after) >= qint64(r.totalElapsed * 1000) - 1);
    }

    void reportsForAGoneContextAreDropped()
    {
        auto* context = new QObject;
        int calls = 0;
        QFuture<OneClickScanResult> future =
            OneClickScanner::scan([&](double, OneClickStage) { ++calls; }, context);
        // The screen goes away before any report is delivered.
        delete context;
        waitFor(future);
        // Every report was posted before the scan finished.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void withoutCallbackStillReturnsAResult()
    {
        home->makeFile(QStringLiteral("Library/Caches/x"), 10);
        const OneClickScanResult r = waitFor(OneClickScanner::scan(nullptr));
        QCOMPARE(r.cache.count, 1);
        QVERIFY(r.autostart.loginItemsUnreadable); // no osascript on this system
    }
};

QTEST_GUILESS_MAIN(TestOneClick)
#include "tst_one_click.moc"
