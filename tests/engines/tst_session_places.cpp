// How the session's own places are read: the chain of parents, the
// display's socket paths and the listening sockets, the user units of a
// cgroup; and the readers of autostart entries and unit files, which never
// wait on a FIFO nor swallow a device or a huge file.

#include "session_standins.h"
#include "support/FixtureHome.h"

#include "platform/ProcessProtection.h"
#include "platform/SessionPlaces_linux.h"

#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using SessionStandIns::ScopedEnv;

namespace {

QByteArray bytes(const QString& s)
{
    return QFile::encodeName(s);
}

} // namespace

class TestSessionPlaces : public QObject {
    Q_OBJECT

private slots:
    void ancestryEndsOnALoop();
    void readersNeverWaitNorSwallow();
    void displaySocketPaths_data();
    void displaySocketPaths();
    void listeningSockets_data();
    void listeningSockets();
    void listeningSocketsFromTheKernel();
    void autostartUnitName_data();
    void autostartUnitName();
    void unitsOfCgroups_data();
    void unitsOfCgroups();
};

void TestSessionPlaces::ancestryEndsOnALoop()
{
    // Stat files that name each other as parents (as no real /proc does)
    // and one whose start time is unreadable.
    FixtureHome home;
    const auto stat = [](int pid, int parent, const char* start) {
        QByteArray line = QByteArray::number(pid) + " (x y) S " + QByteArray::number(parent);
        for (int field = 5; field < 22; ++field)
            line += " 0";
        return line + ' ' + start + " 0 0\n";
    };
    home.makeFileWithContent(QStringLiteral("proc/5/stat"), stat(5, 6, "100"));
    home.makeFileWithContent(QStringLiteral("proc/6/stat"), stat(6, 5, "90"));
    home.makeFileWithContent(QStringLiteral("proc/7/stat"), stat(7, 8, "110"));
    home.makeFileWithContent(QStringLiteral("proc/8/stat"), stat(8, 1, "x"));
    const QByteArray root = bytes(home.filePath(QStringLiteral("proc")));
    using Platform::ProcessStart;
    QCOMPARE(Platform::SessionPlacesLinux::ancestry(root, 5), (QList<ProcessStart>{{5, 100}, {6, 90}}));
    QCOMPARE(Platform::SessionPlacesLinux::ancestry(root, 7), (QList<ProcessStart>{{7, 110}}));
    QCOMPARE(Platform::SessionPlacesLinux::ancestry(root, 9), QList<ProcessStart>{});
}

void TestSessionPlaces::readersNeverWaitNorSwallow()
{
    // A FIFO, a link to /dev/zero and a 4 GiB sparse file in place of
    // autostart entries and unit files (the user's and the system's): the
    // listing neither waits for a writer nor reads them; the real entries
    // beside them still count.
    FixtureHome home;
    ScopedEnv configDirs("XDG_CONFIG_DIRS", bytes(home.filePath(QStringLiteral("xdg"))));
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("TestDesk"));
    for (const QString& folder : {QStringLiteral("xdg/autostart/"), QStringLiteral(".config/autostart/"),
                                  QStringLiteral(".config/systemd/user/")}) {
        for (const QString& suffix : {QStringLiteral(".desktop"), QStringLiteral(".service")}) {
            home.makeDir(folder);
            QCOMPARE(::mkfifo(bytes(home.filePath(folder + QStringLiteral("fifo") + suffix)).constData(), 0600), 0);
            home.makeSymlink(QStringLiteral("/dev/zero"), folder + QStringLiteral("zero") + suffix);
            home.makeSparseFile(folder + QStringLiteral("huge") + suffix, qint64(4) << 30);
        }
    }
    home.makeFileWithContent(QStringLiteral("xdg/autostart/real.desktop"),
                             "[Desktop Entry]\nType=Application\nExec=/bin/sleep 30 %U\n"
                             "X-KDE-autostart-condition=fiforc:General:Start:true\n");
    // The KDE condition's rc file is a FIFO: not read, the default holds.
    QCOMPARE(::mkfifo(bytes(home.filePath(QStringLiteral(".config/fiforc"))).constData(), 0600), 0);
    home.makeFileWithContent(QStringLiteral(".config/systemd/user/real.service"),
                             "[Unit]\nPartOf=graphical-session.target\n");
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    QCOMPARE(sessions.session.autostart.size(), 1);
    const Platform::AutostartStart& start = sessions.session.autostart.first();
    QCOMPARE(start.program, QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath());
    QCOMPARE(start.name, QStringLiteral("sleep"));
    QCOMPARE(start.arguments, QStringList{QStringLiteral("30")});
    QVERIFY(!start.script);
    QVERIFY(sessions.session.graphicalUnits.contains(QStringLiteral("real.service")));
    for (const QString& odd : {QStringLiteral("fifo"), QStringLiteral("zero"), QStringLiteral("huge")})
        QVERIFY(!sessions.session.graphicalUnits.contains(odd + QStringLiteral(".service")));
}

void TestSessionPlaces::displaySocketPaths_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QList<QByteArray>>("paths");
    const QByteArray x0 = "/x11/X0";
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray("/run/user/1") << QList<QByteArray>{};
    QTest::newRow(":0") << QByteArray(":0") << QByteArray() << QByteArray()
                        << QList<QByteArray>{x0, "@/tmp/.X11-unix/X0"};
    QTest::newRow(":12.1") << QByteArray(":12.1") << QByteArray() << QByteArray()
                           << QList<QByteArray>{"/x11/X12", "@/tmp/.X11-unix/X12"};
    QTest::newRow("unix:3") << QByteArray("unix:3") << QByteArray() << QByteArray()
                            << QList<QByteArray>{"/x11/X3", "@/tmp/.X11-unix/X3"};
    QTest::newRow("another machine") << QByteArray("localhost:10.0") << QByteArray() << QByteArray()
                                     << QList<QByteArray>{};
    QTest::newRow("not a number") << QByteArray(":0x") << QByteArray() << QByteArray() << QList<QByteArray>{};
    QTest::newRow("no number") << QByteArray(":") << QByteArray() << QByteArray() << QList<QByteArray>{};
    QTest::newRow("a path as number") << QByteArray(":../../etc/x") << QByteArray() << QByteArray()
                                      << QList<QByteArray>{};
    QTest::newRow("wayland-0") << QByteArray() << QByteArray("wayland-0") << QByteArray("/run/user/1")
                               << QList<QByteArray>{"/run/user/1/wayland-0"};
    QTest::newRow("wayland without a runtime folder")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("wayland with a relative runtime folder")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("run") << QList<QByteArray>{};
    QTest::newRow("wayland by path") << QByteArray() << QByteArray("/somewhere/wl") << QByteArray("/run/user/1")
                                     << QList<QByteArray>{"/somewhere/wl"};
    QTest::newRow("both") << QByteArray(":1") << QByteArray("wayland-1") << QByteArray("/r")
                          << QList<QByteArray>{"/x11/X1", "@/tmp/.X11-unix/X1", "/r/wayland-1"};
}

void TestSessionPlaces::displaySocketPaths()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, runtime);
    QFETCH(QList<QByteArray>, paths);
    const auto orUnset = [](const QByteArray& v) { return v.isEmpty() ? std::nullopt : std::optional<QByteArray>(v); };
    ScopedEnv d("DISPLAY", orUnset(display));
    ScopedEnv w("WAYLAND_DISPLAY", orUnset(wayland));
    ScopedEnv r("XDG_RUNTIME_DIR", orUnset(runtime));
    QCOMPARE(Platform::SessionPlacesLinux::displaySocketPaths("/x11"), paths);
}

void TestSessionPlaces::listeningSockets_data()
{
    QTest::addColumn<QByteArray>("netUnix");
    QTest::addColumn<QList<quint64>>("inodes");
    const QByteArray header = "Num       RefCount Protocol Flags    Type St Inode Path\n";
    QTest::newRow("listening file and abstract")
        << header + "0000000000000000: 00000002 00000000 00010000 0001 01 111 /x11/X0\n"
                    "0000000000000000: 00000002 00000000 00010000 0001 01 222 @/tmp/.X11-unix/X0\n"
        << QList<quint64>{111, 222};
    QTest::newRow("connected, not listening")
        << header + "0000000000000000: 00000003 00000000 00000000 0001 03 333 /x11/X0\n" << QList<quint64>{};
    QTest::newRow("another path") << header + "0000000000000000: 00000002 00000000 00010000 0001 01 444 /x11/X00\n"
                                  << QList<quint64>{};
    QTest::newRow("a path with blanks")
        << header + "0000000000000000: 00000002 00000000 00010000 0001 01 555 /sock et\n"
                    "0000000000000000: 00000002 00000000 00010000 0001 01 556 /sock\n"
        << QList<quint64>{555};
    QTest::newRow("no path") << header + "0000000000000000: 00000002 00000000 00010000 0001 01 666\n"
                             << QList<quint64>{};
    QTest::newRow("cut short") << QByteArray("0000000000000000: 00000002 00010000") << QList<quint64>{};
    QTest::newRow("the kernel's padding")
        << header + "0000000000000000: 00000002 00000000 00010000 0001 01  7213 /x11/X0\n" << QList<quint64>{7213};
    // A name holding a newline writes a line of its own: the whole text is
    // refused, the true lines with it.
    QTest::newRow("a line that does not parse whole")
        << header + "0000000000000000: 00000002 00000000 00010000 0001 01 111 /x11/X0\n"
                    "0000000000000000: 00000002 00000000 00010000 0001 01 777 @x\n"
                    "tail of the name @/tmp/.X11-unix/X0\n"
        << QList<quint64>{};
    QTest::newRow("one inode on two lines")
        << header + "0000000000000000: 00000002 00000000 00010000 0001 01 111 /x11/X0\n"
                    "0000000000000000: 00000002 00000000 00010000 0001 01 888 @x\n"
                    "0000000000000000: 00000002 00000000 00010000 0001 01 888 @/tmp/.X11-unix/X0\n"
        << QList<quint64>{};
    // The kernel prints inode 0 for every connection not yet accepted: two
    // of them are no duplicate.
    QTest::newRow("connections not yet accepted")
        << header + "0000000000000000: 00000002 00000000 00010000 0001 01 111 /x11/X0\n"
                    "0000000000000000: 00000003 00000000 00000000 0001 03     0 /x11/X0\n"
                    "0000000000000000: 00000003 00000000 00000000 0001 03     0 /x11/X0\n"
        << QList<quint64>{111};
    QTest::newRow("no header") << QByteArray("0000000000000000: 00000002 00000000 00010000 0001 01 111 /x11/X0\n")
                               << QList<quint64>{};
}

void TestSessionPlaces::listeningSockets()
{
    QFETCH(QByteArray, netUnix);
    QFETCH(QList<quint64>, inodes);
    const QSet<quint64> found = Platform::SessionPlacesLinux::listeningSocketsInNetUnix(
        netUnix, {"/x11/X0", "@/tmp/.X11-unix/X0", "/sock et"});
    QCOMPARE(found, QSet<quint64>(inodes.cbegin(), inodes.cend()));
}

void TestSessionPlaces::listeningSocketsFromTheKernel()
{
    // The kernel's own reading names each socket by its name and length:
    // a listening abstract socket and a listening socket file are found by
    // their names exactly, a bound one that does not listen is not.
    FixtureHome home;
    const QByteArray abstractName = "/sweep-test/" + QByteArray::number(::getpid()) + "/listening";
    const QByteArray file = bytes(home.filePath(QStringLiteral("sock")));
    const QByteArray silentName = "/sweep-test/" + QByteArray::number(::getpid()) + "/silent";
    const int listening = SessionStandIns::unixSocket(abstractName, true);
    const int onDisk = SessionStandIns::unixSocket(file, false);
    const int silent = SessionStandIns::unixSocket(silentName, true, false);
    const auto closeAll = qScopeGuard([&] {
        for (int fd : {listening, onDisk, silent}) {
            if (fd >= 0)
                ::close(fd);
        }
    });
    QVERIFY(listening >= 0 && onDisk >= 0 && silent >= 0);
    const auto inode = [](int fd) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? quint64(st.st_ino) : quint64(0);
    };
    const QList<QByteArray> paths{'@' + abstractName, file, '@' + silentName, "@" + abstractName + "x"};
    const std::optional<QSet<quint64>> found = Platform::SessionPlacesLinux::listeningSocketsByNetlink(paths);
    if (!found)
        QSKIP("the kernel offers no sock_diag reading of Unix sockets here");
    QCOMPARE(*found, (QSet<quint64>{inode(listening), inode(onDisk)}));
    QCOMPARE(Platform::SessionPlacesLinux::listeningSockets("/proc", paths), *found);
}

void TestSessionPlaces::autostartUnitName_data()
{
    // The entry's file name and the unit systemd's generator runs it in.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("unit");
    QTest::newRow("dots and letters") << "org.kde.kgpg.desktop" << "app-org.kde.kgpg@autostart.service";
    QTest::newRow("a dash") << "kde-bar.desktop" << "app-kde\\x2dbar@autostart.service";
    QTest::newRow("a leading dot") << ".agent.desktop" << "app-\\x2eagent@autostart.service";
    QTest::newRow("a blank and a non-ASCII letter")
        << QStringLiteral("my app\u00e9.desktop") << "app-my\\x20app\\xc3\\xa9@autostart.service";
}

void TestSessionPlaces::autostartUnitName()
{
    QFETCH(QString, file);
    QFETCH(QString, unit);
    QCOMPARE(Platform::SessionPlacesLinux::autostartUnitName(file), unit);
}

void TestSessionPlaces::unitsOfCgroups_data()
{
    QTest::addColumn<QList<QByteArray>>("cgroups");
    QTest::addColumn<QStringList>("units");
    const QByteArray manager = "0::/user.slice/user-1000.slice/user@1000.service/";
    QTest::newRow("an application service") << QList<QByteArray>{manager + "app.slice/a.service"}
                                            << QStringList{QStringLiteral("a.service")};
    QTest::newRow("an instance") << QList<QByteArray>{manager + "app.slice/b@x.service"}
                                 << QStringList{QStringLiteral("b@x.service"), QStringLiteral("b@.service")};
    QTest::newRow("a scope") << QList<QByteArray>{manager + "app.slice/app-x-1.scope"} << QStringList{};
    QTest::newRow("the manager itself") << QList<QByteArray>{manager + "init.scope"} << QStringList{};
    QTest::newRow("a system service") << QList<QByteArray>{"0::/system.slice/c.service"} << QStringList{};
    QTest::newRow("a login scope") << QList<QByteArray>{"0::/user.slice/user-1000.slice/session-2.scope"}
                                   << QStringList{};
}

void TestSessionPlaces::unitsOfCgroups()
{
    QFETCH(QList<QByteArray>, cgroups);
    QFETCH(QStringList, units);
    QCOMPARE(Platform::SessionPlacesLinux::unitsOfCgroups(cgroups), units);
}

QTEST_GUILESS_MAIN(TestSessionPlaces)
#include "tst_session_places.moc"
