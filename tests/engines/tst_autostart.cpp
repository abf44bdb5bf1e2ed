// The autostart engine and its command runner, against fixture launchd
// folders (XML and binary property lists) and fake launchctl / osascript
// scripts that print what the real tools print and record their arguments.

#include "engines/AutostartRunner.h"
#include "engines/AutostartScanner.h"
#include "platform/Platform.h"
#include "platform/Trash.h"

#include "support/FixtureHome.h"
#include "support/TestFiles.h"
#include "tst_sweep_support.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using SweepTest::FakeTool;
using SweepTest::Hang;

// Each test gets a fresh fixture home and sandbox from init(), and cleanup() first checks that the
// runner left no files in tmp(). Scanner and action tests swap the osascript and launchctl tool
// paths for fake scripts, then read each fake's call record to check what was run and with which
// arguments. The runner tests call runProcess directly with small shell scripts written into
// tools().
class TestAutostart : public QObject {
    Q_OBJECT

private:
    // Recreated for every test. The scanner reads Library/LaunchAgents under it, and reads system
    // folders under its sysroot subfolder, as the expected paths in launchdFoldersAndDetails show
    // once the home prefix is cut off.
    std::unique_ptr<FixtureHome> home;
    // Held in an optional so it can be built from *home after home exists, and reset before home
    // is destroyed. TMPDIR points at tmp() while it lives: runnerCannotCreateItsFiles restores
    // that value, and runnerOutputFilesArePrivateAndNamedByPattern expects the runner's files
    // there.
    std::optional<SweepTest::Sandbox> sandbox;
    // Pre-incremented for every fake of either tool, so script names never collide within a test:
    // osascript-1, then launchctl-2, and so on.
    int fakes = 0;

    QString tools() const { return home->filePath(QStringLiteral("fake-tools")); }
    QString tmp() const { return home->filePath(QStringLiteral("tmp")); }

    // The fake prints out to stdout and err to stderr, then exits with rc, or hangs in the given
    // way first. It then becomes the osascript the code under test runs, replacing any earlier
    // fake as the active tool.
    FakeTool fakeOsascript(const QByteArray& out, const QByteArray& err = {}, int rc = 0,
                           Hang hang = Hang::No)
    {
        // A new script each time, so every fake keeps its own call record.
        FakeTool t = SweepTest::writeFakeTool(tools(), QStringLiteral("osascript-%1").arg(++fakes), out,
                                              err, rc, hang);
        // The earlier fake's script stays on disk, so its call record can still be read after it
        // stops being the active tool.
        Platform::setToolPathForTesting(Platform::Tool::Osascript, t.script);
        return t;
    }
    // Same as fakeOsascript but for launchctl, and never hangs.
    FakeTool fakeLaunchctl(const QByteArray& out, const QByteArray& err = {}, int rc = 0)
    {
        FakeTool t = SweepTest::writeFakeTool(tools(), QStringLiteral("launchctl-%1").arg(++fakes), out,
                                              err, rc);
        Platform::setToolPathForTesting(Platform::Tool::Launchctl, t.script);
        return t;
    }
    // Builds the launchctl domain target for the current user. For uid 501 and label com.x this
    // gives gui/501/com.x, the form the disable and remove tests expect as launchctl's second
    // argument.
    static QString target(const QString& label)
    {
        return QStringLiteral("gui/%1/%2").arg(::getuid()).arg(label);
    }
    // Name and label are the same string. The path need not exist, since some callers pass a
    // made-up path.
    static AutostartItem userAgent(const QString& label, const QString& path)
    {
        return AutostartItem(label, label, path, AutostartSource::userAgent, QStringLiteral("x"), true);
    }
    // The label is empty, as the scanner leaves it for parsed login items, and the app path is
    // fixed.
    static AutostartItem loginItem(const QString& name)
    {
        return AutostartItem(name, QString(), QStringLiteral("/Applications/X.app"),
                             AutostartSource::loginItem, QStringLiteral("x"), true);
    }
    // Hidden entries are included, so a leftover dot-file from a run would also fail cleanup.
    QStringList tmpLeftovers() const
    {
        return QDir(tmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    // The login back-off age is cleared so that a time-out recorded by one test cannot stop the
    // login query in the next.
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        sandbox.emplace(*home, SweepTest::Sandbox::OwnTmp);
        AutostartScanner::setLoginTimeoutAgeForTesting(std::nullopt);
    }
    // The leftover check must run before the sandbox and home are reset, because tmp() lives
    // inside home.
    void cleanup()
    {
        // The runner removes its output files after every run.
        QCOMPARE(tmpLeftovers(), QStringList());
        AutostartScanner::setLoginTimeoutAgeForTesting(std::nullopt);
        // The sandbox goes first, since it was built from *home.
        sandbox.reset();
        home.reset();
    }

    // ---- runner ------------------------------------------------------------

    void runnerReturnsOutputsAndStatus()
    {
        // The script reads one line from standard input, echoes it back, writes non-ASCII text to
        // stderr and exits with 3. Together these check stdin, both decoded streams and the exit
        // status in one run.
        const QString script = tools() + QStringLiteral("/both.sh");
        SweepTest::writeFile(script, "#!/bin/sh\nread line; echo \"in:[$line]\"; echo 出错了 >&2; exit 3\n");
        ::chmod(QFile::encodeName(script).constData(), 0755);
        // The third argument is the time-out in seconds, as runnerTimeOut shows.
        const AutostartRunner::Result r = AutostartRunner::runProcess(script, {}, 5);
        // A normal exit reports the program's own exit code. Negative values are kept for the
        // runner's own failures.
        QCOMPARE(r.status, 3);
        QCOMPARE(r.out, QStringLiteral("in:[]\n")); // standard input is the null device
        // Stderr is decoded as UTF-8, so the Chinese text comes back intact, trailing newline
        // included.
        QCOMPARE(r.err, QStringLiteral("出错了\n"));
    }

    // The script reads /proc to report which files its stdout and stderr are, and their permission
    // bits. This depends on a Linux /proc, and shows the runner sends both streams to files rather
    // than pipes.
    void runnerOutputFilesArePrivateAndNamedByPattern()
    {
        const QString script = tools() + QStringLiteral("/where.sh");
        SweepTest::writeFile(script, "#!/bin/sh\nreadlink /proc/$$/fd/1\nstat -L -c %a /proc/$$/fd/1\n"
                                     "readlink /proc/$$/fd/2\nstat -L -c %a /proc/$$/fd/2\n");
        ::chmod(QFile::encodeName(script).constData(), 0755);
        const AutostartRunner::Result r = AutostartRunner::runProcess(script, {}, 5);
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Line order is: stdout path, stdout mode, stderr path, stderr mode.
        QCOMPARE(lines.size(), 4);
        // Only uppercase hex matches, so a lowercase UUID in the file name would fail this test.
        const QString uuid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
        const QRegularExpression outName(QStringLiteral("^") + QRegularExpression::escape(tmp())
                                         + QStringLiteral("/tolvra-auto-(") + uuid + QStringLiteral(")\\.out$"));
        const QRegularExpressionMatch m = outName.match(lines.at(0));
        QVERIFY2(m.hasMatch(), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("600"));
        // The .err file must carry the same UUID as the .out file, so both names come from one
        // value for each run.
        QCOMPARE(lines.at(2), tmp() + QStringLiteral("/tolvra-auto-") + m.captured(1) + QStringLiteral(".err"));
        QCOMPARE(lines.at(3), QStringLiteral("600"));
    }

    // Status -1 marks a program that could not be started. The error text is not fixed, only
    // non-empty.
    void runnerCannotStart()
    {
        const AutostartRunner::Result r =
            AutostartRunner::runProcess(tools() + QStringLiteral("/missing-tool"), {QStringLiteral("x")}, 5);
        QCOMPARE(r.status, -1);
        QCOMPARE(r.out, QString());
        QVERIFY(!r.err.isEmpty());
    }

    // A missing TMPDIR makes file creation fail, which reports -1 with a fixed message distinct
    // from the start-failure text. TMPDIR is set back to tmp() afterwards for the cleanup check.
    void runnerCannotCreateItsFiles()
    {
        qputenv("TMPDIR", QFile::encodeName(home->filePath(QStringLiteral("no-such-folder"))));
        const AutostartRunner::Result r = AutostartRunner::runProcess(QStringLiteral("/bin/true"), {}, 5);
        QCOMPARE(r.status, -1);
        QCOMPARE(r.err, QStringLiteral("无法创建命令输出临时文件"));
        qputenv("TMPDIR", QFile::encodeName(tmp()));
    }

    // Stdout gets the bytes FF FE, which are not valid UTF-8, so out comes back empty instead of
    // partly decoded. Stderr is still read, so each stream is decoded on its own.
    void runnerNonUtf8OutputIsEmpty()
    {
        const QString script = tools() + QStringLiteral("/bytes.sh");
        SweepTest::writeFile(script, "#!/bin/sh\nprintf '\\377\\376'\nprintf ok >&2\n");
        ::chmod(QFile::encodeName(script).constData(), 0755);
        const AutostartRunner::Result r = AutostartRunner::runProcess(script, {}, 5);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QStringLiteral("ok"));
    }

    // The two rows cover both ways a hung child ends: on the terminate request, or only on the
    // kill.
    void runnerTimeOut_data()
    {
        QTest::addColumn<int>("hang");
        QTest::addColumn<QString>("expectedErr");
        // Leaves at the terminate request.
        QTest::newRow("terminated") << int(Hang::Sleep) << QString();
        // Ignores it and is killed 200 ms later.
        QTest::newRow("killed") << int(Hang::IgnoreTerm) << QString();
    }
    // The fake prints one line and then hangs, so the test sees partial output before the
    // time-out.
    void runnerTimeOut()
    {
        QFETCH(int, hang);
        const FakeTool t = SweepTest::writeFakeTool(tools(), QStringLiteral("slow"), "partial\n", {}, 0,
                                                    Hang(hang));
        QElapsedTimer timer;
        timer.start();
        // A time-out below 1 s is raised to 1 s.
        const AutostartRunner::Result r = AutostartRunner::runProcess(t.script, {}, 0.1);
        const qint64 ms = timer.elapsed();
        // Status -2 marks a time-out, kept apart from the -1 start failure.
        QCOMPARE(r.status, -2);
        QCOMPARE(r.out, QStringLiteral("partial\n")); // partial output is kept
        QVERIFY2(ms >= 1000, qPrintable(QString::number(ms)));
        // Only the row that ignores termination must also wait out the grace period, so it is held
        // to the longer bound of 1200 ms.
        if (Hang(hang) == Hang::IgnoreTerm)
            QVERIFY2(ms >= 1200, qPrintable(QString::number(ms))); // the 200 ms grace before the kill
    }

    // ---- scan ---------------------------------------------------------------

    void loginItemsAreParsed()
    {
        // Six lines hold four items. Blank and whitespace-only lines are dropped, names are
        // trimmed, and a line with no path or with a third field still counts. The path is always
        // the second field.
        const FakeTool osa = fakeOsascript("Zoom\t/Applications/zoom.us.app\n"
                                           "\n   \n"
                                           "  Dropbox  \t  \n"
                                           "item 10\t/A/ten.app\textra\n"
                                           "item 2\t/A/two.app\n");
        // Only the header comes back and no plist folders are written, so every scanned item is a
        // login item.
        fakeLaunchctl("PID\tStatus\tLabel\n");
        const AutostartScanResult r = AutostartScanner::scan();
        QVERIFY(!r.loginItemsUnreadable);
        QCOMPARE(r.items.size(), 4);
        QStringList names;
        for (const AutostartItem& i : r.items)
            names << i.name;
        // Finder order: digits by value, case ignored.
        QCOMPARE(names, (QStringList{QStringLiteral("Dropbox"), QStringLiteral("item 2"), QStringLiteral("item 10"), QStringLiteral("Zoom")}));
        // After sorting, Dropbox comes first. It had no path, so the path holds a placeholder
        // built from the name, and the detail says the system returned no executable path.
        const AutostartItem& dropbox = r.items.at(0);
        QCOMPARE(dropbox.source, AutostartSource::loginItem);
        QCOMPARE(dropbox.path, QStringLiteral("登录项：Dropbox"));
        QCOMPARE(dropbox.detail, QStringLiteral("登录项（系统未返回可执行路径）"));
        QCOMPARE(dropbox.label, QString());
        QVERIFY(dropbox.isEnabled);
        // Index 2 is "item 10", whose extra third field did not change its path.
        QCOMPARE(r.items.at(2).path, QStringLiteral("/A/ten.app"));
        // When a path is given, the detail repeats it.
        QCOMPARE(r.items.at(3).detail, QStringLiteral("/Applications/zoom.us.app"));

        // The listing script goes to osascript whole, as one -e argument.
        const QList<QStringList> c = SweepTest::calls(osa);
        QCOMPARE(c.size(), 1);
        QCOMPARE(c.at(0).size(), 2);
        QCOMPARE(c.at(0).at(0), QStringLiteral("-e"));
        const QByteArray script = c.at(0).at(1).toUtf8();
        // The exact byte length pins the whole listing script. Any change to its text changes this
        // count.
        QCOMPARE(script.size(), 352);
        QVERIFY(script.startsWith("tell application \"System Events\"\n    set output to \"\"\n"));
        QVERIFY(script.endsWith("    return output\nend tell"));
    }

    // One fixture covers the ways launchd details are chosen. Program or the joined
    // ProgramArguments give the command. A non-empty Sockets dict wins over a start interval and
    // over an empty first argument. An empty Sockets dict falls through to StartCalendarInterval.
    // An empty Label falls back to the file name, and an unreadable file still shows with the
    // no-metadata detail. Hidden files and non-plist files are left out.
    void launchdFoldersAndDetails()
    {
        const QString agents = home->filePath(QStringLiteral("Library/LaunchAgents"));
        // No Label: named after the file.
        SweepTest::writePlist(agents + QStringLiteral("/com.example.agent.plist"),
                              "<dict><key>Program</key><string>/opt/agent</string>"
                              "<key>StartInterval</key><integer>60</integer></dict>", true);
        SweepTest::writePlist(agents + QStringLiteral("/b.plist"),
                              "<dict><key>Label</key><string>com.example.loaded</string>"
                              "<key>ProgramArguments</key><array><string>/usr/bin/tool</string>"
                              "<string>--flag</string></array></dict>", false);
        SweepTest::writePlist(agents + QStringLiteral("/c.plist"),
                              "<dict><key>Label</key><string>com.example.sock</string>"
                              "<key>ProgramArguments</key><array><string></string><string>x</string></array>"
                              "<key>Sockets</key><dict><key>Listener</key><dict/></dict>"
                              "<key>StartInterval</key><integer>5</integer></dict>", true);
        SweepTest::writePlist(agents + QStringLiteral("/d.plist"),
                              "<dict><key>Label</key><string>com.example.timer</string>"
                              "<key>Sockets</key><dict/>"
                              "<key>StartCalendarInterval</key><dict><key>Hour</key><integer>3</integer></dict></dict>",
                              false);
        SweepTest::writePlist(agents + QStringLiteral("/e.plist"), "<dict><key>Label</key><string></string></dict>", false);
        SweepTest::writeFile(agents + QStringLiteral("/broken.plist"), "not a property list");
        SweepTest::writeFile(agents + QStringLiteral("/.hidden.plist"), "x");
        SweepTest::writeFile(agents + QStringLiteral("/notes.txt"), "x");
        SweepTest::writePlist(home->filePath(QStringLiteral("sysroot/Library/LaunchAgents/com.vendor.helper.plist")),
                              "<dict><key>Label</key><string>com.vendor.helper</string></dict>", true);
        SweepTest::writePlist(home->filePath(QStringLiteral("sysroot/Library/LaunchDaemons/com.vendor.daemon.plist")),
                              "<dict><key>Label</key><string>com.vendor.daemon</string>"
                              "<key>Program</key><string>/usr/libexec/d</string></dict>", false);

        // A failed login-item query only sets loginItemsUnreadable. The launchd items are still
        // returned.
        fakeOsascript("", "not allowed", 1);
        // Labels are trimmed and a PID of "-" still counts as loaded, so com.example.agent is
        // enabled. The header and the two-field "short" line name no item.
        const FakeTool lc = fakeLaunchctl("PID\tStatus\tLabel\n"
                                          "412\t0\tcom.example.loaded\n"
                                          "-\t0\t com.example.agent \n"
                                          "short\tline\n");
        const AutostartScanResult r = AutostartScanner::scan();
        QVERIFY(r.loginItemsUnreadable);
        // Loaded state comes from one "list" call, not from one call per item.
        QCOMPARE(SweepTest::calls(lc), (QList<QStringList>{{QStringLiteral("list")}}));

        QStringList got;
        for (const AutostartItem& i : r.items)
            got << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(rawValue(i.source), i.name, i.label, i.path.mid(home->path().size()), i.detail)
                       .arg(i.isEnabled);
        // Rows are grouped by source: user agents sorted by name, then system agents, then system
        // daemons. System items show as enabled even though launchctl did not list them, while
        // user agents missing from the list show 0.
        const QStringList expected = {
            QStringLiteral("用户级 LaunchAgents|broken|broken|/Library/LaunchAgents/broken.plist|launchd 常驻项（无可用元数据）|0"),
            QStringLiteral("用户级 LaunchAgents|com.example.agent|com.example.agent|/Library/LaunchAgents/com.example.agent.plist|/opt/agent|1"),
            QStringLiteral("用户级 LaunchAgents|com.example.loaded|com.example.loaded|/Library/LaunchAgents/b.plist|/usr/bin/tool --flag|1"),
            QStringLiteral("用户级 LaunchAgents|com.example.sock|com.example.sock|/Library/LaunchAgents/c.plist|Socket 激活（按需启动）|0"),
            QStringLiteral("用户级 LaunchAgents|com.example.timer|com.example.timer|/Library/LaunchAgents/d.plist|定时触发（按计划启动）|0"),
            QStringLiteral("用户级 LaunchAgents|e|e|/Library/LaunchAgents/e.plist|launchd 常驻项|0"),
            QStringLiteral("系统级 LaunchAgents|com.vendor.helper|com.vendor.helper|/sysroot/Library/LaunchAgents/com.vendor.helper.plist|launchd 常驻项|1"),
            QStringLiteral("系统级 LaunchDaemons|com.vendor.daemon|com.vendor.daemon|/sysroot/Library/LaunchDaemons/com.vendor.daemon.plist|/usr/libexec/d|1"),
        };
        QCOMPARE(got, expected);
    }

    // Login items come first, then user agents, system agents and system daemons. Within a group,
    // names sort case-blind with numbers by value: "alpha" before "Zed", "Agent 2" before "agent
    // 10". "zzz" still comes before "aaa" because the group outranks the name.
    void sortOrderAcrossSources()
    {
        fakeOsascript("Zed\t/z.app\nalpha\t/a.app\n");
        fakeLaunchctl("PID\tStatus\tLabel\n");
        const QString agents = home->filePath(QStringLiteral("Library/LaunchAgents"));
        SweepTest::writePlist(agents + QStringLiteral("/x.plist"), "<dict><key>Label</key><string>agent 10</string></dict>", false);
        SweepTest::writePlist(agents + QStringLiteral("/y.plist"), "<dict><key>Label</key><string>Agent 2</string></dict>", false);
        SweepTest::writePlist(home->filePath(QStringLiteral("sysroot/Library/LaunchDaemons/a.plist")),
                              "<dict><key>Label</key><string>aaa</string></dict>", false);
        SweepTest::writePlist(home->filePath(QStringLiteral("sysroot/Library/LaunchAgents/z.plist")),
                              "<dict><key>Label</key><string>zzz</string></dict>", false);
        const AutostartScanResult r = AutostartScanner::scan();
        QStringList names;
        for (const AutostartItem& i : r.items)
            names << i.name;
        QCOMPARE(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Zed"), QStringLiteral("Agent 2"), QStringLiteral("agent 10"), QStringLiteral("zzz"), QStringLiteral("aaa")}));
    }

    void withoutMacToolsTheLaunchdItemsStillShow()
    {
        // No fakes: /usr/bin/osascript and /bin/launchctl cannot start here.
        SweepTest::writePlist(home->filePath(QStringLiteral("Library/LaunchAgents/a.plist")),
                              "<dict><key>Label</key><string>com.a</string></dict>", true);
        const AutostartScanResult r = AutostartScanner::scan();
        QVERIFY(r.loginItemsUnreadable);
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(r.items.at(0).label, QStringLiteral("com.a"));
        QVERIFY(!r.items.at(0).isEnabled); // no label list: not loaded
        // A start failure is no time-out: no back-off.
        QCOMPARE(AutostartScanner::loginTimeoutAgeForTesting(), std::nullopt);
    }

    // The fake ignores the terminate request, so this scan pays the full time-out before the
    // back-off age is set.
    void loginQueryBackOff()
    {
        // A query that times out (4 s) starts the back-off.
        const FakeTool slow = fakeOsascript("Late\t/late.app\n", {}, 0, Hang::IgnoreTerm);
        fakeLaunchctl("PID\tStatus\tLabel\n");
        AutostartScanResult r = AutostartScanner::scan();
        QVERIFY(r.loginItemsUnreadable);
        QVERIFY(r.items.isEmpty());
        QVERIFY(AutostartScanner::loginTimeoutAgeForTesting().has_value());
        QCOMPARE(SweepTest::calls(slow).size(), 1);

        // 60 s later: not asked again.
        const FakeTool quick = fakeOsascript("Now\t/now.app\n");
        // This sets the recorded time-out to be 60 s old. The next scan skips osascript, so the
        // quick fake is never called.
        AutostartScanner::setLoginTimeoutAgeForTesting(60);
        r = AutostartScanner::scan();
        QVERIFY(r.loginItemsUnreadable);
        QVERIFY(SweepTest::calls(quick).isEmpty());

        // 121 s later: asked again, and a success clears the back-off.
        AutostartScanner::setLoginTimeoutAgeForTesting(121);
        r = AutostartScanner::scan();
        QVERIFY(!r.loginItemsUnreadable);
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(r.items.at(0).name, QStringLiteral("Now"));
        QCOMPARE(AutostartScanner::loginTimeoutAgeForTesting(), std::nullopt);

        // A failure of another kind leaves the back-off as it was.
        fakeOsascript("", "denied", 1);
        r = AutostartScanner::scan();
        QVERIFY(r.loginItemsUnreadable);
        QCOMPARE(AutostartScanner::loginTimeoutAgeForTesting(), std::nullopt);
    }

    // ---- disable ------------------------------------------------------------

    void disableRefusals()
    {
        const FakeTool lc = fakeLaunchctl("");
        AutostartActionResult r = AutostartScanner::disable(loginItem(QStringLiteral("Zoom")));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("登录项不支持单独禁用，请选择「移除」：Zoom"));
        r = AutostartScanner::disable(AutostartItem(QStringLiteral("com.d"), QStringLiteral("com.d"),
                                                    QStringLiteral("/Library/LaunchDaemons/com.d.plist"),
                                                    AutostartSource::systemDaemon, QString(), true));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("系统级自启项受保护，不提供禁用操作：com.d"));
        QVERIFY(SweepTest::calls(lc).isEmpty());
    }

    // Success is reported with item.name ("Agent"). Failure uses the label, the launchctl status
    // and the stderr text with its trailing newline dropped.
    void disableUserAgent_data()
    {
        QTest::addColumn<int>("rc");
        QTest::addColumn<QByteArray>("stderrText");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << 0 << QByteArray() << true
                                 << QStringLiteral("已禁用 Agent（plist 保留，可随时恢复）");
        QTest::newRow("refused") << 5 << QByteArray("Operation not permitted\n") << false
                                 << QStringLiteral("禁用 com.example.agent 失败：launchctl 返回状态 5（Operation not permitted）");
    }
    // Both rows expect bootout followed by disable on the same target. The second call is still
    // made when the fake returns 5 for both.
    void disableUserAgent()
    {
        QFETCH(int, rc);
        QFETCH(QByteArray, stderrText);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        const FakeTool lc = fakeLaunchctl("", stderrText, rc);
        // The plist at this path is never written, yet launchctl is still called. This item did
        // not come from a scan.
        AutostartItem item = userAgent(QStringLiteral("com.example.agent"), home->filePath(QStringLiteral("Library/LaunchAgents/a.plist")));
        item.name = QStringLiteral("Agent");
        const AutostartActionResult r = AutostartScanner::disable(item);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message, message);
        const QString t = target(QStringLiteral("com.example.agent"));
        QCOMPARE(SweepTest::calls(lc), (QList<QStringList>{{QStringLiteral("bootout"), t}, {QStringLiteral("disable"), t}}));
    }

    // An agent saved anew after the scan is not the one listed: neither
    // booted out nor disabled.
    void disableRefusesAgentSavedAnew()
    {
        fakeOsascript("");
        fakeLaunchctl("PID\tStatus\tLabel\n");
        const QString plist = home->filePath(QStringLiteral("Library/LaunchAgents/com.example.agent.plist"));
        SweepTest::writePlist(plist, "<dict><key>Label</key><string>com.example.agent</string></dict>", false);
        const AutostartScanResult r = AutostartScanner::scan();
        QCOMPARE(r.items.size(), 1);
        SweepTest::writePlist(plist + QStringLiteral(".new"),
                              "<dict><key>Label</key><string>com.example.agent</string>"
                              "<key>Program</key><string>/opt/other</string></dict>", false);
        QVERIFY(QFile::remove(plist));
        QVERIFY(QFile::rename(plist + QStringLiteral(".new"), plist));

        const FakeTool lc = fakeLaunchctl("");
        const AutostartActionResult disabled = AutostartScanner::disable(r.items.first());
        QVERIFY(!disabled.ok);
        QVERIFY2(disabled.message.startsWith(QStringLiteral("禁用 com.example.agent 失败：")), qPrintable(disabled.message));
        QVERIFY(SweepTest::calls(lc).isEmpty());
    }

    // No fake is set, so launchctl cannot start, and the start error follows the prefix in
    // brackets.
    void disableWithoutLaunchctlFails()
    {
        const AutostartActionResult r =
            AutostartScanner::disable(userAgent(QStringLiteral("com.example.agent"), QStringLiteral("/x.plist")));
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith(QStringLiteral("禁用 com.example.agent 失败：无法启动 launchctl（")),
                 qPrintable(r.message));
    }

    // ---- remove -------------------------------------------------------------

    void removeLoginItemPassesNameAsArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote and backslash") << QStringLiteral("He said \"hi\" \\ back");
        QTest::newRow("script text") << QStringLiteral("x\" to quit\ndo shell script \"echo pwned");
        QTest::newRow("leading dash") << QStringLiteral("-e");
        QTest::newRow("chinese") << QStringLiteral("微信");
    }
    // The script is four fixed -e lines that read the last argv item. The name follows "--", so
    // even "-e" reaches the script as data, never as an option or as script text.
    void removeLoginItemPassesNameAsArgument()
    {
        QFETCH(QString, name);
        const FakeTool osa = fakeOsascript("");
        const AutostartActionResult r = AutostartScanner::remove(loginItem(name));
        QVERIFY(r.ok);
        QCOMPARE(r.message, QStringLiteral("已移除登录项 ") + name);
        const QList<QStringList> c = SweepTest::calls(osa);
        QCOMPARE(c.size(), 1);
        const QStringList args = c.at(0);
        QCOMPARE(args.constLast(), name);
        QCOMPARE(args.at(args.size() - 2), QStringLiteral("--"));
        const QStringList script = args.mid(0, args.size() - 2);
        QCOMPARE(script, (QStringList{QStringLiteral("-e"), QStringLiteral("on run argv"), QStringLiteral("-e"), QStringLiteral("set itemName to last item of argv"), QStringLiteral("-e"),
                                      QStringLiteral("tell application \"System Events\" to delete login item itemName"),
                                      QStringLiteral("-e"), QStringLiteral("end run")}));
    }

    // Stderr is trimmed into the message. A stderr of only whitespace becomes the unknown-error
    // text.
    void removeLoginItemFailure_data()
    {
        QTest::addColumn<QByteArray>("stderrText");
        QTest::addColumn<QString>("message");
        QTest::newRow("tool error") << QByteArray("  execution error: 找不到 (-1728)\n")
                                    << QStringLiteral("移除登录项失败：execution error: 找不到 (-1728)");
        QTest::newRow("silent") << QByteArray("\n") << QStringLiteral("移除登录项失败：未知错误");
    }
    void removeLoginItemFailure()
    {
        QFETCH(QByteArray, stderrText);
        QFETCH(QString, message);
        fakeOsascript("", stderrText, 1);
        const AutostartActionResult r = AutostartScanner::remove(loginItem(QStringLiteral("Zoom")));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
    }

    // With osascript unable to start, the message carries the start error, not the unknown-error
    // text.
    void removeLoginItemWithoutOsascript()
    {
        const AutostartActionResult r = AutostartScanner::remove(loginItem(QStringLiteral("Zoom")));
        QVERIFY(!r.ok);
        QVERIFY(r.message.startsWith(QStringLiteral("移除登录项失败：")));
        QVERIFY(r.message != QStringLiteral("移除登录项失败：未知错误"));
        // A failed removal does not start the back-off.
        QCOMPARE(AutostartScanner::loginTimeoutAgeForTesting(), std::nullopt);
    }

    // Bootout fails with "No such process" and status 3, yet the plist still goes to the Trash.
    // Only bootout is called; remove never runs disable.
    void removeUserAgentMovesPlistToTrash()
    {
        const QString plist = home->makeFileWithContent(QStringLiteral("Library/LaunchAgents/com.x.plist"), "<plist/>");
        const FakeTool lc = fakeLaunchctl("", "Boot-out failed: 3: No such process\n", 3);
        AutostartItem item = userAgent(QStringLiteral("com.x"), plist);
        const AutostartActionResult r = AutostartScanner::remove(item);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("已将 com.x 的 plist 移入回收站（可恢复）"));
        QVERIFY(!QFileInfo::exists(plist));
        QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/com.x.plist")));
        QCOMPARE(SweepTest::calls(lc), (QList<QStringList>{{QStringLiteral("bootout"), target(QStringLiteral("com.x"))}}));
    }

    // A file in another folder, one in a subfolder of LaunchAgents, and a path that climbs out
    // through ".." are all refused before launchctl runs. The message quotes the path exactly as
    // given, and the files stay where they are.
    void removeRefusesPathsOutsideUserAgents()
    {
        const FakeTool lc = fakeLaunchctl("");
        const QString elsewhere = home->makeFile(QStringLiteral("Documents/com.x.plist"), 10);
        const QString nested = home->makeFile(QStringLiteral("Library/LaunchAgents/sub/com.y.plist"), 10);
        const QString climbing = home->filePath(QStringLiteral("Library/LaunchAgents/../../Documents/com.x.plist"));
        for (const QString& p : {elsewhere, nested, climbing}) {
            const AutostartActionResult r = AutostartScanner::remove(userAgent(QStringLiteral("com.x"), p));
            QVERIFY(!r.ok);
            QCOMPARE(r.message, QStringLiteral("移入回收站失败：路径不在用户 LaunchAgents 目录内：") + p);
        }
        QVERIFY(QFileInfo::exists(elsewhere));
        QVERIFY(QFileInfo::exists(nested));
        QVERIFY(SweepTest::calls(lc).isEmpty());

        // System agents are refused as protected, just as system daemons are for disable.
        const AutostartActionResult sys = AutostartScanner::remove(
            AutostartItem(QStringLiteral("com.v"), QStringLiteral("com.v"), QStringLiteral("/Library/LaunchAgents/com.v.plist"),
                          AutostartSource::systemAgent, QString(), true));
        QVERIFY(!sys.ok);
        QCOMPARE(sys.message, QStringLiteral("系统级自启项受保护，不提供移除操作：com.v"));
    }

    // A removal that fails says why in Chinese, through the same lines as
    // every other move to the Trash, the Part's prefix first.
    void removeUserAgentFailureIsToldInChinese_data()
    {
        QTest::addColumn<bool>("trashOnOtherDisk");
        QTest::newRow("plist gone") << false;
        QTest::newRow("Trash on another disk") << true;
    }
    // In the first row the plist is never created, so the move fails as missing. In the second,
    // XDG_DATA_HOME moves the Trash onto /dev/shm, and the move fails because the file is on
    // another disk. The test is skipped when /dev/shm is not a separate file system.
    void removeUserAgentFailureIsToldInChinese()
    {
        QFETCH(bool, trashOnOtherDisk);
        fakeLaunchctl("");
        home->makeDir(QStringLiteral("Library/LaunchAgents"));
        const QString plist = home->filePath(QStringLiteral("Library/LaunchAgents/com.x.plist"));
        QTemporaryDir otherDisk(QStringLiteral("/dev/shm/sweepbarrow-data-XXXXXX"));
        QString expected = QStringLiteral("移入回收站失败：文件或文件夹不存在：") + plist;
        if (trashOnOtherDisk) {
            home->makeFileWithContent(QStringLiteral("Library/LaunchAgents/com.x.plist"), "<plist/>");
            if (!otherDisk.isValid() || !TestFiles::onDifferentDisks(home->path(), otherDisk.path()))
                QSKIP("no second file system at /dev/shm");
            qputenv("XDG_DATA_HOME", QFile::encodeName(otherDisk.path()));
            expected = QStringLiteral("移入回收站失败：不在回收站所在的磁盘或分区上");
        }
        const AutostartActionResult r = AutostartScanner::remove(userAgent(QStringLiteral("com.x"), plist));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, expected);
        // The plist exists afterwards only in the other-disk row: it was never created in the
        // first row and must not be lost in the second.
        QCOMPARE(QFileInfo::exists(plist), trashOnOtherDisk);
    }

    // Digit runs compare by value (2 before 10) and leading zeros are ignored (a007 equals a7).
    // Case is ignored ("Beta" after "alpha"), and a prefix sorts before the longer string.
    void standardCompareOrdersLikeFinder()
    {
        QVERIFY(AutostartScanner::standardCompare(QStringLiteral("item 2"), QStringLiteral("item 10")) < 0);
        QVERIFY(AutostartScanner::standardCompare(QStringLiteral("Beta"), QStringLiteral("alpha")) > 0);
        QVERIFY(AutostartScanner::standardCompare(QStringLiteral("a007"), QStringLiteral("a7")) == 0);
        QVERIFY(AutostartScanner::standardCompare(QStringLiteral("abc"), QStringLiteral("abcd")) < 0);
    }
};

// The tests run under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
