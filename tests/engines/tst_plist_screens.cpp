// A bundle's Info.plist is its maker's content: on every screen that reads
// one (installed applications, leftovers, running applications) a list
// that refers to one date 1.56 million times is read within the reader's
// memory budget, and an identifier or a name longer than a real one's is
// not taken.

#include "app_test_support.h"
#include "plist_bombs.h"
#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/PeakMemory.h"

#include "engines/InstalledAppScanner.h"
#include "engines/ResidualScanner.h"
#include "platform/Platform.h"
#include "platform/PlistReader.h"
#include "platform/RunningApplications.h"

#include <QtTest>

#include <functional>

namespace {

constexpr qint64 mib = 1024 * 1024;

// What a piece of work adds to the resident memory at its peak (freed
// memory handed back first, so none of it is reused unseen); -1 when the
// peak cannot be reset.
qint64 peakOf(const std::function<void()>& work)
{
    if (!PeakMemory::resetPeak())
        return -1;
    const qint64 before = PeakMemory::statusFigure("VmRSS:");
    work();
    return PeakMemory::statusFigure("VmHWM:") - before;
}

bool underLimit(qint64 peak)
{
    // The sanitizers' allocator keeps freed memory and shadows the rest.
    return !LimitedChild::limitsAddressSpace || (peak >= 0 && peak < 100 * mib);
}

QString peakText(qint64 peak)
{
    return QStringLiteral("peak %1 MiB").arg(double(peak) / mib, 0, 'f', 1);
}

} // namespace

class TestPlistScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installedApplications();
    void leftovers();
    void runningApplications();

private:
    std::unique_ptr<FixtureHome> m_home;
    QString m_userApps;
    const QString m_tooLong = QString(PlistReader::maxBundleTextLength + 1, QLatin1Char('n'));

    // Three bundles in ~/Applications whose Info.plist refers to one date
    // 1.56 million times, and one whose identifier is too long.
    void makeBundles()
    {
        for (int i = 1; i <= 3; ++i) {
            const QString bundle = m_userApps + QStringLiteral("/Dates%1.app").arg(i);
            AppTest::makeBundle(bundle, AppTest::BundleShape(), QStringLiteral("Dates"));
            AppTest::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                               PlistBombs::infoWithSharedDates("org.example.dates" + QByteArray::number(i),
                                                               m_tooLong.toLatin1(), "Dates", 12, 130000));
        }
        AppTest::BundleShape longId;
        longId.info = {{QStringLiteral("CFBundleIdentifier"), m_tooLong}};
        AppTest::makeBundle(m_userApps + QStringLiteral("/LongId.app"), longId, QString());
    }
};

void TestPlistScreens::init()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    const QString root = m_home->makeDir(QStringLiteral("root"));
    Platform::setSystemRootForTesting(root);
    m_userApps = m_home->makeDir(QStringLiteral("Applications"));
    makeBundles();
}

void TestPlistScreens::cleanup()
{
    Platform::setSystemRootForTesting(std::nullopt);
    m_home.reset();
}

void TestPlistScreens::installedApplications()
{
    InstalledAppScanResult r;
    const qint64 peak = peakOf([&] { r = InstalledAppScanner::scan(); });
    QVERIFY2(underLimit(peak), qPrintable(peakText(peak)));
    QCOMPARE(r.items.size(), 4);
    for (const InstalledApp& app : r.items) {
        if (app.name == QLatin1String("LongId.app"))
            QCOMPARE(app.bundleIdentifier, std::nullopt);
        else
            QCOMPARE(app.bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.") + app.name.chopped(4).toLower()));
    }
}

void TestPlistScreens::leftovers()
{
    QSet<QString> ids;
    const qint64 peak = peakOf([&] { ids = ResidualScanner::installedBundleIDs(); });
    QVERIFY2(underLimit(peak), qPrintable(peakText(peak)));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(ids.contains(QStringLiteral("org.example.dates%1").arg(i)));
    QVERIFY(ids.contains(QStringLiteral("longid.app")));
    QVERIFY(!ids.contains(m_tooLong.toLower()));
}

// A running bundle's row: its identifier, and its bundle name in place of
// a display name that is too long.
void TestPlistScreens::runningApplications()
{
    const QString exe = m_userApps + QStringLiteral("/Dates1.app/Contents/MacOS/Dates");
    AppTest::Child child;
    QVERIFY(child.start(exe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), exe));
    std::optional<Platform::RunningApplication> row;
    const qint64 peak = peakOf([&] {
        for (const Platform::RunningApplication& app : Platform::systemRunningApplications().list()) {
            if (app.pid == child.pid())
                row = app;
        }
    });
    QVERIFY2(underLimit(peak), qPrintable(peakText(peak)));
    QVERIFY(row.has_value());
    QCOMPARE(row->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.dates1")));
    QCOMPARE(row->localizedName, std::optional<QString>(QStringLiteral("Dates")));
}

QTEST_GUILESS_MAIN(TestPlistScreens)
#include "tst_plist_screens.moc"
