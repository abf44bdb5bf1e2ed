// The running-applications engine: its list rules on a fake provider, and
// the Linux provider on real processes started from a bundle and from
// desktop entries of a fixture home; quitting only what was listed.

#include "app_test_support.h"
#include "support/FixtureHome.h"
#include "support/ScopedEnv.h"

#include "engines/AppUsageScanner.h"
#include "platform/Processes.h"
#include "platform/RunningApplications.h"
#ifdef Q_OS_LINUX
#include "platform/DesktopApps_linux.h"
#endif

#include <QScopeGuard>

#include <QtTest>

using Platform::RunningApplication;

namespace {

// Serves `apps` as the whole list, finds by pid in it, and records each quit request, answering it
// with `acceptQuit`. Installed through ProviderScope, it is what AppUsageScanner::scan and
// terminate read in these tests.
class FakeProvider : public Platform::RunningApplications {
public:
    // What list() returns and find() searches, copied out at each call, so an edit made after the
    // provider is installed (a changed identity, say) is seen by the next terminate.
    QList<RunningApplication> apps;
    // The answer every requestQuit gives; when false and the pid still matches its identity,
    // terminate falls to SIGKILL.
    bool acceptQuit = true;
    // Pids in call order. An empty list proves that a refusal was decided before the provider was
    // asked to quit anything.
    QList<qint32> quitRequests;

    QList<RunningApplication> list() override { return apps; }
    // The sessions are ignored. The first entry with the pid wins, and nullopt is returned when
    // none has it, which is how an application that has quit meanwhile looks.
    std::optional<RunningApplication> find(qint32 pid, const Platform::LoginSessions&) override
    {
        for (const auto& a : apps) {
            if (a.pid == pid)
                return a;
        }
        return std::nullopt;
    }
    // The request is recorded before it is answered, so a refused request still shows in
    // quitRequests.
    bool requestQuit(const RunningApplication& app) override
    {
        quitRequests.append(app.pid);
        return acceptQuit;
    }
};

// Installs a provider for the life of the object.
struct ProviderScope {
    // The instance is set on construction and cleared to nullptr on destruction. Declared after
    // its provider, the scope is destroyed first, so the instance never outlives the FakeProvider
    // it points to.
    explicit ProviderScope(Platform::RunningApplications* p) { Platform::RunningApplications::setInstance(p); }
    ~ProviderScope() { Platform::RunningApplications::setInstance(nullptr); }
};

// Every field is derived from the pid so rows differ. For pid 105 the icon is "/icons/105.png" and
// launchDate is 1700000000 + 105 = 1700000105 seconds, as scanFiltersCountsAndSorts checks. Only
// the pid is put into the identity.
RunningApplication fakeApp(qint32 pid, std::optional<QString> id, std::optional<QString> name,
                           ActivationPolicy policy = ActivationPolicy::regular)
{
    RunningApplication a;
    a.pid = pid;
    a.bundleIdentifier = std::move(id);
    a.localizedName = std::move(name);
    a.activationPolicy = policy;
    a.icon = QStringLiteral("/icons/%1.png").arg(pid);
    a.launchDate = QDateTime::fromSecsSinceEpoch(1700000000 + pid);
    a.identity.pid = pid;
    return a;
}

// The listed form of a real child, as the system provider would give it.
RunningApplication appForChild(qint32 pid, const QString& id)
{
    // launchDate and identity are read from the live process, and processIdentity's optional is
    // dereferenced unchecked. The pid must be one that function can read, and the row then matches
    // the running child exactly.
    RunningApplication a;
    a.pid = pid;
    a.bundleIdentifier = id;
    a.localizedName = id;
    a.launchDate = Platform::processStartDate(pid);
    a.identity = *Platform::processIdentity(pid);
    return a;
}

// Builds the row the engine would show. A missing localizedName becomes an empty name; pid,
// identifier and launchDate are carried over as the provider gave them.
RunningAppItem itemFor(const RunningApplication& a)
{
    return RunningAppItem(a.pid, a.localizedName.value_or(QString()), a.bundleIdentifier, a.icon, a.launchDate,
                          a.activationPolicy, false);
}

// Searches the whole list of the system provider. Nullopt means the pid is not listed as an
// application, which the tests use to show that terminal programs, shells and inner children are
// left out.
std::optional<RunningApplication> listed(qint32 pid)
{
    for (const auto& a : Platform::systemRunningApplications().list()) {
        if (a.pid == pid)
            return a;
    }
    return std::nullopt;
}

// Reads the children of the process's main thread only. simplified() collapses the whitespace, and
// any token that does not parse as a positive number, such as an empty one, is dropped. The list
// is empty when the file cannot be opened, for example once the process is gone.
QList<qint32> childrenOf(qint32 pid)
{
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint32> out;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& p : f.readAll().simplified().split(' ')) {
            if (p.toInt() > 0)
                out.append(p.toInt());
        }
    }
    return out;
}

// `extra` lands inside [Desktop Entry], before a trailing action group whose Name is Wrong. A name
// read from that group rather than the main one would surface as "Wrong" and fail the expected
// names.
QString desktopEntry(const QString& name, const QString& exec, const QString& extra = QString())
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n%3\n[Desktop Action other]\nName=Wrong\n")
        .arg(name, exec, extra);
}

} // namespace

class TestRunningApps : public QObject {
    Q_OBJECT

private slots:
    void scanFiltersCountsAndSorts();
    void terminateRefusals();
    void terminateQuitsOrKillsAtOnce();
    void bundleApplicationsOfTheSystemProvider();
    void desktopEntryApplications();
    void namedByTheirOwnEntry();
    void launcherHints();
};

// Nine rows go in. This process's own pid, the prohibited daemon (102), the row without an
// identifier (103) and the one with an empty identifier (104) are all absent from the result. That
// leaves five rows, one of them protected.
void TestRunningApps::scanFiltersCountsAndSorts()
{
    FakeProvider fake;
    // The test's own pid is given a row so that its absence from the result shows the scanner
    // leaving itself out.
    const qint32 self = qint32(::getpid());
    fake.apps = {
        fakeApp(self, QStringLiteral("org.sweepbarrow"), QStringLiteral("Sweepbarrow")),
        fakeApp(101, QStringLiteral("org.example.beta"), QStringLiteral("beta")),
        fakeApp(102, QStringLiteral("org.example.daemon"), QStringLiteral("Daemon"), ActivationPolicy::prohibited),
        fakeApp(103, std::nullopt, QStringLiteral("No Identifier")),
        fakeApp(104, QStringLiteral(""), QStringLiteral("Empty Identifier")),
        fakeApp(105, QStringLiteral("org.example.Alpha"), QStringLiteral("Alpha"), ActivationPolicy::accessory),
        fakeApp(106, QStringLiteral("com.apple.finder"), QStringLiteral("Finder")),
        fakeApp(107, QStringLiteral("org.zeta.tool"), std::nullopt),
        fakeApp(108, QStringLiteral("org.example.alpha2"), QStringLiteral("alpha")),
    };
    ProviderScope scope(&fake);
    const AppUsageScanResult r = AppUsageScanner::scan();

    QStringList names;
    QList<qint32> pids;
    for (const auto& item : r.items) {
        names << item.name;
        pids << item.pid;
    }
    // Case-insensitive order; "Alpha" and "alpha" compare equal and keep
    // the system's order; an application without a name shows its identifier.
    QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta"),
                                 QStringLiteral("Finder"), QStringLiteral("org.zeta.tool")}));
    // 105 comes before 108 because "Alpha" and "alpha" tie case-insensitively and keep their input
    // order. 107 has no name, so it is shown as "org.zeta.tool", which sorts after "Finder".
    QCOMPARE(pids, (QList<qint32>{105, 108, 101, 106, 107}));
    QCOMPARE(r.count(), 5);
    QCOMPARE(r.protectedCount, 1);
    QCOMPARE(r.systemCount, 1);
    // 5 listed rows minus 1 protected row gives 4 that can be ended.
    QCOMPARE(r.terminableCount(), 4);

    const RunningAppItem& alpha = r.items[0];
    QCOMPARE(alpha.bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.Alpha")));
    QCOMPARE(alpha.activationPolicy, ActivationPolicy::accessory);
    QCOMPARE(alpha.icon, std::optional<QString>(QStringLiteral("/icons/105.png")));
    QCOMPARE(alpha.launchDate, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1700000105)));
    QVERIFY(!alpha.isProtected);
    // Index 3 is Finder (pid 106): in the result it is the one protected row.
    QVERIFY(r.items[3].isProtected);
}

// Each case differs from the provider's row in one thing the engine checks. Every one is refused
// before requestQuit is reached.
void TestRunningApps::terminateRefusals()
{
    FakeProvider fake;
    RunningApplication finder = fakeApp(201, QStringLiteral("com.apple.finder"), QStringLiteral("Finder"));
    RunningApplication editor = fakeApp(202, QStringLiteral("org.example.editor"), QStringLiteral("Editor"));
    fake.apps = {finder, editor};
    ProviderScope scope(&fake);

    RunningAppItem protectedItem = itemFor(finder);
    protectedItem.isProtected = true;
    // isProtected is set by hand, so the refusal comes from the item itself; the provider still
    // lists the pid unchanged.
    QVERIFY(!AppUsageScanner::terminate(protectedItem));

    // Quit meanwhile: no application has the pid any more.
    RunningAppItem gone = itemFor(editor);
    // No fake app has pid 299, so find returns nullopt.
    gone.pid = 299;
    QVERIFY(!AppUsageScanner::terminate(gone));

    // The pid now belongs to another launch or another program.
    RunningAppItem relaunched = itemFor(editor);
    // 30 seconds earlier than the provider's launch date for the same pid, which counts as another
    // launch.
    relaunched.launchDate = relaunched.launchDate->addSecs(-30);
    QVERIFY(!AppUsageScanner::terminate(relaunched));
    RunningAppItem other = itemFor(editor);
    // Same pid and launch date, but another identifier.
    other.bundleIdentifier = QStringLiteral("org.example.other");
    QVERIFY(!AppUsageScanner::terminate(other));

    QVERIFY(fake.quitRequests.isEmpty());
}

void TestRunningApps::terminateQuitsOrKillsAtOnce()
{
    AppTest::Child child;
    QVERIFY(child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
    // Either path is accepted because on systems where /bin links to /usr/bin the child's
    // executable may resolve to either.
    QVERIFY(AppTest::waitExe(child.pid(), QStringLiteral("/usr/bin/sleep")) || AppTest::waitExe(child.pid(), QStringLiteral("/bin/sleep")));
    FakeProvider fake;
    fake.apps = {appForChild(child.pid(), QStringLiteral("org.example.sleeper"))};
    ProviderScope scope(&fake);
    const RunningAppItem item = itemFor(fake.apps.first());

    // An accepted request is all: nothing else is sent.
    QVERIFY(AppUsageScanner::terminate(item));
    QCOMPARE(fake.quitRequests, QList<qint32>{child.pid()});
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());

    // A refused request while the pid runs another program: nothing sent.
    fake.acceptQuit = false;
    // With startTime off by one, the listed identity no longer matches the live process, so a
    // refused quit must not escalate to a kill.
    fake.apps.first().identity.startTime += 1;
    QVERIFY(!AppUsageScanner::terminate(item));
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());

    // A refused request: SIGKILL at once.
    fake.apps.first().identity = *Platform::processIdentity(child.pid());
    QVERIFY(AppUsageScanner::terminate(item));
    QVERIFY(child.waitEnded());
    QCOMPARE(child.process()->exitStatus(), QProcess::CrashExit);
}

// Three bundles show how activation policy is derived: plain Info gives regular, LSUIElement gives
// accessory, and LSBackgroundOnly "YES" gives prohibited. The name comes from CFBundleName and the
// icon is the bundle path itself.
void TestRunningApps::bundleApplicationsOfTheSystemProvider()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString bundle = home.filePath(QStringLiteral("Applications/Viewer.app"));
    AppTest::BundleShape shape;
    shape.binary = true;
    shape.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.viewer")},
                 {QStringLiteral("CFBundleName"), QStringLiteral("查看器")}};
    const QString exe = AppTest::makeBundle(bundle, shape, QStringLiteral("Viewer"));
    const QString agentBundle = home.filePath(QStringLiteral("Applications/Agent.app"));
    AppTest::BundleShape agentSpec;
    agentSpec.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.agent")},
                      {QStringLiteral("LSUIElement"), true}};
    const QString agentExe = AppTest::makeBundle(agentBundle, agentSpec, QStringLiteral("Agent"));
    const QString bgBundle = home.filePath(QStringLiteral("Applications/Helper.app"));
    AppTest::BundleShape bgSpec;
    bgSpec.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.helper")},
                   {QStringLiteral("LSBackgroundOnly"), QStringLiteral("YES")}};
    const QString bgExe = AppTest::makeBundle(bgBundle, bgSpec, QStringLiteral("Helper"));

    AppTest::Child viewer, agent, helper;
    QVERIFY(viewer.start(exe, {QStringLiteral("30")}));
    QVERIFY(agent.start(agentExe, {QStringLiteral("30")}));
    QVERIFY(helper.start(bgExe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(viewer.pid(), exe));
    QVERIFY(AppTest::waitExe(agent.pid(), agentExe));
    QVERIFY(AppTest::waitExe(helper.pid(), bgExe));

    const auto app = listed(viewer.pid());
    QVERIFY(app.has_value());
    QCOMPARE(app->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.viewer")));
    QCOMPARE(app->localizedName, std::optional<QString>(QStringLiteral("查看器")));
    QCOMPARE(app->bundlePath, std::optional<QString>(bundle));
    QCOMPARE(app->executablePath, std::optional<QString>(exe));
    QCOMPARE(app->icon, std::optional<QString>(bundle));
    QCOMPARE(app->activationPolicy, ActivationPolicy::regular);
    QVERIFY(app->launchDate.has_value());
    // The launch date is real, so it is only required to lie within a minute of now.
    QVERIFY(qAbs(app->launchDate->secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(listed(agent.pid())->activationPolicy, ActivationPolicy::accessory);
    QCOMPARE(listed(helper.pid())->activationPolicy, ActivationPolicy::prohibited);
    QCOMPARE(Platform::systemRunningApplications().find(viewer.pid())->bundleIdentifier, app->bundleIdentifier);
    // Several pids in one reading: each answer is its own pid's.
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    // The answers come back one per input pid, in input order; the -1 slot is empty and does not
    // shift the others.
    const auto found = Platform::systemRunningApplications().findEach({helper.pid(), -1, viewer.pid(), agent.pid()}, sessions);
    QCOMPARE(found.size(), 4);
    QCOMPARE(found.at(0)->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.helper")));
    QVERIFY(!found.at(1).has_value());
    QCOMPARE(found.at(2)->bundleIdentifier, app->bundleIdentifier);
    QCOMPARE(found.at(3)->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.agent")));

    // The engine lists the viewer and the agent, not the background helper.
    const AppUsageScanResult r = AppUsageScanner::scan();
    std::optional<RunningAppItem> item;
    bool agentListed = false, helperListed = false;
    for (const auto& i : r.items) {
        if (i.pid == viewer.pid())
            item = i;
        agentListed |= i.pid == agent.pid();
        helperListed |= i.pid == helper.pid();
    }
    QVERIFY(item.has_value());
    QVERIFY(agentListed);
    QVERIFY(!helperListed);
    QCOMPARE(item->name, QStringLiteral("查看器"));
    QVERIFY(item->canTerminate());

    // A stale item (another launch under the same pid) is refused; the
    // listed one quits with SIGTERM.
    RunningAppItem stale = *item;
    // One second off the listed launch date is enough to be treated as another launch under the
    // pid. It is refused and no signal is sent.
    stale.launchDate = stale.launchDate->addSecs(-1);
    QVERIFY(!AppUsageScanner::terminate(stale));
    QVERIFY(AppTest::untouched(viewer.pid()));
    QVERIFY(viewer.running());
    // The matching row ends the viewer. sleep does not handle SIGTERM, so it exits by the signal;
    // after that find has no such pid and ending the same row again fails.
    QVERIFY(AppUsageScanner::terminate(*item));
    QVERIFY(viewer.waitEnded());
    QCOMPARE(viewer.process()->exitStatus(), QProcess::CrashExit);
    QVERIFY(!Platform::systemRunningApplications().find(viewer.pid()).has_value());
    QVERIFY(!AppUsageScanner::terminate(*item));

    // Rows ended in one call: the gone viewer and a stale agent row get
    // nothing, the agent's own row quits it.
    std::optional<RunningAppItem> agentItem;
    for (const auto& i : r.items) {
        if (i.pid == agent.pid())
            agentItem = i;
    }
    QVERIFY(agentItem.has_value());
    RunningAppItem staleAgent = *agentItem;
    staleAgent.launchDate = staleAgent.launchDate->addSecs(-1);
    // One result per row, in row order. The viewer is gone and the agent row is stale, so both
    // give false; only the agent's own row ends it.
    QCOMPARE(AppUsageScanner::terminate(QList<RunningAppItem>{*item, staleAgent, *agentItem}),
             (QList<bool>{false, false, true}));
    QVERIFY(agent.waitEnded());
    QCOMPARE(agent.process()->exitStatus(), QProcess::CrashExit);
}

// Identifiers come from the entry file name without ".desktop"; Name[zh_CN] gives the shown name
// and Icon is kept as a name, not a path. Although the Exec asks for --flag and the child runs
// only "30", the Tool entry is the only one for that program, and it still names it.
void TestRunningApps::desktopEntryApplications()
{
    FixtureHome home;
    const QString tool = home.filePath(QStringLiteral("bin/tool"));
    const QString console = home.filePath(QStringLiteral("bin/console-tool"));
    QVERIFY(AppTest::copySleep(tool));
    QVERIFY(AppTest::copySleep(console));
    const QString apps = home.filePath(QStringLiteral(".local/share/applications"));
    AppTest::writeFile(apps + QStringLiteral("/org.example.Tool.desktop"),
                       desktopEntry(QStringLiteral("Tool"), QStringLiteral("\"%1\" --flag %U").arg(tool),
                                    QStringLiteral("Name[zh_CN]=工具\nIcon=org.example.tool"))
                           .toUtf8());
    AppTest::writeFile(apps + QStringLiteral("/org.example.Console.desktop"),
                       desktopEntry(QStringLiteral("Console"), console, QStringLiteral("Terminal=true")).toUtf8());

    AppTest::Child a, b;
    QVERIFY(a.start(tool, {QStringLiteral("30")}));
    QVERIFY(b.start(console, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(a.pid(), tool));
    QVERIFY(AppTest::waitExe(b.pid(), console));

    const auto app = listed(a.pid());
    QVERIFY(app.has_value());
    QCOMPARE(app->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.Tool")));
    QCOMPARE(app->localizedName, std::optional<QString>(QStringLiteral("工具")));
    QCOMPARE(app->icon, std::optional<QString>(QStringLiteral("org.example.tool")));
    QVERIFY(!app->bundlePath.has_value());
    QCOMPARE(app->identity, *Platform::processIdentity(a.pid()));
    // A program that runs in a terminal is not an application window.
    QVERIFY(!listed(b.pid()).has_value());
}

// Traced on the real entries: the plain process's arguments {20} begin neither "30" nor "30 5", so
// the argument-less mousepad entry names it. The settings process's {30} matches "30" but lacks
// the "5" of the page entry, so the settings entry wins.
void TestRunningApps::namedByTheirOwnEntry()
{
    // Three entries start one program (a text editor and its settings
    // window, mousepad and "mousepad --preferences"): a process is named by
    // the entry whose arguments begin its command line, the one that gives
    // the most of them; an entry whose arguments the process does not have
    // never wins over one without. The settings entry's file name sorts
    // first, as org.xfce.mousepad-settings does.
#ifndef Q_OS_LINUX
    QSKIP("desktop entries are a freedesktop matter");
#else
    FixtureHome home;
    const QString editor = home.filePath(QStringLiteral("bin/mousepad"));
    QVERIFY(AppTest::copySleep(editor));
    // The Exec lines name bare "mousepad"; putting the fixture's bin first on PATH makes them
    // resolve to the copied program.
    ScopedEnv path("PATH", QFile::encodeName(QFileInfo(editor).path()) + ':' + qgetenv("PATH"));
    const QString apps = home.filePath(QStringLiteral(".local/share/applications"));
    AppTest::writeFile(apps + QStringLiteral("/org.example.mousepad-settings.desktop"),
                       desktopEntry(QStringLiteral("Settings"), QStringLiteral("mousepad 30"),
                                    QStringLiteral("Name[zh_CN]=文本编辑器设置"))
                           .toUtf8());
    AppTest::writeFile(apps + QStringLiteral("/org.example.mousepad-settings-page.desktop"),
                       desktopEntry(QStringLiteral("Page"), QStringLiteral("mousepad 30 5")).toUtf8());
    AppTest::writeFile(apps + QStringLiteral("/org.example.mousepad.desktop"),
                       desktopEntry(QStringLiteral("Mousepad"), QStringLiteral("mousepad %U")).toUtf8());

    AppTest::Child plain, settings;
    QVERIFY(plain.start(editor, {QStringLiteral("20")}));
    QVERIFY(settings.start(editor, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(plain.pid(), editor));
    QVERIFY(AppTest::waitExe(settings.pid(), editor));
    const auto editorApp = listed(plain.pid());
    QVERIFY(editorApp.has_value());
    QCOMPARE(editorApp->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.mousepad")));
    QCOMPARE(editorApp->localizedName, std::optional<QString>(QStringLiteral("Mousepad")));
    const auto settingsApp = listed(settings.pid());
    QVERIFY(settingsApp.has_value());
    QCOMPARE(settingsApp->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.mousepad-settings")));
    QCOMPARE(settingsApp->localizedName, std::optional<QString>(QStringLiteral("文本编辑器设置")));
    QCOMPARE(Platform::systemRunningApplications().find(plain.pid())->localizedName, editorApp->localizedName);

    // The choice among entries on its own: ties keep the index's order.
    using Platform::DesktopApps::DesktopEntry;
    const auto entry = [](const char* id, QStringList args) {
        DesktopEntry e;
        e.id = QString::fromLatin1(id);
        e.execArguments = std::move(args);
        return e;
    };
    const QList<DesktopEntry> entries{entry("extra", {QStringLiteral("--x"), QStringLiteral("--y")}),
                                      entry("one", {QStringLiteral("--x")}), entry("none", {}),
                                      entry("none-too", {})};
    const auto chosen = [&entries](const QStringList& args) {
        return Platform::DesktopApps::entryForArguments(entries, args)->id;
    };
    // Nothing begins an empty command line, so "none" and "none-too" tie and the first in index
    // order is chosen.
    QCOMPARE(chosen({}), QStringLiteral("none"));
    QCOMPARE(chosen({QStringLiteral("--x")}), QStringLiteral("one"));
    QCOMPARE(chosen({QStringLiteral("--x"), QStringLiteral("--y"), QStringLiteral("f")}), QStringLiteral("extra"));
    // --y alone does not begin with --x, so neither "extra" nor "one" matches and "none" wins.
    QCOMPARE(chosen({QStringLiteral("--y")}), QStringLiteral("none"));
    // --x matches "one"; "extra" needs --y in second place but finds --z.
    QCOMPARE(chosen({QStringLiteral("--x"), QStringLiteral("--z")}), QStringLiteral("one"));
    const QList<DesktopEntry> onlyExtra{entry("a", {QStringLiteral("--a"), QStringLiteral("--b")}),
                                        entry("b", {QStringLiteral("--b")})};
    // When every entry asks for arguments the process lacks, the one asking fewest is chosen ("b",
    // with one against two), not the first.
    QCOMPARE(Platform::DesktopApps::entryForArguments(onlyExtra, {})->id, QStringLiteral("b"));
    // An empty index gives no entry at all.
    QVERIFY(!Platform::DesktopApps::entryForArguments({}, {}));
#endif
}

void TestRunningApps::launcherHints()
{
    FixtureHome home;
    const QString entry = home.filePath(QStringLiteral(".local/share/applications/sub/org.example.Hinted.desktop"));
    AppTest::writeFile(entry, desktopEntry(QStringLiteral("Hinted"), QStringLiteral("hinted-app")).toUtf8());
    const QString worker = home.filePath(QStringLiteral("bin/worker"));
    QVERIFY(AppTest::copySleep(worker));
    QList<qint32> toEnd;
    // Only pids still running the worker are killed, so a pid reused by another program by then is
    // spared.
    auto endAll = qScopeGuard([&] {
        for (qint32 pid : toEnd) {
            if (AppTest::exeOf(pid) == worker)
                ::kill(pid, SIGKILL);
        }
    });

    // An entry whose Exec is a shell script: the program the script starts
    // is the application, not the shell that runs the script.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launch hint names an entry in a subfolder. Its identifier joins the subfolder to the
    // file name with a dash, as freedesktop desktop-file ids do: "sub-org.example.Hinted".
    env.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), entry);
    AppTest::Child shell;
    // $0 is the worker. The shell starts it in the background and waits, so the shell stays alive
    // as its parent while the worker is checked.
    QVERIFY(shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" 30 & wait"), worker}, env));
    QList<qint32> kids;
    QVERIFY(AppTest::waitFor([&] {
        kids = childrenOf(shell.pid());
        return kids.size() == 1 && AppTest::exeOf(kids.first()) == worker;
    }));
    toEnd += kids;
    const auto app = listed(kids.first());
    QVERIFY(app.has_value());
    QCOMPARE(app->bundleIdentifier, std::optional<QString>(QStringLiteral("sub-org.example.Hinted")));
    QCOMPARE(app->localizedName, std::optional<QString>(QStringLiteral("Hinted")));
    // The shell holds the same hint but is not listed; only the program it started is, both by
    // list() and by find().
    QVERIFY(!listed(shell.pid()).has_value());
    QVERIFY(Platform::systemRunningApplications().find(kids.first()).has_value());
    QVERIFY(!Platform::systemRunningApplications().find(shell.pid()).has_value());

    // The script has ended: the program it left running carries the launch
    // pid of the gone shell (GIO_LAUNCHED_DESKTOP_FILE_PID) and is still found.
    const QString pidFile = home.filePath(QStringLiteral("orphan.pid"));
    AppTest::Child script;
    // The script exports its own pid as GIO_LAUNCHED_DESKTOP_FILE_PID, writes the worker's pid to
    // the file and exits, leaving the worker without its launcher.
    QVERIFY(script.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID=$$ \"$0\" 30 & echo $! > \"$1\""), worker,
                          pidFile},
                         env));
    QVERIFY(script.waitEnded(5000));
    qint32 orphan = 0;
    // The pid file may not hold a pid yet, or the pid may not yet be running the worker; polling
    // covers both.
    QVERIFY(AppTest::waitFor([&] {
        QFile f(pidFile);
        orphan = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
        return orphan > 0 && AppTest::exeOf(orphan) == worker;
    }));
    toEnd.append(orphan);
    const auto left = listed(orphan);
    QVERIFY(left.has_value());
    QCOMPARE(left->bundleIdentifier, std::optional<QString>(QStringLiteral("sub-org.example.Hinted")));

    // A program started by the application (same launch) is not one: only
    // the topmost program of a launch is.
    const QString term = home.filePath(QStringLiteral("bin/term"));
    // A copy of sh at another path, so its executable is not /bin/sh. In the assertions that
    // follow it is listed as the launch's topmost program, while the worker it starts under the
    // same hint is not.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), term));
    QFile::setPermissions(term, QFile::permissions(term) | QFileDevice::ExeOwner);
    AppTest::Child terminal;
    QVERIFY(terminal.start(term, {QStringLiteral("-c"), QStringLiteral("\"$0\" 30 & wait"), worker}, env));
    QList<qint32> inner;
    QVERIFY(AppTest::waitFor([&] {
        inner = childrenOf(terminal.pid());
        return inner.size() == 1 && AppTest::exeOf(inner.first()) == worker;
    }));
    toEnd += inner;
    QVERIFY(listed(terminal.pid()).has_value());
    QVERIFY(!listed(inner.first()).has_value());
}

QTEST_GUILESS_MAIN(TestRunningApps)
#include "tst_running_apps.moc"
