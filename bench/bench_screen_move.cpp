// Times the move of the large files screen: from pressing the confirm
// button with N ticked files to the report reaching the main view, against
// one shell loop of `mv` moving the same files into the Trash folder.
//
//   bench_screen_move PARENT [FILES=500] [RUNS=5]
//
// Each run builds a fresh home under PARENT (sparse 101 MiB files, no disk
// cost), shows the real screen offscreen with the real engines, ticks every
// file with the header box, presses the move button and the confirm
// button. The last line is "screen_move_s=<median> mv_loop_s=<median>".

#include "app/ScreenHost.h"
#include "app/components/ConfirmPanel.h"
#include "engines/LargeFileScanner.h"
#include "platform/Trash.h"
#include "screens/files/LargeFilesTabView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const qint64 kFileSize = 101LL * 1024 * 1024;

bool makeFiles(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/clip-%1.bin").arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || !f.resize(kFileSize))
            return false;
    }
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// One screen run in a fresh home; seconds from confirm to report, or -1.
double screenRun(const QString& home, int count)
{
    QDir(home).removeRecursively();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    if (!makeFiles(home + QStringLiteral("/Movies/bench"), count) || !Platform::ensureTrashFolders())
        return -1;

    std::optional<CleanupReport> report;
    QElapsedTimer timer;
    qint64 elapsed = -1;
    Sweep::ScreenContext context;
    context.onReport = [&](const CleanupReport& r) {
        elapsed = timer.nsecsElapsed();
        report = r;
    };
    context.diskSnapshot = [] { return DiskInfo::empty; };
    auto ports = Sweep::LargeFilesTabView::enginePorts();
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    // Enough rows for every file.
    ports.scan = [](int minMB, const Platform::ScanStop&) { return LargeFileScanner::scan(minMB, 100000); };
    Sweep::LargeFilesTabView view(context, ports);
    view.resize(1000, 720);
    view.show();
    if (!QTest::qWaitFor([&] { return view.result().has_value() && !view.isLoading(); }, 60000) || view.result()->count != count)
        return -1;
    QTest::mouseClick(view.listPanel()->header()->checkBox(), Qt::LeftButton);
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("moveButton")), Qt::LeftButton);
    if (!view.confirmPanel())
        return -1;
    timer.start();
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return report.has_value(); }, 120000) || report->successCount != count)
        return -1;
    const double seconds = elapsed / 1e9;
    if (!QTest::qWaitFor([&] { return !view.isLoading(); }, 60000))
        return -1;
    return seconds;
}

// The same files moved by one shell loop of mv; seconds, or -1.
double mvRun(const QString& home, int count)
{
    QDir(home).removeRecursively();
    const QString source = home + QStringLiteral("/Movies/bench");
    const QString trash = home + QStringLiteral("/.local/share/Trash/files");
    if (!makeFiles(source, count) || !QDir().mkpath(trash))
        return -1;
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("for f in \"$1\"/*; do mv \"$f\" \"$2\"/; done"),
                                          QStringLiteral("bash"), source, trash});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    return QDir(trash).entryList(QDir::Files).size() == count ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PARENT [FILES=500] [RUNS=5]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString parent = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int count = argc > 2 ? std::atoi(argv[2]) : 500;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const QString home = parent + QStringLiteral("/sweepbarrow-bench-move-home");

    QList<double> screen, mv;
    for (int i = 0; i < runs; ++i) {
        const double s = screenRun(home, count);
        const double m = mvRun(home, count);
        if (s < 0 || m < 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            QDir(home).removeRecursively();
            return 1;
        }
        screen << s;
        mv << m;
        std::printf("run %d: screen %.4f s, mv loop %.4f s\n", i + 1, s, m);
    }
    QDir(home).removeRecursively();
    std::printf("screen_move_s=%.4f mv_loop_s=%.4f\n", median(screen), median(mv));
    return 0;
}
