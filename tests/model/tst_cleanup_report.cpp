// Cleanup report counts and time stamp, report action words, and the
// identity of the file records.
#include "model/CacheRecords.h"
#include "model/CleanupReport.h"
#include "model/FileRecords.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

// Checks CleanupReport, the ReportActionType text conversions and the equality of the record
// types. A report's counts come from its per-line ReportItem results and its removed TrashItem
// list. The total is the larger of the two lengths. Successes are the ok lines when there are any
// lines, and otherwise every removed entry. Failures are only the lines that are not ok. The other
// fields are stored exactly as passed. The timestamp is the local time at construction. Each
// record gets its own id, so equal fields never make two records equal.
class TestCleanupReport : public QObject {
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void storesCallerValuesUnchanged();
    void timestampIsLocalConstructionTime();
    void actionTypeRawValues_data();
    void actionTypeRawValues();
    void actionTypeTexts_data();
    void actionTypeTexts();
    void recordsHaveTheirOwnIdentity();
};

using OkList = QList<bool>;

void TestCleanupReport::counts_data()
{
    QTest::addColumn<OkList>("oks");
    QTest::addColumn<int>("removed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("success");
    QTest::addColumn<qint64>("failed");

    QTest::newRow("nothing") << OkList{} << 0 << 0LL << 0LL << 0LL;
    // With no result lines, every removed entry counts as a success: 7 removed gives 7 of 7.
    QTest::newRow("empty whole trash") << OkList{} << 7 << 7LL << 7LL << 0LL;
    QTest::newRow("3 of 4 ok") << OkList{true, true, false, true} << 0 << 4LL << 3LL << 1LL;
    // Five removed entries against two ok lines: the total is 5, success counts only the 2 ok
    // lines, and failed counts only not-ok lines (0), so 2 + 0 falls short of 5.
    QTest::newRow("results win over removed entries")
        << OkList{true, true} << 5 << 5LL << 2LL << 0LL;
    QTest::newRow("all failed") << OkList{false, false, false} << 0 << 3LL << 0LL << 3LL;
    QTest::newRow("more results than removed")
        << OkList{true, false, true} << 1 << 3LL << 2LL << 1LL;
    // Emptying the Trash hands one line per listed entry: the entries that
    // stayed count as failed.
    QTest::newRow("emptying where two entries stayed")
        << OkList{false, true, false} << 1 << 3LL << 1LL << 2LL;
}

void TestCleanupReport::counts()
{
    QFETCH(OkList, oks);
    QFETCH(int, removed);

    QList<ReportItem> results;
    for (bool ok : oks) {
        // A failed line without error text still counts as failed; a
        // successful line carrying a text still counts as ok.
        results << ReportItem(QStringLiteral("/p"), 0, ok,
                              ok ? std::optional<QString>(QStringLiteral("x")) : std::nullopt);
    }
    QList<TrashItem> removedItems;
    for (int i = 0; i < removed; ++i)
        removedItems << TrashItem(QStringLiteral("n"), QStringLiteral("文件"), 1, QString(),
                                  QStringLiteral("/t/n"), false);

    const CleanupReport report(ReportActionType::deleteTrashItems, 0, results, removedItems,
                               DiskInfo::empty, DiskInfo::empty);
    QTEST(report.totalRequested, "total");
    QTEST(report.successCount, "success");
    QTEST(report.failedCount, "failed");
}

void TestCleanupReport::storesCallerValuesUnchanged()
{
    const QList<ReportItem> results = {
        ReportItem(QStringLiteral("/a"), 100, true, std::nullopt),
        ReportItem(QStringLiteral("/b"), 0, false, QStringLiteral("移入回收站失败：x")),
    };
    const DiskInfo before(1000, 600, 400);
    const DiskInfo after(1000, 500, 500);
    // freedBytes differs from the sum of the line sizes on purpose.
    const CleanupReport report(ReportActionType::moveToTrash, 12345, results, {}, before, after);

    QCOMPARE(report.freedBytes, 12345);
    // The results are stored as given, and nothing is recomputed from the disk figures.
    QCOMPARE(report.results, results);
    QVERIFY(report.itemsRemoved.isEmpty());
    QCOMPARE(report.diskBefore, before);
    QCOMPARE(report.diskAfter, after);
    QCOMPARE(report.action, ReportActionType::moveToTrash);
    // moveToTrash has no action icon.
    QVERIFY(report.actionIcon().isEmpty());

    const CleanupReport second(ReportActionType::moveToTrash, 0, {}, {}, before, after);
    // Two separate constructions get different ids.
    QVERIFY(report.id != second.id);
}

void TestCleanupReport::timestampIsLocalConstructionTime()
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString before = QDateTime::currentDateTime().toString(format);
    const CleanupReport report(ReportActionType::emptyTrash, 0, {}, {}, DiskInfo::empty,
                               DiskInfo::empty);
    const QString after = QDateTime::currentDateTime().toString(format);

    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    QVERIFY2(pattern.match(report.timestamp).hasMatch(), qPrintable(report.timestamp));
    // Timestamps in this fixed-width format sort as text in time order, so the bounds place the
    // report's time between the two clock reads, to the second.
    QVERIFY(before <= report.timestamp && report.timestamp <= after);
}

void TestCleanupReport::actionTypeRawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");

    QTest::newRow("emptyTrash") << "emptyTrash" << true << int(ReportActionType::emptyTrash);
    QTest::newRow("deleteTrashItems")
        << "deleteTrashItems" << true << int(ReportActionType::deleteTrashItems);
    QTest::newRow("moveToTrash") << "moveToTrash" << true << int(ReportActionType::moveToTrash);
    QTest::newRow("installedApps")
        << "installedApps" << true << int(ReportActionType::installedApps);
    QTest::newRow("wrong case") << "MoveToTrash" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("trailing blank") << "moveToTrash " << false << 0;
    // fromRawValue needs the exact enum name: a different case, a trailing blank, empty text or a
    // display text all give nullopt.
    QTest::newRow("display text") << "大文件移入回收站" << false << 0;
}

void TestCleanupReport::actionTypeRawValues()
{
    QFETCH(QString, raw);
    QFETCH(bool, valid);
    QFETCH(int, type);

    const auto parsed = fromRawValue<ReportActionType>(raw);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(int(*parsed), type);
        // rawValue turns a parsed value back into the same text, so the two functions undo each
        // other on all four names.
        QCOMPARE(rawValue(*parsed), raw);
    }
}

void TestCleanupReport::actionTypeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trashEmpty");

    QTest::newRow("emptyTrash")
        << int(ReportActionType::emptyTrash) << "永久清空回收站" << true;
    // Both trash actions share one text and both count as emptying the trash; the two
    // move-to-trash actions do neither.
    QTest::newRow("deleteTrashItems")
        << int(ReportActionType::deleteTrashItems) << "永久清空回收站" << true;
    QTest::newRow("moveToTrash")
        << int(ReportActionType::moveToTrash) << "大文件移入回收站" << false;
    QTest::newRow("installedApps")
        << int(ReportActionType::installedApps) << "已安装应用移入回收站" << false;
}

void TestCleanupReport::actionTypeTexts()
{
    QFETCH(int, type);
    const CleanupReport report(static_cast<ReportActionType>(type), 0, {}, {}, DiskInfo::empty,
                               DiskInfo::empty);
    QTEST(report.operationTypeText(), "text");
    QTEST(report.isTrashEmptyAction(), "trashEmpty");
}

void TestCleanupReport::recordsHaveTheirOwnIdentity()
{
    const LargeFile a(QStringLiteral("/h/a"), QStringLiteral("a"), 10, QStringLiteral("2024-01-02"),
                      QStringLiteral("~/a"), true);
    const LargeFile b(QStringLiteral("/h/a"), QStringLiteral("a"), 10, QStringLiteral("2024-01-02"),
                      QStringLiteral("~/a"), true);
    // Records with equal fields still differ because each construction gets its own id; a copy
    // keeps the id and so compares equal.
    QVERIFY(a != b);
    const LargeFile copy = a;
    QCOMPARE(copy, a);

    const ReportItem line(QStringLiteral("/p"), 0, false, std::nullopt);
    QVERIFY(line != ReportItem(QStringLiteral("/p"), 0, false, std::nullopt));
    // Even default-constructed records get distinct ids.
    QVERIFY(LargeFile().id != LargeFile().id);

    // An absent application hint and an empty one are different values.
    LargeFolder noHint{.path = QStringLiteral("/h/f"), .display = QStringLiteral("~/f"),
                       .name = QStringLiteral("f"), .size = 1,
                       .category = QStringLiteral("cache"), .purpose = QString(), .advice = QString(),
                       .appHint = std::nullopt, .safe = true};
    LargeFolder emptyHint = noHint;
    emptyHint.appHint = QString();
    QVERIFY(noHint != emptyHint);

    const CacheItem cache(QStringLiteral("/c"), QStringLiteral("c"), 1, QString(),
                          QStringLiteral("缓存文件"), false);
    // A CacheItem built from another's fields is still a different value, because ids are not
    // copied that way.
    QVERIFY(cache != CacheItem(cache.path, cache.name, cache.size, cache.date, cache.kind,
                               cache.isProtected));
}

QTEST_GUILESS_MAIN(TestCleanupReport)
#include "tst_cleanup_report.moc"
