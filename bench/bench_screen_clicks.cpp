// Times two screens from the click on their scan button until the result
// is drawn, with the real engines, offscreen, against the engines' own
// time:
// - the duplicates screen on a tree of 500 sets of 51 copies (25,000 rows
//   listed), against the scan's own elapsed time in the result; then every
//   row ticked and the confirmation panel opened over them, until the
//   panel's list has painted;
// - the large folders screen on the generated home, against the large-file
//   scan of the same home (LargeFileScanner, run directly).
//
//   bench_screen_clicks DUPS_TREE BENCH_HOME [RUNS=3]
//   bench_screen_clicks --make-dups DUPS_TREE
//
// --make-dups writes the duplicates tree: folders c00 ... c50, each holding
// the same 500 names of 256 KiB sparse files whose first bytes say the set
// (so the 51 files of one name are copies of each other; about 100 MiB on
// disk). Each run shows a fresh screen (its first scan warms the cache),
// clicks its scan button and stops the clock at the first paint of the
// list after the result arrived. Prints medians, the last line for the
// script: "dup_click_ms=.. dup_engine_ms=.. dup_rows=.. tick_panel_ms=..
// folders_click_ms=.. large_scan_ms=..".

#include "app/components/ConfirmPanel.h"
#include "app/components/Theme.h"
#include "engines/LargeFileScanner.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/files/LargeFoldersTabView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace Sweep;

namespace {

constexpr int kSets = 500;
constexpr int kCopies = 51;
constexpr qint64 kFileSize = 262144;

int makeDups(const QString& tree)
{
    for (int c = 0; c < kCopies; ++c) {
        const QString folder = tree + QStringLiteral("/c%1").arg(c, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            return 1;
        for (int set = 0; set < kSets; ++set) {
            const QByteArray path = QFile::encodeName(folder + QStringLiteral("/set-%1.bin").arg(set, 3, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                return 1;
            char head[32];
            const int n = std::snprintf(head, sizeof head, "set %d\n", set);
            const bool ok = ::write(fd, head, size_t(n)) == n && ::ftruncate(fd, kFileSize) == 0;
            ::close(fd);
            if (!ok)
                return 1;
        }
    }
    return 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The time of the first paint of a widget once `ready` says yes.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, std::function<bool()> ready, const QElapsedTimer& clock)
        : m_widget(widget), m_ready(std::move(ready)), m_clock(clock)
    {
        widget->installEventFilter(this);
    }
    ~FirstPaint() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    double atMs = -1;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        if (e->type() == QEvent::Paint && atMs < 0 && m_ready())
            atMs = double(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    std::function<bool()> m_ready;
    const QElapsedTimer& m_clock;
};

bool waitFor(const std::function<bool()>& done, const char* what, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents();
    if (!done())
        std::fprintf(stderr, "gave up waiting for %s\n", what);
    return done();
}

const ScreenContext kContext{.onReport = {}, .diskSnapshot = [] { return DiskInfo::empty; }, .onNavigate = {}, .diskInfo = {}};

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--make-dups") == 0)
        return makeDups(QString::fromLocal8Bit(argv[2]));
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_screen_clicks DUPS_TREE BENCH_HOME [RUNS=3]\n"
                             "       bench_screen_clicks --make-dups DUPS_TREE\n");
        return 2;
    }
    const QByteArray dups = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toLocal8Bit();
    const QByteArray home = QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toLocal8Bit();
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);

    QList<double> dupClick, dupEngine, tickPanel, folderClick, largeScan;
    qint64 rows = 0;
    for (int run = 0; run < runs; ++run) {
        qputenv("HOME", dups);
        auto ports = DuplicateFilesTabView::enginePorts();
        ports.desktop.preview = [](const std::optional<QUrl>&) {};
        auto view = std::make_unique<DuplicateFilesTabView>(kContext, ports);
        view->resize(1032, 700);
        view->show();
        if (!waitFor([&] { return !view->isLoading() && view->result(); }, "the first scan"))
            return 1;
        QElapsedTimer clock;
        FirstPaint drawn(view->listPanel()->view()->viewport(), [&] { return !view->isLoading(); }, clock);
        clock.start();
        view->findChild<QPushButton*>(QStringLiteral("rescanButton"))->click();
        if (!waitFor([&] { return drawn.atMs >= 0; }, "the list drawn")) {
            std::fprintf(stderr, "loading %d content %d paints %d\n", int(view->isLoading()), int(view->content()), drawn.paints);
            return 1;
        }
        dupClick << drawn.atMs;
        dupEngine << view->result()->elapsedSec * 1000.0;
        rows = view->result()->count;

        clock.restart();
        view->model().toggleAll();
        view->requestMove();
        ConfirmPanel* panel = view->confirmPanel();
        if (!panel || !panel->listView()) {
            std::fprintf(stderr, "no panel\n");
            return 1;
        }
        FirstPaint panelDrawn(panel->listView()->viewport(), [] { return true; }, clock);
        if (!waitFor([&] { return panelDrawn.atMs >= 0; }, "the panel drawn"))
            return 1;
        tickPanel << panelDrawn.atMs;
        view.reset();
        QApplication::processEvents();
    }

    for (int run = 0; run < runs; ++run) {
        qputenv("HOME", home);
        QElapsedTimer direct;
        direct.start();
        LargeFileScanner::scan(100, LargeFileScanner::defaultLimit);
        largeScan << double(direct.nsecsElapsed()) / 1e6;

        auto ports = LargeFoldersTabView::enginePorts();
        ports.desktop.preview = [](const std::optional<QUrl>&) {};
        auto view = std::make_unique<LargeFoldersTabView>(kContext, ports);
        view->resize(1032, 700);
        view->show();
        if (!waitFor([&] { return !view->isLoading() && view->result(); }, "the first scan"))
            return 1;
        auto* list = view->findChild<QScrollArea*>(QStringLiteral("folderList"));
        QElapsedTimer clock;
        // The column of cards (it fills the scroll area's viewport).
        FirstPaint drawn(list->widget(), [&] { return !view->isLoading(); }, clock);
        clock.start();
        view->findChild<QPushButton*>(QStringLiteral("refreshButton"))->click();
        if (!waitFor([&] { return drawn.atMs >= 0; }, "the list drawn"))
            return 1;
        folderClick << drawn.atMs;
        view.reset();
        QApplication::processEvents();
    }

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("runs=%d load=%s\n", runs, load.constData());
    std::printf("duplicates: click -> %lld rows drawn %.1f ms, engine %.1f ms, the rest %.1f ms (target <= 150 ms)\n",
                static_cast<long long>(rows), median(dupClick), median(dupEngine), median(dupClick) - median(dupEngine));
    std::printf("duplicates: tick all + panel drawn %.1f ms (target <= 150 ms)\n", median(tickPanel));
    std::printf("large folders: click -> drawn %.1f ms, large-file scan %.1f ms, ratio %.2f (target <= 3)\n",
                median(folderClick), median(largeScan), median(folderClick) / std::max(1.0, median(largeScan)));
    std::printf("dup_click_ms=%.1f dup_engine_ms=%.1f dup_rows=%lld tick_panel_ms=%.1f folders_click_ms=%.1f "
                "large_scan_ms=%.1f\n",
                median(dupClick), median(dupEngine), static_cast<long long>(rows), median(tickPanel), median(folderClick),
                median(largeScan));
    return 0;
}
