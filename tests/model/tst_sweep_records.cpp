// Risk levels, privacy findings, autostart items and the one-click result.
#include "model/SweepRecords.h"
#include "support/FixtureHome.h"

#include <QtTest>
#include <algorithm>

class TestSweepRecords : public QObject {
    Q_OBJECT

private slots:
    void riskLevelOrdering();
    void rawValueRoundTrips_data();
    void rawValueRoundTrips();
    void autostartSourceCases();
    void categoryText_data();
    void categoryText();
    void privacyCounts();
    void autostartTexts_data();
    void autostartTexts();
    void autostartCounts();
    void oneClickSelections();
    void oneClickOnlyProtectedCache();
    void oneClickTexts_data();
    void oneClickTexts();
};

void TestSweepRecords::riskLevelOrdering()
{
    QVERIFY(RiskLevel::high > RiskLevel::medium);
    QVERIFY(RiskLevel::medium > RiskLevel::low);
    QVERIFY(RiskLevel::low < RiskLevel::high);
    QCOMPARE(score(RiskLevel::high), 3);
    QCOMPARE(score(RiskLevel::medium), 2);
    QCOMPARE(score(RiskLevel::low), 1);

    QList<PrivacyRiskItem> items;
    for (RiskLevel level : {RiskLevel::low, RiskLevel::high, RiskLevel::medium, RiskLevel::high,
                            RiskLevel::low}) {
        items << PrivacyRiskItem(QStringLiteral("credential"), level, QStringLiteral("/p"),
                                 QString(), QString(), false);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const PrivacyRiskItem& a, const PrivacyRiskItem& b) {
                         return a.level > b.level;
                     });
    QList<RiskLevel> order;
    for (const auto& item : items)
        order << item.level;
    QCOMPARE(order, (QList<RiskLevel>{RiskLevel::high, RiskLevel::high, RiskLevel::medium,
                                      RiskLevel::low, RiskLevel::low}));

    const QSet<RiskLevel> set = {RiskLevel::high, RiskLevel::high, RiskLevel::low};
    QCOMPARE(set.size(), 2);
}

// kind: 0 RiskLevel, 1 AutostartSource, 2 OneClickStage.
void TestSweepRecords::rawValueRoundTrips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("value");   // -1: yields nothing

    QTest::newRow("高") << 0 << "高" << int(RiskLevel::high);
    QTest::newRow("中") << 0 << "中" << int(RiskLevel::medium);
    QTest::newRow("低") << 0 << "低" << int(RiskLevel::low);
    QTest::newRow("risk case name") << 0 << "high" << -1;
    QTest::newRow("risk empty") << 0 << "" << -1;
    QTest::newRow("risk with blank") << 0 << "高 " << -1;

    QTest::newRow("登录项") << 1 << "登录项" << int(AutostartSource::loginItem);
    QTest::newRow("user agents") << 1 << "用户级 LaunchAgents" << int(AutostartSource::userAgent);
    QTest::newRow("system agents")
        << 1 << "系统级 LaunchAgents" << int(AutostartSource::systemAgent);
    QTest::newRow("system daemons")
        << 1 << "系统级 LaunchDaemons" << int(AutostartSource::systemDaemon);
    QTest::newRow("source wrong case") << 1 << "用户级 launchagents" << -1;
    QTest::newRow("source case name") << 1 << "loginItem" << -1;
    QTest::newRow("source empty") << 1 << "" << -1;

    QTest::newRow("待扫描") << 2 << "待扫描" << int(OneClickStage::idle);
    QTest::newRow("cache stage") << 2 << "正在扫描缓存文件" << int(OneClickStage::cache);
    QTest::newRow("process stage") << 2 << "正在枚举后台运行程序" << int(OneClickStage::process);
    QTest::newRow("autostart stage")
        << 2 << "正在读取开机自启动项" << int(OneClickStage::autostart);
    QTest::newRow("finished") << 2 << "扫描完成" << int(OneClickStage::finished);
    QTest::newRow("cancelled") << 2 << "扫描已取消" << int(OneClickStage::cancelled);
    QTest::newRow("stage case name") << 2 << "finished" << -1;
    QTest::newRow("stage empty") << 2 << "" << -1;
}

void TestSweepRecords::rawValueRoundTrips()
{
    QFETCH(int, kind);
    QFETCH(QString, raw);
    QFETCH(int, value);

    std::optional<int> parsed;
    QString back;
    switch (kind) {
    case 0:
        if (auto v = fromRawValue<RiskLevel>(raw)) {
            parsed = int(*v);
            back = rawValue(*v);
        }
        break;
    case 1:
        if (auto v = fromRawValue<AutostartSource>(raw)) {
            parsed = int(*v);
            back = rawValue(*v);
        }
        break;
    default:
        if (auto v = fromRawValue<OneClickStage>(raw)) {
            parsed = int(*v);
            back = rawValue(*v);
        }
        break;
    }
    if (value < 0) {
        QVERIFY(!parsed.has_value());
    } else {
        QCOMPARE(parsed.value(), value);
        QCOMPARE(back, raw);
    }
}

void TestSweepRecords::autostartSourceCases()
{
    const QList<AutostartSource> cases = allCases<AutostartSource>();
    QCOMPARE(cases, (QList<AutostartSource>{AutostartSource::loginItem, AutostartSource::userAgent,
                                            AutostartSource::systemAgent,
                                            AutostartSource::systemDaemon}));
    for (int i = 0; i < cases.size(); ++i)
        QCOMPARE(sortIndex(cases.at(i)), i);
}

void TestSweepRecords::categoryText_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");

    QTest::newRow("ai_residual") << "ai_residual" << "AI 工具残留";
    QTest::newRow("credential") << "credential" << "凭据/密钥";
    QTest::newRow("autostart") << "autostart" << "常驻程序";
    QTest::newRow("sensitive_dir") << "sensitive_dir" << "敏感目录";
    QTest::newRow("unknown code") << "other" << "other";
    QTest::newRow("upper case code") << "CREDENTIAL" << "CREDENTIAL";
    QTest::newRow("empty") << "" << "";
}

void TestSweepRecords::categoryText()
{
    QFETCH(QString, category);
    const PrivacyRiskItem item(category, RiskLevel::medium, QStringLiteral("/p"), QString(),
                               QString(), true);
    QTEST(item.categoryText(), "text");
}

void TestSweepRecords::privacyCounts()
{
    const auto finding = [](RiskLevel level, bool cleanable) {
        return PrivacyRiskItem(QStringLiteral("credential"), level, QStringLiteral("/p"),
                               QString(), QString(), cleanable);
    };
    const PrivacyScanResult result({finding(RiskLevel::high, true), finding(RiskLevel::low, true),
                                    finding(RiskLevel::medium, false),
                                    finding(RiskLevel::high, false),
                                    finding(RiskLevel::low, false)});
    QCOMPARE(result.count(), 5);
    QCOMPARE(result.highCount(), 2);
    QCOMPARE(result.mediumCount(), 1);
    QCOMPARE(result.cleanableCount(), 2);
    QCOMPARE(PrivacyScanResult().count(), 0);
}

void TestSweepRecords::autostartTexts_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("operable");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("status");

    QTest::newRow("login item on") << int(AutostartSource::loginItem) << true << true << "用户级"
                                   << "已生效";
    QTest::newRow("login item off") << int(AutostartSource::loginItem) << false << true << "用户级"
                                    << "未装载";
    QTest::newRow("user agent off") << int(AutostartSource::userAgent) << false << true << "用户级"
                                    << "未装载";
    QTest::newRow("user agent on") << int(AutostartSource::userAgent) << true << true << "用户级"
                                   << "已生效";
    QTest::newRow("system agent on") << int(AutostartSource::systemAgent) << true << false
                                     << "系统级" << "只读";
    QTest::newRow("system daemon on") << int(AutostartSource::systemDaemon) << true << false
                                      << "系统级" << "只读";
    QTest::newRow("system daemon off") << int(AutostartSource::systemDaemon) << false << false
                                       << "系统级" << "只读";
}

void TestSweepRecords::autostartTexts()
{
    QFETCH(int, source);
    QFETCH(bool, enabled);
    const AutostartItem item(QStringLiteral("n"), QStringLiteral("l"), QStringLiteral("/p"),
                             static_cast<AutostartSource>(source), QString(), enabled);
    QTEST(item.isOperable(), "operable");
    QTEST(item.scopeText(), "scope");
    QTEST(item.statusText(), "status");
}

static AutostartItem autostart(AutostartSource source)
{
    return AutostartItem(QStringLiteral("n"), QString(), QStringLiteral("/p"), source, QString(),
                         true);
}

void TestSweepRecords::autostartCounts()
{
    const AutostartScanResult result(
        {autostart(AutostartSource::systemDaemon), autostart(AutostartSource::loginItem),
         autostart(AutostartSource::userAgent), autostart(AutostartSource::systemAgent),
         autostart(AutostartSource::userAgent)},
        true);
    QCOMPARE(result.count(), 5);
    QCOMPARE(result.userCount(), 3);
    QCOMPARE(result.systemCount(), 2);
    QCOMPARE(result.userCount() + result.systemCount(), result.count());
}

void TestSweepRecords::oneClickSelections()
{
    FixtureHome home;
    QVERIFY(home.isValid());

    const CacheItem big(QStringLiteral("/c/big"), QStringLiteral("big"), 500, QString(),
                        QStringLiteral("缓存目录"), false);
    const CacheItem apple(QStringLiteral("/c/com.apple.x"), QStringLiteral("com.apple.x"), 400,
                          QString(), QStringLiteral("缓存目录"), true);
    const CacheItem small(QStringLiteral("/c/small"), QStringLiteral("small"), 7, QString(),
                          QStringLiteral("缓存文件"), false);
    const CacheScanResult cache{.count = 3, .totalBytes = 907, .elapsedSec = 0.1, .permissionDenied = false,
                                .permissionErrors = 0, .items = {big, apple, small}};

    const ProcessPortItem brew(10, QStringLiteral("node"), 5, 1,
                               QStringLiteral("/opt/homebrew/bin/node a.js"), {3000}, true, false);
    const ProcessPortItem dock(11, QStringLiteral("Dock"), 1, 1,
                               QStringLiteral("/System/Library/CoreServices/Dock.app/Contents/"
                                              "MacOS/Dock"),
                               {}, false, true);
    const ProcessPortItem app(12, QStringLiteral("Foo"), 1, 1,
                              QStringLiteral("/Applications/Foo.app/Contents/MacOS/Foo"), {}, false,
                              false);

    const AutostartItem daemon = autostart(AutostartSource::systemDaemon);
    const AutostartItem login = autostart(AutostartSource::loginItem);
    const AutostartItem agent = autostart(AutostartSource::userAgent);

    const OneClickScanResult result{.cache = cache,
                                    .processes = {brew, dock, app},
                                    .autostart = AutostartScanResult({daemon, login, agent}, false),
                                    .cacheElapsed = 1,
                                    .processElapsed = 2,
                                    .autostartElapsed = 3,
                                    .totalElapsed = 6,
                                    .finishedAt = QDateTime::currentDateTime()};

    QCOMPARE(result.cleanableCacheItems(), (QList<CacheItem>{big, small}));
    QCOMPARE(result.cacheReclaimable(), 507);

    QList<qint64> pids;
    for (const auto& p : result.terminableProcesses(QStringLiteral("/Users/someone")))
        pids << p.id();
    QCOMPARE(pids, (QList<qint64>{10, 12}));

    QList<QUuid> ids;
    for (const auto& a : result.operableAutostart())
        ids << a.id;
    QCOMPARE(ids, (QList<QUuid>{login.id, agent.id}));
}

void TestSweepRecords::oneClickOnlyProtectedCache()
{
    const CacheItem apple(QStringLiteral("/c/com.apple.x"), QStringLiteral("com.apple.x"), 400,
                          QString(), QStringLiteral("缓存目录"), true);
    OneClickScanResult result;
    result.cache = CacheScanResult{.count = 1, .totalBytes = 400, .elapsedSec = 0, .permissionDenied = false,
                                   .permissionErrors = 0, .items = {apple}};
    QVERIFY(result.cleanableCacheItems().isEmpty());
    QCOMPARE(result.cacheReclaimable(), 0);
    QVERIFY(result.terminableProcesses(QStringLiteral("/Users/someone")).isEmpty());
    QVERIFY(result.operableAutostart().isEmpty());
}

void TestSweepRecords::oneClickTexts_data()
{
    QTest::addColumn<double>("cacheSec");
    QTest::addColumn<double>("processSec");
    QTest::addColumn<double>("autostartSec");
    QTest::addColumn<double>("totalSec");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("detail");

    QTest::newRow("typical") << 1.04 << 0.26 << 11.04 << 12.34 << "12.3 秒"
                             << "缓存 1.0s · 进程 0.3s · 自启动 11.0s";
    QTest::newRow("zero stage") << 0.0 << 2.0 << 0.05 << 2.06 << "2.1 秒"
                                << "缓存 0.0s · 进程 2.0s · 自启动 0.1s";
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << "0.0 秒"
                              << "缓存 0.0s · 进程 0.0s · 自启动 0.0s";
    // An exact half goes to the even digit, as printf writes it.
    QTest::newRow("exact halves") << 0.25 << 0.75 << 1.25 << 2.25 << "2.2 秒"
                                  << "缓存 0.2s · 进程 0.8s · 自启动 1.2s";
}

void TestSweepRecords::oneClickTexts()
{
    QFETCH(double, cacheSec);
    QFETCH(double, processSec);
    QFETCH(double, autostartSec);
    QFETCH(double, totalSec);

    const OneClickScanResult result{.cache = {},
                                    .processes = {},
                                    .autostart = {},
                                    .cacheElapsed = cacheSec,
                                    .processElapsed = processSec,
                                    .autostartElapsed = autostartSec,
                                    .totalElapsed = totalSec,
                                    .finishedAt = QDateTime::currentDateTime()};
    QTEST(result.elapsedText(), "elapsed");
    QTEST(result.elapsedDetailText(), "detail");
}

QTEST_GUILESS_MAIN(TestSweepRecords)
#include "tst_sweep_records.moc"
