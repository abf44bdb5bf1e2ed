// Every screen of the window at its least size (860 × 640) and at the size
// it opens at, fed with fixture results and showing a result bar: the hint
// banners and result bars show their whole text, nothing is squeezed below
// its least height, every list is at least three rows high, and every
// column of a painted row (its buttons included) lies inside the list's
// viewport, clear of the scroll bar.

#include "app/ContentView.h"
#include "app/SweepbarrowApp.h"
#include "app/VoiceBar.h"
#include "app/components/HintBanner.h"
#include "app/components/ResultBar.h"
#include "app/components/ShrinkLabel.h"
#include "app/components/StatCard.h"
#include "app/components/TickBox.h"
#include "app/components/WrapAnywhereLabel.h"
#include "fixture_app.h"
#include "layout_fixtures.h"
#include "screens/apps/DetailSheet.h"
#include "screens/files/FolderCard.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/RowParts.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace Sweep;

// Registers ScanMode with Qt's meta-type system, which QTest::addColumn<ScanMode> and QFETCH need
// in order to carry it in the data table.
Q_DECLARE_METATYPE(Sweep::ScanMode)

namespace {

// A widget counts as on show only if it would be visible once the window is, and if it has been
// given some width; a widget laid out to zero width is skipped by every check below.
bool shown(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && w->width() > 0;
}

QString where(const QWidget* w)
{
    // Gives the class name and object name, for example "QPushButton (clean)", so a fault line
    // names the widget it is about.
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// A wrapped text whose label is lower than its text needs at its width.
void checkWrapped(const QList<QLabel*>& labels, const QString& what, QStringList& faults)
{
    // Labels that are hidden or have no text are skipped, so an empty result bar label never adds
    // a fault.
    for (QLabel* label : labels) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // Asks the label how high its text needs to be at the width it was actually given, then
        // compares that with the height the layout gave it.
        const int need = label->heightForWidth(label->width());
        if (label->height() < need)
            faults << QStringLiteral("%1 cut: %2 px high, its text needs %3 px at %4 px")
                          .arg(what).arg(label->height()).arg(need).arg(label->width());
    }
}

} // namespace

// Runs its slots in declaration order, so everyScreenHasAFixture swaps in the fixture screens
// before the data function of screensHoldTheirLayout asks which screens have factories.
class TstLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyScreenHasAFixture();
    void screensHoldTheirLayout_data();
    void screensHoldTheirLayout();
    void columnsNarrowToFit_data();
    void columnsNarrowToFit();
    void voiceStatusShowsWhole_data();
    void voiceStatusShowsWhole();
    void oneTickBoxEverywhere();
    void detailSheetShowsTheName_data();
    void detailSheetShowsTheName();
    void tickedDownloadsRowHasNoBackground();

private:
    // Resizes the shared window, switches it to one screen (and one deep clean pane), waits for
    // fixture data and then for the layout to settle; it returns null whenever a wait fails.
    QWidget* screenOn(ScanMode mode, const QSize& size, int pane = -1);

    // Kept alive for the whole test case and released only after the app has stopped, in
    // cleanupTestCase.
    std::unique_ptr<FixtureHome> m_home;
    std::unique_ptr<SweepbarrowApp> m_app;
    // The size the window opens at on a 1920×1080 screen, worked out once in initTestCase and used
    // as the second size of every data table.
    QSize m_opening;
};

void TstLayout::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    m_app = LayoutFixtures::startFixtureApp();
    // When this family is installed it becomes the application font, so the Chinese texts are
    // measured with a font that has their glyphs.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    // The window opens on the home screen, at the size that shows it whole.
    MainWindow* window = m_app->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window shows no screen at first; the opening size is asked for only after the home
    // screen has been built.
    QVERIFY(SweepTest::waitFor([window] { return window->contentView()->screenHost()->currentScreen() != nullptr; }));
    m_opening = window->openingSize(QSize(1920, 1080));
    // Requiring the opening size to be taller than the least height makes the two rows of each
    // screen test two different layouts.
    QVERIFY(m_opening.height() > MainWindow::minimumHeight);
}

void TstLayout::cleanupTestCase()
{
    LayoutFixtures::stopFixtureApp(m_app);
    m_home.reset();
}

void TstLayout::everyScreenHasAFixture()
{
    // A registered screen without a fixture would go untested below.
    registerAppScreens();
    const auto fixtures = LayoutFixtures::factories();
    // Home is left out: screensHoldTheirLayout still tests it at both sizes, but it needs no entry
    // in the fixture factories.
    for (ScanMode mode : allCases<ScanMode>()) {
        if (mode != ScanMode::home && ScreenHost::hasFactory(mode))
            QVERIFY2(fixtures.contains(mode), qPrintable(rawValue(mode)));
    }
    // Once the check has passed, the fixture factories take the place of the real screens for
    // every later test in this run.
    LayoutFixtures::registerFixtureScreens();
}

void TstLayout::screensHoldTheirLayout_data()
{
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<int>("pane"); // the deep clean screen's pane, -1 for the others
    QTest::addColumn<QSize>("size");
    const QSize least(MainWindow::minimumWidth, MainWindow::minimumHeight);
    const QSize opening = m_opening;
    for (ScanMode mode : allCases<ScanMode>()) {
        if (!ScreenHost::hasFactory(mode))
            continue;
        // Every screen gets one pass with pane -1, except deep clean, which gets one pass for each
        // of its three panes.
        QList<int> panes{-1};
        if (mode == ScanMode::deepClean)
            panes = {int(DeepCleanTabView::SubTab::cache), int(DeepCleanTabView::SubTab::residual),
                     int(DeepCleanTabView::SubTab::whiteList)};
        for (int pane : panes) {
            const QString name = rawValue(mode)
                + (pane < 0 ? QString() : QLatin1Char('/') + DeepCleanTabView::caption(DeepCleanTabView::SubTab(pane)));
            QTest::newRow(qPrintable(name + QStringLiteral(" 860×640"))) << mode << pane << least;
            QTest::newRow(qPrintable(name + QStringLiteral(" %1×%2").arg(opening.width()).arg(opening.height())))
                << mode << pane << opening;
        }
    }
}

QWidget* TstLayout::screenOn(ScanMode mode, const QSize& size, int pane)
{
    MainWindow* window = m_app->window();
    // The resize comes first, so the screen is built and settled at the size being tested.
    window->resize(size);
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
    }
    ContentView* view = window->contentView();
    view->setMode(mode);
    ScreenHost* host = view->screenHost();
    // The host may still hold the previous mode's screen right after setMode, so the wait also
    // checks that the built mode matches.
    if (!SweepTest::waitFor([&] { return host->builtMode() == mode && host->currentScreen(); }))
        return nullptr;
    QWidget* screen = host->currentScreen();
    if (auto* deep = qobject_cast<DeepCleanTabView*>(screen); deep && pane >= 0) {
        deep->setSubTab(DeepCleanTabView::SubTab(pane));
        // The pane it left goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The screen is measured only once the fixture has filled it, so lists and cards have rows
    // when the checks run.
    if (!SweepTest::waitFor([&] { return LayoutFixtures::settled(screen); }))
        return nullptr;
    // The result bars are shown before the final settle, so the layout is measured with them
    // taking their room.
    LayoutFixtures::showBars(screen);
    if (!SweepTest::settleLayout(window))
        return nullptr;
    return screen;
}

void TstLayout::screensHoldTheirLayout()
{
    QFETCH(ScanMode, mode);
    QFETCH(int, pane);
    QFETCH(QSize, size);
    QWidget* screen = screenOn(mode, size, pane);
    QVERIFY(screen);
    QWidget* window = m_app->window();
    // Confirms the window really took the requested size, for example that 860×640 was not raised
    // by a larger minimum size.
    QCOMPARE(window->size(), size);
    QStringList faults;

    // Wrapped texts are whole.
    for (HintBanner* banner : screen->findChildren<HintBanner*>()) {
        if (shown(banner, window))
            checkWrapped({banner->label()}, QStringLiteral("hint banner"), faults);
    }
    for (ResultBar* bar : screen->findChildren<ResultBar*>()) {
        if (shown(bar, window))
            checkWrapped(bar->findChildren<QLabel*>(), QStringLiteral("result bar"), faults);
    }

    // Every stat card shows its title and its value whole.
    for (StatCard* card : screen->findChildren<StatCard*>()) {
        if (!shown(card, window))
            continue;
        auto* value = card->findChild<ShrinkLabel*>();
        // The ShrinkLabel's shown text must equal the card's full value; any elided or shortened
        // form counts as a fault.
        if (value->shownText() != card->value())
            faults << QStringLiteral("stat card \"%1\" shows \"%2\" of \"%3\"").arg(card->title(), value->shownText(), card->value());
        for (QLabel* title : card->findChildren<QLabel*>()) {
            // Every QLabel inside the card is checked here, not only the title: each must be at
            // least as wide as its text's horizontal advance.
            if (title->width() < title->fontMetrics().horizontalAdvance(title->text()))
                faults << QStringLiteral("stat card title \"%1\" cut to %2 px").arg(title->text()).arg(title->width());
        }
    }

    // Nothing squeezed below its least height.
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        // The height check covers only stat cards and push buttons; other widgets may sit below
        // their minimumSizeHint without being reported.
        if (!shown(w, window) || !(qobject_cast<StatCard*>(w) || qobject_cast<QPushButton*>(w)))
            continue;
        if (w->height() < w->minimumSizeHint().height())
            faults << QStringLiteral("%1 squeezed to %2 px (needs %3)").arg(where(w)).arg(w->height()).arg(w->minimumSizeHint().height());
        // ... and nothing runs past the screen's right edge.
        const int right = w->mapTo(screen, QPoint(w->width(), 0)).x();
        if (right > screen->width())
            faults << QStringLiteral("%1 runs %2 px past the screen").arg(where(w)).arg(right - screen->width());
    }

    // Lists: three rows at least.
    int lists = 0;
    for (QAbstractItemView* list : screen->findChildren<QAbstractItemView*>()) {
        // Lists with no model or no rows are neither counted nor measured.
        if (!shown(list, window) || !list->model() || list->model()->rowCount() == 0)
            continue;
        ++lists;
        // A list with fewer than three rows needs only the rows it has; with two rows hinted at 30
        // px each, the viewport must be at least 60 px high.
        const int rows = std::min(3, list->model()->rowCount());
        int need = 0;
        for (int r = 0; r < rows; ++r)
            need += list->sizeHintForRow(r);
        if (list->viewport()->height() < need)
            faults << QStringLiteral("%1 only %2 px high, %3 rows need %4").arg(where(list)).arg(list->viewport()->height()).arg(rows).arg(need);
    }
    // The folder cards sit in a QScrollArea, not an item view, so they are measured apart and add
    // to the same count of lists.
    for (QScrollArea* cards : screen->findChildren<QScrollArea*>(QStringLiteral("folderList"))) {
        const QList<FolderCard*> list = cards->widget()->findChildren<FolderCard*>();
        if (!shown(cards, window) || list.size() < 3)
            continue;
        ++lists;
        // QRect::bottom() is inclusive, so one is added; with the first card's top at 0 and the
        // third card's bottom at 269, the need is 270 px.
        const int need = list.at(2)->geometry().bottom() - list.at(0)->geometry().top() + 1;
        if (cards->viewport()->height() < need)
            faults << QStringLiteral("folder cards only %1 px high, three need %2").arg(cards->viewport()->height()).arg(need);
    }

    // Columns: inside the viewport, buttons inside their column.
    for (CheckListView* list : screen->findChildren<CheckListView*>()) {
        if (!shown(list, window))
            continue;
        const int right = list->viewport()->width();
        // A horizontal scroll bar maximum above zero means the content is wider than the viewport
        // by exactly that many pixels.
        if (list->horizontalScrollBar()->maximum() > 0)
            faults << QStringLiteral("%1 is wider than its viewport by %2 px").arg(where(list)).arg(list->horizontalScrollBar()->maximum());
        const ListLayout& layout = list->rowDelegate()->layout();
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QRect row = list->visualRect(list->model()->index(r, 0));
            const QList<QRect> cols = RowGeometry::columns(layout, row);
            for (int c = 0; c < cols.size(); ++c) {
                // QRect::right() is the last pixel inside the column, so a column ending at
                // right() == viewport width already lies one pixel past it.
                if (cols.at(c).right() >= right)
                    faults << QStringLiteral("%1 column %2 ends at %3, the viewport at %4").arg(where(list)).arg(c).arg(cols.at(c).right()).arg(right);
            }
            // Buttons are listed flat, in cell order, so b walks that list while c and a walk each
            // cell's actions.
            const RowCells cells = list->checkModel()->cellsAt(r);
            const QList<QRect> buttons = list->rowDelegate()->actionRects(cells, row);
            int b = 0;
            for (int c = 0; c < cells.cells.size(); ++c) {
                for (int a = 0; a < cells.cells.at(c).actions.size(); ++a, ++b) {
                    const QRect button = buttons.value(b);
                    // Cell c is checked against column c + 1; QList::value returns a default QRect
                    // when the index runs past the end.
                    const QRect column = cols.value(c + 1);
                    if (button.left() < column.left() || button.right() > column.right() || button.right() >= right)
                        faults << QStringLiteral("%1 row %2: button \"%3\" at %4..%5 outside its column %6..%7")
                                      .arg(where(list)).arg(r).arg(cells.cells.at(c).actions.at(a).text)
                                      .arg(button.left()).arg(button.right()).arg(column.left()).arg(column.right());
                }
            }
            // Because faults collects over every list, once any fault exists each later list has
            // only its first row checked.
            if (!faults.isEmpty())
                break;
        }
    }
    for (SelectAllBar* header : screen->findChildren<SelectAllBar*>()) {
        if (!shown(header, window))
            continue;
        for (QLabel* title : header->findChildren<QLabel*>()) {
            if (!title->isVisible())
                continue;
            // geometry().right() is inclusive, so a title whose last pixel lands on the header's
            // width counts as running past it.
            if (title->geometry().right() >= header->width())
                faults << QStringLiteral("list title \"%1\" runs past its header").arg(title->text());
        }
    }
    // Every scan screen shows its fixture list here.
    if (!LayoutFixtures::framesOf(screen).isEmpty() && lists == 0)
        faults << QStringLiteral("no list on show");
    // Duplicate lines are dropped before the one combined failure message is built.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TstLayout::columnsNarrowToFit_data()
{
    QTest::addColumn<QList<int>>("fixed");   // 0: the flexible column
    QTest::addColumn<QList<bool>>("keep");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("expected");
    // Tick 24 and 10 between columns: the five Downloads columns need 756.
    const QList<int> downloads{240, 110, 90, 140, 102};
    const QList<bool> lastKept{false, false, false, false, true};
    QTest::newRow("room enough") << downloads << lastKept << 800 << downloads;
    QTest::newRow("exactly") << downloads << lastKept << 756 << downloads;
    // 36 short: taken from the text columns by their room above half (the
    // last text column takes what rounding leaves).
    QTest::newRow("36 short") << downloads << lastKept << 720 << QList<int>{226, 104, 85, 129, 102};
    // At 300 px each text column stops at half its width and the kept column stays at 102, so the
    // row still needs 466 px.
    QTest::newRow("far too narrow") << downloads << lastKept << 300 << QList<int>{120, 55, 45, 70, 102};
    // 300 − 24 − 3 × 10 = 246, and taking away 90 and 102 leaves 54 for the flexible column.
    QTest::newRow("flexible first") << QList<int>{0, 90, 102} << QList<bool>{false, false, true} << 300
                                    << QList<int>{54, 90, 102};
    // 250 leaves 196 after the tick and gaps, and 94 after the kept 102; the flexible column holds
    // at 40, so the 90 px column gives way to 54.
    QTest::newRow("flexible at its least") << QList<int>{0, 90, 102} << QList<bool>{false, false, true} << 250
                                           << QList<int>{40, 54, 102};
}

// How the columns of a row give way when it is narrower than they are.
void TstLayout::columnsNarrowToFit()
{
    QFETCH(QList<int>, fixed);
    QFETCH(QList<bool>, keep);
    QFETCH(int, available);
    QFETCH(QList<int>, expected);
    ListLayout layout;
    for (int i = 0; i < fixed.size(); ++i)
        layout.columns.append(ListColumn{.title = QString(), .width = fixed.at(i), .align = Qt::AlignLeft, .keep = keep.at(i)});
    QCOMPARE(RowGeometry::widths(layout, available), expected);
}

void TstLayout::voiceStatusShowsWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("860×640") << QSize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    QTest::newRow("opening") << m_opening;
}

// The longest status the bar shows on Linux (no recognition service here):
// whole, on as many lines as it takes, inside the window.
void TstLayout::voiceStatusShowsWhole()
{
#ifndef Q_OS_LINUX
    // Outside Linux the voice back ends under test are not present, so the whole test is skipped.
    QSKIP("the Linux voice back ends");
#endif
    QFETCH(QSize, size);
    QVERIFY(screenOn(ScanMode::home, size));
    MainWindow* window = m_app->window();
    auto* bar = window->findChild<VoiceBar*>();
    QVERIFY(bar);
    // If the status line does not already show the warning, a click on the toggle starts
    // listening, which brings the warning up.
    if (!bar->statusLineText().startsWith(QStringLiteral("⚠")))
        QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->statusLineText().startsWith(QStringLiteral("⚠ 语音识别不可用")), SweepTest::patience);
    QVERIFY(SweepTest::settleLayout(window));
    auto* status = bar->findChild<QWidget*>(QStringLiteral("voiceStatus"));
    QVERIFY(status);
    // The 10000 px tall box leaves the height unlimited, so the bounding rect gives the height the
    // word-wrapped text needs at the status line's current width.
    const QRect need = QFontMetrics(status->font()).boundingRect(QRect(0, 0, status->width(), 10000),
                                                                 Qt::AlignRight | Qt::TextWordWrap, bar->statusLineText());
    QVERIFY2(need.height() <= status->height(),
             qPrintable(QStringLiteral("%1 px wide, %2 px high; the text needs %3 px").arg(status->width()).arg(status->height()).arg(need.height())));
    // Both edges are checked: the status line's right edge and its left edge must both lie inside
    // the window.
    QVERIFY(status->mapTo(window, QPoint(status->width(), 0)).x() <= window->width());
    QVERIFY(status->mapTo(window, QPoint(0, 0)).x() >= 0);
}

// The painted rows, the select-all box and a folder card's box all draw the
// one tick box, ticked and unticked.
void TstLayout::oneTickBoxEverywhere()
{
    // Paints the shared tick box alone on white at its own size; this image is what every other
    // box is compared with.
    const auto reference = [](bool ticked) {
        QImage image(TickBox::size, TickBox::size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        TickBox::paint(&painter, QRectF(0, 0, TickBox::size, TickBox::size), ticked);
        return image;
    };
    // The box as a widget or a row shows it, cut out at `rect` (on white).
    const auto cut = [](QWidget* widget, const QRect& rect) {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.copy(rect);
    };
    // Both images are assumed to be the same size, since b is read at a's coordinates.
    const auto same = [](const QImage& a, const QImage& b) {
        int off = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                // A pixel counts as different when its red, green and blue differences add up to
                // more than 60 out of 765.
                off += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60 ? 1 : 0;
            }
        }
        // Up to one row's worth of differing pixels, a.width(), is let through.
        return off <= a.width(); // anti-aliasing at most
    };

    CheckListModel model;
    const QList<QUuid> ids{QUuid::createUuid(), QUuid::createUuid()};
    model.reset(ids);
    model.setCells([](int, bool) { return RowCells{.cells = {RowParts::textCell(QStringLiteral("a"), ThemeFont::system(12), ThemeColors::ink())}}; });
    // Width 0 makes the single name column flexible; tintTicked false keeps ticked rows untinted,
    // so the box is compared against plain white.
    ListLayout layout{.columns = {ListColumn{.title = QStringLiteral("名称"), .width = 0}}, .tintTicked = false};
    ListPanel panel(layout, &model);
    panel.resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Only row 1 is ticked, so row 0 gives the unticked case and row 1 the ticked case.
    model.toggle(1);
    QApplication::processEvents();
    CheckListView* rows = panel.view();
    const auto rowBox = [&](int row) {
        const QRect box = rows->checkBoxRect(row);
        return cut(rows->viewport(), box);
    };
    QVERIFY2(same(rowBox(0), reference(false)), "unticked row");
    QVERIFY2(same(rowBox(1), reference(true)), "ticked row");

    QCheckBox* all = panel.header()->checkBox();
    const auto headerBox = [&] {
        QStyleOptionButton option;
        option.initFrom(all);
        // The style's indicator rectangle for the check box is where the tick box is painted, and
        // the crop is taken from it.
        const QRect indicator = all->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, all);
        return cut(all, indicator);
    };
    QVERIFY2(same(headerBox(), reference(false)), "unticked select-all");
    // ... standing over the rows' boxes.
    const int headerX = all->mapTo(&panel, all->rect().center()).x();
    const int rowX = rows->viewport()->mapTo(&panel, rows->checkBoxRect(0).center()).x();
    QVERIFY2(std::abs(headerX - rowX) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(headerX).arg(rowX)));
    // With every row ticked, the header's check box must follow and become checked.
    model.toggleAll();
    QApplication::processEvents();
    QVERIFY(all->isChecked());
    QVERIFY2(same(headerBox(), reference(true)), "ticked select-all");

    LargeFolder folder{.path = QStringLiteral("/home/demo/x"), .display = QStringLiteral("~/x"), .name = QStringLiteral("x"), .size = 1,
                       .category = QStringLiteral("cache"), .purpose = QString(), .advice = QStringLiteral("safe"),
                       .appHint = std::nullopt, .safe = true};
    // The card is built with true, and its box is compared with the ticked reference below.
    FolderCard card(folder, true, {}, {}, {});
    card.resize(600, 120);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QCheckBox* box = card.checkBox();
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // The card's indicator must be exactly the tick box's size; otherwise the pixel comparison
    // would be cropping a different area.
    QCOMPARE(indicator.size(), QSize(TickBox::size, TickBox::size));
    QVERIFY2(same(cut(box, indicator), reference(true)), "ticked folder card");
}

void TstLayout::tickedDownloadsRowHasNoBackground()
{
    // Builds the Downloads fixture screen on its own, outside the main window, with a default
    // ScreenContext.
    std::unique_ptr<QWidget> screen(LayoutFixtures::factories().value(ScanMode::downloads)(ScreenContext{}));
    screen->resize(944, 700);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    QVERIFY(SweepTest::waitFor([&] { return LayoutFixtures::settled(screen.get()); }));
    CheckListView* rows = screen->findChild<CheckListView*>();
    QVERIFY(rows && rows->checkModel()->rowCount() >= 2);
    // Ticks row 0 only; row 1 stays unticked and gives the background that row 0 is compared with.
    rows->checkModel()->toggle(0);
    QApplication::processEvents();
    QImage image(rows->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    rows->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Just right of the tick box, where a row shows nothing but its background.
    const QRect ticked = rows->visualRect(rows->model()->index(0, 0));
    const QRect plain = rows->visualRect(rows->model()->index(1, 0));
    // Six pixels right of the box's last pixel, three pixels below each row's top: the same spot
    // in both rows.
    const int x = rows->checkBoxRect(0).right() + 6;
    QCOMPARE(image.pixelColor(x, ticked.top() + 3), image.pixelColor(x, plain.top() + 3));
}

void TstLayout::detailSheetShowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole");
    // One word, about one and a half times the width of the sheet.
    QTest::newRow("two lines") << QStringLiteral("renderer") + QString(90, QLatin1Char('x')) + QStringLiteral("end") << true;
    // 208 characters: more than the two lines a value may take.
    QTest::newRow("208 characters") << QStringLiteral("renderer") + QString(197, QLatin1Char('x')) + QStringLiteral("end") << false;
}

// A process name far wider than the sheet: wrapped onto whole lines, and
// when the two lines a value may take cannot hold it, visibly cut ("…") with the whole
// name in the tooltip; the sheet keeps its size and the rows their place.
void TstLayout::detailSheetShowsTheName()
{
    QFETCH(QString, name);
    QFETCH(bool, whole);
    // The full path also ends in the long name, so the sheet holds the long text in more than one
    // place.
    DetailSheet sheet(AppFixtures::process(50, name, 3, 1, {8080}, true, false, QStringLiteral("/opt/app/") + name));
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(SweepTest::settleLayout(&sheet));
    // The sheet must keep its 520×400 size however long the name is.
    QCOMPARE(sheet.size(), QSize(520, 400));
    QWidget* row = sheet.findChild<QWidget*>(QStringLiteral("row:名称"));
    WrapAnywhereLabel* value = sheet.valueLabel(QStringLiteral("名称"));
    QVERIFY(row && value);
    QCOMPARE(sheet.value(QStringLiteral("名称")), name);
    // This precondition makes sure the name really is wider than one line, so the wrapping checks
    // below test something.
    QVERIFY2(value->fontMetrics().horizontalAdvance(name) > value->width(), "the name fits one line");
    // Every line it draws is whole.
    const int need = value->heightForWidth(value->width());
    QVERIFY2(value->height() >= need, qPrintable(QStringLiteral("%1 px high, needs %2").arg(value->height()).arg(need)));
    const QStringList lines = value->shownLines();
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('|'))));
    // Each shown line must get at least one full font line height.
    QVERIFY(value->height() >= lines.size() * value->fontMetrics().height());
    if (whole) {
        // Joined back together, the shown lines must give the whole name, with no characters
        // dropped at the breaks.
        QCOMPARE(lines.join(QString()), name);
        QVERIFY(!value->isCut());
        QVERIFY(value->toolTip().isEmpty());
    } else {
        // When cut, the value takes exactly two lines, the second ends in U+2026, and the tooltip
        // carries the full name.
        QCOMPARE(lines.size(), 2);
        QVERIFY(value->isCut());
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
        QVERIFY(value->toolTip().contains(name));
    }
    QVERIFY(value->geometry().right() < row->width());
    // The rows below keep their place under it, the command box its room.
    QWidget* next = sheet.findChild<QWidget*>(QStringLiteral("row:CPU 占用"));
    // The next row must start no higher than the bottom of the name row, so the wrapped name never
    // overlaps it.
    QVERIFY(next && next->geometry().top() >= row->geometry().bottom());
    QVERIFY(sheet.commandBox()->height() >= sheet.commandBox()->minimumHeight());
    // The command box must keep at least its minimum height and end inside the sheet.
    QVERIFY(sheet.commandBox()->geometry().bottom() < sheet.height());
}

// Creates the QApplication and runs the private slots in declaration order, each data function
// just before its test.
QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
