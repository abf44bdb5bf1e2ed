// Runs a full voice tour in the real window, on a generated home, and
// measures how the GUI thread keeps up: a 10 ms timer runs throughout and
// its largest lateness is the longest stall. The screens of the tour scan
// with the real engines; screens left behind go on scanning in the
// background, so the measurement goes on until the process has been idle
// for a second (or TAIL seconds after the tour, whichever comes first).
//
//   bench_voice_tour HOME_FOLDER [STEP_MS=2500] [TAIL_S=60]
//
// HOME and XDG_DATA_HOME point at the generated home; the configuration
// and cache folders go to a temporary folder beside it, so the tree is
// only read. Prints one line per step, the screens that were registered,
// and the totals; the last line is "stall_ms=<ms> peak_mib=<mib>".

#include "app/ContentView.h"
#include "app/ContentViewVoice.h"
#include "app/ScreenHost.h"
#include "app/SweepbarrowApp.h"
#include "screens/kit/ScreenJobs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace Sweep;

namespace {

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS").
qint64 statusKib(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// `text` padded with blanks to `columns` terminal columns (a CJK character
// takes two).
QByteArray padded(const QString& text, int columns)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return (text + QString(std::max(0, columns - width), QLatin1Char(' '))).toUtf8();
}

// CPU seconds of the process and of its finished children.
double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage usage;
        ::getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Whether a child process (a `du`, `ps` or `lsof` of a scan) is running.
bool hasChildren()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly) && !file.readAll().trimmed().isEmpty())
            return true;
    }
    return false;
}

struct StepRecord {
    QString screens;
    double shownAt = 0;
    double longestStallMs = 0;
    double rssMib = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_voice_tour HOME_FOLDER [STEP_MS=2500] [TAIL_S=60]\n");
        return 2;
    }
    const QByteArray home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toLocal8Bit();
    const int stepMs = argc > 2 ? std::atoi(argv[2]) : 2500;
    const int tailS = argc > 3 ? std::atoi(argv[3]) : 60;
    if (!QDir(QString::fromLocal8Bit(home)).exists()) {
        std::fprintf(stderr, "no folder %s\n", home.constData());
        return 2;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir side(QDir(QString::fromLocal8Bit(home)).absolutePath() + QStringLiteral("-tour-XXXXXX"));
    if (!side.isValid()) {
        std::fprintf(stderr, "cannot make a folder beside %s\n", home.constData());
        return 2;
    }
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", side.path().toLocal8Bit() + "/config");
    qputenv("XDG_CACHE_HOME", side.path().toLocal8Bit() + "/cache");

    SweepbarrowApp::silenceMessages();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sweepbarrow"));
    QApplication::setOrganizationName(QStringLiteral("Tolvra"));
    SweepbarrowApp app(qapp);
    app.show();
    ContentView* view = app.window()->contentView();
    ContentViewVoice* voice = ContentViewVoice::of(view);
    if (!voice) {
        std::fprintf(stderr, "the window has no voice control\n");
        return 1;
    }
    voice->tour()->setStepInterval(std::chrono::milliseconds(stepMs));

    std::printf("home: %s\nstep: %d ms\nscreens of the tour:", home.constData(), stepMs);
    for (const QList<ScanMode>& step : VoiceTour::steps()) {
        for (ScanMode mode : step)
            std::printf(" %s%s", qPrintable(rawValue(mode)), ScreenHost::hasFactory(mode) ? "" : "(none)");
    }
    std::printf("\n");

    // The stall probe.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    double longestMs = 0;
    int over100 = 0;
    QString longestDuring = QStringLiteral("start");
    QList<StepRecord> steps;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double lateMs = double(now - lastTick) / 1e6 - 10.0;
        lastTick = now;
        if (lateMs > 100.0)
            ++over100;
        if (!steps.isEmpty())
            steps.last().longestStallMs = std::max(steps.last().longestStallMs, lateMs);
        if (lateMs > longestMs) {
            longestMs = lateMs;
            longestDuring = steps.isEmpty() ? QStringLiteral("start") : steps.last().screens;
        }
    });

    QObject::connect(voice->tour(), &VoiceTour::stepShown, [&](int index) {
        QStringList names;
        for (ScanMode mode : VoiceTour::steps().at(index))
            names << rawValue(mode);
        steps.append(StepRecord{.screens = names.join(QStringLiteral("→")),
                                .shownAt = double(clock.elapsed()) / 1000.0,
                                .longestStallMs = 0,
                                .rssMib = mib(statusKib("VmRSS"))});
    });

    double tourEnd = -1;
    double settledAt = -1;
    QObject::connect(voice->tour(), &VoiceTour::finished, [&] { tourEnd = double(clock.elapsed()) / 1000.0; });

    // Idle watch: after the tour, one second with (almost) no CPU time used,
    // no busy pool and no child process means every scan has
    // finished.
    double lastCpu = cpuSeconds();
    QTimer idle;
    idle.setInterval(1000);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        const double cpu = cpuSeconds();
        const double used = cpu - lastCpu;
        lastCpu = cpu;
        if (tourEnd < 0)
            return;
        const double now = double(clock.elapsed()) / 1000.0;
        const bool quiet = used < 0.02 && QThreadPool::globalInstance()->activeThreadCount() == 0
                           && Jobs::longScanPool().activeThreadCount() == 0 && !hasChildren();
        if (quiet || now - tourEnd > tailS) {
            settledAt = now;
            QApplication::quit();
        }
    });

    // Let the window settle (first disk reading, home screen), then say
    // "清理电脑".
    QTimer::singleShot(1000, [&] {
        lastTick = clock.nsecsElapsed();
        probe.start();
        idle.start();
        voice->handleCommand(VoiceCommand::scan);
    });
    qapp.exec();
    probe.stop();

    std::printf("\n%-28s %9s %12s %9s\n", "step", "shown at", "worst stall", "RSS");
    for (const StepRecord& s : steps)
        std::printf("%s %7.2f s %9.1f ms %5.0f MiB\n", padded(s.screens, 28).constData(), s.shownAt, s.longestStallMs,
                    s.rssMib);
    const double peak = mib(statusKib("VmHWM"));
    std::printf("\ntour ended at %.2f s; idle at %.2f s%s\n", tourEnd, settledAt,
                settledAt >= 0 && tourEnd >= 0 && settledAt - tourEnd > tailS ? " (tail cut off)" : "");
    std::printf("longest GUI-thread stall: %.1f ms (during %s)  target <= 100 ms: %s\n", longestMs,
                qPrintable(longestDuring), longestMs <= 100.0 ? "met" : "MISSED");
    std::printf("stalls over 100 ms: %d\n", over100);
    std::printf("peak memory (VmHWM): %.1f MiB  target < 400 MiB: %s\n", peak, peak < 400.0 ? "met" : "MISSED");
    std::printf("stall_ms=%.1f peak_mib=%.1f\n", longestMs, peak);
    std::fflush(stdout);
    return 0;
}
