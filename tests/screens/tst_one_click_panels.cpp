// The one-click screen's confirmation panels list exactly what their
// confirm acts on: a panel whose ticks go (a rescan empties them all, or a
// row is unticked beneath it) is drawn again with what is left, and
// confirming acts on that alone.

#include "app/components/ConfirmPanel.h"
#include "app/components/SizeTextList.h"
#include "app/components/Theme.h"
#include "platform/Platform.h"
#include "screen_test_support.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "support/FixtureHome.h"
#include "sweep_fixtures.h"
#include "support/Settle.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Sweep;
using namespace SweepFixtures;
using Kind = OneClickScanTabView::PendingAction;

namespace {

// Counters are held through shared_ptr, and the port lambdas copy those pointers. Ports copied
// into the view therefore write where the test reads, and scans is atomic for calls on other
// threads.
struct Fixture {
    ScreenTest::FakeMove caches;
    std::shared_ptr<QStringList> acted = std::make_shared<QStringList>();
    std::shared_ptr<QAtomicInt> scans = std::make_shared<QAtomicInt>(0);

    // The lambdas capture the shared pointers by value, not this, so the ports never refer back to
    // the Fixture object.
    OneClickPorts ports() const
    {
        OneClickPorts p;
        auto scans = this->scans;
        p.scan = [scans](const OneClickPorts::Progress& progress, const Platform::ScanStop&) {
            // Counts each scan, so a test can prove that no rescan started.
            scans->fetchAndAddOrdered(1);
            progress(1.0, OneClickStage::finished);
            return oneClick();
        };
        p.cleanCaches = caches.fn();
        p.maxBatch = 10;
        auto acted = this->acted;
        // Process and autostart actions append the item's name, in call order.
        p.endProcess = [acted](const ProcessPortItem& item) {
            acted->append(item.name);
            return true;
        };
        p.disableAutostart = [acted](const AutostartItem& item) {
            acted->append(item.name);
            return AutostartActionResult(true, QString());
        };
        p.removeAutostart = p.disableAutostart;
        return p;
    }
};

bool scanDone(const OneClickScanTabView& view)
{
    return SweepTest::waitFor([&] { return view.result().has_value() && !view.isScanning(); });
}

// Shows the screen at its usual size and waits for its first scan.
bool showScanned(OneClickScanTabView& view)
{
    view.resize(1032, 760);
    view.show();
    return QTest::qWaitForWindowExposed(&view) && scanDone(view);
}

// The texts of the panel's list (none without a list box).
QStringList listed(const ConfirmPanel* panel)
{
    QStringList out;
    // A panel without a list view yields an empty list.
    if (QListView* list = panel->listView()) {
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << list->model()->index(i, 0).data().toString();
    }
    return out;
}

// The size column of the panel's list, row by row.
QStringList sizesShown(const ConfirmPanel* panel)
{
    QStringList out;
    if (QListView* list = panel->listView()) {
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << list->model()->index(i, 0).data(SizeTextList::SizeTextRole).toString();
    }
    return out;
}

// The final else covers both disableAutostart and removeAutostart, which act on the same autostart
// ticks.
void selectAll(OneClickScanTabView& view, Kind kind)
{
    if (kind == Kind::cleanCache)
        view.selectAllCache();
    else if (kind == Kind::killProcesses)
        view.selectAllProcesses();
    else
        view.selectAllAutostart();
}

} // namespace

class TstOneClickPanels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rescanEmptiesAnOpenPanel_data();
    void rescanEmptiesAnOpenPanel();
    void untickedEntryLeavesThePanel_data();
    void untickedEntryLeavesThePanel();

private:
    std::unique_ptr<FixtureHome> m_home;
};

void TstOneClickPanels::initTestCase()
{
    // One fixture home serves the whole test case; each test function builds its own view and
    // Fixture.
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    Theme::initResources();
}

void TstOneClickPanels::cleanupTestCase()
{
    QApplication::processEvents();
    m_home.reset();
}

void TstOneClickPanels::rescanEmptiesAnOpenPanel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("zero");
    QTest::addColumn<QString>("warning");
    // Each row gives the message text expected when the count is zero, and the warning-bar text
    // expected after confirming with nothing left.
    QTest::newRow("caches") << int(Kind::cleanCache) << QStringLiteral("将把以下 0 个缓存条目（共 0 B）") << QStringLiteral("没有可清理的缓存条目");
    QTest::newRow("processes") << int(Kind::killProcesses) << QStringLiteral("将结束以下 0 个进程") << QStringLiteral("没有可结束的进程");
    QTest::newRow("disable") << int(Kind::disableAutostart) << QStringLiteral("将禁用以下 0 个用户级自启动项")
                             << QStringLiteral("没有可操作的自启动项");
    QTest::newRow("remove") << int(Kind::removeAutostart) << QStringLiteral("将移除以下 0 个自启动项") << QStringLiteral("没有可操作的自启动项");
}

void TstOneClickPanels::rescanEmptiesAnOpenPanel()
{
    QFETCH(int, kind);
    QFETCH(QString, zero);
    QFETCH(QString, warning);
    const Kind k = static_cast<Kind>(kind);
    Fixture fx;
    OneClickScanTabView view({}, fx.ports());
    QVERIFY(showScanned(view));
    selectAll(view, k);
    view.request(k);
    QVERIFY(view.isConfirmVisible());
    QVERIFY(!listed(view.confirmPanel()).isEmpty());

    // The rescan after an act empties every tick while the panel is open:
    // at once the panel counts 0 and lists nothing.
    view.startScan();
    QVERIFY(view.isConfirmVisible());
    QCOMPARE(view.pending(), std::optional<Kind>(k));
    QVERIFY2(view.confirmPanel()->messageLabel()->text().contains(zero), qPrintable(view.confirmPanel()->messageLabel()->text()));
    QCOMPARE(listed(view.confirmPanel()), QStringList());
    QVERIFY(scanDone(view));
    // Once the new result arrives, the list stays empty; the ticks are not taken back from the
    // fresh result.
    QCOMPARE(listed(view.confirmPanel()), QStringList());

    // The scan count is taken before confirming, so any scan started by the confirm would show as
    // an increase.
    const int scans = fx.scans->loadAcquire();
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(!view.isConfirmVisible());
    QCOMPARE(view.bar()->text, warning);
    QCOMPARE(view.bar()->kind, BarKind::warn);
    // Past the time a rescan after an action would be due: none started.
    QVERIFY(SweepTest::timersDueBy(600));
    QVERIFY(!view.isScanning());
    QVERIFY(SweepTest::backgroundDone());
    QCOMPARE(fx.scans->loadAcquire(), scans);
    // Neither the cache mover nor any process or autostart port was called.
    QVERIFY(fx.caches.sizes().isEmpty());
    QVERIFY(fx.acted->isEmpty());
}

void TstOneClickPanels::untickedEntryLeavesThePanel_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("caches") << int(Kind::cleanCache);
    QTest::newRow("processes") << int(Kind::killProcesses);
    QTest::newRow("autostart") << int(Kind::removeAutostart);
}

void TstOneClickPanels::untickedEntryLeavesThePanel()
{
    QFETCH(int, kind);
    const Kind k = static_cast<Kind>(kind);
    Fixture fx;
    OneClickScanTabView view({}, fx.ports());
    QVERIFY(showScanned(view));
    const OneClickScanResult r = *view.result();
    selectAll(view, k);
    view.request(k);
    const QStringList before = listed(view.confirmPanel());
    // At least two entries are needed, so one is still listed after the first is unticked.
    QVERIFY(before.size() >= 2);
    // A process or an autostart entry has no size: none is shown, not "0 B".
    for (const QString& size : sizesShown(view.confirmPanel()))
        QCOMPARE(size.isEmpty(), k != Kind::cleanCache);
    // A zero-width size column is expected exactly for processes and autostart.
    QCOMPARE(static_cast<SizeTextList*>(view.confirmPanel()->listView())->listStyle().sizeColumn == 0,
             k != Kind::cleanCache);

    // The first listed entry is unticked beneath the open panel.
    QString kept;
    // Unticking the first item of the result's list must remove the first listed entry; kept is
    // the second item, which must survive into the action.
    if (k == Kind::cleanCache) {
        view.toggleCache(r.cleanableCacheItems().first());
        kept = r.cleanableCacheItems().at(1).path;
    } else if (k == Kind::killProcesses) {
        view.toggleProcess(r.terminableProcesses(Platform::homePath()).first());
        kept = r.terminableProcesses(Platform::homePath()).at(1).name;
    } else {
        view.toggleAutostart(r.operableAutostart().first());
        kept = r.operableAutostart().at(1).name;
    }
    QVERIFY(view.isConfirmVisible());
    QCOMPARE(listed(view.confirmPanel()), before.mid(1));
    // The message's count drops by one, for example from 3 to 2.
    QVERIFY(view.confirmPanel()->messageLabel()->text().contains(QStringLiteral("以下 %1 个").arg(before.size() - 1)));

    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    // The action has finished once nothing is acting and a bar is shown.
    QVERIFY(SweepTest::waitFor([&] { return !view.acting().has_value() && view.bar().has_value(); }));
    if (k == Kind::cleanCache) {
        // All remaining cache paths must go out in one batch, including the kept one.
        QCOMPARE(fx.caches.state->batches.size(), 1);
        QCOMPARE(fx.caches.state->batches.first().size(), before.size() - 1);
        QVERIFY(fx.caches.state->batches.first().contains(kept));
    } else {
        QCOMPARE(fx.acted->size(), before.size() - 1);
        QVERIFY(fx.acted->contains(kept));
    }
}

QTEST_MAIN(TstOneClickPanels)
#include "tst_one_click_panels.moc"
