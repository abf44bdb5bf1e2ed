// What a Linux desktop lives on is never ended, whichever screen lists it:
// session programs by name (copies of /bin/sleep under their names, also
// started from a desktop entry so the running-applications engine lists
// them), processes of the user manager's session.slice or of an
// init.scope (a real cgroup where the test may make one, else a fake
// /proc), leaders of login sessions (named by logind, else the first of
// an audit session) but not every session leader, and zombies; nor does moving an installed
// application end one. Also: an installed bundle runs only when its own
// bundle runs.

#include "app_test_support.h"
#include "session_batch.h"
#include "session_cgroup.h"
#include "session_standins.h"
#include "support/FixtureHome.h"

#include "engines/AppUsageScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/MonitorService.h"
#include "platform/Platform.h"
#include "platform/ProcessProtection.h"
#include "platform/Processes.h"

#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <list>

namespace {

std::optional<ProcessPortItem> processItem(const MonitorScanResult& r, qint32 pid)
{
    return AppTest::itemWithPid(r.items, pid);
}

std::optional<RunningAppItem> appItem(const AppUsageScanResult& r, qint32 pid)
{
    return AppTest::itemWithPid(r.items, pid);
}

// Both engines list the process; it is protected (or not) in both, and
// neither ends a protected one, even for a row that shows it endable.
void checkBothEngines(AppTest::Child& child, bool expectProtected)
{
    const qint32 pid = child.pid();
    const MonitorScanResult processes = MonitorService::scan();
    const auto process = processItem(processes, pid);
    QVERIFY(process.has_value());
    QCOMPARE(process->isProtected, expectProtected);
    const AppUsageScanResult apps = AppUsageScanner::scan();
    const auto app = appItem(apps, pid);
    QVERIFY(app.has_value());
    QCOMPARE(app->isProtected, expectProtected);
    if (!expectProtected) {
        QVERIFY(AppUsageScanner::terminate(*app));
        QVERIFY(child.waitEnded());
        return;
    }
    RunningAppItem stale = *app;
    stale.isProtected = false;
    QVERIFY(!AppUsageScanner::terminate(stale));
    ProcessPortItem staleProcess = *process;
    staleProcess.isProtected = false;
    QVERIFY(!MonitorService::terminate(staleProcess));
    QVERIFY(!MonitorService::terminate(*process));
    QVERIFY(SessionCgroup::leftUnended(pid));
    QVERIFY(child.running());
}

} // namespace

// One case of sessionCgroups_data(): the cgroup, whether it is read
// through the fake /proc, and whether the process is protected.
struct CgroupCase {
    QString cgroup;
    bool fake = false;
    bool expectProtected = false;
};

// One case of logindSessionLeader_data(): logind's session file, whether
// the child is started by setsid, and whether it is protected.
struct LogindCase {
    QString session;
    bool setsid = false;
    bool expectProtected = false;
};

// One case of auditSessionLeader_data().
struct AuditCase {
    QByteArray own;
    QByteArray parent;
    bool emptyFolder = false;
    bool expectProtected = false;
};

class TestProcessProtection : public QObject {
    Q_OBJECT

    // The stand-ins by name, each with whether it must be protected.
    SessionBatch::Table<bool> m_named;
    SessionBatch::Table<CgroupCase> m_cgroups;
    SessionBatch::Table<LogindCase> m_logind;
    SessionBatch::Table<AuditCase> m_audit;

private slots:
    void sessionProgramsInBothEngines_data();
    void sessionProgramsInBothEngines();
    void sessionCgroups_data();
    void sessionCgroups();
    void sessionLeader();
    void logindSessionLeader_data();
    void logindSessionLeader();
    void auditSessionLeader_data();
    void auditSessionLeader();
    void realAuditSession();
    void zombieIsNeverEnded();
    void desktopProgramWithTheBundleIdIsNotTheBundle();
    void moveNeverEndsAProtectedProcess();
    void changedAfterTheListing_data();
    void changedAfterTheListing();
};

void TestProcessProtection::sessionProgramsInBothEngines_data()
{
    QTest::addColumn<QString>("row");
    const QString all = QStringLiteral("all");
    for (const char* name :
         {"Xvfb", "Xorg", "gnome-shell", "dbus-broker-launch", "at-spi-bus-launcher", "at-spi2-registryd",
          "ibus-daemon", "ibus-x11", "ibus-engine-simple", "fcitx", "fcitx5", "gsd-foo", "gsd-power",
          "xdg-desktop-portal", "xdg-desktop-portal-gtk", "xdg-permission-store", "gvfsd", "gvfsd-fuse",
          "ksmserver", "kded5", "kded6", "sway", "Hyprland", "weston", "labwc", "wayfire"})
        m_named.add(QString::fromLatin1(name), all, true);
    // Each desktop's keyrings, agents, session managers, shortcuts,
    // portals, power, activities, settings, indexers, notifications,
    // panels, tray proxies and applets.
    for (const char* name :
         {"gnome-keyring-daemon", "kwalletd5", "kwalletd6", "ksecretd", "ssh-agent", "gpg-agent", "gcr-ssh-agent",
          "polkit-gnome-authentication-agent-1", "polkit-kde-authentication-agent-1", "lxqt-policykit-agent",
          "xfce-polkit", "plasma_session", "lxqt-session", "kglobalaccel5", "kglobalacceld", "lxqt-globalkeysd",
          "xdg-document-portal", "org_kde_powerdevil", "xfce4-power-manager", "kactivitymanagerd",
          "xembedsniproxy", "snixembed", "dconf-service", "xfsettingsd", "xfconfd", "tracker-miner-fs-3",
          "tracker-extract-3", "localsearch-3", "baloo_file", "baloo_file_extractor", "xfce4-notifyd",
          "lxqt-notificationd", "mako", "dunst", "xfce4-panel", "lxqt-panel", "waybar", "openbox",
          "mutter-x11-frames", "gvfs-udisks2-volume-monitor", "nm-applet"})
        m_named.add(QString::fromLatin1(name), all, true);
    // Near misses stay endable.
    for (const char* name : {"gsd", "ibus", "hyprland", "swayimg", "fcitx-config", "kded", "westonx", "my-gvfsd"})
        m_named.add(QString::fromLatin1(name), all, false);
    // So do ordinary programs, the desktops' own applications among them.
    for (const char* name : {"firefox", "gedit", "kate", "vlc", "backup.sh", "ssh", "gpg", "kwalletmanager5",
                             "nm-connection-editor", "xfce4-terminal", "lxqt-config", "systemsettings",
                             "dunstify", "tracker3"})
        m_named.add(QString::fromLatin1(name), all, false);
}

void TestProcessProtection::sessionProgramsInBothEngines()
{
    // Every row's stand-in runs at once; both engines read them together.
    const QString verdict = m_named.verdict([](const SessionBatch::Table<bool>::Rows& rows) {
        QHash<QString, QString> verdicts;
        FixtureHome home;
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        for (const auto& [name, expectProtected] : rows) {
            const QString program = SessionStandIns::make(home, name);
            AppTest::Child& child = children.emplace_back();
            if (program.isEmpty() || !child.start(program, {QStringLiteral("30")})
                || !AppTest::waitExe(child.pid(), program)) {
                verdicts.insert(name, QStringLiteral("not started"));
                continue;
            }
            cases.append({name, &child, expectProtected, true, true});
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

void TestProcessProtection::sessionCgroups_data()
{
    QTest::addColumn<QString>("row");
    const QString userService = QStringLiteral("user.slice/user-1000.slice/user@1000.service/");
    // Real cgroups, all judged on one reading (each row alone through the
    // fake /proc where none can be made), and the fake /proc's reading,
    // one row at a time.
    const auto row = [this](const char* what, const QString& cgroup, bool fake, bool expectProtected) {
        const QString tag = QString::fromUtf8(what);
        m_cgroups.add(tag, fake ? tag : QStringLiteral("real"), CgroupCase{cgroup, fake, expectProtected});
    };
    row("session.slice", QStringLiteral("session.slice"), false, true);
    row("session service", userService + QStringLiteral("session.slice/pipewire.service"), false, true);
    row("user manager's init.scope", userService + QStringLiteral("init.scope"), false, true);
    row("init.scope", QStringLiteral("init.scope"), false, true);
    row("application scope", userService + QStringLiteral("app.slice/app-editor-1.scope"), false, false);
    // A login scope holds every program of a session started without
    // systemd, the browser among them: being there protects nothing.
    row("login scope", QStringLiteral("user.slice/user-1000.slice/session-3.scope"), false, false);
    row("near miss", QStringLiteral("my-session.slice/init.scoped"), false, false);
    // The same through the fake /proc, wherever real cgroups can be made.
    row("fake session service", userService + QStringLiteral("session.slice/x.service"), true, true);
    row("fake init.scope", userService + QStringLiteral("init.scope"), true, true);
    row("fake application scope", userService + QStringLiteral("app.slice/a.scope"), true, false);
    row("fake login scope", QStringLiteral("user.slice/user-1000.slice/session-3.scope"), true, false);
}

void TestProcessProtection::sessionCgroups()
{
    const CgroupCase c = m_cgroups.spec();
    if (!c.fake) {
        const QString verdict = m_cgroups.verdict([](const SessionBatch::Table<CgroupCase>::Rows& rows) {
            QHash<QString, QString> verdicts;
            FixtureHome home;
            std::list<SessionCgroup::TestCgroup> cgroups;   // outlive the children
            std::list<AppTest::Child> children;
            QList<SessionBatch::Judged> cases;
            int n = 0;
            for (const auto& [row, spec] : rows) {
                // A program file of its own for each row: the running
                // applications list one process per program.
                const QString program = SessionStandIns::make(home, QStringLiteral("session-helper"),
                                                              QStringLiteral("/bin/sleep"),
                                                              QStringLiteral("bin%1").arg(n++));
                AppTest::Child& child = children.emplace_back();
                if (program.isEmpty() || !child.start(program, {QStringLiteral("30")})
                    || !AppTest::waitExe(child.pid(), program)) {
                    verdicts.insert(row, QStringLiteral("not started"));
                    continue;
                }
                if (!cgroups.emplace_back().place(child.pid(), spec.cgroup)) {
                    verdicts.insert(row, QStringLiteral("ALONE"));
                    continue;
                }
                cases.append({row, &child, spec.expectProtected, true, true});
            }
            SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
            return verdicts;
        });
        if (verdict != QLatin1String("ALONE")) {
            QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
            return;
        }
        qInfo("no cgroup could be made here: the fake /proc reader stands in");
    }
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("session-helper"));
    SessionCgroup::FakeProcRoot fakeRoot;
    AppTest::Child child;
    QVERIFY(child.start(program, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), program));
    QVERIFY(fakeRoot.mirror(home.filePath(QStringLiteral("proc")), child.pid(), c.cgroup));
    checkBothEngines(child, c.expectProtected);
}

void TestProcessProtection::sessionLeader()
{
    // setsid makes the process it runs the leader of a new session, as a
    // terminal's shell or a tmux server is: that is no login session, and
    // the process may be ended like any other of the user's.
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("session-leader"));
    AppTest::Child child;
    QVERIFY(child.start(QStringLiteral("/usr/bin/setsid"), {program, QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), program));
    QCOMPARE(SessionCgroup::sessionId(child.pid()), child.pid());
    checkBothEngines(child, false);

    AppTest::Child member;
    QVERIFY(member.start(program, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(member.pid(), program));
    QVERIFY(SessionCgroup::sessionId(member.pid()) != member.pid());
    checkBothEngines(member, false);
}

void TestProcessProtection::logindSessionLeader_data()
{
    // What logind's session file says ({child} is the test child's pid,
    // {test} the test's own), and whether the child leads a login session.
    // Every row has a session file of its own in one folder, read
    // together; a pid with a digit added could be another row's child, so
    // that row is read alone.
    QTest::addColumn<QString>("row");
    const QString head = QStringLiteral("# This is private data. Do not parse.\nUID=1000\nUSER=someone\nACTIVE=1\n"
                                        "STATE=active\nTYPE=x11\nCLASS=user\nSCOPE=session-3.scope\n");
    const auto row = [&](const char* what, const QString& session, bool setsid, bool expectProtected,
                         bool alone = false) {
        const QString tag = QString::fromUtf8(what);
        m_logind.add(tag, alone ? tag : QStringLiteral("together"), LogindCase{session, setsid, expectProtected});
    };
    row("named leader", head + QStringLiteral("LEADER={child}\nAUDIT=3\n"), false, true);
    row("named leader of its own session", head + QStringLiteral("LEADER={child}\n"), true, true);
    row("leader without a line end", head + QStringLiteral("LEADER={child}"), false, true);
    row("another process leads", head + QStringLiteral("LEADER={test}\n"), false, false);
    row("another session leader leads", head + QStringLiteral("LEADER={test}\n"), true, false);
    row("longer pid", head + QStringLiteral("LEADER={child}0\n"), false, false, true);
    row("other key", head + QStringLiteral("XLEADER={child}\nAUDIT={child}\nLEADER={test}\n"), false, false);
}

void TestProcessProtection::logindSessionLeader()
{
    const QString verdict = m_logind.verdict([](const SessionBatch::Table<LogindCase>::Rows& rows) {
        QHash<QString, QString> verdicts;
        FixtureHome home;
        SessionCgroup::LoginSessions sessions(home.filePath(QStringLiteral("sessions")));
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        int n = 0;
        for (const auto& [row, c] : rows) {
            // A program file of its own for each row: the running
            // applications list one process per program.
            const QString program = SessionStandIns::make(home, QStringLiteral("login-leader"),
                                                          QStringLiteral("/bin/sleep"), QStringLiteral("bin%1").arg(n));
            AppTest::Child& child = children.emplace_back();
            const bool started = !program.isEmpty()
                && (c.setsid ? child.start(QStringLiteral("/usr/bin/setsid"), {program, QStringLiteral("30")})
                             : child.start(program, {QStringLiteral("30")}))
                && AppTest::waitExe(child.pid(), program);
            QString session = c.session;
            session.replace(QStringLiteral("{child}"), QString::number(child.pid()));
            session.replace(QStringLiteral("{test}"), QString::number(::getpid()));
            if (!started || !sessions.add(QString::number(3 + n++), session.toUtf8())) {
                verdicts.insert(row, QStringLiteral("not started"));
                continue;
            }
            cases.append({row, &child, c.expectProtected, true, true});
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

void TestProcessProtection::auditSessionLeader_data()
{
    // Without logind's sessions (no folder, or an empty one): the audit
    // sessions of the child and of its parent (this test), "" for none.
    // The rows that share the parent's session and the folder are read
    // together, each child mirrored into one fake /proc.
    QTest::addColumn<QString>("row");
    const QByteArray unset = "4294967295";
    const auto row = [this](const char* what, const QByteArray& own, const QByteArray& parent, bool emptyFolder,
                            bool expectProtected) {
        const QString group = QString::fromLatin1(parent.toHex()) + (emptyFolder ? QStringLiteral("/empty") : QString());
        m_audit.add(QString::fromUtf8(what), group, AuditCase{own, parent, emptyFolder, expectProtected});
    };
    row("first of its session", "3", unset, false, true);
    row("first of its session, logind knows none", "3\n", unset, true, true);
    row("under another session", "7", "3", false, true);
    row("parent unreadable", "3", QByteArray(), false, true);
    row("parent's session", "3", "3\n", false, false);
    row("unset", unset, "3", false, false);
    row("unset as -1", "-1", "3", false, false);
    row("both unset", unset, unset, false, false);
    row("no audit", QByteArray(), QByteArray(), false, false);
    row("not a number", "x", "3", false, false);
}

void TestProcessProtection::auditSessionLeader()
{
    const QString verdict = m_audit.verdict([](const SessionBatch::Table<AuditCase>::Rows& rows) {
        QHash<QString, QString> verdicts;
        if (rows.isEmpty())
            return verdicts;
        FixtureHome home;
        const AuditCase& first = rows.first().second;
        const QString folder = home.filePath(QStringLiteral("sessions"));
        if (first.emptyFolder)
            QDir().mkpath(folder);
        SessionCgroup::LoginSessions sessions(folder);
        SessionCgroup::FakeProcRoot fakeRoot;
        std::list<AppTest::Child> children;
        QList<SessionBatch::Judged> cases;
        int n = 0;
        for (const auto& [row, c] : rows) {
            // A program file of its own for each row: the running
            // applications list one process per program.
            const QString program = SessionStandIns::make(home, QStringLiteral("audit-leader"),
                                                          QStringLiteral("/bin/sleep"),
                                                          QStringLiteral("bin%1").arg(n++));
            AppTest::Child& child = children.emplace_back();
            const bool ready = !program.isEmpty() && child.start(program, {QStringLiteral("30")})
                && AppTest::waitExe(child.pid(), program)
                && fakeRoot.mirror(home.filePath(QStringLiteral("proc")), child.pid(),
                                   QStringLiteral("user.slice/user-1000.slice/session-3.scope"))
                && (c.own.isEmpty() || fakeRoot.write(child.pid(), QStringLiteral("sessionid"), c.own))
                && (c.parent.isEmpty() || fakeRoot.write(::getpid(), QStringLiteral("sessionid"), c.parent));
            if (!ready) {
                verdicts.insert(row, QStringLiteral("not started"));
                continue;
            }
            cases.append({row, &child, c.expectProtected, true, true});
        }
        SessionBatch::merge(verdicts, SessionBatch::judgeAll(cases));
        return verdicts;
    });
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

void TestProcessProtection::realAuditSession()
{
    // A process whose audit session is still unset may start one of its
    // own by setting its login uid, as pam_loginuid does for a login: the
    // child doing so leads a login session; a child it starts does not.
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("audit-login"));
    const QString pidFile = home.filePath(QStringLiteral("member.pid"));
    SessionCgroup::LoginSessions sessions(home.filePath(QStringLiteral("no-logind")));
    AppTest::Child child;
    QVERIFY(child.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("echo %1 > /proc/self/loginuid || exit 3; "
                                        "\"$0\" 30 & echo $! > \"$1\"; exec \"$0\" 30")
                             .arg(::getuid()),
                         program, pidFile}));
    QVERIFY(AppTest::waitFor([&] { return !child.running() || AppTest::exeOf(child.pid()) == program; }));
    if (!child.running())
        QSKIP("the system does not let this test start an audit session");
    qint32 member = 0;
    QVERIFY(AppTest::waitFor([&] {
        QFile f(pidFile);
        member = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
        return member > 0 && AppTest::exeOf(member) == program;
    }));
    auto endMember = qScopeGuard([member] { ::kill(member, SIGKILL); });
    QVERIFY(!Platform::processGuard(member, Platform::readLoginSessions()).isProtected);
    checkBothEngines(child, true);
}

void TestProcessProtection::zombieIsNeverEnded()
{
    // A program that leaves a child it never collects: the child, ended at
    // once, stays a zombie while its parent sleeps.
    FixtureHome home;
    const QString program = SessionStandIns::make(home, QStringLiteral("zombie-maker"));
    const QString pidFile = home.filePath(QStringLiteral("zombie.pid"));
    AppTest::Child parent;
    QVERIFY(parent.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("\"$0\" 0 & echo $! > \"$1\"; exec \"$0\" 30"), program,
                          pidFile}));
    qint32 zombie = 0;
    QVERIFY(AppTest::waitFor([&] {
        QFile f(pidFile);
        zombie = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
        return zombie > 0 && AppTest::exeOf(parent.pid()) == program && Platform::processHasEnded(zombie)
            && Platform::processIdentity(zombie).has_value();
    }));

    const MonitorScanResult r = MonitorService::scan();
    const auto listed = processItem(r, zombie);
    QVERIFY(listed.has_value());
    QVERIFY(!listed->canTerminate());
    ProcessPortItem staleZombie = *listed;
    staleZombie.isProtected = false;
    QVERIFY(!MonitorService::terminate(staleZombie));
    QVERIFY(!MonitorService::terminate(*listed));
    // No signal "reaches" it: there is nothing left to end.
    QCOMPARE(Platform::signalProcess(*Platform::processIdentity(zombie), SIGTERM),
             Platform::SignalOutcome::NotSameProcess);
    // The running-applications engine does not offer it either.
    QVERIFY(!appItem(AppUsageScanner::scan(), zombie).has_value());
    QVERIFY(parent.running());
}

void TestProcessProtection::desktopProgramWithTheBundleIdIsNotTheBundle()
{
    // A program started from the desktop entry org.example.viewer, and an
    // installed bundle with that identifier of which nothing runs: the
    // bundle is not running, and moving it leaves the program alone.
    FixtureHome home;
    Platform::setSystemRootForTesting(home.filePath(QStringLiteral("sysroot")));
    auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
    const QString program = home.filePath(QStringLiteral("bin/viewer"));
    QVERIFY(AppTest::copySleep(program));
    AppTest::writeFile(home.filePath(QStringLiteral(".local/share/applications/org.example.viewer.desktop")),
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer\nExec=%1\n").arg(program).toUtf8());
    AppTest::BundleShape shape;
    shape.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.viewer")}};
    const QString bundle = home.filePath(QStringLiteral("Applications/Viewer.app"));
    AppTest::makeBundle(bundle, shape, QStringLiteral("Viewer"));
    AppTest::Child child;
    QVERIFY(child.start(program, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), program));
    QVERIFY(appItem(AppUsageScanner::scan(), child.pid()).has_value());

    const InstalledAppScanResult r = InstalledAppScanner::scan();
    QCOMPARE(r.count, 1);
    const auto moved = InstalledAppScanner::moveToTrash({bundle});
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(SessionCgroup::leftUnended(child.pid()));
    QVERIFY(child.running());
    QVERIFY(!r.items.first().isRunning);
    QCOMPARE(r.runningCount, 0);
}

void TestProcessProtection::moveNeverEndsAProtectedProcess()
{
    // An AppImage and a bundle, each run as the leader of a login session:
    // moving them would have to end them, which is refused up front.
    FixtureHome home;
    Platform::setSystemRootForTesting(home.filePath(QStringLiteral("sysroot")));
    auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
    const QString image = home.filePath(QStringLiteral("Applications/Leader.AppImage"));
    QVERIFY(AppTest::copySleep(image));
    AppTest::BundleShape shape;
    shape.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.leader")}};
    const QString bundle = home.filePath(QStringLiteral("Applications/Leader.app"));
    const QString exe = AppTest::makeBundle(bundle, shape, QStringLiteral("Leader"));
    SessionCgroup::LoginSessions sessions(home.filePath(QStringLiteral("sessions")));
    AppTest::Child imageChild, bundleChild;
    QVERIFY(imageChild.start(QStringLiteral("/usr/bin/setsid"), {image, QStringLiteral("30")}));
    QVERIFY(bundleChild.start(QStringLiteral("/usr/bin/setsid"), {exe, QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(imageChild.pid(), image));
    QVERIFY(AppTest::waitExe(bundleChild.pid(), exe));
    QVERIFY(sessions.add(QStringLiteral("1"), "LEADER=" + QByteArray::number(imageChild.pid()) + '\n'));
    QVERIFY(sessions.add(QStringLiteral("2"), "LEADER=" + QByteArray::number(bundleChild.pid()) + '\n'));
    QCOMPARE(InstalledAppScanner::scan().runningCount, 2);

    const auto moved = InstalledAppScanner::moveToTrash({image, bundle});
    QCOMPARE(moved.results.at(0).error, std::optional<QString>(QStringLiteral("程序正在运行，请先退出再删除：") + image));
    QCOMPARE(moved.results.at(1).error, std::optional<QString>(QStringLiteral("程序正在运行，请先退出再删除：") + bundle));
    QVERIFY(imageChild.running());
    QVERIFY(bundleChild.running());
    QVERIFY(QFileInfo::exists(image));
    QVERIFY(QFileInfo::exists(exe));
}

void TestProcessProtection::changedAfterTheListing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("now leads a login session") << QStringLiteral("leader");
    QTest::newRow("now a zombie") << QStringLiteral("zombie");
    QTest::newRow("the pid now runs another program") << QStringLiteral("exec");
}

void TestProcessProtection::changedAfterTheListing()
{
    // An application both screens list as endable changes between the
    // listing and the user's confirmation; neither screen ends it then.
    // The application is a copy of /bin/sh running a script that, once
    // told to, becomes another program under its pid. Its parent never
    // collects it, so that ending it leaves a zombie.
    QFETCH(QString, change);
    FixtureHome home;
    const QString program = home.filePath(QStringLiteral("bin/changer"));
    QDir().mkpath(home.filePath(QStringLiteral("bin")));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(QStringLiteral("/bin/sh")) | QFileDevice::ExeOwner));
    AppTest::writeFile(home.filePath(QStringLiteral(".local/share/applications/org.example.changer.desktop")),
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Changer\nExec=\"%1\"\n").arg(program).toUtf8());
    const QString other = home.filePath(QStringLiteral("bin/other"));
    QVERIFY(AppTest::copySleep(other));
    const QString script = home.filePath(QStringLiteral("changer.sh"));
    AppTest::writeFile(script, "while [ ! -e \"$1\" ]; do sleep 0.05; done\nexec \"$2\" 30\n");
    const QString trigger = home.filePath(QStringLiteral("go"));
    const QString pidFile = home.filePath(QStringLiteral("app.pid"));
    SessionCgroup::LoginSessions sessions(home.filePath(QStringLiteral("sessions")));

    AppTest::Child parent;
    QVERIFY(parent.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("\"$0\" \"$1\" \"$2\" \"$3\" & echo $! > \"$4\"; exec /bin/sleep 60"), program,
                          script, trigger, other, pidFile}));
    qint32 app = 0;
    QVERIFY(AppTest::waitFor([&] {
        QFile f(pidFile);
        app = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
        return app > 0 && AppTest::exeOf(app) == program;
    }));
    auto endApp = qScopeGuard([app] { ::kill(app, SIGKILL); });

    const auto process = processItem(MonitorService::scan(), app);
    QVERIFY(process.has_value());
    QVERIFY(process->canTerminate());
    const auto item = appItem(AppUsageScanner::scan(), app);
    QVERIFY(item.has_value());
    QVERIFY(item->canTerminate());

    if (change == QLatin1String("leader")) {
        QVERIFY(sessions.add(QStringLiteral("5"), "LEADER=" + QByteArray::number(app) + '\n'));
    } else if (change == QLatin1String("zombie")) {
        QCOMPARE(::kill(app, SIGKILL), 0);
        QVERIFY(AppTest::waitFor([&] { return Platform::processHasEnded(app); }));
    } else {
        home.makeFile(QStringLiteral("go"));
        QVERIFY(AppTest::waitExe(app, other));
    }
    QVERIFY(!AppUsageScanner::terminate(*item));
    QVERIFY(!MonitorService::terminate(*process));
    if (change != QLatin1String("zombie"))
        QVERIFY(SessionCgroup::leftUnended(app));
    QVERIFY(parent.running());
}

QTEST_GUILESS_MAIN(TestProcessProtection)
#include "tst_process_protection.moc"
