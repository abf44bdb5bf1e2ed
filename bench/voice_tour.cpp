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
// and the totals; the last line is "stall_ms=<ms> peak_mib=<mib>", and the
// one before it names what the GUI thread was doing in the longest stall
// ("worst_step=...").
//
// Naming the step: the application times every event it delivers (the
// outermost one, and the longest one nested in it); an event that takes
// over 16 ms is kept with its receiver (class, object name and the screen
// it lies in) and its type (a queued call is a result handed back from a
// worker, a timer a step of the screen's own, a paint a repaint). Each
// stall is credited with the longest such event that ended inside it.

#include "app/ContentView.h"
#include "app/ContentViewVoice.h"
#include "app/ScreenHost.h"
#include "app/SweepbarrowApp.h"
#include "screens/kit/ScreenJobs.h"

#include <QApplication>
#include <QMetaEnum>
#include <QWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// Nanoseconds the calling thread has run, and has waited runnable for a
// CPU (the scheduler's own counts; zero when the kernel keeps none).
struct ThreadTimes {
    qint64 runNs = 0;
    qint64 waitNs = 0;
    qint64 majorFaults = 0;  // page faults that had to read from disk
};
// Reads a small /proc file of the calling thread into `buf`.
int readProc(const char* path, char* buf, int size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, buf, size_t(size - 1));
    ::close(fd);
    buf[n > 0 ? n : 0] = '\0';
    return n > 0 ? int(n) : 0;
}

ThreadTimes threadTimes()
{
    ThreadTimes t;
    char buf[1024];
    if (readProc("/proc/thread-self/schedstat", buf, sizeof buf) > 0) {
        long long run = 0, wait = 0;
        if (std::sscanf(buf, "%lld %lld", &run, &wait) == 2) {
            t.runNs = run;
            t.waitNs = wait;
        }
    }
    if (readProc("/proc/thread-self/stat", buf, sizeof buf) > 0) {
        // The fields after the command name, which ends with the last ')':
        // state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt,
        // majflt.
        if (const char* close = std::strrchr(buf, ')')) {
            char state = 0;
            long long skip = 0, majflt = 0;
            if (std::sscanf(close + 2, "%c %lld %lld %lld %lld %lld %lld %lld %lld %lld", &state, &skip, &skip, &skip,
                            &skip, &skip, &skip, &skip, &skip, &majflt)
                == 10)
                t.majorFaults = majflt;
        }
    }
    if (t.runNs == 0) {
        struct timespec ts;
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        t.runNs = qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    return t;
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

// What one event is: its type and where it goes. Everything is taken
// before the event is delivered (delivering it may delete its receiver)
// and spelt out only for a slow one.
struct EventTag {
    QEvent::Type type = QEvent::None;
    const char* className = nullptr;
    QString name;
    // The nearest named widget that holds it (a screen or a panel).
    const char* holderClass = nullptr;
    QString holderName;

    EventTag(QObject* to, const QEvent* event)
        : type(event->type()), className(to->metaObject()->className()), name(to->objectName())
    {
        if (!to->isWidgetType())
            return;
        for (QWidget* up = static_cast<QWidget*>(to)->parentWidget(); up; up = up->parentWidget()) {
            if (!up->objectName().isEmpty()) {
                holderClass = up->metaObject()->className();
                holderName = up->objectName();
                break;
            }
        }
    }

    QString text() const
    {
        const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        QString where = QString::fromLatin1(className);
        if (!name.isEmpty())
            where += QLatin1Char('#') + name;
        if (holderClass)
            where += QStringLiteral(" in ") + QString::fromLatin1(holderClass) + QLatin1Char('#') + holderName;
        return (typeName ? QString::fromLatin1(typeName) : QString::number(int(type))) + QStringLiteral(" to ") + where;
    }
};

struct SlowEvent {
    qint64 endNs = 0;
    double ms = 0;
    QString what;   // the outermost event
    QString inner;  // the longest event nested in it
};

// Started first thing in main().
QElapsedTimer g_sinceMain;

// Milliseconds the process had run when main() began (from the start time
// the kernel keeps, in clock ticks since boot; -1 when unknown).
double processAgeMs()
{
    char buf[1024];
    char up[128];
    if (readProc("/proc/self/stat", buf, sizeof buf) <= 0 || readProc("/proc/uptime", up, sizeof up) <= 0)
        return -1;
    const char* close = std::strrchr(buf, ')');
    if (!close)
        return -1;
    // Field 22 (starttime) is the 20th after the command name.
    const char* p = close + 2;
    for (int field = 3; field < 22 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
    if (!p)
        return -1;
    const double startS = double(std::atoll(p)) / double(::sysconf(_SC_CLK_TCK));
    return (std::atof(up) - startS) * 1000.0;
}

// Times every event delivered on the GUI thread.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    QElapsedTimer clock;
    QList<SlowEvent> slow;  // outermost events over 16 ms, in order
    double firstPaintMs = -1;  // since main() began

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (firstPaintMs < 0 && event->type() == QEvent::Paint)
            firstPaintMs = double(g_sinceMain.nsecsElapsed()) / 1e6;
        if (!clock.isValid() || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const int depth = m_depth++;
        // Only the two outer levels are ever described.
        std::optional<EventTag> tag;
        if (depth <= 1)
            tag.emplace(receiver, event);
        const qint64 start = clock.nsecsElapsed();
        if (depth == 0) {
            m_innerMs = 0;
            m_inner.clear();
        }
        const bool done = QApplication::notify(receiver, event);
        const qint64 end = clock.nsecsElapsed();
        const double ms = double(end - start) / 1e6;
        --m_depth;
        if (depth == 1 && ms > m_innerMs) {
            m_innerMs = ms;
            m_inner = tag->text() + QStringLiteral(" %1 ms").arg(ms, 0, 'f', 1);
        }
        if (depth == 0 && ms > 16.0)
            slow.append(SlowEvent{.endNs = end, .ms = ms, .what = tag->text(), .inner = m_inner});
        return done;
    }

private:
    int m_depth = 0;
    double m_innerMs = 0;
    QString m_inner;
};

struct Stall {
    double atS = 0;
    double lateMs = 0;
    double ranMs = 0;
    double waitMs = 0;
    qint64 majorFaults = 0;
    QString during;
    QString step;  // the slowest event that ended in it, if any
};

struct StepRecord {
    QString screens;
    double shownAt = 0;
    double longestStallMs = 0;
    double stallCpuMs = 0;   // GUI-thread CPU time within that stall
    double stallWaitMs = 0;  // time in it that the thread waited for a CPU
    double rssMib = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    g_sinceMain.start();
    const double ageAtMain = processAgeMs();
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
    TimedApplication qapp(argc, argv);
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

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("home: %s\nstep: %d ms\nload average at start: %s (%d CPUs)\nscreens of the tour:", home.constData(), stepMs,
                load.constData(), QThread::idealThreadCount());
    for (const QList<ScanMode>& step : VoiceTour::steps()) {
        for (ScanMode mode : step)
            std::printf(" %s%s", qPrintable(rawValue(mode)), ScreenHost::hasFactory(mode) ? "" : "(none)");
    }
    std::printf("\n");

    // The stall probe.
    QElapsedTimer& clock = qapp.clock;
    clock.start();
    // The slowest event that ended between two ticks of the probe.
    qsizetype slowSeen = 0;
    const auto slowestSince = [&](qint64 fromNs) {
        const SlowEvent* worst = nullptr;
        for (qsizetype i = slowSeen; i < qapp.slow.size(); ++i) {
            const SlowEvent& e = qapp.slow.at(i);
            if (e.endNs >= fromNs && (!worst || e.ms > worst->ms))
                worst = &e;
        }
        slowSeen = qapp.slow.size();
        if (!worst)
            return QStringLiteral("no single event over 16 ms");
        QString text = QStringLiteral("%1 ms: %2").arg(worst->ms, 0, 'f', 1).arg(worst->what);
        if (!worst->inner.isEmpty())
            text += QStringLiteral(" (longest inside: %1)").arg(worst->inner);
        return text;
    };
    QString longestStep = QStringLiteral("none");
    qint64 lastTick = clock.nsecsElapsed();
    ThreadTimes lastTimes = threadTimes();
    double longestMs = 0;
    double longestCpuMs = 0;
    double longestWaitMs = 0;
    double busiestMs = 0;
    int over100 = 0;
    QList<Stall> stalls;  // every one over 50 ms
    QString longestDuring = QStringLiteral("start");
    QList<StepRecord> steps;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const ThreadTimes times = threadTimes();
        const double lateMs = double(now - lastTick) / 1e6 - 10.0;
        // What the GUI thread itself ran in that gap, and how long it was
        // ready but got no CPU (other processes on a busy machine); the
        // rest it was blocked.
        const double cpuMs = double(times.runNs - lastTimes.runNs) / 1e6;
        const double waitMs = double(times.waitNs - lastTimes.waitNs) / 1e6;
        const qint64 faults = times.majorFaults - lastTimes.majorFaults;
        const QString step = slowestSince(lastTick);
        lastTick = now;
        lastTimes = times;
        if (lateMs > 100.0)
            ++over100;
        if (lateMs > 50.0)
            stalls.append(Stall{.atS = double(now) / 1e9,
                                .lateMs = lateMs,
                                .ranMs = cpuMs,
                                .waitMs = waitMs,
                                .majorFaults = faults,
                                .during = steps.isEmpty() ? QStringLiteral("start") : steps.last().screens,
                                .step = step});
        busiestMs = std::max(busiestMs, cpuMs);
        if (!steps.isEmpty() && lateMs > steps.last().longestStallMs) {
            steps.last().longestStallMs = lateMs;
            steps.last().stallCpuMs = cpuMs;
            steps.last().stallWaitMs = waitMs;
        }
        if (lateMs > longestMs) {
            longestMs = lateMs;
            longestCpuMs = cpuMs;
            longestWaitMs = waitMs;
            longestDuring = steps.isEmpty() ? QStringLiteral("start") : steps.last().screens;
            longestStep = step;
        }
    });

    QObject::connect(voice->tour(), &VoiceTour::stepShown, [&](int index) {
        QStringList names;
        for (ScanMode mode : VoiceTour::steps().at(index))
            names << rawValue(mode);
        steps.append(StepRecord{.screens = names.join(QStringLiteral("→")),
                                .shownAt = double(clock.elapsed()) / 1000.0,
                                .longestStallMs = 0,
                                .stallCpuMs = 0,
                                .stallWaitMs = 0,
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
        lastTimes = threadTimes();
        probe.start();
        idle.start();
        voice->handleCommand(VoiceCommand::scan);
    });
    qapp.exec();
    probe.stop();

    std::printf("\n%-28s %9s %12s %10s %14s %9s\n", "step", "shown at", "worst stall", "ran", "waited for CPU",
                "RSS");
    for (const StepRecord& s : steps)
        std::printf("%s %7.2f s %9.1f ms %7.1f ms %11.1f ms %5.0f MiB\n", padded(s.screens, 28).constData(), s.shownAt,
                    s.longestStallMs, s.stallCpuMs, s.stallWaitMs, s.rssMib);
    if (!stalls.isEmpty()) {
        // Blocked time of the GUI thread while painting is mostly Qt's
        // raster engine waiting for its helper threads, which wait for a
        // CPU themselves on a loaded machine.
        std::printf("\nstalls over 50 ms (blocked = neither running nor waiting for a CPU):\n");
        for (const Stall& st : stalls)
            std::printf("  at %6.2f s %s %7.1f ms: ran %.1f ms, waited for a CPU %.1f ms, blocked %.1f ms, "
                        "%lld major page faults\n      step: %s\n",
                        st.atS, padded(st.during, 22).constData(), st.lateMs, st.ranMs, st.waitMs,
                        std::max(0.0, st.lateMs + 10.0 - st.ranMs - st.waitMs), st.majorFaults,
                        qPrintable(st.step));
    }
    const double peak = mib(statusKib("VmHWM"));
    std::printf("\ntour ended at %.2f s; idle at %.2f s%s\n", tourEnd, settledAt,
                settledAt >= 0 && tourEnd >= 0 && settledAt - tourEnd > tailS ? " (tail cut off)" : "");
    std::printf("longest GUI-thread stall: %.1f ms (during %s; in it the GUI thread ran %.1f ms and waited %.1f ms "
                "for a CPU)  target <= 100 ms: %s\n",
                longestMs, qPrintable(longestDuring), longestCpuMs, longestWaitMs, longestMs <= 100.0 ? "met" : "MISSED");
    std::printf("longest GUI-thread work between two ticks: %.1f ms\n", busiestMs);
    std::printf("stalls over 100 ms: %d\n", over100);
    std::printf("peak memory (VmHWM): %.1f MiB  target < 400 MiB: %s\n", peak, peak < 400.0 ? "met" : "MISSED");
    std::printf("start -> first paint: %.1f ms since main() (the process had run %.0f ms before main, to 10 ms)  "
                "target <= 200 ms: %s\n",
                qapp.firstPaintMs, ageAtMain, qapp.firstPaintMs + std::max(0.0, ageAtMain) <= 200.0 ? "met" : "MISSED");
    std::printf("first_paint_ms=%.1f\n", qapp.firstPaintMs + std::max(0.0, ageAtMain));
    std::printf("events over 16 ms on the GUI thread: %lld\n", static_cast<long long>(qapp.slow.size()));
    for (const SlowEvent& e : qapp.slow)
        std::printf("  at %6.2f s %6.1f ms: %s%s%s\n", double(e.endNs) / 1e9, e.ms, qPrintable(e.what),
                    e.inner.isEmpty() ? "" : " / longest inside: ", qPrintable(e.inner));
    std::printf("worst_step=%s | ran %.1f ms, waited for a CPU %.1f ms | %s\n", qPrintable(longestDuring),
                longestCpuMs, longestWaitMs, qPrintable(longestStep));
    std::printf("stall_ms=%.1f peak_mib=%.1f\n", longestMs, peak);
    std::fflush(stdout);
    return 0;
}
