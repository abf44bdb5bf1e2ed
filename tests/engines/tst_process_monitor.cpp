// The process and port monitor against the real `ps` and `lsof`, a
// listening socket of the test itself and child processes the test
// started (the only processes it ever signals).

#include "app_test_support.h"
#include "support/FixtureHome.h"

#include "engines/MonitorService.h"
#include "platform/Platform.h"
#include "platform/Processes.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QtTest>

#include <spawn.h>
#include <sys/wait.h>

// Declared here so that posix_spawn hands raw children the test's own environment.
extern char** environ;

Q_DECLARE_METATYPE(QList<int>)

namespace {

using PortPairs = QList<std::pair<qint32, int>>;

// Returns the row the scan listed for the pid, or an empty optional when it listed none.
std::optional<ProcessPortItem> findItem(const MonitorScanResult& r, qint32 pid)
{
    return AppTest::itemWithPid(r.items, pid);
}

// A row for the pid as a screen would show it, with the process's start
// time where it runs, whether a scan listed it or not.
ProcessPortItem rowOf(qint32 pid, const QString& args = QStringLiteral("x"))
{
    // The placeholder row has the name "x", zero CPU and memory, no ports, and is neither
    // protected nor AI related. Only its pid, args and start time matter to terminate.
    ProcessPortItem row(pid, QStringLiteral("x"), 0, 0, args, {}, false, false);
    // The start time is filled only when the platform can identify the pid. Rows for pids such as
    // 0 or -4 keep the default start time.
    if (const auto identity = Platform::processIdentity(pid))
        row.startTime = identity->startTime;
    return row;
}

// A child started with raw argument bytes (QProcess only passes text).
class RawChild {
public:
    // argv must not be empty: its first entry is both the program path and argv[0]. The copy gives
    // writable char* pointers, which posix_spawn's argument array takes, and it outlives the spawn
    // call. The trailing null ends the array. A failed spawn leaves the pid at -1, so the
    // destructor signals nothing.
    explicit RawChild(const QList<QByteArray>& argv)
    {
        std::vector<char*> args;
        QList<QByteArray> store = argv;
        for (QByteArray& a : store)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, store.first().constData(), nullptr, nullptr, args.data(), environ) != 0)
            m_pid = -1;
    }
    // The child is killed and then reaped with waitpid, so no zombie of it stays behind for later
    // scans to list.
    ~RawChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    // Returns -1 when the spawn failed, which is what callers check with pid() > 0.
    qint32 pid() const { return qint32(m_pid); }

private:
    pid_t m_pid = -1;
};

} // namespace

class TestProcessMonitor : public QObject {
    Q_OBJECT

private slots:
    void parsesProcessLines_data();
    void parsesProcessLines();
    void parsesPorts_data();
    void parsesPorts();
    void constants();
    void scanSeesListenersAndChildren();
    void oneUndecodableCommandLineSpoilsNothing();
    void terminateRefusals();
    void terminateEndsAListedChild();
    void terminateChecksTheListedCommandLine();
    void terminateChecksThePidStillRunsTheListedProgram();
};

// Each line reads "pid cpu mem args". The name is the last path part of the first word plus the
// remaining arguments, so "/usr/bin/" gives "bin". Lines with a bad pid or CPU field, fewer than
// three fields, or a pid wider than 32 bits yield no process at all.
void TestProcessMonitor::parsesProcessLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("pid");
    QTest::addColumn<double>("cpu");
    QTest::addColumn<double>("mem");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("name");

    // Traced: pid 123, cpu 0.5 and mem 1.2 come from the first three fields. The command line is
    // kept whole, and "/opt/tools/bin/ollama" shortens to "ollama" in the name.
    QTest::newRow("leading blanks, argument stays in the name")
        << "  123   0.5  1.2 /opt/tools/bin/ollama serve" << true << 123 << 0.5 << 1.2
        << "/opt/tools/bin/ollama serve" << "ollama serve";
    // Three fields are enough to keep the row, with empty args and an empty name.
    QTest::newRow("three fields only") << "77 1.0 2.0" << true << 77 << 1.0 << 2.0 << "" << "";
    QTest::newRow("blanks inside the command line kept") << "8 0.0 0.1 /bin/a  b   c" << true << 8 << 0.0 << 0.1
                                                        << "/bin/a  b   c" << "a  b   c";
    QTest::newRow("no slash") << "9 3.5 0.0 kworker" << true << 9 << 3.5 << 0.0 << "kworker" << "kworker";
    QTest::newRow("trailing slash") << "9 0.0 0.0 /usr/bin/" << true << 9 << 0.0 << 0.0 << "/usr/bin/" << "bin";
    QTest::newRow("cpu not a number") << "7 abc 2.0 /bin/x" << false << 0 << 0.0 << 0.0 << "" << "";
    QTest::newRow("pid not a number") << "x 1.0 2.0 /bin/x" << false << 0 << 0.0 << 0.0 << "" << "";
    QTest::newRow("two fields") << "7 1.0" << false << 0 << 0.0 << 0.0 << "" << "";
    // 99999999999 exceeds the qint32 maximum of 2147483647, so the row is dropped rather than
    // wrapped.
    QTest::newRow("pid beyond 32 bits") << "99999999999 1.0 2.0 /bin/x" << false << 0 << 0.0 << 0.0 << "" << "";
}

// The row count is compared first, so a dropped line ends the case before any other column is
// fetched.
void TestProcessMonitor::parsesProcessLines()
{
    QFETCH(QString, line);
    QFETCH(bool, kept);
    const auto procs = MonitorService::detail::parseProcessLines({line});
    QCOMPARE(procs.size(), kept ? 1 : 0);
    if (!kept)
        return;
    QFETCH(int, pid);
    QFETCH(double, cpu);
    QFETCH(double, mem);
    QFETCH(QString, args);
    QFETCH(QString, name);
    QCOMPARE(procs[0].pid, pid);
    QCOMPARE(procs[0].cpu, cpu);
    QCOMPARE(procs[0].mem, mem);
    QCOMPARE(procs[0].args, args);
    QCOMPARE(procs[0].name, name);
}

// Each pair is (pid, port), taken from the PID column and from what follows the last colon of the
// NAME column. A port that is listened on over both IPv4 and IPv6 appears twice, and the order is
// kept.
void TestProcessMonitor::parsesPorts_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<PortPairs>("pairs");
    QTest::newRow("header skipped, IPv4 and IPv6 of one port both kept")
        << QStringList{QStringLiteral("COMMAND  PID USER   FD   TYPE DEVICE SIZE/OFF NODE NAME"),
                       QStringLiteral("cupsd    631 root    7u  IPv4  12345      0t0  TCP *:631 (LISTEN)"),
                       QStringLiteral("cupsd    631 root    8u  IPv6  12346      0t0  TCP [::1]:631 (LISTEN)")}
        << PortPairs{{631, 631}, {631, 631}};
    // Traced: "[::1]:3000" yields 3000 after its last colon, paired with pid 4000.
    QTest::newRow("IPv6 address") << QStringList{QStringLiteral("node 4000 me 20u IPv6 0x2 0t0 TCP [::1]:3000 (LISTEN)")}
                                  << PortPairs{{4000, 3000}};
    QTest::newRow("no state in parentheses")
        << QStringList{QStringLiteral("srv 12 me 3u IPv4 1 0t0 TCP 127.0.0.1:8080")} << PortPairs{{12, 8080}};
    // A port of "*" is no number, so the line yields nothing.
    QTest::newRow("asterisk port") << QStringList{QStringLiteral("x 55 me 1u IPv4 1 0t0 TCP *:* (LISTEN)")} << PortPairs{};
    QTest::newRow("no colon") << QStringList{QStringLiteral("x 55 me 1u IPv4 1 0t0 TCP localhost (LISTEN)")} << PortPairs{};
    QTest::newRow("one field") << QStringList{QStringLiteral("garbage")} << PortPairs{};
}

void TestProcessMonitor::parsesPorts()
{
    QFETCH(QStringList, lines);
    QFETCH(PortPairs, pairs);
    // The whole list is compared, so duplicates and their order both count.
    QCOMPARE(MonitorService::detail::parsePorts(lines), pairs);
}

// Pins the keyword list at 20 entries and the system-name list at 57. It also shows that system
// names match case-sensitively.
void TestProcessMonitor::constants()
{
    QCOMPARE(MonitorService::aiKeywords().size(), 20);
    QCOMPARE(MonitorService::aiKeywords().first(), QStringLiteral("ollama"));
    QCOMPARE(MonitorService::aiKeywords().last(), QStringLiteral("gradio"));
    QCOMPARE(MonitorService::systemNames().size(), 57);
    QVERIFY(MonitorService::systemNames().contains(QStringLiteral("WindowServer")));
    QVERIFY(!MonitorService::systemNames().contains(QStringLiteral("windowserver")));
    QCOMPARE(MonitorService::selfPID(), qint32(::getpid()));
}

void TestProcessMonitor::scanSeesListenersAndChildren()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QTcpServer v4;
    // Port 0 lets the system choose a free loopback port.
    QVERIFY(v4.listen(QHostAddress::LocalHost, 0));
    const int port = v4.serverPort();
    QTcpServer v6;
    // The IPv6 socket reuses the same number but may fail, for example without IPv6. The expected
    // ports therefore depend on haveV6.
    const bool haveV6 = v6.listen(QHostAddress::LocalHostIPv6, quint16(port));

    // The copy of sleep is named so that its name contains "ollama", the first AI keyword, which
    // is why it must be reported as AI related.
    const QString tool = home.filePath(QStringLiteral("bin/ollama-runner"));
    QVERIFY(AppTest::copySleep(tool));
    AppTest::Child child;
    QVERIFY(child.start(tool, {QStringLiteral("30")}));
    // Waiting until the pid runs the copy keeps the scan from catching the child before its exec.
    QVERIFY(AppTest::waitExe(child.pid(), tool));

    const MonitorScanResult r = MonitorService::scan();
    // More than two rows means at least the test and the child were listed.
    QVERIFY(r.count() > 2);

    const auto self = findItem(r, qint32(::getpid()));
    QVERIFY(self.has_value());
    QVERIFY(self->isProtected);
    QList<int> expectedPorts{port};
    if (haveV6)
        expectedPorts.append(port);
    QVERIFY2(self->ports == expectedPorts, qPrintable(self->portsText()));

    const auto runner = findItem(r, child.pid());
    QVERIFY(runner.has_value());
    QCOMPARE(runner->args, tool + QStringLiteral(" 30"));
    // The name joins the program's last path part with its argument: "ollama-runner 30".
    QCOMPARE(runner->name, QStringLiteral("ollama-runner 30"));
    QVERIFY(runner->aiRelated);
    QVERIFY(!runner->isProtected);
    QVERIFY(runner->ports.isEmpty());

    // The summary counts are recounted from the rows, where a bool adds 0 or 1. The same loop
    // checks that the rows are sorted by CPU, highest first.
    qint64 prot = 0, ai = 0, ports = 0;
    for (int i = 0; i < r.items.size(); ++i) {
        const ProcessPortItem& item = r.items[i];
        if (i > 0)
            QVERIFY(r.items[i - 1].cpu >= item.cpu);
        prot += item.isProtected;
        ai += item.aiRelated;
        ports += item.ports.size();
    }
    QCOMPARE(r.protectedCount, prot);
    QCOMPARE(r.aiCount, ai);
    QCOMPARE(r.portCount, ports);
    // Other processes may listen as well, so the port count is only bounded from below.
    QVERIFY(r.portCount >= expectedPorts.size());
}

void TestProcessMonitor::oneUndecodableCommandLineSpoilsNothing()
{
    // A shell whose $0 is not UTF-8 (ps may show the bytes raw or escaped;
    // either way the rest of the list must stay).
    RawChild odd({QByteArray("/bin/sh"), QByteArray("-c"), QByteArray("while :; do sleep 1; done"),
                  QByteArray("\xff\xfe-not-utf8")});
    // A positive pid means posix_spawn succeeded.
    QVERIFY(odd.pid() > 0);
    // A non-empty executable means the process is visible before the scan runs.
    QVERIFY(AppTest::waitFor([&] { return !AppTest::exeOf(odd.pid()).isEmpty(); }));

    const MonitorScanResult r = MonitorService::scan();
    QVERIFY(findItem(r, qint32(::getpid())).has_value());
    const auto item = findItem(r, odd.pid());
    QVERIFY(item.has_value());
    // Only the prefix and suffix are checked, because the bytes in between depend on how ps prints
    // them.
    QVERIFY(item->args.startsWith(QLatin1String("/bin/sh -c while")));
    QVERIFY(item->args.endsWith(QLatin1String("-not-utf8")));

    // A ps that prints the raw bytes (as the macOS one does): only that line
    // carries replacement characters, the others are untouched. Its pids
    // are live ones (a pid that cannot be identified is not listed), so
    // their CPU figures are the live ones: the lines are found by pid.
    FixtureHome home;
    const QByteArray self = QByteArray::number(::getpid());
    const QByteArray child = QByteArray::number(odd.pid());
    const QByteArray parent = QByteArray::number(::getppid());
    // In the script, "\\n" becomes a newline for printf, and the octal escapes become the same two
    // non-UTF-8 bytes the child was given.
    const QString fakePs = home.makeFileWithContent(
        QStringLiteral("bin/ps"),
        "#!/bin/sh\nprintf '  " + self + "  1.5  0.1 /usr/bin/good one\\n  " + child
            + "  0.5  0.1 /opt/x/\\377\\376bad\\n  " + parent + "  0.0  0.0 /usr/bin/after\\n'\n");
    // The owner needs read and execute permission for the scan to run the fake ps.
    QFile::setPermissions(fakePs, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Platform::setToolPathForTesting(Platform::Tool::Ps, fakePs);
    const MonitorScanResult fake = MonitorService::scan();
    // The override is cleared right after the scan, so later scans use the real ps again.
    Platform::setToolPathForTesting(Platform::Tool::Ps, std::nullopt);
    // The fake prints exactly three lines, all for live pids, so all three are listed.
    QCOMPARE(fake.count(), 3);
    const auto good = findItem(fake, qint32(::getpid()));
    const auto bad = findItem(fake, odd.pid());
    const auto after = findItem(fake, qint32(::getppid()));
    QVERIFY(good && bad && after);
    QCOMPARE(good->args, QStringLiteral("/usr/bin/good one"));
    QVERIFY(bad->args.contains(QChar::ReplacementCharacter));
    QVERIFY(bad->args.endsWith(QLatin1String("bad")));
    // The line after the undecodable one still parses: "/usr/bin/after" gives the name "after".
    QCOMPARE(after->name, QStringLiteral("after"));
}

void TestProcessMonitor::terminateRefusals()
{
    FixtureHome home;
    const MonitorScanResult all = MonitorService::scan();
    // Pid 0 and a negative pid are refused before anything else.
    QVERIFY(!MonitorService::terminate(rowOf(0)));
    QVERIFY(!MonitorService::terminate(rowOf(-4)));
    const auto self = findItem(all, qint32(::getpid()));
    QVERIFY(self.has_value());
    QVERIFY(!MonitorService::terminate(*self));
    ProcessPortItem unprotectedSelf = *self;
    unprotectedSelf.isProtected = false;
    // The test's own process is refused even when the row claims it is unprotected, so the refusal
    // does not rest on the row's flag.
    QVERIFY(!MonitorService::terminate(unprotectedSelf));
    // The list form answers with one result per row, in the rows' order.
    QCOMPARE(MonitorService::terminate(QList<ProcessPortItem>{rowOf(0), *self, rowOf(-4)}),
             (QList<bool>{false, false, false}));

    // A process whose executable is named like a system daemon: listed
    // unprotected (its name carries the argument), never ended.
    const QString daemon = home.filePath(QStringLiteral("bin/launchd"));
    QVERIFY(AppTest::copySleep(daemon));
    AppTest::Child child;
    QVERIFY(child.startHoldingTerm(daemon, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), daemon));
    const auto item = findItem(MonitorService::scan(), child.pid());
    QVERIFY(item.has_value());
    QCOMPARE(item->name, QStringLiteral("launchd 30"));
    QVERIFY(!item->isProtected);
    QVERIFY(!MonitorService::terminate(*item));
    // Untouched and still running together show that no signal was sent.
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());
}

void TestProcessMonitor::terminateEndsAListedChild()
{
    FixtureHome home;
    const QString tool = home.filePath(QStringLiteral("bin/worker"));
    QVERIFY(AppTest::copySleep(tool));

    // Started after the last scan: not listed, so nothing is sent, even
    // for a row that names it as it is.
    MonitorService::scan();
    AppTest::Child held;
    QVERIFY(held.startHoldingTerm(tool, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(held.pid(), tool));
    // The row carries exactly the args a scan would list, so only its absence from the last
    // listing can explain the refusal.
    ProcessPortItem unlisted = rowOf(held.pid(), tool + QStringLiteral(" 30"));
    QVERIFY(!MonitorService::terminate(unlisted));
    QVERIFY(AppTest::untouched(held.pid()));
    QVERIFY(held.running());
    const auto heldRow = findItem(MonitorService::scan(), held.pid());
    QVERIFY(heldRow.has_value());
    // The fresh listing confirms the args match, so the later success comes from being listed.
    QCOMPARE(heldRow->args, unlisted.args);
    QVERIFY(MonitorService::terminate(*heldRow));
    // A listed row leads to a TERM, which the held child leaves pending.
    QVERIFY(AppTest::termPending(held.pid()));

    AppTest::Child child;
    QVERIFY(child.start(tool, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), tool));
    const auto row = findItem(MonitorService::scan(), child.pid());
    QVERIFY(row.has_value());
    QVERIFY(MonitorService::terminate(*row));
    QVERIFY(child.waitEnded());
    // QProcess reports death by a signal as a crash exit.
    QCOMPARE(child.process()->exitStatus(), QProcess::CrashExit);
    // Waiting until the platform sees the pid as ended keeps the last call from racing the exit.
    QVERIFY(AppTest::waitFor([&] { return Platform::processHasEnded(child.pid()); }));

    // Ended since the scan: nothing left to signal.
    QVERIFY(!MonitorService::terminate(*row));
}

void TestProcessMonitor::terminateChecksTheListedCommandLine()
{
    // A row shown from an older scan: another scan (the one-click scan
    // shares the listing) has since listed another program at its pid.
    FixtureHome home;
    const QString tool = home.filePath(QStringLiteral("bin/worker"));
    QVERIFY(AppTest::copySleep(tool));
    AppTest::Child child;
    QVERIFY(child.startHoldingTerm(tool, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), tool));
    const auto item = findItem(MonitorService::scan(), child.pid());
    QVERIFY(item.has_value());

    // The stale row differs from the listed one only in its args, so the args check alone must
    // refuse it.
    ProcessPortItem stale = *item;
    stale.args = QStringLiteral("/usr/bin/editor notes.txt");
    QVERIFY(!MonitorService::terminate(stale));
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());

    // The unchanged row is still accepted, so the refusal above was due to the args.
    QVERIFY(MonitorService::terminate(*item));
    QVERIFY(AppTest::termPending(child.pid()));
}

void TestProcessMonitor::terminateChecksThePidStillRunsTheListedProgram()
{
    FixtureHome home;
    const QString tool = home.filePath(QStringLiteral("bin/replacement"));
    QVERIFY(AppTest::copySleep(tool));
    const QString trigger = home.filePath(QStringLiteral("go"));

    // A shell that waits for the trigger, then becomes another program under
    // the same pid.
    AppTest::Child child;
    // With sh -c, the first extra argument becomes $0 (the tool) and the next becomes $1 (the
    // trigger file).
    QVERIFY(child.startWith(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("while [ ! -e \"$1\" ]; do sleep 0.05; done; exec \"$0\" 30"), tool, trigger},
                            QProcessEnvironment::systemEnvironment(), true));
    // At this point the pid still runs /bin/sh, so only a non-empty executable is awaited.
    QVERIFY(AppTest::waitFor([&] { return !AppTest::exeOf(child.pid()).isEmpty(); }));
    const auto listed = findItem(MonitorService::scan(), child.pid());
    QVERIFY(listed.has_value());
    QVERIFY(listed->args.startsWith(QLatin1String("/bin/sh -c")));

    // Creating the trigger file lets the loop end, and the shell then execs the tool under the
    // same pid.
    home.makeFile(QStringLiteral("go"));
    // The swap must be complete before terminate is given the shell's old row.
    QVERIFY(AppTest::waitExe(child.pid(), tool));
    QVERIFY(!MonitorService::terminate(*listed));
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());
}

// Runs the slots with a non-GUI application object. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestProcessMonitor)
#include "tst_process_monitor.moc"
