// A key held down is one press: in the main view with the real large files
// screen and engine, Return (or Space) held on the confirmation's confirm
// button moves the ticked files once, and the report that opens meanwhile
// (with the focus on its close button) stays open; held on the report's
// download button it saves one file. Held keys repeat as Qt marks them, or
// as X11 sends them when Qt cannot tell: a release and a press with the
// same time, neither marked; or as presses alone, unmarked. Escape closes
// the report. A held Space on a list row ticks it once. Escape closes the
// overlay on top, one per press, also when the report opened over a
// confirmation.

#include "app/ContentView.h"
#include "app/ReportView.h"
#include "platform/DesktopServices.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/kit/CheckListView.h"
#include "shell_test_support.h"
#include "support/RecordingDesktopServices.h"
#include "support/Settle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using namespace Sweep;

namespace {

// A key held down, sent where the focus is at each moment.
class HeldKey {
public:
    enum class Repeats { marked, unmarkedPairs, unmarkedPresses };

    HeldKey(int key, Repeats repeats) : m_key(key), m_repeats(repeats) {}

    void press() { send(QEvent::KeyPress, false); }
    // One repeat of the held key, some 30 ms after the last.
    void repeat()
    {
        m_time += 33;
        const bool marked = m_repeats == Repeats::marked;
        if (m_repeats != Repeats::unmarkedPresses)
            send(QEvent::KeyRelease, marked);
        send(QEvent::KeyPress, marked);
    }
    void release()
    {
        m_time += 41;
        send(QEvent::KeyRelease, false);
    }
    // Repeats (with the event loop turning between them) until `done`
    // holds, then `more` repeats after it; false when `done` never held.
    bool holdUntil(const std::function<bool()>& done, int more)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > SweepTest::patience / 3)
                return false;
            repeat();
            QTest::qWait(10);
        }
        for (int i = 0; i < more; ++i) {
            repeat();
            QTest::qWait(10);
        }
        return true;
    }

private:
    void send(QEvent::Type type, bool autoRepeat)
    {
        QWidget* to = QApplication::focusWidget();
        if (!to)
            return;
        const QString text = m_key == Qt::Key_Space    ? QStringLiteral(" ")
                             : m_key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                       : QStringLiteral("\r");
        QKeyEvent event(type, m_key, Qt::NoModifier, text, autoRepeat);
        event.setTimestamp(m_time);
        QApplication::sendEvent(to, &event);
    }

    int m_key;
    Repeats m_repeats;
    quint64 m_time = 500000;
};

int filesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size());
}

} // namespace

class TstHeldKeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void heldKeyPressesOnce_data();
    void heldKeyPressesOnce();
    void heldSpaceTicksARowOnce_data();
    void heldSpaceTicksARowOnce();
    void escapeClosesTheTopOverlayOfReportAndConfirmation();

private:
    // The main view on the large files screen, listing two files.
    LargeFilesTabView* openLargeFiles(ContentView& view);
    std::unique_ptr<ScreenTest::ShellWorld> m_world;
    Platform::RecordingDesktopServices m_desktop;
};

void TstHeldKeys::init()
{
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    QVERIFY(m_world->home.isValid());
    m_desktop.calls.clear();
    Platform::DesktopServices::setInstance(&m_desktop);
}

void TstHeldKeys::cleanup()
{
    Platform::DesktopServices::setInstance(nullptr);
    m_world.reset();
}

void TstHeldKeys::heldKeyPressesOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("repeats");
    const int marked = int(HeldKey::Repeats::marked);
    const int pairs = int(HeldKey::Repeats::unmarkedPairs);
    const int presses = int(HeldKey::Repeats::unmarkedPresses);
    QTest::newRow("Return, repeats marked") << int(Qt::Key_Return) << marked;
    QTest::newRow("Return, repeats as unmarked pairs") << int(Qt::Key_Return) << pairs;
    QTest::newRow("Return, repeats as unmarked presses") << int(Qt::Key_Return) << presses;
    QTest::newRow("Enter, repeats as unmarked pairs") << int(Qt::Key_Enter) << pairs;
    QTest::newRow("Space, repeats as unmarked pairs") << int(Qt::Key_Space) << pairs;
}

void TstHeldKeys::heldKeyPressesOnce()
{
    QFETCH(int, key);
    QFETCH(int, repeats);
    FixtureHome& home = m_world->home;
    constexpr qint64 mib = 1024 * 1024;
    home.makeSparseFile(QStringLiteral("Videos/a.mov"), 101 * mib);
    home.makeSparseFile(QStringLiteral("Videos/b.mov"), 102 * mib);
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));

    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QVERIFY(SweepTest::waitFor([&] { return view.diskInfo().has_value(); }));
    int reports = 0;
    connect(&view, &ContentView::reportChanged, this, [&] {
        if (view.report())
            ++reports;
    });
    view.tapMode(ScanMode::largeFiles);
    QVERIFY(SweepTest::waitFor([&] { return qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen()); }));
    auto* screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
    QVERIFY(SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isLoading(); }));
    QCOMPARE(screen->result()->count, 2);
    screen->model().toggleAll();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("moveButton")), Qt::LeftButton);
    QVERIFY(screen->confirmPanel());
    QPushButton* confirm = screen->confirmPanel()->confirmButton();
    confirm->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(confirm));

    // Held on the confirm button: one move, and the report that opens
    // while the key is still down stays open.
    HeldKey held(key, HeldKey::Repeats(repeats));
    held.press();
    QVERIFY(held.holdUntil([&] { return view.reportView() != nullptr; }, 12));
    held.release();
    QTest::qWait(50);
    QCOMPARE(reports, 1);
    ReportView* report = view.reportView();
    QVERIFY(report);
    QCOMPARE(view.report()->results.size(), 2);
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Videos/a.mov"))));
    QVERIFY(report->isAncestorOf(QApplication::focusWidget()));

    // Held on the download button: one file, one reveal.
    report->downloadButton()->setFocus(Qt::TabFocusReason);
    HeldKey again(key, HeldKey::Repeats(repeats));
    again.press();
    QVERIFY(again.holdUntil([&] { return report->message().has_value(); }, 20));
    again.release();
    QTest::qWait(50);
    QVERIFY(report->lastSavedPath().has_value());
    QCOMPARE(QFileInfo(*report->lastSavedPath()).path(), downloads);
    QCOMPARE(filesIn(downloads), 1);
    const auto reveals = [this] {
        int n = 0;
        for (const auto& call : m_desktop.calls)
            n += call.kind == QStringLiteral("reveal") ? 1 : 0;
        return n;
    };
    // One save (saves within one second would share the file's name: the
    // reveal that follows each save counts them).
    QCOMPARE(reveals(), 1);
    QCOMPARE(view.reportView(), report);

    // A key pressed again after the release is a press of its own (the
    // report is written on a worker; the reveal follows).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(SweepTest::waitFor([&] { return reveals() == 2; }));

    // Escape closes the report.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(SweepTest::waitFor([&] { return view.reportView() == nullptr; }));
}

LargeFilesTabView* TstHeldKeys::openLargeFiles(ContentView& view)
{
    FixtureHome& home = m_world->home;
    constexpr qint64 mib = 1024 * 1024;
    home.makeSparseFile(QStringLiteral("Videos/a.mov"), 101 * mib);
    home.makeSparseFile(QStringLiteral("Videos/b.mov"), 102 * mib);
    view.resize(1080, 760);
    view.show();
    if (!QTest::qWaitForWindowActive(&view))
        return nullptr;
    view.tapMode(ScanMode::largeFiles);
    if (!SweepTest::waitFor([&] { return qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen()); }))
        return nullptr;
    auto* screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
    if (!SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isLoading(); }))
        return nullptr;
    return screen->result()->count == 2 ? screen : nullptr;
}

void TstHeldKeys::heldSpaceTicksARowOnce_data()
{
    QTest::addColumn<int>("repeats");
    QTest::newRow("repeats marked") << int(HeldKey::Repeats::marked);
    QTest::newRow("repeats as unmarked pairs") << int(HeldKey::Repeats::unmarkedPairs);
    QTest::newRow("repeats as unmarked presses") << int(HeldKey::Repeats::unmarkedPresses);
}

// The rows draw tick boxes, and a tick box changes once per press: Space
// held on a row for many repeats ticks it, and the next press unticks it.
void TstHeldKeys::heldSpaceTicksARowOnce()
{
    QFETCH(int, repeats);
    ContentView view;
    LargeFilesTabView* screen = openLargeFiles(view);
    QVERIFY(screen);
    auto* list = screen->findChild<CheckListView*>();
    QVERIFY(list && list->isVisible());
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    QCOMPARE(screen->model().tickedCount(), 0);

    QList<int> counts;
    HeldKey held(Qt::Key_Space, HeldKey::Repeats(repeats));
    held.press();
    counts << screen->model().tickedCount();
    for (int i = 0; i < 40; ++i) {
        held.repeat();
        QApplication::processEvents();
        counts << screen->model().tickedCount();
    }
    held.release();
    QVERIFY2(std::all_of(counts.cbegin(), counts.cend(), [](int n) { return n == 1; }),
             qPrintable(QStringLiteral("ticked while held: %1").arg(QString::number(counts.count(1)))));
    QCOMPARE(screen->model().tickedCount(), 1);

    // A press after the release is a press of its own.
    HeldKey again(Qt::Key_Space, HeldKey::Repeats(repeats));
    again.press();
    again.repeat();
    again.repeat();
    again.release();
    QCOMPARE(screen->model().tickedCount(), 0);
}

// A report that arrives while a confirmation is up waits behind it: each
// press of Escape closes the overlay on top, the focus wherever the layers
// left it, and a held Escape closes one overlay, not the report that then
// opens in its place.
void TstHeldKeys::escapeClosesTheTopOverlayOfReportAndConfirmation()
{
    ContentView view;
    LargeFilesTabView* screen = openLargeFiles(view);
    QVERIFY(screen);
    screen->model().toggleAll();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("moveButton")), Qt::LeftButton);
    QVERIFY(screen->confirmPanel());
    QList<ReportItem> lines{ReportItem(m_world->home.filePath(QStringLiteral("x.bin")), 2048, true, std::nullopt)};
    view.showReport(CleanupReport(ReportActionType::moveToTrash, 2048, lines, {}, DiskInfo::empty, DiskInfo::empty));
    QVERIFY(!view.reportView());

    HeldKey held(Qt::Key_Escape, HeldKey::Repeats::unmarkedPairs);
    held.press();
    for (int i = 0; i < 10; ++i) {
        held.repeat();
        QTest::qWait(5);
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->confirmPanel() && view.reportView(), SweepTest::patience);
    QTest::qWait(50);
    QVERIFY(view.reportView());
    // The confirmation was cancelled: nothing moved.
    QVERIFY(QFileInfo::exists(m_world->home.filePath(QStringLiteral("Videos/a.mov"))));
    QVERIFY(QFileInfo::exists(m_world->home.filePath(QStringLiteral("Videos/b.mov"))));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!view.reportView(), SweepTest::patience);
}

QTEST_MAIN(TstHeldKeys)
#include "tst_held_keys.moc"
