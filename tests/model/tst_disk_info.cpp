// Disk capacity: the used share and the reading from its two sources.
#include "engines/DiskUsageService.h"
#include "model/DiskInfo.h"
#include "platform/DiskCapacity.h"

#include <QtTest>
#include <sys/statvfs.h>

using Platform::VolumeCapacity;
using OptBytes = std::optional<qint64>;
Q_DECLARE_METATYPE(OptBytes)

class TestDiskInfo : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void usedPercent_data();
    void usedPercent();
    void emptyIsAllZero();
    void current_data();
    void current();
    void sourcesAreAskedAboutTheRoot();
    void realReadingComesFromOneSource();
    void fileSystemSourceMatchesStatvfs();
};

void TestDiskInfo::cleanup()
{
    Platform::setCapacitySourcesForTesting({}, {});
}

void TestDiskInfo::usedPercent_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<double>("percent");

    QTest::newRow("all zero") << 0LL << 0LL << 0.0;
    QTest::newRow("negative total") << -10LL << 5LL << 0.0;
    QTest::newRow("quarter") << 1000LL << 250LL << 25.0;
    QTest::newRow("one third, unrounded") << 3LL << 1LL << 100.0 / 3.0;
    QTest::newRow("not clamped") << 100LL << 150LL << 150.0;
    QTest::newRow("total of one") << 1LL << 1LL << 100.0;
    QTest::newRow("large volume") << 2000000000000LL << 500000000000LL << 25.0;
}

void TestDiskInfo::usedPercent()
{
    QFETCH(qint64, total);
    QFETCH(qint64, used);
    QFETCH(double, percent);
    QCOMPARE(DiskInfo(total, used, 0).usedPercent(), percent);
}

void TestDiskInfo::emptyIsAllZero()
{
    QCOMPARE(DiskInfo::empty, DiskInfo(0, 0, 0));
    QCOMPARE(DiskInfo(), DiskInfo::empty);
    QCOMPARE(DiskInfo::empty.usedPercent(), 0.0);
    QVERIFY(DiskInfo(1, 2, 3) != DiskInfo(1, 2, 4));
}

static VolumeCapacity capacity(OptBytes total, OptBytes free)
{
    VolumeCapacity c;
    c.total = total;
    c.free = free;
    return c;
}

void TestDiskInfo::current_data()
{
    QTest::addColumn<OptBytes>("firstTotal");
    QTest::addColumn<OptBytes>("firstFree");
    QTest::addColumn<OptBytes>("secondTotal");
    QTest::addColumn<OptBytes>("secondFree");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("free");

    const OptBytes none;
    QTest::newRow("first source whole")
        << OptBytes(1000) << OptBytes(300) << OptBytes(1000) << OptBytes(100)
        << 1000LL << 700LL << 300LL;
    QTest::newRow("first lacks free: wholly from second")
        << OptBytes(1000) << none << OptBytes(900) << OptBytes(200) << 900LL << 700LL << 200LL;
    QTest::newRow("first lacks total: wholly from second")
        << none << OptBytes(300) << OptBytes(900) << OptBytes(200) << 900LL << 700LL << 200LL;
    QTest::newRow("first absent") << none << none << OptBytes(50) << OptBytes(50)
                                  << 50LL << 0LL << 50LL;
    QTest::newRow("more free than total in first")
        << OptBytes(100) << OptBytes(150) << none << none << 100LL << 0LL << 150LL;
    QTest::newRow("more free than total in second")
        << none << none << OptBytes(100) << OptBytes(101) << 100LL << 0LL << 101LL;
    QTest::newRow("second partial: empty")
        << none << OptBytes(1) << OptBytes(100) << none << 0LL << 0LL << 0LL;
    QTest::newRow("nothing readable") << none << none << none << none << 0LL << 0LL << 0LL;
    QTest::newRow("zero-sized first source is a reading")
        << OptBytes(0) << OptBytes(0) << OptBytes(100) << OptBytes(40) << 0LL << 0LL << 0LL;
}

void TestDiskInfo::current()
{
    QFETCH(OptBytes, firstTotal);
    QFETCH(OptBytes, firstFree);
    QFETCH(OptBytes, secondTotal);
    QFETCH(OptBytes, secondFree);
    QFETCH(qint64, total);
    QFETCH(qint64, used);
    QFETCH(qint64, free);

    Platform::setCapacitySourcesForTesting(
        [=](const QString&) { return capacity(firstTotal, firstFree); },
        [=](const QString&) { return capacity(secondTotal, secondFree); });
    QCOMPARE(DiskUsageService::current(), DiskInfo(total, used, free));
}

void TestDiskInfo::sourcesAreAskedAboutTheRoot()
{
    QStringList asked;
    Platform::setCapacitySourcesForTesting(
        [&](const QString& path) {
            asked << QStringLiteral("first:") + path;
            return VolumeCapacity{};
        },
        [&](const QString& path) {
            asked << QStringLiteral("second:") + path;
            return VolumeCapacity{};
        });
    QCOMPARE(DiskUsageService::current(), DiskInfo::empty);
    QCOMPARE(asked, (QStringList{QStringLiteral("first:/"), QStringLiteral("second:/")}));
}

void TestDiskInfo::realReadingComesFromOneSource()
{
    const VolumeCapacity first = Platform::volumeCapacity(QStringLiteral("/"));
    QVERIFY(first.total.has_value() && first.free.has_value());
    QVERIFY(*first.total > 0);
    QVERIFY(*first.free >= 0);

    const DiskInfo info = DiskUsageService::current();
    QVERIFY(info.total > 0);
    QVERIFY(info.used >= 0);
    QCOMPARE(info.used, std::max<qint64>(0, info.total - info.free));
    QVERIFY(info.usedPercent() >= 0.0);
}

void TestDiskInfo::fileSystemSourceMatchesStatvfs()
{
    struct statvfs fs {};
    QCOMPARE(::statvfs("/", &fs), 0);
    const VolumeCapacity second = Platform::fileSystemCapacity(QStringLiteral("/"));
    QVERIFY(second.total.has_value() && second.free.has_value());
    QCOMPARE(*second.total, qint64(fs.f_blocks) * qint64(fs.f_frsize));

    const VolumeCapacity missing =
        Platform::fileSystemCapacity(QStringLiteral("/no/such/folder/anywhere"));
    QVERIFY(!missing.total.has_value() && !missing.free.has_value());
    QVERIFY(!Platform::volumeCapacity(QStringLiteral("/no/such/folder/anywhere")).total);
}

QTEST_GUILESS_MAIN(TestDiskInfo)
#include "tst_disk_info.moc"
