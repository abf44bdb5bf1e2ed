// Processes and applications on Linux: the processes that must never be
// ended (pid 1, kernel threads, other users' processes, session-critical
// programs), the recent CPU share, and AppImages as installed applications.

#include "app_test_support.h"
#include "session_cgroup.h"
#include "support/FixtureHome.h"

#include "engines/InstalledAppScanner.h"
#include "engines/MonitorService.h"
#include "platform/Platform.h"
#include "platform/ProcStat_linux.h"
#include "platform/ProcessProtection.h"
#include "platform/Trash.h"

#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

std::optional<ProcessPortItem> item(const MonitorScanResult& r, qint32 pid)
{
    for (const ProcessPortItem& i : r.items) {
        if (i.pid == pid)
            return i;
    }
    return std::nullopt;
}

const InstalledApp* app(const InstalledAppScanResult& r, const QString& name)
{
    for (const InstalledApp& a : r.items) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// A kernel thread the system shows us, if any (containers may show none).
std::optional<qint32> someKernelThread()
{
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint32 pid = name.toInt(&ok);
        if (ok && pid > 1 && Platform::processGuard(pid, sessions).isKernelThread)
            return pid;
    }
    return std::nullopt;
}

} // namespace

class TestLinuxProcesses : public QObject {
    Q_OBJECT

private slots:
    void sessionProgramsAreNeverEnded_data();
    void sessionProgramsAreNeverEnded();
    void pidOneKernelThreadsAndOtherUsers();
    void cpuShareIsRecent();
    void appImagesAreApplications();
    void missingParentFolderIsNotExisting();
    void statFieldsFollowTheCommandName_data();
    void statFieldsFollowTheCommandName();
};

void TestLinuxProcesses::sessionProgramsAreNeverEnded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("protectedName");
    for (const char* name : {"Xorg", "Xwayland", "Xvfb", "gnome-shell", "gnome-session-binary", "plasmashell",
                             "kwin_wayland", "startplasma-x11", "xfce4-session", "xfwm4", "mutter", "systemd",
                             "systemd-logind", "init", "gdm-session-worker", "sddm", "lightdm", "login", "agetty",
                             "sshd", "dbus-daemon", "dbus-broker", "pipewire", "pipewire-pulse", "wireplumber",
                             "pulseaudio", "polkitd", "udisksd", "NetworkManager"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // Near misses stay endable.
    for (const char* name : {"xorg", "gnome-shellx", "my-systemd", "Xorg2", "kwin", "editor"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestLinuxProcesses::sessionProgramsAreNeverEnded()
{
    QFETCH(QString, name);
    QFETCH(bool, protectedName);
    FixtureHome home;
    // A harmless program under the session program's name.
    const QString program = home.filePath(QStringLiteral("bin/") + name);
    QVERIFY(AppTest::copySleep(program));
    AppTest::Child child;
    QVERIFY(child.start(program, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), program));

    const MonitorScanResult r = MonitorService::scan();
    const auto listed = item(r, child.pid());
    QVERIFY(listed.has_value());
    QCOMPARE(listed->isProtected, protectedName);
    QCOMPARE(MonitorService::terminate(*listed), !protectedName);
    if (protectedName) {
        QVERIFY(SessionCgroup::leftUnended(child.pid()));
        QVERIFY(child.running());
    } else {
        QVERIFY(child.waitEnded());
    }
}

void TestLinuxProcesses::pidOneKernelThreadsAndOtherUsers()
{
    // Another user's program, started by this test (needs root to start);
    // the system's sleep, which nothing else would protect.
    AppTest::Child other;
    const bool root = ::getuid() == 0;
    if (root) {
        QVERIFY(other.start(QStringLiteral("/usr/bin/setpriv"),
                            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), QStringLiteral("/bin/sleep"), QStringLiteral("30")}));
        QVERIFY(AppTest::waitFor([&] {
            return Platform::processOwner(other.pid()) == 65534u
                && AppTest::exeOf(other.pid()).endsWith(QLatin1String("/sleep"));
        }));
    }
    const std::optional<qint32> kthread = someKernelThread();

    const MonitorScanResult r = MonitorService::scan();
    const auto init = item(r, 1);
    QVERIFY(init.has_value());
    QVERIFY(init->isProtected);
    QVERIFY(!MonitorService::terminate(*init));
    if (kthread) {
        const auto k = item(r, *kthread);
        QVERIFY(k.has_value());
        QVERIFY(k->isProtected);
        // The name is shown whole, brackets and slashes included.
        QVERIFY2(k->name.startsWith(QLatin1Char('[')) && k->name.endsWith(QLatin1Char(']')), qPrintable(k->name));
        QCOMPARE(k->name, k->args);
        QVERIFY(!MonitorService::terminate(*k));
    }
    if (root) {
        const auto o = item(r, other.pid());
        QVERIFY(o.has_value());
        QVERIFY(o->isProtected);
        QVERIFY(!MonitorService::terminate(*o));
        QVERIFY(SessionCgroup::leftUnended(other.pid()));
        QVERIFY(other.running());
    }
    if (!kthread || !root)
        QSKIP("no kernel thread visible or not root: those cases were not run");
}

void TestLinuxProcesses::cpuShareIsRecent()
{
    // A loop that runs, one that ran for 2 s and stopped a second ago, and
    // an idle program: ps would give the stopped loop about half a
    // processor over its lifetime.
    AppTest::Child busy, stopped, idle;
    QVERIFY(busy.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")}));
    QVERIFY(stopped.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("end=$(($(date +%s) + 2)); while [ $(date +%s) -lt $end ]; do :; done; "
                                          "exec sleep 30")}));
    QVERIFY(idle.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
    // Once the loop has handed over to sleep, its CPU time stays as it is.
    QVERIFY(AppTest::waitExe(stopped.pid(), QStringLiteral("/usr/bin/sleep"), 6000));
    QVERIFY(AppTest::waitFor([&] { return SessionCgroup::processState(stopped.pid()) == 'S'; }));

    const MonitorScanResult r = MonitorService::scan();
    const auto b = item(r, busy.pid());
    const auto s = item(r, stopped.pid());
    const auto i = item(r, idle.pid());
    QVERIFY(b && s && i);
    // (A loaded machine, such as a parallel test run, may give the loop far
    // less than a whole processor; the stopped loop's figure is what tells a
    // recent share from a lifetime average.)
    QVERIFY2(b->cpu > 5.0, qPrintable(QString::number(b->cpu)));
    QVERIFY2(s->cpu < 5.0, qPrintable(QString::number(s->cpu)));
    QVERIFY2(i->cpu < 5.0, qPrintable(QString::number(i->cpu)));
    // Highest recent share first.
    qsizetype atBusy = -1, atStopped = -1;
    for (qsizetype k = 0; k < r.items.size(); ++k) {
        if (r.items[k].pid == busy.pid())
            atBusy = k;
        if (r.items[k].pid == stopped.pid())
            atStopped = k;
    }
    QVERIFY(atBusy < atStopped);
}

void TestLinuxProcesses::appImagesAreApplications()
{
    FixtureHome home;
    Platform::setSystemRootForTesting(home.filePath(QStringLiteral("sysroot")));
    auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
    const QString image = home.filePath(QStringLiteral("Applications/Tool.AppImage"));
    QVERIFY(AppTest::copySleep(image));
    const QString other = home.filePath(QStringLiteral("Applications/Other.appimage"));
    QVERIFY(AppTest::copySleep(other));
    home.makeFile(QStringLiteral("Applications/notes.txt"), 10);
    home.makeFile(QStringLiteral("Applications/Nested/Deep.AppImage"), 10);
    home.makeSymlink(image, QStringLiteral("Applications/Link.AppImage"));
    const qint64 size = QFileInfo(image).size();

    InstalledAppScanResult r = InstalledAppScanner::scan();
    QCOMPARE(r.permissionErrors, 0); // /Applications and /System/Applications are simply missing
    QCOMPARE(r.count, 2);
    const InstalledApp* tool = app(r, QStringLiteral("Tool"));
    QVERIFY(tool);
    QCOMPARE(tool->path, image);
    QCOMPARE(tool->size, size);
    QVERIFY(!tool->isRunning);
    QVERIFY(!tool->isProtected);
    QVERIFY(app(r, QStringLiteral("Other")));

    AppTest::Child running;
    QVERIFY(running.start(image, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(running.pid(), image));
    r = InstalledAppScanner::scan();
    QVERIFY(app(r, QStringLiteral("Tool"))->isRunning);
    QCOMPARE(r.runningCount, 1);

    // The move quits it first (it ends on the request), then moves it.
    const auto moved = InstalledAppScanner::moveToTrash({image, home.filePath(QStringLiteral("Applications/notes.txt"))});
    QVERIFY(moved.results[0].ok);
    QCOMPARE(moved.results[0].size, size);
    QVERIFY(running.waitEnded());
    QVERIFY(!QFileInfo::exists(image));
    QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/Tool.AppImage")));
    QCOMPARE(moved.results[1].error,
             std::optional<QString>(QStringLiteral("文件不存在：") + home.filePath(QStringLiteral("Applications/notes.txt"))));
    QCOMPARE(moved.freed, size);

    // One that will not quit is not moved.
    AppTest::Child stubborn;
    QVERIFY(stubborn.startIgnoringTerm(other, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(stubborn.pid(), other));
    const auto refused = InstalledAppScanner::moveToTrash({other});
    QCOMPARE(refused.results[0].error, std::optional<QString>(QStringLiteral("程序正在运行，请先退出再删除：") + other));
    QVERIFY(QFileInfo::exists(other));
}

void TestLinuxProcesses::missingParentFolderIsNotExisting()
{
    FixtureHome home;
    home.makeDir(QStringLiteral("Applications"));
    const QString missing = home.filePath(QStringLiteral("Applications/Gone/Tool.app"));
    const auto moved = InstalledAppScanner::moveToTrash({missing});
    QCOMPARE(moved.results[0].error, std::optional<QString>(QStringLiteral("文件不存在：") + missing));
}

void TestLinuxProcesses::statFieldsFollowTheCommandName_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::newRow("plain name") << QByteArray("42 (bash) S 1 42\n") << QList<QByteArray>{"S", "1", "42"};
    QTest::newRow("name with blanks and parentheses")
        << QByteArray("42 (a) (b c) Z 7 9\n") << QList<QByteArray>{"Z", "7", "9"};
    QTest::newRow("name holding a line break") << QByteArray("42 (x\n) y) R 3") << QList<QByteArray>{"R", "3"};
    QTest::newRow("no name") << QByteArray("42 S 1") << QList<QByteArray>{};
    QTest::newRow("nothing after the name") << QByteArray("42 (bash)  \n") << QList<QByteArray>{};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
}

// The command name is the process's own choice: only the last ")" ends it.
void TestLinuxProcesses::statFieldsFollowTheCommandName()
{
    QFETCH(QByteArray, stat);
    QFETCH(QList<QByteArray>, fields);
    QCOMPARE(Platform::splitStatFields(stat), fields);

    FixtureHome home;
    home.makeFileWithContent(QStringLiteral("proc/42/stat"), stat);
    QCOMPARE(Platform::readStatFields(QFile::encodeName(home.filePath(QStringLiteral("proc"))), 42), fields);
    // Our own: running, child of our parent.
    const QList<QByteArray> own = Platform::readStatFields("/proc", qint32(::getpid()));
    QVERIFY(own.size() > 20);
    QCOMPARE(own.at(1).toInt(), int(::getppid()));
}

QTEST_GUILESS_MAIN(TestLinuxProcesses)
#include "tst_linux_processes.moc"
