// The programs a desktop session runs are never ended, and ordinary ones
// stay endable, on the processes list, the running applications and the
// one-click process stage alike: known by name (idle watchers, lockers,
// wallpaper, display setup, desktop services, window managers; one program
// by its argument), and known by their place in the session whatever their
// name (this program's own parent, the server listening on the display's
// socket, the very instances the system's autostart started in this
// session: the entry's file with exactly the entry's arguments, or one the
// session marked as the entry's, where the entry would start; the user
// services bound to the graphical session), on the four roads that end
// processes, with the autostart list giving the answer the guard gives.
// Each table's children run at once and are read together.

#include "app_test_support.h"
#include "session_batch.h"
#include "session_cgroup.h"
#include "session_standins.h"
#include "support/FixtureHome.h"

#include "engines/AppUsageScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/MonitorService.h"
#include "engines/PrivacyService.h"
#include "platform/DesktopAutostart.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProcessProtection.h"
#include "platform/SessionPlaces_linux.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <list>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using SessionStandIns::ScopedEnv;

namespace {

// The process is listed by both engines, protected or not in each, and
// offered by the one-click stage only when it is endable and its program
// lies in the home folder. A protected one is ended by none of the roads
// (the processes screen and the one-click screen end through the process
// monitor, the running-applications screen through its engine), even for
// a row that shows it endable; an endable one is ended, through the
// running-applications engine or the process monitor as `endThroughApps`
// says.
void checkEverywhere(AppTest::Child& child, bool expectProtected, bool fromHome, bool endThroughApps = true)
{
    const qint32 pid = child.pid();
    const MonitorScanResult processes = MonitorService::scan();
    const auto process = AppTest::itemWithPid(processes.items, pid);
    QVERIFY(process.has_value());
    QCOMPARE(process->isProtected, expectProtected);
    QCOMPARE(process->oneClickTerminable(Platform::homePath()), !expectProtected && fromHome);
    const AppUsageScanResult apps = AppUsageScanner::scan();
    const auto app = AppTest::itemWithPid(apps.items, pid);
    QVERIFY(app.has_value());
    QCOMPARE(app->isProtected, expectProtected);
    if (!expectProtected) {
        QVERIFY(endThroughApps ? AppUsageScanner::terminate(*app) : MonitorService::terminate(*process));
        QVERIFY(child.waitEnded(SessionCgroup::patience));
        return;
    }
    RunningAppItem staleApp = *app;
    staleApp.isProtected = false;
    ProcessPortItem staleProcess = *process;
    staleProcess.isProtected = false;
    QVERIFY(!AppUsageScanner::terminate(staleApp));
    QVERIFY(!MonitorService::terminate(*process));
    QVERIFY(!MonitorService::terminate(staleProcess));
    QVERIFY(SessionCgroup::leftUnended(pid));
    QVERIFY(child.running());
}

QByteArray bytes(const QString& s)
{
    return QFile::encodeName(s);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A listening stream socket bound to an abstract name that holds a newline
// and, after it, a whole /proc/net/unix line naming this socket's own
// inode as the listening X11 socket of display `number`. Without
// close-on-exec: a child started now holds it too. -1 when it cannot be
// made.
int forgingSocket(int number)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const QByteArray name = "x\n0000000000000000: 00000002 00000000 00010000 0001 01 "
        + QByteArray::number(quint64(st.st_ino)) + " @/tmp/.X11-unix/X" + QByteArray::number(number);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > qsizetype(sizeof address.sun_path)) {
        ::close(fd);
        return -1;
    }
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A stand-in for a program of the session: the name it goes by, the
// program it is a copy of, its arguments, whether it is started by its
// full path (else by its bare name through PATH), and whether it must be
// protected.
struct NamedProgram {
    QString name;
    QString original;
    QStringList args;
    bool fullPath = true;
    bool expectProtected = false;
    // The folder of the home it lies in: each instance of one program
    // gets a copy of its own, as the running applications list one
    // process per program file.
    QString folder = QStringLiteral("bin");
};

// One autostart case of autostartPrograms_data().
struct AutostartCase {
    QString entry;
    QString userEntry;
    QString rc;
    QString rcFolder;
    QString original;
    QStringList args;
    QString how;
    QString desktop;
    bool expectProtected = false;
    int index = 0;
};

// One case of sessionStartedInstances_data(): the kind of entry, the
// desktop, how its program is started, which process is judged, whether
// the entry starts here and whether that process is protected.
struct InstanceCase {
    QString entry;
    QString desktop;
    QString start;
    bool judgeLauncher = false;
    bool startsHere = true;
    bool expectProtected = false;
    int index = 0;
};

// One case of graphicalSessionServices_data().
struct UnitCase {
    QString unit;
    QString content;
    QString wanted;
    QString cgroup;
    bool expectProtected = false;
    int index = 0;
};

class TestSessionPrograms : public QObject {
    Q_OBJECT

    SessionBatch::Table<NamedProgram> m_named;
    int m_namedCount = 0;
    SessionBatch::Table<AutostartCase> m_autostart;
    int m_autostartCount = 0;
    QStringList m_autostartTags;
    SessionBatch::Table<InstanceCase> m_instances;
    int m_instanceCount = 0;
    SessionBatch::Table<UnitCase> m_units;
    int m_unitCount = 0;

private slots:
    void namedPrograms_data();
    void namedPrograms();
    void scriptsGoByTheirName_data();
    void scriptsGoByTheirName();
    void ownParentIsProtected();
    void childOfAStandIn();
    void ancestorsByPidAndStartTime();
    void displayServer_data();
    void displayServer();
    void autostartPrograms_data();
    void autostartPrograms();
    void sessionStartedInstances_data();
    void sessionStartedInstances();
    void autostartListReadsEveryFolder();
    void autostartScripts_data();
    void autostartScripts();
    void graphicalSessionServices_data();
    void graphicalSessionServices();
    void installedAppQuit_data();
    void installedAppQuit();
};

void TestSessionPrograms::namedPrograms_data()
{
    QTest::addColumn<QString>("row");
    const QString sleep = QStringLiteral("/bin/sleep");
    const QStringList thirty{QStringLiteral("30")};
    const QString all = QStringLiteral("all");
    bool fullPath = true;
    const auto add = [&](const QString& name, const QString& original, const QStringList& args, bool byPath,
                         bool expectProtected, const QString& what = QString()) {
        m_named.add(what.isEmpty() ? name + (byPath ? QStringLiteral(" by path") : QString()) : what, all,
                    NamedProgram{name, original, args, byPath, expectProtected,
                                 QStringLiteral("bin%1").arg(m_namedCount++)});
    };
    // Idle and lock, wallpaper, display setup and desktop services, the
    // session and its window managers: every other one started by its
    // full path, the rest by their bare name.
    for (const char* name :
         {"swayidle", "swaylock", "hypridle", "hyprlock", "xscreensaver", "xfce4-screensaver", "light-locker",
          "swaybg", "hyprpaper", "kanshi", "kscreen_backend_launcher", "ksystemstats", "gmenudbusmenuproxy",
          "lxqt-runner", "blueman-applet", "evolution-source-registry", "goa-daemon", "wl-paste", "start-hyprland",
          "i3", "bspwm", "awesome", "sxhkd", "xmonad", "herbstluftwm", "i3lock"}) {
        add(QString::fromLatin1(name), sleep, thirty, fullPath, true);
        fullPath = !fullPath;
    }
    // Ordinary windows stay endable, the settings windows that prefix
    // entries used to catch among them.
    for (const char* name : {"firefox", "code", "chromium", "thunar", "konsole", "gdmap", "ibus-setup",
                             "gnome-session-properties", "xscreensaver-settings", "i3-nagbar", "awesome-client"}) {
        add(QString::fromLatin1(name), sleep, thirty, fullPath, false);
        fullPath = !fullPath;
    }
    // One program, two jobs: it draws the desktop only with --desktop. (A
    // copy of sh that waits on its input stands in: sleep takes no such
    // argument.)
    const QString sh = QStringLiteral("/bin/sh");
    const QStringList waits{QStringLiteral("-c"), QStringLiteral("read line")};
    const QString pcmanfm = QStringLiteral("pcmanfm-qt");
    for (bool byPath : {true, false}) {
        const QString how = byPath ? QStringLiteral(" by path") : QString();
        add(pcmanfm, sh, waits + QStringList{QStringLiteral("--desktop")}, byPath, true,
            QStringLiteral("pcmanfm-qt --desktop") + how);
        add(pcmanfm, sh, waits, byPath, false, pcmanfm + how);
        add(pcmanfm, sh, waits + QStringList{QStringLiteral("--desktop-pref")}, byPath, false,
            QStringLiteral("pcmanfm-qt --desktop-pref") + how);
    }
}

void TestSessionPrograms::namedPrograms()
{
    // Every row's stand-in runs at once; the roads read them together.
    const QString verdict = m_named.verdict([](const SessionBatch::Table<NamedProgram>::Rows& rows) {
        FixtureHome home;
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        QHash<QString, QString> verdicts;
        for (const auto& [row, spec] : rows) {
            const QString program = SessionStandIns::make(home, spec.name, spec.original, spec.folder);
            AppTest::Child& child = children.emplace_back();
            if (program.isEmpty() || !SessionStandIns::start(child, program, spec.args, spec.fullPath)) {
                verdicts.insert(row, QStringLiteral("not started"));
                continue;
            }
            cases.append({row, &child, spec.expectProtected, spec.fullPath, spec.fullPath});
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

void TestSessionPrograms::scriptsGoByTheirName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expectProtected");
    QTest::newRow("an idle watcher written as a script") << QStringLiteral("swayidle") << true;
    QTest::newRow("a backup script") << QStringLiteral("backup.sh") << false;
}

void TestSessionPrograms::scriptsGoByTheirName()
{
    // A shell script runs as the shell with the script as its argument; it
    // goes by the script's name. Launched from its desktop entry, the
    // running-applications engine lists it through the launcher's hint.
    QFETCH(QString, name);
    QFETCH(bool, expectProtected);
    FixtureHome home;
    const QString script = home.makeFileWithContent(QStringLiteral("bin/") + name, "#!/bin/sh\nread line\n");
    QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString entry = home.filePath(QStringLiteral(".local/share/applications/org.example.script.desktop"));
    QVERIFY(AppTest::writeFile(entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Script\nExec=%1\n")
                                          .arg(script)
                                          .toUtf8()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), entry);
    AppTest::Child child;
    QVERIFY(child.start(script, {}, env));
    QVERIFY(AppTest::waitFor([&] {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child.pid()));
        return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(script) + '\0');
    }));
    // Its program is the system's shell: the one-click stage never offers it.
    checkEverywhere(child, expectProtected, false);
}

void TestSessionPrograms::ownParentIsProtected()
{
    // This test runs again as the child of a stand-in terminal (a copy of
    // sh under another name): seen from inside, the stand-in is its
    // parent. The same program started beside it stays endable.
    FixtureHome home;
    const QString terminal = SessionStandIns::make(home, QStringLiteral("my-terminal"), QStringLiteral("/bin/sh"));
    QVERIFY(!terminal.isEmpty());
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SWEEP_TEST_PARENT_PROGRAM"), terminal);
    env.insert(QStringLiteral("SWEEP_TEST_GRANDPARENT"), QString::number(::getpid()));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(terminal, {QStringLiteral("-c"), QStringLiteral("\"$0\" childOfAStandIn; exit $?"),
                           QCoreApplication::applicationFilePath()});
    QVERIFY(inner.waitForStarted(SessionCgroup::patience));
    QVERIFY(inner.waitForFinished(SessionCgroup::patience));
    const QByteArray output = inner.readAll();
    QVERIFY2(inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestSessionPrograms::childOfAStandIn()"), output.constData());

    AppTest::Child beside;
    QVERIFY(beside.start(terminal, {QStringLiteral("-c"), QStringLiteral("read line")}));
    QVERIFY(AppTest::waitExe(beside.pid(), terminal));
    checkEverywhere(beside, false, true);
}

void TestSessionPrograms::childOfAStandIn()
{
    const QString parentProgram = qEnvironmentVariable("SWEEP_TEST_PARENT_PROGRAM");
    if (parentProgram.isEmpty())
        QSKIP("runs as the child of a stand-in, started by ownParentIsProtected");
    const qint32 parent = qint32(::getppid());
    const qint32 grandparent = qEnvironmentVariable("SWEEP_TEST_GRANDPARENT").toInt();
    QCOMPARE(AppTest::exeOf(parent), parentProgram);

    const MonitorScanResult processes = MonitorService::scan();
    for (qint32 pid : {parent, grandparent}) {
        const auto process = AppTest::itemWithPid(processes.items, pid);
        QVERIFY(process.has_value());
        QVERIFY(process->isProtected);
        QVERIFY(!process->oneClickTerminable(Platform::homePath()));
        ProcessPortItem stale = *process;
        stale.isProtected = false;
        QVERIFY(!MonitorService::terminate(stale));
        QVERIFY(!MonitorService::terminate(*process));
    }
    const auto app = AppTest::itemWithPid(AppUsageScanner::scan().items, parent);
    QVERIFY(app.has_value());
    QVERIFY(app->isProtected);
    RunningAppItem stale = *app;
    stale.isProtected = false;
    QVERIFY(!AppUsageScanner::terminate(stale));
    QVERIFY(SessionCgroup::leftUnended(parent));
}

void TestSessionPrograms::ancestorsByPidAndStartTime()
{
    // An ancestor is its pid and start time: a later process on the same
    // pid is not one.
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("late-comer"));
    AppTest::Child child;
    QVERIFY(SessionStandIns::start(child, program, {QStringLiteral("30")}, true));
    const auto identity = Platform::processIdentity(child.pid());
    QVERIFY(identity.has_value());
    Platform::LoginSessions sessions;
    sessions.leaders = QList<qint32>{};
    sessions.session.ancestors = {Platform::ProcessStart{child.pid(), identity->startTime}};
    QVERIFY(Platform::processGuard(child.pid(), sessions).isProtected);
    sessions.session.ancestors = {Platform::ProcessStart{child.pid(), identity->startTime - 1},
                                  Platform::ProcessStart{child.pid() + 1, identity->startTime}};
    QVERIFY(!Platform::processGuard(child.pid(), sessions).isProtected);
    // The listing's own reading names this test and its parent, as they are.
    const QList<Platform::ProcessStart> own = Platform::readLoginSessions().session.ancestors;
    QVERIFY(own.size() >= 2);
    QCOMPARE(own.at(0).pid, qint32(::getpid()));
    QCOMPARE(own.at(1).pid, qint32(::getppid()));
    QCOMPARE(own.at(0).startTime, Platform::processIdentity(::getpid())->startTime);
}

void TestSessionPrograms::displayServer_data()
{
    // How the display is named and where the stand-in listens.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expectProtected");
    QTest::newRow("X11 abstract socket of DISPLAY") << QStringLiteral("x11-abstract") << true;
    QTest::newRow("X11 socket file of DISPLAY") << QStringLiteral("x11-file") << true;
    QTest::newRow("X11 display with its screen") << QStringLiteral("x11-screen") << true;
    QTest::newRow("Wayland socket in the runtime folder") << QStringLiteral("wayland-runtime") << true;
    QTest::newRow("Wayland socket by its path") << QStringLiteral("wayland-path") << true;
    QTest::newRow("another display's socket") << QStringLiteral("x11-other") << false;
    QTest::newRow("a display on another machine") << QStringLiteral("x11-remote") << false;
    QTest::newRow("the socket bound, not listening") << QStringLiteral("x11-silent") << false;
    QTest::newRow("another Wayland socket") << QStringLiteral("wayland-other") << false;
    // /proc/net/unix prints names unescaped: an abstract name holding a
    // newline writes a line of its own, claiming the socket listens as the
    // display's. Read from the kernel by length, it is only its own name.
    QTest::newRow("a name that forges the display's line") << QStringLiteral("x11-forged") << false;
}

void TestSessionPrograms::displayServer()
{
    QFETCH(QString, kind);
    QFETCH(bool, expectProtected);
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("display-standin"));
    QVERIFY(!program.isEmpty());
    const QString runtime = home.makeDir(QStringLiteral("run"));
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", bytes(runtime));
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    Platform::setDisplaySocketFolderForTesting(home.makeDir(QStringLiteral("x11")));
    auto restore = qScopeGuard([] { Platform::setDisplaySocketFolderForTesting(std::nullopt); });

    int fd = -1;
    auto closeFd = qScopeGuard([&fd] {
        if (fd >= 0)
            ::close(fd);
    });
    if (kind.startsWith(QLatin1String("x11"))) {
        const auto display = SessionStandIns::bindFreeDisplay(kind != QLatin1String("x11-silent"));
        if (!display)
            QSKIP("no free X11 display number to stand in for");
        fd = display->fd;
        QByteArray name = ':' + QByteArray::number(display->number);
        if (kind == QLatin1String("x11-file")) {
            // The abstract socket is given up; a file of that name listens.
            ::close(fd);
            const QByteArray path = bytes(home.filePath(QStringLiteral("x11/X"))) + QByteArray::number(display->number);
            fd = SessionStandIns::unixSocket(path, false);
            if (fd < 0)
                QSKIP("the fixture's path is too long for a socket");
        } else if (kind == QLatin1String("x11-screen")) {
            name = "unix" + name + ".0";
        } else if (kind == QLatin1String("x11-other")) {
            name = ':' + QByteArray::number(display->number + 1);
        } else if (kind == QLatin1String("x11-remote")) {
            name = "example.org" + name;
        } else if (kind == QLatin1String("x11-forged")) {
            // The display's own socket is given up; a socket of another
            // name, holding a forged line with its own inode, listens.
            ::close(fd);
            fd = forgingSocket(display->number);
            QVERIFY(fd >= 0);
            struct stat st {};
            QCOMPARE(::fstat(fd, &st), 0);
            const QByteArray netUnix = readAll(QStringLiteral("/proc/net/unix"));
            const QByteArray forged = " @/tmp/.X11-unix/X" + QByteArray::number(display->number) + '\n';
            QVERIFY(netUnix.contains(' ' + QByteArray::number(quint64(st.st_ino)) + forged));
            // The fallback reading refuses the text whole.
            const QList<QByteArray> paths{"@/tmp/.X11-unix/X" + QByteArray::number(display->number)};
            QVERIFY(Platform::SessionPlacesLinux::listeningSocketsInNetUnix(netUnix, paths).isEmpty());
            const auto byKernel = Platform::SessionPlacesLinux::listeningSocketsByNetlink(paths);
            if (byKernel)
                QVERIFY(byKernel->isEmpty());
        }
        qputenv("DISPLAY", name);
    } else {
        const QString path = kind == QLatin1String("wayland-path") ? home.filePath(QStringLiteral("wl/socket"))
                                                                    : runtime + QStringLiteral("/wayland-test");
        QDir().mkpath(QFileInfo(path).path());
        fd = SessionStandIns::unixSocket(bytes(path), false);
        if (fd < 0)
            QSKIP("the fixture's path is too long for a socket");
        if (kind == QLatin1String("wayland-path"))
            qputenv("WAYLAND_DISPLAY", bytes(path));
        else
            qputenv("WAYLAND_DISPLAY", kind == QLatin1String("wayland-other") ? "wayland-other" : "wayland-test");
    }
    // The stand-in inherits the socket; this test lets go of its own.
    AppTest::Child child;
    QVERIFY(SessionStandIns::start(child, program, {QStringLiteral("30")}, true));
    ::close(fd);
    fd = -1;
    checkEverywhere(child, expectProtected, true);
}

void TestSessionPrograms::autostartPrograms_data()
{
    // The system autostart entry (in the second folder of
    // $XDG_CONFIG_DIRS; {program}: the stand-in's path, {name}: its name,
    // {other}: another program of that name elsewhere, {alias}: a link of
    // another name to the stand-in, {snap}: a link named snap to it;
    // "testrc" names the row's own rc file),
    // the user's own entry of the same name ("" for none), the rc file
    // ("" for none) and the folder it lies in ("home": $XDG_CONFIG_HOME,
    // "first" and "second": the folders of $XDG_CONFIG_DIRS), the program
    // the stand-in is a copy of, the arguments it is started with, how
    // ("path": by its full path; "name": by its bare name through PATH;
    // "alias": through the link; "snap": through the link named snap;
    // "updated": by its full path, its file then replaced by a new one), the desktop, and whether it is protected. The
    // stand-ins' folder is on PATH.
    QTest::addColumn<QString>("row");
    const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nName=Helper\n");
    const QString exec = QStringLiteral("Exec={program} 30 1 %U\n");
    const QString sleep = QStringLiteral("/bin/sleep");
    const QString sh = QStringLiteral("/bin/sh");
    const QString path = QStringLiteral("path");
    const QString testDesk = QStringLiteral("TestDesk:Other");
    const QString kde = QStringLiteral("KDE");
    const QStringList given{QStringLiteral("30"), QStringLiteral("1")};
    const QStringList without{QStringLiteral("30")};
    const QString no;
    const auto row = [&](const char* what, const QString& entry, const QStringList& args, bool expected,
                         const QString& user = QString(), const QString& rc = QString(), const QString& how = QString(),
                         const QString& original = QString(), const QString& desktop = QString(),
                         const QString& rcFolder = QString()) {
        AutostartCase c{entry, user, rc, rcFolder.isEmpty() ? QStringLiteral("home") : rcFolder,
                        original.isEmpty() ? sleep : original, args, how.isEmpty() ? path : how,
                        desktop.isEmpty() ? testDesk : desktop, expected, m_autostartCount++};
        // Each desktop is one reading of the session; a program replaced
        // on disk is judged on its own.
        m_autostart.add(QString::fromUtf8(what), c.how == QLatin1String("updated") ? c.how : c.desktop, c);
    };

    // What the entry starts: its file with exactly its arguments.
    row("its program with its arguments", head + exec, given, true);
    row("its arguments and more", head + exec, given + QStringList{QStringLiteral("2")}, false);
    // Its file replaced by an update (a new file on that path) since the
    // process started: the process still runs the entry's program.
    row("its program updated on disk since", head + exec, given, true, no, no, QStringLiteral("updated"));
    row("without its arguments", head + exec, without, false);
    row("other arguments", head + exec, {QStringLiteral("31"), QStringLiteral("1")}, false);
    // An entry that gives no arguments: the instance with none is its, a
    // run with arguments is the user's. (A copy of sh waits on its input
    // with none.)
    row("no arguments given, none used", head + QStringLiteral("Exec={program}\n"), {}, true, no, no, path, sh);
    row("no arguments given, some used", head + QStringLiteral("Exec={program}\n"),
        {QStringLiteral("-c"), QStringLiteral("read line")}, false, no, no, path, sh);
    row("quoted path and a field code", head + QStringLiteral("Exec=\"{program}\" %F 30 %u 1\n"), given, true);
    // %% is a percent sign; a code the words cannot carry (the name of %c,
    // a code inside a word, which the session expands in place) leaves the
    // command unknown: the words before it are no command of the entry's.
    row("a percent sign", head + QStringLiteral("Exec={program} -c \"read line\" 100%%\n"),
        {QStringLiteral("-c"), QStringLiteral("read line"), QStringLiteral("100%")}, true, no, no, path, sh);
    row("the words before the name's code", head + QStringLiteral("Exec={program} 30 %c 1\n"), without, false);
    row("the words before a code inside a word", head + QStringLiteral("Exec={program} 30 --file=%f\n"), without,
        false);
    row("by its bare name", head + QStringLiteral("Exec={name} 30 1\n"), given, true);
    row("started by its bare name", head + exec, given, true, no, no, QStringLiteral("name"));
    row("another program of the same name", head + QStringLiteral("Exec={other} 30 1\n"), given, false);
    row("a link of another name, started so", head + QStringLiteral("Exec={alias} 30 1\n"), given, true, no, no,
        QStringLiteral("alias"));
    row("a link of another name, the file started itself", head + QStringLiteral("Exec={alias} 30 1\n"), given,
        false);
    // One program, two jobs: the desktop's only with its argument.
    const QString desktopExec = QStringLiteral("Exec={program} -c \"read line\" --desktop --profile=lxqt\n");
    const QStringList waits{QStringLiteral("-c"), QStringLiteral("read line")};
    row("the desktop's argument", head + desktopExec,
        waits + QStringList{QStringLiteral("--desktop"), QStringLiteral("--profile=lxqt")}, true, no, no, path, sh);
    row("a window of the same program", head + desktopExec, waits, false, no, no, path, sh);

    // Where it would start.
    row("only in this desktop", head + exec + QStringLiteral("OnlyShowIn=GNOME;TestDesk;\n"), given, true);
    row("only in the second desktop", head + exec + QStringLiteral("OnlyShowIn=Other\n"), given, true);
    row("not in another desktop", head + exec + QStringLiteral("NotShowIn=KDE;\n"), given, true);
    row("only in another desktop", head + exec + QStringLiteral("OnlyShowIn=KDE;XFCE;\n"), given, false);
    row("only in a desktop of another case", head + exec + QStringLiteral("OnlyShowIn=testdesk;\n"), given, false);
    row("not in this desktop", head + exec + QStringLiteral("NotShowIn=TestDesk;\n"), given, false);
    row("hidden", head + exec + QStringLiteral("Hidden=true\n"), given, false);
    row("hidden as GLib reads 1", head + exec + QStringLiteral("Hidden=1\n"), given, false);
    // X-GNOME-Autostart-enabled is gnome-session's key: read on GNOME as
    // GLib reads a boolean, and by no other desktop's session (Plasma's
    // systemd generator, xfce4-session, lxqt-session, sway's starters),
    // which start the entry.
    const QString gnome = QStringLiteral("GNOME");
    const auto onGnome = [&](const char* what, const QString& lines, bool expected) {
        row(what, head + exec + lines, given, expected, no, no, path, sleep, gnome);
    };
    onGnome("turned off", QStringLiteral("X-GNOME-Autostart-enabled=false\n"), false);
    onGnome("turned off as GLib reads 0", QStringLiteral("X-GNOME-Autostart-enabled=0\n"), false);
    onGnome("turned on as GLib reads 1", QStringLiteral("X-GNOME-Autostart-enabled=1\n"), true);
    onGnome("turned on, a blank after", QStringLiteral("X-GNOME-Autostart-enabled=true \n"), true);
    // gnome-session reads a value that is no boolean as not true.
    onGnome("a value that is no boolean", QStringLiteral("X-GNOME-Autostart-enabled=yes\n"), false);
    onGnome("true in capitals", QStringLiteral("X-GNOME-Autostart-enabled=True\n"), false);
    for (const char* desktop : {"KDE", "XFCE", "LXQt", "sway"}) {
        m_autostartTags.append(QStringLiteral("turned off by GNOME's key, on %1").arg(QLatin1String(desktop)));
        row(m_autostartTags.constLast().toUtf8().constData(),
            head + exec + QStringLiteral("X-GNOME-Autostart-enabled=false\n"), given, true, no, no, path, sleep,
            QString::fromLatin1(desktop));
    }
    // xfce4-session starts an entry whose override lifts OnlyShowIn and
    // NotShowIn.
    const QString overridden = QStringLiteral("OnlyShowIn=KDE;\nX-XFCE-Autostart-Override=true\n");
    row("for KDE, overridden, on XFCE", head + exec + overridden, given, true, no, no, path, sleep,
        QStringLiteral("XFCE"));
    row("for KDE, overridden, on LXQt", head + exec + overridden, given, false, no, no, path, sleep,
        QStringLiteral("LXQt"));
    row("not for XFCE, overridden, on XFCE", head + exec + QStringLiteral("NotShowIn=XFCE;\nX-XFCE-Autostart-Override=true\n"),
        given, true, no, no, path, sleep, QStringLiteral("XFCE"));
    // Plasma's generator starts no entry of gnome-session's startup phases.
    row("a startup phase, on KDE", head + exec + QStringLiteral("X-GNOME-Autostart-Phase=Initialization\n"), given,
        false, no, no, path, sleep, kde);
    row("a startup phase, on GNOME", head + exec + QStringLiteral("X-GNOME-Autostart-Phase=Initialization\n"), given,
        true, no, no, path, sleep, gnome);
    row("its TryExec there", head + exec + QStringLiteral("TryExec={program}\n"), given, true);
    row("its TryExec on PATH", head + exec + QStringLiteral("TryExec={name}\n"), given, true);
    row("its TryExec missing", head + exec + QStringLiteral("TryExec=/nonexistent/helper\n"), given, false);
    row("its TryExec not on PATH", head + exec + QStringLiteral("TryExec=no-such-helper-anywhere\n"), given, false);
    row("a GSettings condition", head + exec + QStringLiteral("AutostartCondition=GSettings org.example enabled\n"),
        given, true);
    // The KDE condition is Plasma's: another desktop starts the entry
    // whatever it says; KDE reads the rc file through its cascade.
    const QString offByDefault = QStringLiteral("X-KDE-autostart-condition=testrc:Reusing:PreloadOnStartup:false\n");
    const QString onByDefault = QStringLiteral("X-KDE-autostart-condition=testrc:General:AutoStart:true\n");
    const QString preload = QStringLiteral("[General]\nPreloadOnStartup=false\n[Reusing]\nPreloadOnStartup=true\n");
    const QString autoStartOff = QStringLiteral("[General]\nAutoStart[$i]=false\n");
    row("a KDE condition off by default, no rc file, on another desktop", head + exec + offByDefault, given, true);
    row("a KDE condition on by default, off in the rc file, on another desktop", head + exec + onByDefault, given,
        true, no, autoStartOff);
    row("a KDE condition off by default, no rc file, on KDE", head + exec + offByDefault, given, false, no, no, path,
        sleep, kde);
    for (const char* folder : {"home", "first", "second"}) {
        const QString f = QString::fromLatin1(folder);
        m_autostartTags.append(QStringLiteral("a KDE condition off by default, on in the %1 rc file, on KDE").arg(f));
        row(m_autostartTags.constLast().toUtf8().constData(), head + exec + offByDefault, given, true, no, preload,
            path, sleep, kde, f);
        m_autostartTags.append(QStringLiteral("a KDE condition on by default, off in the %1 rc file, on KDE").arg(f));
        row(m_autostartTags.constLast().toUtf8().constData(), head + exec + onByDefault, given, false, no,
            autoStartOff, path, sleep, kde, f);
    }
    row("a KDE condition on by default, no such key, on KDE", head + exec + onByDefault, given, true, no,
        QStringLiteral("[General]\nOther=false\n"), path, sleep, kde);
    row("the user's entry turns it off", head + exec, given, false, head + QStringLiteral("Hidden=true\n"));
    row("the user's entry takes its place", head + exec, given, false,
        head + QStringLiteral("Exec=true\nHidden=false\n"));
    row("no desktop entry", QStringLiteral("[Other]\nExec={program} 30 1\n"), given, false);

    // Launchers in front are looked through; shells and interpreters name
    // no program of their own.
    for (const char* launcher : {"env -u X GDK_BACKEND=x11", "timeout -s KILL 600", "timeout --kill-after=5 600",
                                 "nice -n 5", "ionice -c 3", "firejail --quiet --net=none",
                                 "systemd-run --user --scope -u helper", "dbus-launch --exit-with-session",
                                 "kstart5 --windowclass helper --", "xterm -title helper -e", "env nice -n 5"}) {
        const QString entry = head + QStringLiteral("Exec=%1 {program} 30 1\n").arg(QLatin1String(launcher));
        m_autostartTags.append(QStringLiteral("through %1").arg(QLatin1String(launcher)));
        row(m_autostartTags.constLast().toUtf8().constData(), entry, given, true);
        m_autostartTags.append(QStringLiteral("through %1, other arguments").arg(QLatin1String(launcher)));
        row(m_autostartTags.constLast().toUtf8().constData(), entry, without, false);
    }
    // snap's own service is snap itself; only "snap run" starts another
    // program ({snap}: a link named snap to the stand-in).
    row("snap's own service", head + QStringLiteral("Exec={snap} 30 1\n"), given, true, no, no,
        QStringLiteral("snap"));
    row("snap's own service, other arguments", head + QStringLiteral("Exec={snap} 30 1\n"), without, false, no, no,
        QStringLiteral("snap"));
    // Exec= split as GLib splits it (the four forms a split of its own got
    // wrong), the entry's escapes read first.
    const QStringList readLine{QStringLiteral("-c"), QStringLiteral("read line")};
    row("quotes inside a word", head + QStringLiteral("Exec={program} -c \"read line\" --name=\"a b\"\n"),
        readLine + QStringList{QStringLiteral("--name=a b")}, true, no, no, path, sh);
    row("single quotes", head + QStringLiteral("Exec={program} -c 'read line'\n"), readLine, true, no, no, path, sh);
    row("an escaped blank", head + QStringLiteral("Exec={program} -c read\\\\ line\n"), readLine, true, no, no, path,
        sh);
    row("a backslash kept in double quotes", head + QStringLiteral("Exec={program} -c \"read line\" \"a\\\\tb\"\n"),
        readLine + QStringList{QStringLiteral("a\\tb")}, true, no, no, path, sh);
    row("a quote left open", head + QStringLiteral("Exec={program} -c \"read line\n"), readLine, false, no, no, path,
        sh);
    row("env with nothing to run", head + QStringLiteral("Exec=env A=1\n"), given, false);
    row("through a shell", head + QStringLiteral("Exec=sh -c \"{program} 30 1\"\n"), given, false);
    row("ionice of a running process", head + QStringLiteral("Exec=ionice -c 3 -p 1 {program} 30 1\n"), given, false);
}

void TestSessionPrograms::autostartPrograms()
{
    const QString verdict = m_autostart.verdict([](const SessionBatch::Table<AutostartCase>::Rows& rows) {
        QHash<QString, QString> verdicts;
        if (rows.isEmpty())
            return verdicts;
        FixtureHome home;
        const AutostartCase& first = rows.first().second;
        ScopedEnv configDirs("XDG_CONFIG_DIRS", bytes(home.filePath(QStringLiteral("xdg-first")) + QLatin1Char(':')
                                                      + home.filePath(QStringLiteral("xdg"))));
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", first.desktop.toUtf8());
        ScopedEnv path("PATH", bytes(home.filePath(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        for (const auto& [row, c] : rows) {
            const QString name = QStringLiteral("autostart-helper-%1").arg(c.index);
            const QString program = SessionStandIns::make(home, name, c.original);
            const QString other = home.filePath(QStringLiteral("opt/") + name);
            QDir().mkpath(QFileInfo(other).path());
            const QString alias = home.makeSymlink(program, QStringLiteral("links/helper-alias-%1").arg(c.index));
            const QString snap = home.makeSymlink(program, QStringLiteral("snap-%1/snap").arg(c.index));
            if (program.isEmpty() || !QFile::copy(c.original, other)
                || !QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
                verdicts.insert(row, QStringLiteral("no stand-in"));
                continue;
            }
            const QString rcName = QStringLiteral("testrc%1").arg(c.index);
            QString entry = c.entry;
            entry.replace(QStringLiteral("{program}"), program)
                .replace(QStringLiteral("{name}"), name)
                .replace(QStringLiteral("{other}"), other)
                .replace(QStringLiteral("{alias}"), alias)
                .replace(QStringLiteral("{snap}"), snap)
                .replace(QStringLiteral("testrc:"), rcName + QLatin1Char(':'));
            const QString file = QStringLiteral("org.example.helper%1.desktop").arg(c.index);
            home.makeFileWithContent(QStringLiteral("xdg/autostart/") + file, entry.toUtf8());
            if (!c.userEntry.isEmpty())
                home.makeFileWithContent(QStringLiteral(".config/autostart/") + file, c.userEntry.toUtf8());
            if (!c.rc.isEmpty()) {
                const QString folder = c.rcFolder == QLatin1String("first") ? QStringLiteral("xdg-first/")
                    : c.rcFolder == QLatin1String("second")                 ? QStringLiteral("xdg/")
                                                                            : QStringLiteral(".config/");
                home.makeFileWithContent(folder + rcName, c.rc.toUtf8());
            }
            AppTest::Child& child = children.emplace_back();
            bool started = false;
            if (c.how == QLatin1String("alias") || c.how == QLatin1String("snap"))
                started = child.start(c.how == QLatin1String("snap") ? snap : alias, c.args)
                    && AppTest::waitExe(child.pid(), program);
            else
                started = SessionStandIns::start(child, program, c.args, c.how != QLatin1String("name"));
            if (started && c.how == QLatin1String("updated")) {
                started = SessionStandIns::make(home, name, c.original) == program
                    && AppTest::waitExe(child.pid(), program + QStringLiteral(" (deleted)"));
            }
            if (!started) {
                verdicts.insert(row, QStringLiteral("not started"));
                continue;
            }
            const bool byName = c.how == QLatin1String("name");
            SessionBatch::Judged judged{row, &child, c.expectProtected, !byName, !byName};
            // No application runs from a replaced file any more: only the
            // process roads list it.
            judged.listedAsApp = c.how != QLatin1String("updated");
            cases.append(judged);
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

namespace {

// The children of a process (the kernel's list of them), by pid.
QList<qint32> childrenOf(qint32 pid)
{
    QList<qint32> children;
    const QByteArray text = readAll(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    for (const QByteArray& word : text.simplified().split(' ')) {
        if (const qint32 child = word.toInt(); child > 0)
            children.append(child);
    }
    return children;
}

} // namespace

void TestSessionPrograms::sessionStartedInstances_data()
{
    // The system's autostart entries ("bare": the program alone; "args":
    // with arguments; "wrapper": a script that execs the program;
    // "launcher": timeout in front, which stays the program's parent;
    // "kde-*": a KDE condition, off by default, on in the rc file of the
    // folder named (or none); "off": X-GNOME-Autostart-enabled=0), on GNOME
    // or KDE (where that key is not read), the program started as the
    // session starts it ("session": with GLib's launch marks; "unit": in the entry's own unit of
    // systemd's generator; "other-unit": in another entry's) or as a user
    // would (the entry's command line itself, "user"; with other
    // arguments, "user-other"; with those, a child of the program the
    // session started, "session-child"). For "launcher" and "terminal"
    // (a terminal with no command of the entry's) either the program or
    // the process that stays its parent is judged.
    QTest::addColumn<QString>("row");
    const auto row = [this](const QString& entry, const QString& desktop, const QString& start, bool startsHere,
                            bool expectProtected, bool judgeLauncher = false) {
        const QString tag = QStringLiteral("%1 on %2, %3%4")
                                .arg(entry, desktop, start, judgeLauncher ? QStringLiteral(", timeout") : QString());
        m_instances.add(tag, desktop,
                        InstanceCase{entry, desktop, start, judgeLauncher, startsHere, expectProtected,
                                     m_instanceCount++});
    };
    const QString gnome = QStringLiteral("GNOME");
    const QString kde = QStringLiteral("KDE");
    for (const QString& desktop : {gnome, kde}) {
        for (const char* entry : {"bare", "args"}) {
            const QString e = QString::fromLatin1(entry);
            row(e, desktop, QStringLiteral("session"), true, true);
            row(e, desktop, QStringLiteral("user"), true, true);
            // orca --replace, caffeine with an argument: the user's own.
            row(e, desktop, QStringLiteral("user-other"), true, false);
        }
        row(QStringLiteral("wrapper"), desktop, QStringLiteral("session"), true, true);
        row(QStringLiteral("wrapper"), desktop, QStringLiteral("user"), true, false);
        for (bool launcher : {false, true}) {
            row(QStringLiteral("launcher"), desktop, QStringLiteral("session"), true, true, launcher);
            row(QStringLiteral("launcher"), desktop, QStringLiteral("user"), true, true, launcher);
        }
        row(QStringLiteral("launcher"), desktop, QStringLiteral("user-other"), true, false);
        // A terminal the entry starts with no command of its own (a copy
        // of timeout named xterm, without -e): the terminal is the
        // session's, what runs in it (the user's shell) is not, though it
        // inherits the mark naming its parent.
        row(QStringLiteral("terminal"), desktop, QStringLiteral("session"), true, false);
        row(QStringLiteral("terminal"), desktop, QStringLiteral("session"), true, true, true);
        // A child of the marked program inherits the mark, with the pid of
        // its parent, no launcher: the user's (run with other arguments,
        // so that only the mark could tell).
        row(QStringLiteral("bare"), desktop, QStringLiteral("session-child"), true, false);
        // GNOME's key turns the entry off on GNOME; Plasma's generator does
        // not read it: there the entry starts, and its instance is kept.
        const bool offHere = desktop == gnome;
        row(QStringLiteral("off"), desktop, QStringLiteral("session"), !offHere, !offHere);
        row(QStringLiteral("off"), desktop, QStringLiteral("user"), !offHere, !offHere);
    }
    // Plasma runs each entry in a unit of its own.
    row(QStringLiteral("bare"), kde, QStringLiteral("unit"), true, true);
    row(QStringLiteral("launcher"), kde, QStringLiteral("unit"), true, true);
    row(QStringLiteral("launcher"), kde, QStringLiteral("unit"), true, true, true);
    row(QStringLiteral("terminal"), kde, QStringLiteral("unit"), true, false);
    row(QStringLiteral("terminal"), kde, QStringLiteral("unit"), true, true, true);
    row(QStringLiteral("bare"), kde, QStringLiteral("other-unit"), true, false);
    // The KDE condition: GNOME starts the entry whatever it says; KDE reads
    // the rc file through its cascade.
    for (const char* start : {"session", "user"}) {
        const QString st = QString::fromLatin1(start);
        row(QStringLiteral("kde-none"), gnome, st, true, true);
        row(QStringLiteral("kde-none"), kde, st, false, false);
        for (const char* folder : {"kde-home", "kde-first", "kde-second"})
            row(QString::fromLatin1(folder), kde, st, true, true);
    }
}

void TestSessionPrograms::sessionStartedInstances()
{
    const QString verdict = m_instances.verdict([](const SessionBatch::Table<InstanceCase>::Rows& rows) {
        QHash<QString, QString> verdicts;
        if (rows.isEmpty())
            return verdicts;
        FixtureHome home;
        const QString sysroot = home.filePath(QStringLiteral("sysroot"));
        Platform::setSystemRootForTesting(sysroot);
        auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
        ScopedEnv configDirs("XDG_CONFIG_DIRS", bytes(home.filePath(QStringLiteral("xdg-first")) + QLatin1Char(':')
                                                      + sysroot + QStringLiteral("/etc/xdg")));
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", rows.first().second.desktop.toUtf8());
        ScopedEnv noLaunch("GIO_LAUNCHED_DESKTOP_FILE", std::nullopt);
        ScopedEnv noLaunchPid("GIO_LAUNCHED_DESKTOP_FILE_PID", std::nullopt);
        const QString sh = QStringLiteral("/bin/sh");
        const QString timeoutProgram =
            QFileInfo(QStandardPaths::findExecutable(QStringLiteral("timeout"))).canonicalFilePath();
        const QStringList waits{QStringLiteral("-c"), QStringLiteral("read line")};
        // The cgroups outlive the children: each is removed once its
        // processes have ended.
        std::list<SessionCgroup::TestCgroup> cgroups;
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        // The programs the launchers run: ended here once judged, so no
        // cgroup waits on one the launcher's end left running.
        QList<std::pair<qint32, QString>> grandchildren;
        auto endGrandchildren = qScopeGuard([&grandchildren] {
            for (const auto& [pid, program] : std::as_const(grandchildren)) {
                if (AppTest::exeOf(pid) == program)
                    ::kill(pid, SIGKILL);
            }
        });
        QHash<QString, const InstanceCase*> byRow;
        QHash<QString, QString> entries;   // by row: the system entry's file name
        for (const auto& [row, c] : rows) {
            byRow.insert(row, &c);
            const QString name = QStringLiteral("instance-helper-%1").arg(c.index);
            // A copy of sh waits on its input, with no arguments or with
            // "-c 'read line'".
            const QString program = SessionStandIns::make(home, name, sh);
            const QString file = QStringLiteral("org.example.instance%1.desktop").arg(c.index);
            const QString entryPath = sysroot + QStringLiteral("/etc/xdg/autostart/") + file;
            entries.insert(row, file);
            QString exec = QStringLiteral("\"%1\" -c \"read line\"").arg(program);
            QStringList sessionArgs = waits;   // what the session starts the program with
            QString extra;
            const QString rcName = QStringLiteral("konqrc%1").arg(c.index);
            if (c.entry == QLatin1String("bare")) {
                exec = QStringLiteral("\"%1\"").arg(program);
                sessionArgs = {};
            } else if (c.entry == QLatin1String("args")) {
                exec += QStringLiteral(" --watch");
                sessionArgs += QStringLiteral("--watch");
            } else if (c.entry == QLatin1String("wrapper")) {
                const QString wrapper = home.makeFileWithContent(
                    QStringLiteral("bin/instance-wrapper-%1").arg(c.index),
                    QStringLiteral("#!/bin/sh\nexec \"%1\" -c \"read line\"\n").arg(program).toUtf8());
                QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                exec = QStringLiteral("\"%1\"").arg(wrapper);
            } else if (c.entry == QLatin1String("launcher")) {
                exec = QStringLiteral("timeout 900 ") + exec;
            } else if (c.entry == QLatin1String("terminal")) {
                const QString terminal = SessionStandIns::make(home, QStringLiteral("xterm"), timeoutProgram,
                                                               QStringLiteral("terminal-%1").arg(c.index));
                exec = QStringLiteral("\"%1\" 900 ").arg(terminal) + exec;
            } else if (c.entry == QLatin1String("off")) {
                extra = QStringLiteral("X-GNOME-Autostart-enabled=0\n");
            } else if (c.entry.startsWith(QLatin1String("kde-"))) {
                extra = QStringLiteral("X-KDE-autostart-condition=%1:Reusing:PreloadOnStartup:false\n").arg(rcName);
                const QString rc = QStringLiteral("[Reusing]\nPreloadOnStartup=true\n");
                if (c.entry == QLatin1String("kde-home"))
                    home.makeFileWithContent(QStringLiteral(".config/") + rcName, rc.toUtf8());
                else if (c.entry == QLatin1String("kde-first"))
                    home.makeFileWithContent(QStringLiteral("xdg-first/") + rcName, rc.toUtf8());
                else if (c.entry == QLatin1String("kde-second"))
                    home.makeFileWithContent(QStringLiteral("sysroot/etc/xdg/") + rcName, rc.toUtf8());
            }
            const QByteArray content =
                "[Desktop Entry]\nType=Application\nName=Instance\nExec=" + exec.toUtf8() + '\n' + extra.toUtf8();
            home.makeFileWithContent(QStringLiteral("sysroot/etc/xdg/autostart/") + file, content);
            // The user's dot-named copy: listed (and judged) as the
            // system's is.
            home.makeFileWithContent(QStringLiteral(".config/autostart/.") + file, content);

            // How it is started.
            QStringList words = QProcess::splitCommand(exec);
            if (c.entry == QLatin1String("bare") || c.entry.startsWith(QLatin1String("kde-"))
                || c.entry == QLatin1String("off"))
                words = QStringList{program} + sessionArgs;
            // Other arguments; for the entry of none, the ones that keep
            // the copy of sh waiting (also where only the unit tells).
            const bool other = c.start == QLatin1String("user-other") || c.start == QLatin1String("session-child");
            if (c.entry == QLatin1String("bare") && (other || c.start.endsWith(QLatin1String("unit"))))
                words += waits;
            else if (other)
                words += QStringLiteral("--other");
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            AppTest::Child& child = children.emplace_back();
            bool started = false;
            if (c.start.startsWith(QLatin1String("session"))) {
                // As GLib's launch does: the entry's path, and the pid the
                // process was started as, which survive exec (or, for a
                // child of it, are inherited).
                env.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), entryPath);
                const QString then = c.start == QLatin1String("session-child")
                    ? QStringLiteral("exec 3<&0; \"$0\" \"$@\" 0<&3 & wait")
                    : QStringLiteral("exec \"$0\" \"$@\"");
                started = child.start(sh, QStringList{QStringLiteral("-c"),
                                                      QStringLiteral("export GIO_LAUNCHED_DESKTOP_FILE_PID=$$; ") + then}
                                              + words,
                                      env);
            } else {
                started = child.start(words.first(), words.mid(1), env);
            }
            // The process that stays the program's parent: timeout, the
            // terminal, or the marked shell that started the program.
            QString holder;
            if (c.entry == QLatin1String("launcher"))
                holder = timeoutProgram;
            else if (c.entry == QLatin1String("terminal"))
                holder = QFileInfo(words.first()).canonicalFilePath();
            else if (c.start == QLatin1String("session-child"))
                holder = QFileInfo(sh).canonicalFilePath();
            const bool launcher = !holder.isEmpty();
            // The session's start runs a shell that execs the command: the
            // child is known once it runs the parent (or the program) itself.
            started = started && AppTest::waitExe(child.pid(), launcher ? holder : program);
            qint32 programPid = child.pid();
            if (started && launcher) {
                started = AppTest::waitFor([&] {
                    for (qint32 p : childrenOf(child.pid())) {
                        if (AppTest::exeOf(p) == program) {
                            programPid = p;
                            return true;
                        }
                    }
                    return false;
                });
            }
            if (!started) {
                verdicts.insert(row, QStringLiteral("not started"));
                continue;
            }
            if (launcher)
                grandchildren.append({programPid, program});
            if (c.start.endsWith(QLatin1String("unit"))) {
                const QString id = c.start == QLatin1String("unit") ? file : QStringLiteral("org.example.other.desktop");
                const QString unit = QStringLiteral("user.slice/user-1000.slice/user@1000.service/app.slice/")
                    + Platform::SessionPlacesLinux::autostartUnitName(id);
                if (!cgroups.emplace_back().place(child.pid(), unit)) {
                    verdicts.insert(row, QStringLiteral("SKIP no cgroup can be made here"));
                    continue;
                }
                // The launcher's program, started before the move, joins
                // the unit as well (a cgroup of the same unit's name).
                if (launcher && !cgroups.emplace_back().place(programPid, unit)) {
                    verdicts.insert(row, QStringLiteral("SKIP no cgroup can be made here"));
                    continue;
                }
            }
            SessionBatch::Judged judged{row, &child, c.expectProtected, !c.judgeLauncher, !c.judgeLauncher};
            if (!c.judgeLauncher)
                judged.pid = programPid;
            judged.listedAsApp = !c.judgeLauncher;
            cases.append(judged);
        }

        // The autostart list and the privacy check give the answer the
        // guard's reading of the session gives.
        const QList<Platform::DesktopAutostart::Entry> system = Platform::DesktopAutostart::systemAgentEntries();
        const QList<Platform::DesktopAutostart::Entry> own = Platform::DesktopAutostart::userAutostartFiles();
        const QStringList startingHere = Platform::DesktopAutostart::userEntriesStartingHere();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const bool startsHere = byRow.value(it.key())->startsHere;
            const auto listed = [&](const QList<Platform::DesktopAutostart::Entry>& list, const QString& name) {
                for (const auto& e : list) {
                    if (Platform::lastPathComponent(e.path) == name)
                        return std::optional<bool>(e.enabled);
                }
                return std::optional<bool>();
            };
            if (listed(system, it.value()) != std::optional<bool>(startsHere))
                SessionBatch::fail(verdicts, it.key(), QStringLiteral("the system's list disagrees"));
            if (listed(own, QLatin1Char('.') + it.value()) != std::optional<bool>(startsHere))
                SessionBatch::fail(verdicts, it.key(), QStringLiteral("the user's list disagrees"));
            const bool found = startingHere.contains(home.filePath(QStringLiteral(".config/autostart/."))
                                                     + it.value());
            if (found != startsHere)
                SessionBatch::fail(verdicts, it.key(), QStringLiteral("the privacy check disagrees"));
        }
        // The privacy check's summary counts the system's entries that
        // would start here.
        qsizetype startingCount = 0;
        for (const auto& r : rows)
            startingCount += r.second.startsHere ? 1 : 0;
        QStringList summaries;
        for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
            if (item.category == QLatin1String("autostart") && item.level == RiskLevel::low)
                summaries.append(item.detail);
        }
        const QStringList expected{QStringLiteral("系统级自启程序 %1 个（多为厂商安装，需管理员权限）").arg(startingCount)};
        if (summaries != expected) {
            for (const auto& r : rows)
                SessionBatch::fail(verdicts, r.first, QStringLiteral("privacy summary: ") + summaries.join(u'|'));
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    if (verdict.startsWith(QLatin1String("SKIP ")))
        QSKIP(qPrintable(verdict.mid(5)));
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

// The autostart list and the privacy check read the system's entries in
// every folder the session reads them from, as the guard does: an entry of
// the first $XDG_CONFIG_DIRS folder is listed and counted, and one there
// hides the entry of the same name in a later folder, even when it is
// turned off; one that cannot be read starts nothing in either.
void TestSessionPrograms::autostartListReadsEveryFolder()
{
    FixtureHome home;
    const QString sysroot = home.filePath(QStringLiteral("sysroot"));
    Platform::setSystemRootForTesting(sysroot);
    auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
    ScopedEnv configDirs("XDG_CONFIG_DIRS",
                         bytes(home.filePath(QStringLiteral("xdg-first")) + QLatin1Char(':') + QStringLiteral("/etc/xdg")));
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("GNOME"));
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Agent\nExec=/bin/sleep 30\n";
    home.makeFileWithContent(QStringLiteral("xdg-first/autostart/first.desktop"), entry);
    home.makeFileWithContent(QStringLiteral("xdg-first/autostart/hidden.desktop"), entry + "Hidden=true\n");
    home.makeFileWithContent(QStringLiteral("sysroot/etc/xdg/autostart/hidden.desktop"), entry);
    home.makeFileWithContent(QStringLiteral("sysroot/etc/xdg/autostart/system.desktop"), entry);
    home.makeDir(QStringLiteral(".config/autostart"));
    // An entry that cannot be read: listed, as starting nothing.
    QCOMPARE(::mkfifo(QFile::encodeName(sysroot + QStringLiteral("/etc/xdg/autostart/pipe.desktop")).constData(), 0600),
             0);

    QHash<QString, bool> listed;
    for (const auto& e : Platform::DesktopAutostart::systemAgentEntries())
        listed.insert(e.path, e.enabled);
    const QHash<QString, bool> expected{
        {home.filePath(QStringLiteral("xdg-first/autostart/first.desktop")), true},
        {home.filePath(QStringLiteral("xdg-first/autostart/hidden.desktop")), false},
        {sysroot + QStringLiteral("/etc/xdg/autostart/system.desktop"), true},
        {sysroot + QStringLiteral("/etc/xdg/autostart/pipe.desktop"), false},
    };
    QCOMPARE(listed, expected);
    // The guard's reading: the session's folders with /etc/xdg where the
    // system root puts it.
    ScopedEnv guardDirs("XDG_CONFIG_DIRS", bytes(home.filePath(QStringLiteral("xdg-first")) + QLatin1Char(':') + sysroot
                                                  + QStringLiteral("/etc/xdg")));
    QSet<QString> counted;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (it.value())
            counted.insert(it.key());
    }
    QCOMPARE(Platform::SessionPlacesLinux::readAutostart().entries, counted);
    QStringList summaries;
    for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
        if (item.category == QLatin1String("autostart") && item.level == RiskLevel::low)
            summaries.append(item.detail);
    }
    QCOMPARE(summaries, QStringList{QStringLiteral("系统级自启程序 2 个（多为厂商安装，需管理员权限）")});
}

void TestSessionPrograms::autostartScripts_data()
{
    // A script the system's autostart starts: an interpreter runs it, with
    // the entry's arguments after it.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("expectProtected");
    QTest::newRow("with the entry's arguments") << QStringList{QStringLiteral("--watch")} << true;
    QTest::newRow("without them") << QStringList{} << false;
}

void TestSessionPrograms::autostartScripts()
{
    QFETCH(QStringList, args);
    QFETCH(bool, expectProtected);
    FixtureHome home;
    const QString script = home.makeFileWithContent(QStringLiteral("bin/tray-helper"), "#!/bin/sh\nread line\n");
    QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ScopedEnv configDirs("XDG_CONFIG_DIRS", bytes(home.filePath(QStringLiteral("xdg"))));
    home.makeFileWithContent(QStringLiteral("xdg/autostart/tray.desktop"),
                             QStringLiteral("[Desktop Entry]\nType=Application\nName=Tray\nExec=%1 --watch\n")
                                 .arg(script)
                                 .toUtf8());
    AppTest::Child child;
    QVERIFY(child.start(script, args));
    QVERIFY(AppTest::waitFor([&] {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child.pid()));
        return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(script) + '\0');
    }));
    QCOMPARE(Platform::processGuard(child.pid(), Platform::readLoginSessions()).isProtected, expectProtected);
    const auto process = AppTest::itemWithPid(MonitorService::scan().items, child.pid());
    QVERIFY(process.has_value());
    QCOMPARE(process->isProtected, expectProtected);
    ProcessPortItem row = *process;
    row.isProtected = false;
    QCOMPARE(MonitorService::terminate(row), !expectProtected);
    if (expectProtected)
        QVERIFY(SessionCgroup::leftUnended(child.pid()));
    else
        QVERIFY(child.waitEnded(SessionCgroup::patience));
}

void TestSessionPrograms::graphicalSessionServices_data()
{
    // The user's unit file ({n} stands for the row's own number in its
    // name), the kind of link of graphical-session.target to it ("" for
    // none), the cgroup the stand-in runs in, and whether it is protected.
    QTest::addColumn<QString>("row");
    const QString manager = QStringLiteral("user.slice/user-1000.slice/user@1000.service/");
    const QString service = QStringLiteral("[Service]\nExecStart=/usr/bin/helper\n");
    const QString plain = QStringLiteral("[Unit]\nDescription=Helper\n") + service;
    const QString inApp = manager + QStringLiteral("app.slice/helper{n}.service");
    const QString no;
    const QString wants = QStringLiteral("wants");
    const QString helper = QStringLiteral("helper{n}.service");
    const auto row = [&](const char* what, const QString& unit, const QString& content, const QString& wanted,
                         const QString& cgroup, bool expectProtected) {
        m_units.add(QString::fromUtf8(what), QStringLiteral("all"),
                    UnitCase{unit, content, wanted, cgroup, expectProtected, m_unitCount++});
    };
    row("wanted by the graphical session", helper, plain, wants, inApp, true);
    row("required by the graphical session", helper, plain, QStringLiteral("requires"), inApp, true);
    row("part of the graphical session", helper, QStringLiteral("[Unit]\nPartOf=graphical-session.target\n") + service,
        no, inApp, true);
    row("bound to it among others", helper,
        QStringLiteral("[Unit]\nAfter=x.target\nBindsTo=x.target  graphical-session.target\n") + service, no, inApp,
        true);
    row("an instance of a bound template", QStringLiteral("helper{n}@.service"),
        QStringLiteral("[Unit]\nPartOf=graphical-session.target\n") + service, no,
        manager + QStringLiteral("app.slice/helper{n}@1.service"), true);
    row("an ordinary service", helper, plain, no, inApp, false);
    row("only installed for it", helper, plain + QStringLiteral("[Install]\nWantedBy=graphical-session.target\n"), no,
        inApp, false);
    row("bound to another target", helper,
        QStringLiteral("[Unit]\nPartOf=graphical-session-x.target\n") + service, no, inApp, false);
    row("another service runs it", helper, plain, wants, manager + QStringLiteral("app.slice/other{n}.service"),
        false);
    row("a system service of that name", helper,
        QStringLiteral("[Unit]\nPartOf=graphical-session.target\n") + service, no,
        QStringLiteral("system.slice/helper{n}.service"), false);
}

void TestSessionPrograms::graphicalSessionServices()
{
    // Every row's stand-in runs in a real cgroup of its own, judged on one
    // reading; where no cgroup can be made, each row is judged alone
    // through a fake /proc.
    const auto unitOf = [](const UnitCase& c, const QString& text) {
        return QString(text).replace(QStringLiteral("{n}"), QString::number(c.index));
    };
    const auto writeUnit = [&unitOf](const FixtureHome& home, const UnitCase& c) {
        const QString unit = unitOf(c, c.unit);
        home.makeFileWithContent(QStringLiteral(".config/systemd/user/") + unit, c.content.toUtf8());
        if (!c.wanted.isEmpty())
            home.makeSymlink(home.filePath(QStringLiteral(".config/systemd/user/")) + unit,
                             QStringLiteral(".config/systemd/user/graphical-session.target.%1/").arg(c.wanted) + unit);
    };
    const QString verdict = m_units.verdict([&](const SessionBatch::Table<UnitCase>::Rows& rows) {
        QHash<QString, QString> verdicts;
        FixtureHome home;
        std::list<SessionCgroup::TestCgroup> cgroups;   // outlive the children
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        for (const auto& [row, c] : rows) {
            writeUnit(home, c);
            // A program file of its own for each row: the running
            // applications list one process per program.
            const QString program = SessionStandIns::make(home, QStringLiteral("session-service"),
                                                          QStringLiteral("/bin/sleep"),
                                                          QStringLiteral("bin%1").arg(c.index));
            AppTest::Child& child = children.emplace_back();
            if (program.isEmpty() || !SessionStandIns::start(child, program, {QStringLiteral("30")}, true)) {
                verdicts.insert(row, QStringLiteral("not started"));
                continue;
            }
            if (!cgroups.emplace_back().place(child.pid(), unitOf(c, c.cgroup))) {
                verdicts.insert(row, QStringLiteral("ALONE"));
                continue;
            }
            cases.append({row, &child, c.expectProtected, true, true});
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    if (verdict != QLatin1String("ALONE")) {
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        return;
    }
    const UnitCase& c = m_units.spec();
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("session-service"));
    QVERIFY(!program.isEmpty());
    writeUnit(home, c);
    SessionCgroup::FakeProcRoot fakeRoot;
    AppTest::Child child;
    QVERIFY(SessionStandIns::start(child, program, {QStringLiteral("30")}, true));
    QVERIFY(fakeRoot.mirror(home.filePath(QStringLiteral("proc")), child.pid(), unitOf(c, c.cgroup)));
    checkEverywhere(child, c.expectProtected, true);
}

void TestSessionPrograms::installedAppQuit_data()
{
    // An AppImage in ~/Applications run under a name (through a link of
    // that name), the Exec= of a system autostart entry ("" for none;
    // {other}: another program of that name, {image}: the image itself),
    // and whether moving the image is refused because its program must not
    // be ended (it runs on and the image stays) or the program is quit and
    // the image moved.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("refused");
    QTest::newRow("an idle watcher by its name") << QStringLiteral("swayidle") << QString() << true;
    QTest::newRow("another program of that name started by autostart")
        << QStringLiteral("agent") << QStringLiteral("{other} 30") << false;
    QTest::newRow("the image with its arguments started by autostart")
        << QStringLiteral("agent") << QStringLiteral("{image} 30") << true;
    QTest::newRow("the image without arguments in the entry, run with some")
        << QStringLiteral("agent") << QStringLiteral("{image}") << false;
    QTest::newRow("the image with other arguments in the entry")
        << QStringLiteral("agent") << QStringLiteral("{image} 40") << false;
}

void TestSessionPrograms::installedAppQuit()
{
    QFETCH(QString, name);
    QFETCH(QString, exec);
    QFETCH(bool, refused);
    FixtureHome home;
    Platform::setSystemRootForTesting(home.filePath(QStringLiteral("sysroot")));
    auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
    const QString image = home.filePath(QStringLiteral("Applications/%1.AppImage").arg(name));
    QVERIFY(AppTest::copySleep(image));
    home.makeSymlink(image, QStringLiteral("links/") + name);
    ScopedEnv configDirs("XDG_CONFIG_DIRS", bytes(home.filePath(QStringLiteral("xdg"))));
    if (!exec.isEmpty()) {
        const QString other = home.filePath(QStringLiteral("opt/") + name);
        QVERIFY(AppTest::copySleep(other));
        exec.replace(QStringLiteral("{other}"), other).replace(QStringLiteral("{image}"), image);
        home.makeFileWithContent(QStringLiteral("xdg/autostart/agent.desktop"),
                                 QStringLiteral("[Desktop Entry]\nType=Application\nName=Agent\nExec=%1\n")
                                     .arg(exec)
                                     .toUtf8());
    }
    AppTest::Child child;
    QVERIFY(child.start(QStringLiteral("/usr/bin/env"),
                        {QStringLiteral("PATH=") + home.filePath(QStringLiteral("links")), name, QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), image));
    QCOMPARE(InstalledAppScanner::scan().runningCount, 1);

    const auto moved = InstalledAppScanner::moveToTrash({image});
    if (refused) {
        QCOMPARE(moved.results.at(0).error,
                 std::optional<QString>(QStringLiteral("程序正在运行，请先退出再删除：") + image));
        QVERIFY(SessionCgroup::leftUnended(child.pid()));
        QVERIFY(QFileInfo::exists(image));
    } else {
        QVERIFY2(moved.results.at(0).ok, qPrintable(moved.results.at(0).error.value_or(QString())));
        QVERIFY(child.waitEnded(SessionCgroup::patience));
        QVERIFY(!QFileInfo::exists(image));
    }
}

QTEST_GUILESS_MAIN(TestSessionPrograms)
#include "tst_session_programs.moc"
