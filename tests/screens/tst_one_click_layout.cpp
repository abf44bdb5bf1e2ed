// The one-click screen in the main window at the smallest and the opening
// window size: every section shows at least three rows, the screen scrolls
// as a whole, and nothing moves when ticks change or a panel opens. Its
// rows draw the application's one tick box.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app/SweepbarrowApp.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/Theme.h"
#include "app/components/TickBox.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/OneClickSections.h"
#include "shell_test_support.h"
#include "sweep_fixtures.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Sweep;
using namespace SweepFixtures;

namespace {

// Stub ports let the screen's scan finish at once with the fixture result. Every action reports
// success without touching the system, so the layout tests only wait for the view to take the
// result in.
OneClickPorts fakePorts()
{
    OneClickPorts ports;
    // The progress callback is called once, at 1.0 with the finished stage, before the fixture
    // result is returned.
    ports.scan = [](const OneClickPorts::Progress& progress, const Platform::ScanStop&) {
        progress(1.0, OneClickStage::finished);
        return oneClick();
    };
    ports.cleanCaches = [](const QStringList&) { return BatchMoveResult{}; };
    ports.endProcess = [](const ProcessPortItem&) { return true; };
    ports.disableAutostart = [](const AutostartItem&) { return AutostartActionResult(true, QString()); };
    // Removing shares disabling's stub, so both autostart requests succeed alike.
    ports.removeAutostart = ports.disableAutostart;
    return ports;
}

// The three lists' places in the window.
QList<QRect> sectionGeometry(OneClickScanTabView* view)
{
    // Rects are mapped into the top-level window, so a move of any ancestor shows up, not only a
    // move inside the list's parent. The order is always caches, processes, autostart, so
    // comparing two of these lists compares each section with itself.
    QList<QRect> out;
    for (OneClickList* list : {view->cacheList(), view->processList(), view->autostartList()})
        out << QRect(list->mapTo(view->window(), QPoint(0, 0)), list->size());
    return out;
}

} // namespace

// Each test function gets a fresh world and window through init and cleanup. m_wholeAtOnce is
// written by openScreen and read only by sectionsShowThreeRows.
class TstOneClickLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sectionsShowThreeRows_data();
    void sectionsShowThreeRows();
    void geometryHoldsStill_data();
    void geometryHoldsStill();
    void rowsDrawTheSharedTickBox();

private:
    OneClickScanTabView* openScreen(const QSize& size);

    std::unique_ptr<ScreenTest::ShellWorld> m_world;
    std::unique_ptr<MainWindow> m_window;
    bool m_wholeAtOnce = false;
};

void TstOneClickLayout::init()
{
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    QVERIFY(m_world->home.isValid());
    // Registering the factory before any window exists means the main window builds the one-click
    // screen with the fake ports when openScreen switches the mode.
    ScreenHost::registerFactory(ScanMode::oneClick,
                                [](const ScreenContext& context) -> QWidget* { return new OneClickScanTabView(context, fakePorts()); });
}

void TstOneClickLayout::cleanup()
{
    // The window goes first, then queued events are delivered, then the world. This way nothing
    // posted while the window closes runs after the world is gone.
    m_window.reset();
    QApplication::processEvents();
    m_world.reset();
}

// Returns null when any wait fails, which callers catch with QVERIFY(view). The steps are: show at
// the size, switch mode, wait for the view to be current, wait for its finished result, record
// whether sections were whole, then settle the layout.
OneClickScanTabView* TstOneClickLayout::openScreen(const QSize& size)
{
    m_window = std::make_unique<MainWindow>();
    m_window->resize(size);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    ContentView* content = m_window->contentView();
    content->setMode(ScanMode::oneClick);
    // The host is polled rather than read once, because right after setMode the current screen
    // need not be the one-click view.
    if (!SweepTest::waitFor([&] { return qobject_cast<OneClickScanTabView*>(content->screenHost()->currentScreen()); }))
        return nullptr;
    auto* view = qobject_cast<OneClickScanTabView*>(content->screenHost()->currentScreen());
    if (!SweepTest::waitFor([&] { return view->result().has_value() && !view->isScanning(); }))
        return nullptr;
    // Whether every section had its whole height as soon as the result
    // was shown (none squeezed while the layouts settle).
    m_wholeAtOnce = true;
    // This is measured before settleLayout, so a section squeezed during the first layout pass is
    // caught; after settling it would already have grown.
    for (QWidget* section : view->results()->findChildren<OneClickSection*>())
        m_wholeAtOnce = m_wholeAtOnce && section->height() >= section->minimumSizeHint().height();
    if (!SweepTest::settleLayout(m_window.get()))
        return nullptr;
    return view;
}

void TstOneClickLayout::sectionsShowThreeRows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(860, 640);
    QTest::newRow("opening") << QSize(944, 760);
}

void TstOneClickLayout::sectionsShowThreeRows()
{
    QFETCH(QSize, size);
    OneClickScanTabView* view = openScreen(size);
    QVERIFY(view);
    // The window must keep the requested size. If minimum sizes enlarged it, the three-row check
    // would pass at a size that was never asked for.
    QCOMPARE(m_window->size(), size);
    QVERIFY(m_wholeAtOnce);
    auto* hint = view->findChild<QWidget*>(QStringLiteral("hint"));
    QVERIFY(hint);
    for (OneClickList* list : {view->cacheList(), view->processList(), view->autostartList()}) {
        // The row height comes from the first row. Requiring more than 20 px keeps a collapsed row
        // from making the 3 * row checks trivial; for example, a 28 px row needs at least 84 px.
        const int row = list->rowRect(0).height();
        QVERIFY(row > 20);
        QVERIFY2(list->viewport()->height() >= 3 * row,
                 qPrintable(QStringLiteral("%1: %2 px for rows of %3 px").arg(list->objectName()).arg(list->viewport()->height()).arg(row)));
        // One scroll for the whole screen: the one around the list also
        // holds the hint at the top.
        QScrollArea* scroll = nullptr;
        // Walks up the parents to the nearest QScrollArea around the list.
        for (QWidget* w = list->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
        QVERIFY(scroll);
        // That scroll area must also contain the hint. This proves it is the whole screen's
        // scroll, not one belonging to the list alone.
        QVERIFY2(scroll->widget()->isAncestorOf(hint), qPrintable(list->objectName()));
        // Scrolled to, the list shows at least three whole rows.
        scroll->ensureWidgetVisible(list, 0, 0);
        QApplication::processEvents();
        const QRect seen = list->viewport()->visibleRegion().boundingRect();
        QVERIFY2(seen.height() >= 3 * row,
                 qPrintable(QStringLiteral("%1: %2 px seen for rows of %3 px").arg(list->objectName()).arg(seen.height()).arg(row)));
    }
}

void TstOneClickLayout::geometryHoldsStill_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("step");
    // Steps 0 to 3 change ticks and steps 4 to 6 open a panel; the number is the case in
    // geometryHoldsStill's switch.
    const QList<QPair<QString, int>> steps = {{QStringLiteral("select all caches"), 0},   {QStringLiteral("select all processes"), 1},
                                              {QStringLiteral("select all autostart"), 2}, {QStringLiteral("tick one cache"), 3},
                                              {QStringLiteral("cache panel"), 4},          {QStringLiteral("process panel"), 5},
                                              {QStringLiteral("autostart panel"), 6}};
    // 2 sizes times 7 steps give 14 rows, each named by size and step.
    for (const QSize& size : {QSize(860, 640), QSize(944, 760)}) {
        for (const auto& step : steps)
            QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(step.first))) << size << step.second;
    }
}

void TstOneClickLayout::geometryHoldsStill()
{
    QFETCH(QSize, size);
    QFETCH(int, step);
    OneClickScanTabView* view = openScreen(size);
    QVERIFY(view);
    using Kind = OneClickScanTabView::PendingAction;
    // Panels open over ticks made before the picture is taken.
    if (step >= 4) {
        view->selectAllCache();
        view->selectAllProcesses();
        view->selectAllAutostart();
        QApplication::processEvents();
    }
    // The picture is taken after any pre-ticking, so only the step under test can move a section.
    const QList<QRect> before = sectionGeometry(view);
    switch (step) {
    case 0: view->selectAllCache(); break;
    case 1: view->selectAllProcesses(); break;
    case 2: view->selectAllAutostart(); break;
    // Clicking the centre of row 0 ticks that cache; the check below expects some selection
    // afterwards.
    case 3: QTest::mouseClick(view->cacheList()->viewport(), Qt::LeftButton, {}, view->cacheList()->rowRect(0).center()); break;
    case 4: view->request(Kind::cleanCache); break;
    case 5: view->request(Kind::killProcesses); break;
    case 6: view->request(Kind::removeAutostart); break;
    }
    if (step >= 4)
        QVERIFY(view->isConfirmVisible());
    else
        QVERIFY(!view->selectedCache().isEmpty() || !view->selectedProcess().isEmpty() || !view->selectedAutostart().isEmpty());
    // Nothing moves, neither at once nor once the layouts have settled.
    QCOMPARE(sectionGeometry(view), before);
    // Settling may apply deferred layout changes, so the geometry is compared both before and
    // after it.
    QVERIFY(SweepTest::settleLayout(view->window()));
    QCOMPARE(sectionGeometry(view), before);
}

void TstOneClickLayout::rowsDrawTheSharedTickBox()
{
    // Ticked and not, active and not: each row's box is what TickBox::paint
    // draws on the row's own background.
    const QList<QPair<bool, bool>> states = {{true, true}, {false, true}, {true, false}, {false, false}};
    QList<OneClickRowLook> rows;
    for (const auto& [checked, active] : states)
        rows << OneClickRowLook{.active = active, .checked = checked, .title = QStringLiteral("row"), .tags = {}, .lines = {}, .right = {}};
    OneClickList list(1, 400);
    list.setRows(rows);
    // The height comes from sizeHint, so all four rows are inside the grabbed viewport.
    list.resize(500, list.sizeHint().height());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage seen = list.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < states.size(); ++i) {
        const QRectF box = list.checkBoxRect(i);
        // The row's background is sampled 3 px left of the box at mid-height. The expected image
        // is filled with it, so only the box's own drawing can differ.
        const QColor background = seen.pixelColor(int(box.left()) - 3, int(box.center().y()));
        QImage expected(seen.size(), QImage::Format_ARGB32);
        expected.fill(background);
        QPainter painter(&expected);
        TickBox::paint(&painter, box, states.at(i).first, states.at(i).second);
        painter.end();
        int differing = 0;
        const QRect area = box.toAlignedRect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor a = seen.pixelColor(x, y);
                const QColor b = expected.pixelColor(x, y);
                // The differences of the three colour channels are summed and alpha is ignored. A
                // sum up to 24 counts as the same pixel, which absorbs antialiasing.
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                    ++differing;
            }
        }
        // Up to 2% of the box's pixels may differ; for a 16 x 16 box, 256 / 50 allows 5.
        QVERIFY2(differing <= area.width() * area.height() / 50,
                 qPrintable(QStringLiteral("row %1: %2 pixels differ").arg(i).arg(differing)));
    }
}

QTEST_MAIN(TstOneClickLayout)
#include "tst_one_click_layout.moc"
