// The report layer and the update layer keep the keyboard, as the
// confirmation overlay does: Tab and Shift+Tab go round their own
// controls, and focus put on a control beneath them comes back (offscreen,
// the real main view).

#include "app/ContentView.h"
#include "app/OverlayLayer.h"
#include "app/ReportView.h"
#include "app/UpdateFlow.h"
#include "app/components/PreviewPanel.h"
#include "model/CleanupReport.h"
#include "platform/DesktopServices.h"
#include "support/FixtureHome.h"
#include "support/RecordingDesktopServices.h"
#include "support/WindowTestSetup.h"
#include "update/ui/UpdatePanel.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

using namespace Sweep;

namespace {

CleanupReport sampleReport()
{
    QList<ReportItem> items;
    for (int i = 0; i < 5; ++i)
        items.append(ReportItem(QStringLiteral("/home/u/f%1.bin").arg(i), 2048, true, std::nullopt));
    return CleanupReport(ReportActionType::moveToTrash, 5 * 2048, items, {}, DiskInfo::empty, DiskInfo::empty);
}

UpdateManager::UpdateInfo sampleOffer()
{
    return UpdateManager::UpdateInfo{.versionName = QStringLiteral("2.0.1"),
                                     .versionCode = 7,
                                     .downloadURL = QStringLiteral("https://dl.example.org/Sweepbarrow.dmg"),
                                     .sha256 = QStringLiteral("00"),
                                     .note = QStringLiteral("修复了若干问题。")};
}

// The widgets focus visits over `presses` presses of Tab (Shift+Tab when
// backwards), starting where it is.
QList<QWidget*> tabRound(int presses, bool backwards)
{
    QList<QWidget*> seen;
    for (int i = 0; i < presses; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (!at)
            break;
        QTest::keyClick(at, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        seen.append(QApplication::focusWidget());
    }
    return seen;
}

// A control of the main view that no layer holds.
QAbstractButton* controlBeneath(ContentView& view)
{
    for (QAbstractButton* b : view.findChildren<QAbstractButton*>()) {
        bool inLayer = false;
        for (QWidget* p = b; p; p = p->parentWidget())
            inLayer = inLayer || qobject_cast<OverlayLayer*>(p);
        if (!inLayer && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

} // namespace

class TstOverlayFocus : public QObject {
    Q_OBJECT

    Platform::RecordingDesktopServices m_desktop;
    std::unique_ptr<FixtureHome> m_home;

private slots:
    void initTestCase() { SweepTest::setUpWindowTest(m_desktop); }
    void cleanupTestCase() { SweepTest::tearDownWindowTest(); }
    void init() { m_home = std::make_unique<FixtureHome>(); }
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_home.reset();
    }

    void reportLayerKeepsTheKeyboard();
    void updateLayerKeepsTheKeyboardAboveTheReport();
    void escapeClosesTheTopmostLayerWhereverTheFocusIs();
};

void TstOverlayFocus::reportLayerKeepsTheKeyboard()
{
    ContentView view;
    UpdateFlow flow(&view, UpdateManager::Settings{});
    view.resize(1000, 720);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QAbstractButton* beneath = controlBeneath(view);
    QVERIFY(beneath);

    view.showReport(sampleReport());
    OverlayLayer* layer = view.reportLayer();
    QVERIFY(layer && layer->isVisible());
    QVERIFY(layer->isAncestorOf(QApplication::focusWidget()));

    // Round and round both ways: never beneath, and every control of the
    // report is reached.
    for (bool backwards : {false, true}) {
        const QList<QWidget*> seen = tabRound(12, backwards);
        QCOMPARE(seen.size(), 12);
        for (QWidget* w : seen)
            QVERIFY2(w && layer->isAncestorOf(w), w ? w->metaObject()->className() : "no focus");
        QVERIFY(seen.contains(view.reportView()->downloadButton()));
        QVERIFY(seen.contains(view.reportView()->closeButton()));
    }

    // Focus put beneath it comes back, and keys go to the report.
    beneath->setFocus(Qt::OtherFocusReason);
    QVERIFY(layer->isAncestorOf(QApplication::focusWidget()));

    // Once the report goes, the main view has the keyboard again.
    view.reportView()->closeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!view.reportLayer(), SweepTest::patience);
    beneath->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), beneath);
}

// The offer lies above the report: its two buttons alone take Tab, and
// when it goes the report has the keyboard again.
void TstOverlayFocus::updateLayerKeepsTheKeyboardAboveTheReport()
{
    ContentView view;
    UpdateFlow flow(&view, UpdateManager::Settings{});
    view.resize(1000, 720);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.showReport(sampleReport());
    flow.setUpdateInfo(sampleOffer());
    OverlayLayer* layer = flow.layer();
    QVERIFY(layer && layer->isVisible());
    QVERIFY(layer->isAncestorOf(QApplication::focusWidget()));

    for (bool backwards : {false, true}) {
        const QList<QWidget*> seen = tabRound(6, backwards);
        QCOMPARE(seen.size(), 6);
        for (QWidget* w : seen)
            QVERIFY2(w && layer->isAncestorOf(w), w ? w->metaObject()->className() : "no focus");
        QVERIFY(seen.contains(flow.panel()->downloadButton()));
        QVERIFY(seen.contains(flow.panel()->laterButton()));
    }
    // Not even the report's controls, which lie beneath the offer.
    view.reportView()->downloadButton()->setFocus(Qt::OtherFocusReason);
    QVERIFY(layer->isAncestorOf(QApplication::focusWidget()));
    controlBeneath(view)->setFocus(Qt::OtherFocusReason);
    QVERIFY(layer->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(flow.panel()->laterButton(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!flow.layer(), SweepTest::patience);
    OverlayLayer* report = view.reportLayer();
    QVERIFY(report);
    const QList<QWidget*> seen = tabRound(4, false);
    QCOMPARE(seen.size(), 4);
    for (QWidget* w : seen)
        QVERIFY2(w && report->isAncestorOf(w), w ? w->metaObject()->className() : "no focus");
}

// Escape closes the layer on top, one per press, wherever the focus is: on
// the dimmed backdrop after a click there, or in the offer above the
// report. With no layer up it does nothing.
void TstOverlayFocus::escapeClosesTheTopmostLayerWhereverTheFocusIs()
{
    ContentView view;
    UpdateFlow flow(&view, UpdateManager::Settings{});
    view.resize(1000, 720);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));

    // A click on the report's backdrop leaves the report up and the focus
    // on the backdrop, outside the report.
    view.showReport(sampleReport());
    OverlayLayer* layer = view.reportLayer();
    QVERIFY(layer);
    QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QApplication::processEvents();
    QVERIFY(view.reportLayer());
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY(!view.reportView()->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!view.reportLayer(), SweepTest::patience);
    QVERIFY(!view.report().has_value());

    // The offer above a report: the first Escape withdraws the offer, the
    // second closes the report, whichever has the focus.
    view.showReport(sampleReport());
    flow.setUpdateInfo(sampleOffer());
    QVERIFY(flow.layer());
    view.reportView()->closeButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!flow.layer(), SweepTest::patience);
    QVERIFY(!flow.updateInfo().has_value());
    QVERIFY(view.reportLayer());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!view.reportLayer(), SweepTest::patience);

    // The preview window lies above every window while it shows: Escape
    // pressed in the main window closes it first, then the report.
    view.showReport(sampleReport());
    PreviewPanel preview;
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    view.activateWindow();
    view.reportView()->closeButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view.reportView()->closeButton(), Qt::Key_Escape);
    QVERIFY(!preview.isVisible());
    QVERIFY(view.reportLayer());
    QTest::keyClick(view.reportView()->closeButton(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!view.reportLayer(), SweepTest::patience);
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));

    // Nothing left: Escape goes to the focused control and changes nothing.
    QAbstractButton* beneath = controlBeneath(view);
    QVERIFY(beneath);
    beneath->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(beneath, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), beneath);
    QVERIFY(!view.reportLayer() && !flow.layer());
}

QTEST_MAIN(TstOverlayFocus)
#include "tst_overlay_focus.moc"
