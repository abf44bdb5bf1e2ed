// How the session's own places are read: the chain of parents, the
// display's socket paths and the listening sockets, the user units of a
// cgroup; and the readers of autostart entries and unit files, which never
// wait on a FIFO nor swallow a device or a huge file. An Exec= line is
// split as GLib splits it for the sessions that launch through it, its
// field codes read once for every reader, and each desktop judges an
// entry by the rules of what starts the entries there.

#include "session_standins.h"
#include "support/FixtureHome.h"

#include "platform/DesktopApps_linux.h"
#include "platform/DesktopEntries.h"
#include "platform/ProcessProtection.h"
#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"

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
    void execWordsAsGLib_data();
    void execWordsAsGLib();
    void execFieldCodes_data();
    void execFieldCodes();
    void programOfTheWords_data();
    void programOfTheWords();
    void eachDesktopsRules_data();
    void eachDesktopsRules();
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

namespace {

// Words written as UTF-8.
QStringList w(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* word : words)
        out.append(QString::fromUtf8(word));
    return out;
}

// The Exec= value of an entry whose line is `line`, as the entry reader
// gives it (its \s \n \t \r \\ escapes read).
QString execValue(const QByteArray& line)
{
    const auto values = Platform::DesktopEntries::parseMainGroup("[Desktop Entry]\nExec=" + line + "\n");
    return values ? values->value(QStringLiteral("Exec")) : QStringLiteral("<no group>");
}

} // namespace

void TestSessionPlaces::execWordsAsGLib_data()
{
    // The line as it stands in the entry file, and the words GLib's key-file
    // reader and g_shell_parse_argv give for it (each vector was written
    // from the rules and checked against GLib 2.74); none where GLib
    // refuses the line.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<QStringList>>("words");
    const auto row = [](const char* tag, const QByteArray& line, const std::optional<QStringList>& words) {
        QTest::newRow(tag) << line << words;
    };
    row("plain words", "prog a b", w({"prog", "a", "b"}));
    row("blanks and a tab", "prog   spaced\ttab", w({"prog", "spaced", "tab"}));
    row("double quotes", "prog \"a b\"", w({"prog", "a b"}));
    // The four forms a split of its own got wrong.
    row("quotes inside a word", "prog --name=\"a b\"", w({"prog", "--name=a b"}));
    row("single quotes", "prog 'a b'", w({"prog", "a b"}));
    row("an escaped blank", "prog a\\\\ b", w({"prog", "a b"}));
    row("a backslash kept in double quotes", "prog \"a\\\\tb\"", w({"prog", "a\\tb"}));
    row("a backslash kept, written twice", "prog \"a\\\\\\\\tb\"", w({"prog", "a\\tb"}));
    row("an entry's tab escape in quotes", "prog \"a\\tb\"", w({"prog", "a\tb"}));
    // What a backslash escapes in double quotes, and what it does not.
    row("an escaped quote in double quotes", "prog \"a\\\\\"b\"", w({"prog", "a\"b"}));
    row("an escaped dollar in double quotes", "prog \"a\\\\$b\"", w({"prog", "a$b"}));
    row("a backslash in single quotes", "prog 'a\\\\b'", w({"prog", "a\\b"}));
    row("escaped quotes outside quotes", "prog \\\\\"q\\\\\"", w({"prog", "\"q\""}));
    row("a quote joined by escapes", "prog 'it'\\\\''s'", w({"prog", "it's"}));
    row("an escaped s outside quotes", "prog a\\\\sb", w({"prog", "asb"}));
    row("an entry's blank escape", "prog a\\sb", w({"prog", "a", "b"}));
    row("an escape the entry format does not know", "prog a\\ b", w({"prog", "a b"}));
    // Newlines part words, and stay in quotes; a carriage return is no blank.
    row("a newline", "prog a\\nb", w({"prog", "a", "b"}));
    row("a newline in quotes", "prog \"a\\nb\"", w({"prog", "a\nb"}));
    row("a carriage return", "prog a\\rb", w({"prog", "a\rb"}));
    // Comments start a word after a space or a newline only.
    row("a comment", "prog a #comment", w({"prog", "a"}));
    row("a hash inside a word", "prog a#b", w({"prog", "a#b"}));
    row("a hash after a tab", "prog a\\t#b", w({"prog", "a", "#b"}));
    row("a hash after a quote", "prog \"x\"#y", w({"prog", "x#y"}));
    // After an escaped blank or newline a "#" starts a comment all the
    // same, and the newline ending a comment parts no words.
    row("a hash after an escaped blank", "prog a\\\\ #b\\nc", w({"prog", "a c"}));
    row("a hash after an escaped newline", "prog a\\\\\\n#b\\nc", w({"prog", "ac"}));
    row("a comment on a line of its own", "prog x\\n#b\\nc d", w({"prog", "x", "c", "d"}));
    row("an escaped newline in double quotes", "prog \"a\\\\\\nb\"", w({"prog", "a\nb"}));
    // Empty words stay.
    row("an empty word", "prog \"\" x", w({"prog", "", "x"}));
    row("empty single quotes", "prog ''", w({"prog", ""}));
    // Lines GLib refuses: the session starts nothing from them.
    row("a double quote left open", "prog \"unclosed", std::nullopt);
    row("a single quote left open", "prog 'unclosed", std::nullopt);
    row("a backslash at the end", "prog a\\\\", std::nullopt);
    row("a backslash at the end in quotes", "prog \"a\\\\", std::nullopt);
    row("only a comment", "#only", std::nullopt);
    row("nothing", "", std::nullopt);
    // Text that is not ASCII passes as it is.
    row("not ASCII", "prog \"\xe6\x96\x87 \xe4\xbb\xb6\"", w({"prog", "\xe6\x96\x87 \xe4\xbb\xb6"}));
}

void TestSessionPlaces::execWordsAsGLib()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<QStringList>, words);
    QCOMPARE(Platform::DesktopApps::execWords(execValue(line)), words);
}

void TestSessionPlaces::execFieldCodes_data()
{
    // The line, the words the session starts with no file to open, and
    // whether they are the whole command.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("whole");
    QTest::newRow("files and URLs") << QByteArray("prog %f %F a %u %U") << w({"prog", "a"}) << true;
    QTest::newRow("deprecated codes") << QByteArray("prog %d %D %n %N %v %m") << w({"prog"}) << true;
    QTest::newRow("a percent sign") << QByteArray("prog 100%%") << w({"prog", "100%"}) << true;
    QTest::newRow("the icon") << QByteArray("prog %i") << w({"prog", "--icon", "app-icon"}) << true;
    QTest::newRow("the entry") << QByteArray("prog %k") << w({"prog", "/e/app.desktop"}) << true;
    QTest::newRow("the name") << QByteArray("prog a %c b") << w({"prog", "a"}) << false;
    QTest::newRow("a code inside a word") << QByteArray("prog --file=%f") << w({"prog"}) << false;
    QTest::newRow("a percent sign at the end") << QByteArray("prog a%") << w({"prog"}) << false;
    QTest::newRow("a line GLib refuses") << QByteArray("prog 'a") << QStringList{} << false;
}

void TestSessionPlaces::execFieldCodes()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, words);
    QFETCH(bool, whole);
    const auto command =
        Platform::DesktopApps::execCommand(execValue(line), QStringLiteral("app-icon"), QStringLiteral("/e/app.desktop"));
    QCOMPARE(command.words, words);
    QCOMPARE(command.whole, whole);
    QHash<QString, QString> values{{QStringLiteral("Exec"), execValue(line)}, {QStringLiteral("Icon"), QStringLiteral("app-icon")}};
    QCOMPARE(Platform::SessionPlacesLinux::execWordsOf(values, QStringLiteral("/e/app.desktop")),
             whole ? words : QStringList());
}

void TestSessionPlaces::programOfTheWords_data()
{
    // The Exec= words and where the program they start stands (-1: none of
    // its own).
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("at");
    QTest::newRow("a program") << w({"agent", "--x"}) << 0;
    QTest::newRow("snap's own service") << w({"snap", "userd", "--autostart"}) << 0;
    QTest::newRow("snap by its path") << w({"/usr/bin/snap", "userd", "--autostart"}) << 0;
    QTest::newRow("snap alone") << w({"snap"}) << 0;
    QTest::newRow("snap running an application") << w({"snap", "run", "app"}) << -1;
    QTest::newRow("snap by its path running one") << w({"/usr/bin/snap", "run", "app"}) << -1;
    QTest::newRow("snap's service through env") << w({"env", "A=1", "snap", "userd"}) << 2;
    QTest::newRow("flatpak running one") << w({"flatpak", "run", "org.example.App"}) << -1;
    QTest::newRow("a shell") << w({"sh", "-c", "agent"}) << -1;
    QTest::newRow("an interpreter") << w({"python3", "agent.py"}) << -1;
}

void TestSessionPlaces::programOfTheWords()
{
    QFETCH(QStringList, words);
    QFETCH(int, at);
    QCOMPARE(Platform::SessionPlacesLinux::Parts::programIndex(words), qsizetype(at));
}

void TestSessionPlaces::eachDesktopsRules_data()
{
    // $XDG_CURRENT_DESKTOP, the entry's lines after Type and Exec, and
    // whether what starts the entries there starts it.
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("starts");
    const auto row = [](const QByteArray& desktop, const char* what, const QByteArray& lines, bool starts) {
        QTest::addRow("%s, %s", desktop.constData(), what) << desktop << lines << starts;
    };
    // X-GNOME-Autostart-enabled: read by gnome-session and cinnamon-session
    // alone; Plasma's generator, xfce4-session, lxqt-session and sway's
    // starters start the entry.
    const QByteArray gnomeOff = "X-GNOME-Autostart-enabled=false\n";
    for (const QByteArray d : {"GNOME", "ubuntu:GNOME", "Budgie:GNOME", "X-Cinnamon", "Unity"})
        row(d, "GNOME's key off", gnomeOff, false);
    for (const QByteArray d : {"KDE", "XFCE", "LXQt", "sway", "MATE"})
        row(d, "GNOME's key off", gnomeOff, true);
    row("GNOME", "GNOME's key 0", "X-GNOME-Autostart-enabled=0\n", false);
    row("GNOME", "GNOME's key on", "X-GNOME-Autostart-enabled=true\n", true);
    // mate-session reads Hidden alone, its own old key no more.
    row("MATE", "MATE's key off", "X-MATE-Autostart-enabled=false\n", true);
    row("MATE", "hidden", "Hidden=true\n", false);
    // Hidden holds everywhere.
    for (const QByteArray d : {"GNOME", "KDE", "XFCE", "LXQt", "sway"})
        row(d, "hidden", "Hidden=true\n", false);
    // Each reads Hidden as its own toolkit reads a boolean.
    row("GNOME", "hidden as GLib reads 1", "Hidden=1\n", false);
    row("GNOME", "TRUE in capitals, no boolean to GLib", "Hidden=TRUE\n", true);
    row("KDE", "hidden as systemd reads yes", "Hidden=yes\n", false);
    row("KDE", "TRUE in capitals, as systemd reads it", "Hidden=TRUE\n", false);
    row("XFCE", "hidden as libxfce4util reads On", "Hidden=On\n", false);
    row("XFCE", "1, no boolean to libxfce4util", "Hidden=1\n", true);
    row("LXQt", "hidden as Qt reads yes", "Hidden=yes\n", false);
    row("LXQt", "0 to Qt", "Hidden=0\n", true);
    row("sway", "yes, no boolean to GLib", "Hidden=yes\n", true);
    // xfce4-session: "XFCE" in any case; the override lifts OnlyShowIn
    // and NotShowIn; other run hooks are no login.
    row("XFCE", "only on GNOME", "OnlyShowIn=GNOME;\n", false);
    row("XFCE", "only on GNOME, overridden", "OnlyShowIn=GNOME;\nX-XFCE-Autostart-Override=true\n", true);
    row("XFCE", "only on GNOME, overridden in capitals", "OnlyShowIn=GNOME;\nX-XFCE-Autostart-Override=TRUE\n", true);
    row("XFCE", "only on GNOME, override off", "OnlyShowIn=GNOME;\nX-XFCE-Autostart-Override=false\n", false);
    row("XFCE", "not on XFCE, overridden", "NotShowIn=XFCE;\nX-XFCE-Autostart-Override=true\n", true);
    row("XFCE", "only on Xfce in other capitals", "OnlyShowIn=Xfce;\n", true);
    row("XFCE", "not on xfce in small letters", "NotShowIn=xfce;\n", false);
    row("XFCE", "a logout hook", "RunHook=1\n", false);
    row("XFCE", "the login hook", "RunHook=0\n", true);
    // The override is xfce4-session's alone.
    for (const QByteArray d : {"GNOME", "KDE", "LXQt", "sway"})
        row(d, "only on XFCE, overridden", "OnlyShowIn=XFCE;\nX-XFCE-Autostart-Override=true\n", false);
    row("GNOME", "a logout hook", "RunHook=1\n", true);
    // systemd's generator, which starts Plasma's entries.
    row("KDE", "a startup phase", "X-GNOME-Autostart-Phase=Initialization\n", false);
    row("GNOME", "a startup phase", "X-GNOME-Autostart-Phase=Initialization\n", true);
    row("KDE", "skipped by the generator", "X-systemd-skip=true\n", false);
    row("KDE", "skipped by the generator, as systemd reads yes", "X-systemd-skip=Yes\n", false);
    row("KDE", "not skipped by the generator", "X-systemd-skip=false\n", true);
    row("sway", "skipped by the generator", "X-systemd-skip=true\n", true);
    row("KDE", "only on KDE", "OnlyShowIn=KDE;\n", true);
    row("LXQt", "only on LXQt", "OnlyShowIn=LXQt;\n", true);
    row("LXQt", "not on LXQt", "NotShowIn=LXQt;\n", false);
    row("sway", "only on GNOME", "OnlyShowIn=GNOME;\n", false);
}

void TestSessionPlaces::eachDesktopsRules()
{
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, lines);
    QFETCH(bool, starts);
    const ScopedEnv current("XDG_CURRENT_DESKTOP", desktop);
    const auto values =
        Platform::DesktopEntries::parseMainGroup("[Desktop Entry]\nType=Application\nExec=/bin/sh\n" + lines);
    QVERIFY(values);
    QCOMPARE(Platform::SessionPlacesLinux::startsInThisSession(*values), starts);
}

QTEST_GUILESS_MAIN(TestSessionPlaces)
#include "tst_session_places.moc"
