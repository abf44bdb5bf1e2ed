// Display texts and the one-click rule of the application and process
// records.
#include "model/AppRecords.h"
#include "support/FixtureHome.h"

#include <QDateTime>
#include <QtTest>

// Table-driven checks of the text and rule methods on InstalledApp, RunningAppItem and
// ProcessPortItem, and of the counts that their scan result types derive. Each _data slot fills
// rows that the slot of the same name fetches. Rows that mention $HOME are rewritten by withHome
// to the folder of a fresh FixtureHome, so home-relative rules run against a real path. Duration
// rows pass the clock in; only one check reads the live clock, and it uses a whole-second gap.
class TestAppRecords : public QObject {
    Q_OBJECT

private slots:
    void installedAppDisplay_data();
    void installedAppDisplay();
    void installedAppStatus_data();
    void installedAppStatus();
    void durationText_data();
    void durationText();
    void durationTextAgainstTheClock();
    void launchTimeText();
    void percentTexts_data();
    void percentTexts();
    void portsText_data();
    void portsText();
    void oneClickTerminable_data();
    void oneClickTerminable();
    void criticalNamesAreLowerCase();
    void resultCounts();
};

// Rows may name the fixture home as "$HOME"; it is replaced at run time.
static QString withHome(QString text, const QString& home)
{
    // replace rewrites every occurrence, so "$HOMEX" becomes the home path followed by X. That is
    // a sibling folder whose name only starts with the home's name.
    return text.replace(QStringLiteral("$HOME"), home);
}

void TestAppRecords::installedAppDisplay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("display");

    QTest::newRow("system folder") << "/Applications/Foo.app" << "/Applications/Foo.app";
    QTest::newRow("home applications") << "$HOME/Applications/Bar.app" << "~/Applications/Bar.app";
    // The home itself is not shortened to a tilde; the rows show that only paths below it are.
    QTest::newRow("home itself") << "$HOME" << "$HOME";
    // A path that shares the home as a plain string prefix keeps its full form, so the rule needs
    // a separator after the home.
    QTest::newRow("sibling of home") << "$HOMEX/Baz.app" << "$HOMEX/Baz.app";
}

void TestAppRecords::installedAppDisplay()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QFETCH(QString, path);
    QFETCH(QString, display);

    const InstalledApp app(withHome(path, home.path()), QStringLiteral("X"), std::nullopt,
                           std::nullopt, 0, false, false);
    QCOMPARE(app.display(home.path()), withHome(display, home.path()));
    // The id of an installed app is its path.
    QCOMPARE(app.id(), app.path);
}

void TestAppRecords::installedAppStatus_data()
{
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<bool>("holding");    // holds a protected place
    QTest::addColumn<bool>("isRunning");
    // "-" marks rows where statusText must return nullopt rather than a string.
    QTest::addColumn<QString>("status");   // "-" for absent

    QTest::newRow("protected and running") << true << false << true << " 系统";
    QTest::newRow("protected") << true << false << false << " 系统";
    // Holding a protected place switches a protected app to the other status text. Being protected
    // takes precedence over running in every row.
    QTest::newRow("holding a protected place, running") << true << true << true << " 受保护";
    QTest::newRow("running") << false << false << true << " 运行中";
    QTest::newRow("neither") << false << false << false << "-";
}

void TestAppRecords::installedAppStatus()
{
    QFETCH(bool, isProtected);
    QFETCH(bool, holding);
    QFETCH(bool, isRunning);
    QFETCH(QString, status);

    InstalledApp app(QStringLiteral("/Applications/A.app"), QStringLiteral("A"),
                     QStringLiteral("com.example.a"), std::nullopt, 1, isProtected, isRunning);
    // holdsProtectedPlace is set after construction because this constructor takes no argument for
    // it.
    app.holdsProtectedPlace = holding;
    const auto text = app.statusText();
    if (status == QLatin1String("-"))
        QVERIFY(!text.has_value());
    else
        QCOMPARE(text.value(), status);
    // canDelete is the inverse of isProtected in every row, whether or not the app is running or
    // holding a place.
    QCOMPARE(app.canDelete(), !isProtected);
}

void TestAppRecords::durationText_data()
{
    QTest::addColumn<qint64>("msAgo");
    QTest::addColumn<QString>("text");

    // Seconds are cut, not rounded: 59 900 ms shows as 59 seconds.
    QTest::newRow("59.9 s") << 59900LL << "59 秒";
    QTest::newRow("60 s") << 60000LL << "1 分 0 秒";
    QTest::newRow("75 s") << 75000LL << "1 分 15 秒";
    QTest::newRow("3599 s") << 3599000LL << "59 分 59 秒";
    QTest::newRow("3600 s") << 3600000LL << "1 小时 0 分";
    // From one hour up, the seconds are dropped without rounding the minutes: 2 h 5 min 59 s shows
    // 5 minutes, not 6.
    QTest::newRow("2 h 5 min 59 s") << (2 * 3600 + 5 * 60 + 59) * 1000LL << "2 小时 5 分";
    // Hours are not rolled into days: 30 hours stays 30 hours.
    QTest::newRow("30 h") << 30 * 3600 * 1000LL << "30 小时 0 分";
    // A launch date in the future shows 0 seconds, however far ahead it is.
    QTest::newRow("0.5 s in the future") << -500LL << "0 秒";
    QTest::newRow("1 h in the future") << -3600000LL << "0 秒";
}

void TestAppRecords::durationText()
{
    QFETCH(qint64, msAgo);
    // now is read once and also passed to durationText, so the gap is exactly msAgo however long
    // the run takes.
    const QDateTime now = QDateTime::currentDateTime();
    const RunningAppItem app(1, QStringLiteral("A"), std::nullopt, std::nullopt,
                             now.addMSecs(-msAgo), ActivationPolicy::regular, false);
    QTEST(app.durationText(now), "text");
}

void TestAppRecords::durationTextAgainstTheClock()
{
    RunningAppItem app(1, QStringLiteral("A"), std::nullopt, std::nullopt, std::nullopt,
                       ActivationPolicy::accessory, false);
    // With no launch date, the text is an em dash.
    QCOMPARE(app.durationText(), QStringLiteral("—"));
    app.launchDate = QDateTime::currentDateTime().addSecs(-125);
    // Without an argument, durationText reads the clock itself. 125 s gives 2 minutes 5 seconds
    // unless a whole second passes between the two clock reads.
    QCOMPARE(app.durationText(), QStringLiteral("2 分 5 秒"));
}

void TestAppRecords::launchTimeText()
{
    RunningAppItem app(7, QStringLiteral("A"), std::nullopt, std::nullopt, std::nullopt,
                       ActivationPolicy::regular, true);
    QCOMPARE(app.launchTimeText(), QStringLiteral("—"));
    QCOMPARE(app.id(), 7);
    // With the last constructor flag set to true, canTerminate is false.
    QVERIFY(!app.canTerminate());

    const QDateTime local(QDate(2024, 3, 5), QTime(7, 8, 9));
    app.launchDate = local;
    // The launch time is shown as month-day and 24-hour time, without the year.
    QCOMPARE(app.launchTimeText(), QStringLiteral("03-05 07:08:09"));
    // A date held in UTC is shown in local time.
    app.launchDate = local.toUTC();
    // toUTC keeps the same instant, so the local-time text must not change.
    QCOMPARE(app.launchTimeText(), QStringLiteral("03-05 07:08:09"));
}

void TestAppRecords::percentTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("12.345") << 12.345 << "12.3%";
    QTest::newRow("zero") << 0.0 << "0.0%";
    // One decimal place: 99.96 rounds to 100.0, and values above 100 are not capped.
    QTest::newRow("rounds up") << 99.96 << "100.0%";
    QTest::newRow("above 100") << 250.04 << "250.0%";
    // An exact half goes to the even digit, as printf writes it.
    QTest::newRow("tie down to even") << 0.25 << "0.2%";
    // 0.25 and 0.75 are exact in binary, so these rows really reach the tie rule and give 0.2 and
    // 0.8.
    QTest::newRow("tie up to even") << 0.75 << "0.8%";
}

void TestAppRecords::percentTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Each item sets only one of the two numbers, so cpuText and memText are each checked on their
    // own with the same format.
    const ProcessPortItem cpuOnly(1, QStringLiteral("p"), value, 0, QString(), {}, false, false);
    QCOMPARE(cpuOnly.cpuText(), text);
    const ProcessPortItem memOnly(1, QStringLiteral("p"), 0, value, QString(), {}, false, false);
    QCOMPARE(memOnly.memText(), text);
}

void TestAppRecords::portsText_data()
{
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << QList<int>{} << "—";
    QTest::newRow("one") << QList<int>{8080} << "8080";
    // Ports keep their list order and are not sorted.
    QTest::newRow("two in list order") << QList<int>{5432, 80} << "5432, 80";
    QTest::newRow("large numbers") << QList<int>{12345, 65535, 1} << "12345, 65535, 1";
}

void TestAppRecords::portsText()
{
    QFETCH(QList<int>, ports);
    const ProcessPortItem item(1, QStringLiteral("p"), 0, 0, QString(), ports, false, false);
    QTEST(item.portsText(), "text");
}

void TestAppRecords::oneClickTerminable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<bool>("offered");

    const QString app = QStringLiteral("/Applications/Foo.app/Contents/MacOS/Foo");
    QTest::newRow("app bundle") << "Foo" << app << false << true;
    QTest::newRow("protected app bundle") << "Foo" << app << true << false;
    QTest::newRow("Finder") << "Finder" << app << false << false;
    // Critical names match regardless of case: FINDER is refused like Finder, even with an
    // accepted app bundle path.
    QTest::newRow("FINDER") << "FINDER" << app << false << false;
    // A critical name is refused even when it runs from an otherwise accepted folder such as
    // /opt/homebrew/bin.
    QTest::newRow("mds_stores") << "mds_stores" << "/opt/homebrew/bin/x" << false << false;
    QTest::newRow("usr sbin") << "tool" << "/usr/sbin/tool -x" << false << false;
    QTest::newRow("system bundle") << "X" << "/System/Library/X.app/Contents/MacOS/X" << false
                                   << false;
    QTest::newRow("library core services")
        << "x" << "/Library/CoreServices/x" << false << false;
    QTest::newRow("library app bundle")
        << "foo" << "/Library/Foo.app/Contents/MacOS/foo" << false << true;
    // Under /Library, only a path inside an .app bundle is offered. CoreServices and plain folders
    // are not.
    QTest::newRow("library plain") << "foo" << "/Library/foo/bin/foo" << false << false;
    QTest::newRow("homebrew with arguments")
        << "node" << "/opt/homebrew/bin/node server.js --port 3000" << false << true;
    QTest::newRow("usr local") << "redis" << "/usr/local/bin/redis-server" << false << true;
    QTest::newRow("tmp") << "tool" << "/tmp/tool" << false << false;
    // Only absolute paths under accepted prefixes are offered: relative commands, /tmp, and empty
    // or blank text are refused.
    QTest::newRow("relative") << "node" << "node server.js" << false << false;
    QTest::newRow("empty") << "x" << "" << false << false;
    QTest::newRow("blank") << "x" << "  \n\t " << false << false;
    // Surrounding whitespace is trimmed, and arguments after the executable path do not stop the
    // offer.
    QTest::newRow("surrounding blanks")
        << "node" << "\n  /opt/homebrew/bin/node  a " << false << true;
    // The command is cut at its first space, which leaves "/Volumes/My"; that path is not offered.
    QTest::newRow("cut at a space")
        << "x" << "/Volumes/My Disk/Tool.app/Contents/MacOS/x" << false << false;
    QTest::newRow("home tool") << "t" << "$HOME/bin/t" << false << true;
    QTest::newRow("home applications")
        << "t" << "$HOME/Applications/T/t" << false << true;
    QTest::newRow("home sibling") << "t" << "$HOMEX/bin/t" << false << false;
    // Paths below the home are offered, but the home itself and a sibling that shares its name as
    // a prefix are not.
    QTest::newRow("home itself") << "t" << "$HOME" << false << false;
}

void TestAppRecords::oneClickTerminable()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QFETCH(QString, name);
    QFETCH(QString, args);
    QFETCH(bool, isProtected);

    const ProcessPortItem item(42, name, 1.0, 1.0, withHome(args, home.path()), {}, false,
                               isProtected);
    QTEST(item.oneClickTerminable(home.path()), "offered");
}

void TestAppRecords::criticalNamesAreLowerCase()
{
    const QSet<QString>& names = ProcessPortItem::criticalNames();
    // The set holds exactly 37 names, and every one is lower case.
    QCOMPARE(names.size(), 37);
    for (const QString& name : names)
        QCOMPARE(name, name.toLower());
    QVERIFY(names.contains(QStringLiteral("kernel_task")));
    QVERIFY(names.contains(QStringLiteral("backupd")));
}

void TestAppRecords::resultCounts()
{
    const InstalledAppScanResult installed{
        .count = 9, .totalBytes = 999,
        .items = {InstalledApp(QStringLiteral("/Applications/A.app"), QStringLiteral("A"), std::nullopt,
                      std::nullopt, 1, true, false),
         InstalledApp(QStringLiteral("/Applications/B.app"), QStringLiteral("B"), std::nullopt,
                      std::nullopt, 1, false, true),
         InstalledApp(QStringLiteral("/Applications/C.app"), QStringLiteral("C"), std::nullopt,
                      std::nullopt, 1, false, false)},
        .runningCount = 1, .protectedCount = 1, .permissionErrors = 0};
    // deletableCount counts the items that are not protected: B and C, which makes 2 of 3.
    QCOMPARE(installed.deletableCount(), 2);
    QCOMPARE(installed.count, 9);   // as passed, not derived from items

    const AppUsageScanResult apps{
        .items = {RunningAppItem(1, QStringLiteral("a"), QStringLiteral("com.apple.a"), std::nullopt,
                        std::nullopt, ActivationPolicy::regular, true),
         RunningAppItem(2, QStringLiteral("b"), QStringLiteral("org.b"), std::nullopt,
                        std::nullopt, ActivationPolicy::regular, false)},
        .protectedCount = 1, .systemCount = 1};
    QCOMPARE(apps.count(), 2);
    // terminableCount leaves out the item whose last constructor flag is true, so 1 of the 2
    // counts.
    QCOMPARE(apps.terminableCount(), 1);

    const MonitorScanResult monitor{
        .items = {ProcessPortItem(1, QStringLiteral("a"), 0, 0, QString(), {1, 2}, false, false)},
        .protectedCount = 0, .aiCount = 0, .portCount = 2};
    // count() comes from the items, which is one here.
    QCOMPARE(monitor.count(), 1);
}

QTEST_GUILESS_MAIN(TestAppRecords)
#include "tst_app_records.moc"
