// Ending ticked processes on the processes screen among many processes and
// many autostart entries: the longest stall of the GUI thread from the
// press of the confirm button until the processes are ended, and on until
// the rescan after it has been drawn.
//
//   QT_QPA_PLATFORM=offscreen bench_process_ending PARENT [PROCESSES=2000] [ENTRIES=223] [ROWS=10] [RUNS=3]
//
// PARENT gets a folder of its own (removed at the end) holding ENTRIES
// autostart entries shaped like a desktop's ($XDG_CONFIG_DIRS: full paths
// and bare names of real programs, arguments and field codes, OnlyShowIn
// and NotShowIn, KDE conditions with their rc file, TryExec, launchers in
// front, shells, GSettings conditions) and a few user units. PROCESSES
// copies of sleep run meanwhile; the real screen (offscreen, real engines)
// lists them all, ROWS of them are ticked and ended through its confirm
// button. A 5 ms timer runs on the GUI thread throughout; its largest
// lateness is the longest stall. The last line is "longest_stall_ms=<worst
// of the runs while ending> ...".

#include "screens/apps/MonitorTabView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The executable programs of /usr/bin, by name, that entries name.
QStringList realPrograms(int count)
{
    QStringList out;
    const QDir bin(QStringLiteral("/usr/bin"));
    for (const QFileInfo& info : bin.entryInfoList(QDir::Files | QDir::Executable, QDir::Name)) {
        if (out.size() >= count)
            break;
        out.append(info.fileName());
    }
    return out;
}

// ENTRIES entries in the shapes a desktop's autostart folder holds.
bool makeEntries(const QString& root, int count)
{
    const QStringList programs = realPrograms(count);
    if (programs.isEmpty())
        return false;
    QByteArray rc = "[General]\n";
    for (int i = 0; i < count; ++i) {
        const QString p = programs.at(i % programs.size());
        QString body = QStringLiteral("[Desktop Entry]\nType=Application\nName=Entry %1\nName[zh_CN]=条目 %1\n").arg(i);
        switch (i % 9) {
        case 0: body += QStringLiteral("Exec=/usr/bin/%1 --daemon %U\n").arg(p); break;
        case 1: body += QStringLiteral("Exec=%1 --autostart\nOnlyShowIn=GNOME;Unity;\n").arg(p); break;
        case 2: body += QStringLiteral("Exec=%1\nOnlyShowIn=KDE;\nX-KDE-autostart-condition=benchrc:General:Start%2:true\n").arg(p).arg(i); break;
        case 3: body += QStringLiteral("Exec=%1 --tray\nX-KDE-autostart-condition=benchrc:General:Start%2:false\n").arg(p).arg(i);
            rc += "Start" + QByteArray::number(i) + "=" + (i % 2 ? "true" : "false") + "\n";
            break;
        case 4: body += QStringLiteral("Exec=env GDK_BACKEND=x11 %1 --gapplication-service\nTryExec=%1\n").arg(p); break;
        case 5: body += QStringLiteral("Exec=sh -c \"%1 --session\"\n").arg(p); break;
        case 6: body += QStringLiteral("Exec=/usr/bin/%1\nAutostartCondition=GSettings org.gnome.desktop.a11y.applications screen-reader-enabled\n").arg(p); break;
        case 7: body += QStringLiteral("Exec=timeout -k 5 600 %1 --background\nNotShowIn=KDE;XFCE;\nX-GNOME-Autostart-Phase=Applications\n").arg(p); break;
        default: body += QStringLiteral("Exec=%1 %F\nHidden=%2\nTryExec=/usr/libexec/missing-%3\n").arg(p).arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false")).arg(i); break;
        }
        if (!writeFile(root + QStringLiteral("/xdg/autostart/bench-%1.desktop").arg(i, 3, 10, QLatin1Char('0')), body.toUtf8()))
            return false;
    }
    if (!writeFile(root + QStringLiteral("/config/benchrc"), rc))
        return false;
    for (int i = 0; i < 20; ++i) {
        const QByteArray unit = i % 2 ? "[Unit]\nPartOf=graphical-session.target\n[Service]\nExecStart=/usr/bin/true\n"
                                      : "[Unit]\nDescription=Bench\n[Service]\nExecStart=/usr/bin/true\n";
        if (!writeFile(root + QStringLiteral("/config/systemd/user/bench-%1.service").arg(i), unit))
            return false;
    }
    return true;
}

// The stand-ins: copies of sleep started now, ended and reaped at the end.
struct StandIns {
    QList<pid_t> pids;
    ~StandIns()
    {
        for (pid_t pid : pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
    }
    bool start(int count)
    {
        char sleep[] = "/bin/sleep";
        char seconds[] = "900";
        char* argv[] = {sleep, seconds, nullptr};
        // Their output goes nowhere: they hold no pipe of whoever runs this.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        for (int fd : {0, 1, 2})
            ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            pid_t pid = 0;
            ok = ::posix_spawn(&pid, sleep, &actions, nullptr, argv, environ) == 0;
            if (ok)
                pids.append(pid);
        }
        ::posix_spawn_file_actions_destroy(&actions);
        return ok;
    }
};

struct Run {
    qint64 clickMs = 0;       // the press of the confirm button itself
    qint64 endingStallMs = 0; // longest stall until the processes were ended
    qint64 totalStallMs = 0;  // the same until the rescan was drawn
    qint64 endingMs = 0;      // from the press until they were ended
    int ended = 0;
    QString report;           // the screen's result bar
};

// One screen: list, tick `rows` stand-ins, end them; nullopt on failure.
std::optional<Run> screenRun(StandIns& standIns, int rows)
{
    Sweep::MonitorTabView view;
    view.resize(1100, 760);
    view.show();
    if (!QTest::qWaitFor([&] { return view.result().has_value() && !view.isLoading(); }, 300000)) {
        std::fprintf(stderr, "the processes were not listed\n");
        return std::nullopt;
    }
    QSet<qint32> ours;
    for (pid_t pid : std::as_const(standIns.pids))
        ours.insert(qint32(pid));
    QList<qint32> ticked;
    const QList<ProcessPortItem> shown = view.shownItems();
    for (const ProcessPortItem& item : shown) {
        if (ticked.size() < rows && ours.contains(item.pid) && item.canTerminate()) {
            view.toggle(item);
            ticked.append(item.pid);
        }
    }
    if (ticked.size() != rows) {
        int listedOurs = 0, protectedOurs = 0;
        for (const ProcessPortItem& item : view.shownItems()) {
            if (ours.contains(item.pid)) {
                ++listedOurs;
                if (!item.canTerminate()) {
                    ++protectedOurs;
                    if (protectedOurs < 3)
                        std::fprintf(stderr, "protected: %d %s\n", item.pid, qPrintable(item.args));
                }
            }
        }
        std::fprintf(stderr, "%d listed, %d protected\n", listedOurs, protectedOurs);
        std::fprintf(stderr, "%lld of the stand-ins listed as endable\n", static_cast<long long>(ticked.size()));
        return std::nullopt;
    }
    view.killSelected();
    if (!view.isKillConfirmVisible()) {
        std::fprintf(stderr, "no confirmation\n");
        return std::nullopt;
    }
    auto* confirm = view.killPanel()->findChild<QPushButton*>(QStringLiteral("confirmButton"));

    Run run;
    QElapsedTimer sinceTick, sincePress;
    qint64 longest = 0;
    bool ending = true;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        longest = std::max(longest, gap);
        if (ending)
            run.endingStallMs = std::max(run.endingStallMs, gap);
    });
    sinceTick.start();
    ticker.start();
    QTest::qWait(50);
    longest = 0;
    run.endingStallMs = 0;

    sincePress.start();
    confirm->click();
    run.clickMs = sincePress.elapsed();
    run.endingStallMs = run.clickMs;
    longest = run.clickMs;
    sinceTick.restart();
    if (!QTest::qWaitFor([&] { return !view.isEnding(); }, 300000))
        return std::nullopt;
    ending = false;
    run.endingMs = sincePress.elapsed();
    if (!QTest::qWaitFor([&] { return !view.isLoading(); }, 300000))
        return std::nullopt;
    QTest::qWait(100);
    ticker.stop();
    run.totalStallMs = longest;
    run.report = view.bar() ? view.bar()->text : QString();
    for (qint32 pid : ticked) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid && WIFSIGNALED(status))
            ++run.ended;
        else
            ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
        standIns.pids.removeAll(pid);
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_process_ending PARENT [PROCESSES=2000] [ENTRIES=223] [ROWS=10] [RUNS=3]\n");
        return 2;
    }
    const int processes = args.value(2, QStringLiteral("2000")).toInt();
    const int entries = args.value(3, QStringLiteral("223")).toInt();
    const int rows = args.value(4, QStringLiteral("10")).toInt();
    const int runs = args.value(5, QStringLiteral("3")).toInt();
    const QString root = QDir(args.at(1)).absoluteFilePath(QStringLiteral("sweepbarrow-bench-ending"));
    QDir(root).removeRecursively();
    if (!makeEntries(root, entries)) {
        std::fprintf(stderr, "cannot write the entries under %s\n", qPrintable(root));
        return 1;
    }
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/xdg")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");

    int status = 0;
    qint64 worst = 0;
    {
        StandIns standIns;
        if (!standIns.start(processes + rows * runs)) {
            std::fprintf(stderr, "cannot start %d processes\n", processes + rows * runs);
            status = 1;
        }
        for (int i = 0; i < runs && status == 0; ++i) {
            const std::optional<Run> run = screenRun(standIns, rows);
            if (!run) {
                std::fprintf(stderr, "run %d failed\n", i + 1);
                status = 1;
                break;
            }
            worst = std::max(worst, run->endingStallMs);
            std::printf("run %d: press %lld ms, longest stall while ending %lld ms, through the rescan %lld ms, "
                        "ended %d of %d in %lld ms (%s)\n",
                        i + 1, static_cast<long long>(run->clickMs), static_cast<long long>(run->endingStallMs),
                        static_cast<long long>(run->totalStallMs), run->ended, rows,
                        static_cast<long long>(run->endingMs), qPrintable(run->report));
            std::fflush(stdout);
        }
    }
    QDir(root).removeRecursively();
    if (status == 0)
        std::printf("longest_stall_ms=%lld processes=%d entries=%d rows=%d\n", static_cast<long long>(worst), processes,
                    entries, rows);
    return status;
}
