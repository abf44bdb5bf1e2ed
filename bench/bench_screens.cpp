// Times the duplicates screen drawing a large result and measures the
// memory it takes, offscreen, with the application's theme and fonts.
//
//   QT_QPA_PLATFORM=offscreen bench_screens [ROWS=25000] [RUNS=5]
//
// For each run a fresh screen is shown with no result (the idle app), then
// a result of ROWS copies (500 sets of 50 at the default) is handed to it
// on the main thread, the way a finished scan arrives, and the clock stops
// when the list has painted. Then every row is ticked and the confirmation
// panel opened over them (select_all_ms, until the list paints again).
// Printed last, for the script:
// "render_ms=<median> render_max_ms=<max> select_all_ms=<median>
//  idle_kib=<rss idle> peak_kib=<peak rss> above_idle_mib=<peak - idle>".

#include "app/components/ConfirmPanel.h"
#include "app/components/Theme.h"
#include "bench_results.h"
#include "screens/files/DuplicateFilesTabView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Sweep;
using BenchResults::PaintCounter;

namespace {

// A figure from /proc/self/status ("VmRSS", "VmHWM"), in KiB.
long statusKib(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Theme::apply(app);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    auto ports = DuplicateFilesTabView::enginePorts();
    // Nothing scans by itself: the result is handed over below.
    ports.scan = [](const Platform::ScanStop&) { return DuplicateScanResult{}; };
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    const ScreenContext context{.onReport = {}, .diskSnapshot = [] { return DiskInfo::empty; },
                                .onNavigate = {}, .diskInfo = {}};

    QList<double> render, selectAll, tick, turnAfter;
    long idle = -1;
    for (int run = 0; run < runs; ++run) {
        auto view = std::make_unique<DuplicateFilesTabView>(context, ports);
        view->resize(1032, 700);
        view->show();
        // Let the show-time scan come back empty and everything settle.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        if (idle < 0)
            idle = statusKib("VmRSS");

        DuplicateScanResult result = BenchResults::duplicates(rows);
        PaintCounter painted;
        view->listPanel()->view()->viewport()->installEventFilter(&painted);
        QElapsedTimer clock;
        clock.start();
        view->showResult(std::move(result));
        while (painted.count == 0 && clock.elapsed() < 10000)
            QApplication::processEvents();
        render << double(clock.nsecsElapsed()) / 1e6;

        clock.restart();
        view->model().toggleAll();
        tick << double(clock.nsecsElapsed()) / 1e6;
        painted.count = 0;
        view->requestMove();
        PaintCounter panelPainted;
        if (view->confirmPanel() && view->confirmPanel()->listView())
            view->confirmPanel()->listView()->viewport()->installEventFilter(&panelPainted);
        while ((painted.count == 0 || panelPainted.count == 0) && clock.elapsed() < 10000)
            QApplication::processEvents();
        selectAll << double(clock.nsecsElapsed()) / 1e6;
        // What the panel's list does after it shows (the rest of its
        // rows laid out on later turns): the longest turn of the loop.
        QElapsedTimer after;
        after.start();
        double longestTurn = 0;
        while (after.elapsed() < 1500) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longestTurn = std::max(longestTurn, double(turn.nsecsElapsed()) / 1e6);
        }
        turnAfter << longestTurn;
        view->listPanel()->view()->viewport()->removeEventFilter(&painted);
        view.reset();
        QApplication::processEvents();
    }
    const long peak = statusKib("VmHWM");
    std::printf("rows=%d runs=%d\n", rows, runs);
    std::printf("tick_all_ms=%.1f (of select_all_ms) longest_turn_after_panel_ms=%.1f (max of runs)\n", median(tick),
                *std::max_element(turnAfter.cbegin(), turnAfter.cend()));
    std::printf("render_ms=%.1f render_max_ms=%.1f select_all_ms=%.1f idle_kib=%ld peak_kib=%ld above_idle_mib=%.1f\n",
                median(render), *std::max_element(render.cbegin(), render.cend()), median(selectAll), idle, peak,
                double(peak - idle) / 1024.0);
    return 0;
}
