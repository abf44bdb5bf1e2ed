// The longest turn of the GUI thread on the long lists, in the real main
// view: every event delivered on the GUI thread is timed (a click with all
// it runs, a queued result, a repaint), and the longest one from the
// action until its result has painted and the window has been idle for a
// while is the figure. Target: every figure under 100 ms.
//
//   QT_QPA_PLATFORM=offscreen bench_turns [RUNS=3]
//   QT_QPA_PLATFORM=xcb DISPLAY=:N bench_turns [RUNS=3]      (a real window, Xvfb)
//
// Cases, each on a fresh main view (1280 x 860) with its screen fed by a
// fake scan on the main thread's terms (no disk, no processes touched):
//   dup_tick_all     duplicates screen with 25,000 copies: a click on the
//                    header's select-all box
//   dup_confirm      then a click on its move button: the confirmation over
//                    all 25,000 opens and paints
//   proc_panel       processes screen with 2,700 processes, 150 ticked: a
//                    click on its end button, the panel over the 150
//   oneclick_ending  one-click screen with 2,700 processes, 150 ticked and
//                    confirmed: the ending (a fake that ends nothing) and
//                    the screen drawn again after it, through the rescan
//                    that follows
// Printed per case: the median and the worst of RUNS runs, and the event of
// the worst turn; last line "<case>_ms=<worst> ..." for the script.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/Theme.h"
#include "bench_results.h"
#include "platform/DesktopServices.h"
#include "platform/DiskCapacity.h"
#include "platform/Platform.h"
#include "screens/apps/MonitorTabView.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/kit/ListPanel.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/OneClickSections.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListView>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace Sweep;
using BenchResults::PaintCounter;

namespace {

class SilentDesktop : public Platform::DesktopServices {
public:
    void revealInFileManager(const QString&) override {}
    bool openUrl(const QUrl&) override { return true; }
    void copyText(const QString&) override {}
};

// Times every event delivered on the GUI thread; keeps the longest
// outermost one since reset().
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    double longestMs = 0;
    double busyMs = 0;
    QString longestWhat;

    void reset()
    {
        longestMs = 0;
        busyMs = 0;
        longestWhat.clear();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const int depth = m_depth++;
        // What the event is, taken before it is delivered: delivering it may
        // delete its receiver.
        const QEvent::Type type = event->type();
        const char* className = receiver->metaObject()->className();
        const QString name = depth == 0 ? receiver->objectName() : QString();
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        --m_depth;
        if (depth == 0)
            busyMs += ms;
        if (depth == 0 && ms > longestMs) {
            longestMs = ms;
            const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            longestWhat = (typeName ? QString::fromLatin1(typeName) : QString::number(int(type))) + QStringLiteral(" to ")
                          + QString::fromLatin1(className) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
        }
        return done;
    }

private:
    int m_depth = 0;
};

TimedApplication* timedApp()
{
    return static_cast<TimedApplication*>(qApp);
}

// Lets the event loop run for `ms`.
void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool runUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Processes shaped like a busy desktop's: programs of the user (endable on
// both screens) among system ones, some with ports.
QList<ProcessPortItem> processes(int count)
{
    QList<ProcessPortItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint32 pid = 1000 + i;
        const bool user = i % 3 != 0;
        const QString name = user ? QStringLiteral("worker-%1").arg(i) : QStringLiteral("kworker/%1:1-events").arg(i);
        const QString args = user ? Platform::homePath()
                                        + QStringLiteral("/.local/bin/worker-%1 --serve --port %2 --data ~/数据/%1").arg(i).arg(8000 + i)
                                  : QStringLiteral("/usr/sbin/kworker/%1").arg(i);
        QList<int> ports;
        if (i % 7 == 0)
            ports << 8000 + i;
        items << ProcessPortItem(pid, name, double((i * 37) % 1000) / 10.0, double((i * 13) % 500) / 10.0, args, ports,
                                 i % 11 == 0, !user);
    }
    return items;
}

MonitorScanResult monitorResult(const QList<ProcessPortItem>& items)
{
    qint64 prot = 0, ai = 0, ports = 0;
    for (const ProcessPortItem& p : items) {
        prot += p.isProtected ? 1 : 0;
        ai += p.aiRelated ? 1 : 0;
        ports += p.ports.size();
    }
    return MonitorScanResult{.items = items, .protectedCount = prot, .aiCount = ai, .portCount = ports};
}

// A fresh main view on `mode`, its screen made by `factory`.
struct Window {
    std::unique_ptr<ContentView> view;
    QWidget* screen = nullptr;

    Window(ScanMode mode, ScreenFactory factory, const std::function<bool(QWidget*)>& isScreen)
    {
        ScreenHost::registerFactory(mode, std::move(factory));
        view = std::make_unique<ContentView>();
        view->resize(1280, 860);
        view->show();
        QTest::qWaitForWindowExposed(view.get());
        view->tapMode(mode);
        runUntil([&] { return isScreen(view->screenHost()->currentScreen()); });
        screen = view->screenHost()->currentScreen();
    }
    ~Window()
    {
        view.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runFor(50);
    }
};

struct Figure {
    QList<double> runs;
    QList<double> busy;
    double worst = 0;
    QString worstWhat;

    void add(double ms, double busyMs, const QString& what)
    {
        runs << ms;
        busy << busyMs;
        if (ms >= worst) {
            worst = ms;
            worstWhat = what;
        }
    }
    static double medianOf(QList<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v.at(v.size() / 2);
    }
};

// Starts the clock of a case: the longest turn from here on.
void startCase()
{
    QApplication::processEvents();
    timedApp()->reset();
}

void endCase(Figure& figure, int tailMs)
{
    runFor(tailMs);
    figure.add(timedApp()->longestMs, timedApp()->busyMs, timedApp()->longestWhat);
}

void duplicatesCases(Figure& tickAll, Figure& confirm, int rows)
{
    auto ports = DuplicateFilesTabView::enginePorts();
    ports.scan = [rows](const Platform::ScanStop&) { return BenchResults::duplicates(rows); };
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    Window w(ScanMode::duplicates, [ports](const ScreenContext& context) -> QWidget* {
        return new DuplicateFilesTabView(context, ports);
    }, [](QWidget* w) { return qobject_cast<DuplicateFilesTabView*>(w) != nullptr; });
    auto* screen = qobject_cast<DuplicateFilesTabView*>(w.screen);
    runUntil([&] { return screen->result().has_value() && !screen->isLoading(); });
    runFor(300);

    PaintCounter listPainted;
    screen->listPanel()->view()->viewport()->installEventFilter(&listPainted);
    startCase();
    QCheckBox* box = screen->listPanel()->header()->checkBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    runUntil([&] { return listPainted.count > 0; });
    endCase(tickAll, 500);
    if (screen->model().tickedCount() != rows)
        std::fprintf(stderr, "tick all ticked %d of %d\n", screen->model().tickedCount(), rows);

    startCase();
    auto* move = screen->findChild<QPushButton*>(QStringLiteral("moveButton"));
    QTest::mouseClick(move, Qt::LeftButton, {}, move->rect().center());
    PaintCounter panelPainted;
    if (screen->confirmPanel() && screen->confirmPanel()->listView())
        screen->confirmPanel()->listView()->viewport()->installEventFilter(&panelPainted);
    runUntil([&] { return panelPainted.count > 0; });
    endCase(confirm, 1500);
    if (!screen->confirmPanel() || screen->confirmPanel()->listView()->model()->rowCount() != rows)
        std::fprintf(stderr, "the panel does not list the %d copies\n", rows);
    screen->listPanel()->view()->viewport()->removeEventFilter(&listPainted);
    screen->closeConfirm();
}

void processPanelCase(Figure& figure, int count, int ticked)
{
    const MonitorScanResult result = monitorResult(processes(count));
    auto ports = MonitorTabView::enginePorts();
    ports.scan = [result] { return result; };
    ports.terminateAll = [](const QList<ProcessPortItem>& items) { return QList<bool>(items.size(), false); };
    Window w(ScanMode::monitor, [ports](const ScreenContext&) -> QWidget* { return new MonitorTabView(ports); },
             [](QWidget* w) { return qobject_cast<MonitorTabView*>(w) != nullptr; });
    auto* screen = qobject_cast<MonitorTabView*>(w.screen);
    runUntil([&] { return screen->result().has_value() && !screen->isLoading(); });
    runFor(300);
    // Tick the first `ticked` endable rows.
    int done = 0;
    for (int row = 0; row < screen->shownItems().size() && done < ticked; ++row) {
        if (screen->shownItems().at(row).canTerminate()) {
            screen->model().toggle(row);
            ++done;
        }
    }
    runFor(200);

    startCase();
    QPushButton* kill = screen->killButton();
    QTest::mouseClick(kill, Qt::LeftButton, {}, kill->rect().center());
    runUntil([&] { return screen->killPanel() != nullptr; });
    endCase(figure, 1000);
    if (screen->pendingKill().size() != ticked)
        std::fprintf(stderr, "the panel lists %d of %d\n", int(screen->pendingKill().size()), ticked);
    screen->cancelKill();
}

void oneClickCase(Figure& figure, int count, int ticked)
{
    const QList<ProcessPortItem> all = processes(count);
    auto scans = std::make_shared<std::atomic<int>>(0);
    OneClickPorts ports;
    ports.scan = [all, scans](const OneClickPorts::Progress& progress, const Platform::ScanStop&) {
        ++*scans;
        progress(0.5, OneClickStage::process);
        OneClickScanResult result;
        result.processes = all;
        result.finishedAt = QDateTime::currentDateTime();
        return result;
    };
    ports.endProcesses = [](const QList<ProcessPortItem>& items) { return QList<bool>(items.size(), true); };
    Window w(ScanMode::oneClick, [ports](const ScreenContext& context) -> QWidget* {
        return new OneClickScanTabView(context, ports);
    }, [](QWidget* w) { return qobject_cast<OneClickScanTabView*>(w) != nullptr; });
    auto* screen = qobject_cast<OneClickScanTabView*>(w.screen);
    if (!screen->result())
        screen->startScan();
    runUntil([&] { return screen->result().has_value() && !screen->isScanning(); });
    runFor(300);
    int done = 0;
    for (const ProcessPortItem& item : screen->result()->terminableProcesses(Platform::homePath())) {
        if (done++ >= ticked)
            break;
        screen->toggleProcess(item);
    }
    runFor(200);
    screen->request(OneClickScanTabView::PendingAction::killProcesses);
    runFor(200);
    const int scansBefore = scans->load();

    startCase();
    QPushButton* confirm = screen->confirmPanel() ? screen->confirmPanel()->confirmButton() : nullptr;
    if (!confirm) {
        std::fprintf(stderr, "no confirmation\n");
        return;
    }
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    // The ending, its redraw, the rescan 0.5 s later and its redraw.
    runUntil([&] { return scans->load() > scansBefore && screen->result() && !screen->isScanning(); });
    endCase(figure, 500);
}

} // namespace

int main(int argc, char** argv)
{
    TimedApplication app(argc, argv);
    Theme::apply(app);
    SilentDesktop desktop;
    Platform::DesktopServices::setInstance(&desktop);
    constexpr qint64 gib = 1024LL * 1024 * 1024;
    Platform::setCapacitySourcesForTesting([](const QString&) { return Platform::VolumeCapacity{400 * gib, 100 * gib}; }, {});
    registerAppScreens();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    Figure tickAll, confirm, procPanel, oneClick;
    // CASES (environment): which of "duplicates processes oneclick" to run.
    const QString cases = qEnvironmentVariableIsSet("CASES") ? qEnvironmentVariable("CASES")
                                                             : QStringLiteral("duplicates processes oneclick");
    for (int run = 0; run < runs; ++run) {
        if (cases.contains(QStringLiteral("duplicates")))
            duplicatesCases(tickAll, confirm, 25000);
        if (cases.contains(QStringLiteral("processes")))
            processPanelCase(procPanel, 2700, 150);
        if (cases.contains(QStringLiteral("oneclick")))
            oneClickCase(oneClick, 2700, 150);
    }
    const auto line = [](const char* label, const Figure& f) {
        std::printf("%-16s longest turn: median %6.1f ms, worst %6.1f ms (%s); busy in all: median %6.1f ms\n", label,
                    Figure::medianOf(f.runs), f.worst, qPrintable(f.worstWhat), Figure::medianOf(f.busy));
    };
    std::printf("platform=%s runs=%d\n", qPrintable(QGuiApplication::platformName()), runs);
    line("dup_tick_all", tickAll);
    line("dup_confirm", confirm);
    line("proc_panel", procPanel);
    line("oneclick_ending", oneClick);
    std::printf("dup_tick_all_ms=%.1f dup_confirm_ms=%.1f proc_panel_ms=%.1f oneclick_ending_ms=%.1f\n", tickAll.worst, confirm.worst,
                procPanel.worst, oneClick.worst);
    Platform::DesktopServices::setInstance(nullptr);
    return 0;
}
