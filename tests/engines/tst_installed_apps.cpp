// The installed-applications engine on real bundles of a fixture home and a
// redirected system root: the listing, the checks before a move, and
// quitting a running bundle (a copy of /bin/sleep) before it is moved.

#include "app_test_support.h"
#include "platform/EntryMeasure.h"
#include "support/FixtureHome.h"
#include "support/MacLayout.h"

#include "engines/InstalledAppScanner.h"
#include "platform/Platform.h"
#include "platform/Processes.h"
#include "platform/Trash.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

AppTest::BundleShape shape(std::optional<QString> id, qint64 payload, bool binary = false)
{
    AppTest::BundleShape s;
    if (id)
        s.info.insert(QStringLiteral("CFBundleIdentifier"), *id);
    s.payloadBytes = payload;
    s.binary = binary;
    return s;
}

// A fixture home with a system root of its own; undone on destruction.
struct Fixture {
    FixtureHome home;
    QString root;
    QString apps;       // <root>/Applications
    QString userApps;   // ~/Applications
    QString systemApps; // <root>/System/Applications

    Fixture()
    {
        root = home.makeDir(QStringLiteral("root"));
        apps = root + QStringLiteral("/Applications");
        userApps = home.filePath(QStringLiteral("Applications"));
        systemApps = root + QStringLiteral("/System/Applications");
        Platform::setSystemRootForTesting(root);
        Platform::setOwnBundlePathForTesting(apps + QStringLiteral("/Sweepbarrow.app"));
    }
    ~Fixture()
    {
        Platform::setSystemRootForTesting(std::nullopt);
        Platform::setOwnBundlePathForTesting(std::nullopt);
    }
    QString bundle(const QString& folder, const QString& name, const AppTest::BundleShape& s,
                   const QString& executable = QString())
    {
        const QString path = folder + QLatin1Char('/') + name;
        AppTest::makeBundle(path, s, executable);
        return path;
    }
};

const InstalledApp* findApp(const InstalledAppScanResult& r, const QString& name)
{
    for (const InstalledApp& a : r.items) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

bool present(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

class TestInstalledApps : public QObject {
    Q_OBJECT

private slots:
    void roots();
    void scanListsBundlesOfTheThreeRoots();
    void unreadableRootsAreCounted();
    void runningBundlesAreMarked();
    void batchLimits();
    void refusals_data();
    void refusals();
    void movesAndMeasures();
    void runningApplicationIsQuitThenMoved();
    void applicationThatWillNotQuitStays();
    void movingACopyLeavesTheOtherCopyRunning();
    void aLinkPutInPlaceOfTheListedAppQuitsNothing_data();
    void aLinkPutInPlaceOfTheListedAppQuitsNothing();
    void aZombieOfTheAppIsNoRunningApp_data();
    void aZombieOfTheAppIsNoRunningApp();
    void aBundleHoldingAProtectedPlaceStaysRunning_data();
    void aBundleHoldingAProtectedPlaceStaysRunning();
};

void TestInstalledApps::roots()
{
    Fixture f;
    QCOMPARE(InstalledAppScanner::searchRoots(), (QStringList{f.apps, f.userApps, f.systemApps}));
    QVERIFY(InstalledAppScanner::isProtectedPath(QStringLiteral("/System/Applications/Calculator.app")));
    QVERIFY(InstalledAppScanner::isProtectedPath(f.systemApps + QStringLiteral("/Calc.app")));
    QVERIFY(!InstalledAppScanner::isProtectedPath(f.apps + QStringLiteral("/Calc.app")));
    QVERIFY(InstalledAppScanner::isAllowedDeleteRoot(f.apps + QStringLiteral("/X.app")));
    QVERIFY(InstalledAppScanner::isAllowedDeleteRoot(f.userApps + QStringLiteral("/X.app")));
    QVERIFY(!InstalledAppScanner::isAllowedDeleteRoot(f.apps));
    QVERIFY(!InstalledAppScanner::isAllowedDeleteRoot(f.apps + QStringLiteral("Extra/X.app")));
    QVERIFY(!InstalledAppScanner::isAllowedDeleteRoot(f.home.filePath(QStringLiteral("Documents/X.app"))));
    QCOMPARE(InstalledAppScanner::maxBatch, 10);
}

void TestInstalledApps::scanListsBundlesOfTheThreeRoots()
{
    Fixture f;
    f.bundle(f.apps, QStringLiteral("Big.app"), shape(QStringLiteral("org.example.big"), 9000));
    f.bundle(f.apps, QStringLiteral("Safari.app"), shape(QStringLiteral("com.apple.Safari"), 1000, true));
    f.bundle(f.apps, QStringLiteral("UPPER.APP"), shape(std::nullopt, 3000));
    f.bundle(f.apps, QStringLiteral("Tool.bundle"), shape(std::nullopt, 100));
    f.bundle(f.apps, QStringLiteral(".Hidden.app"), shape(std::nullopt, 50));
    f.bundle(f.apps, QStringLiteral("Sweepbarrow.app"), shape(QStringLiteral("org.sweepbarrow"), 10));
    f.home.makeFile(QStringLiteral("root/Applications/fake.app"), 5000);
    f.home.makeFile(QStringLiteral("root/Applications/Folder/payload"), 5000);
    f.bundle(f.userApps, QStringLiteral("Mine.app"), shape(std::nullopt, 3000));
    f.bundle(f.systemApps, QStringLiteral("Calc.app"), shape(QStringLiteral("org.example.calc"), 2000));

    const InstalledAppScanResult r = InstalledAppScanner::scan();
    QStringList names;
    for (const InstalledApp& a : r.items)
        names << a.name;
    // Largest first (an Info.plist adds its own bytes); the two equal sizes
    // keep root order (/Applications before ~/Applications).
    QCOMPARE(names, (QStringList{QStringLiteral("Big.app"), QStringLiteral("UPPER.APP"), QStringLiteral("Mine.app"),
                                 QStringLiteral("Calc.app"), QStringLiteral("Safari.app"), QStringLiteral("Sweepbarrow.app"),
                                 QStringLiteral("Tool.bundle"), QStringLiteral(".Hidden.app")}));

    qint64 total = 0;
    for (const InstalledApp& a : r.items) {
        QCOMPARE(a.size, Platform::dirSize(a.path));
        QCOMPARE(a.icon, std::optional<QString>(a.path));
        QVERIFY(!a.isRunning);
        total += a.size;
    }
    QCOMPARE(r.count, 8);
    QCOMPARE(r.totalBytes, total);
    QCOMPARE(r.runningCount, 0);
    QCOMPARE(r.protectedCount, 3);
    QCOMPARE(r.deletableCount(), 5);
    QCOMPARE(r.permissionErrors, 0);

    const InstalledApp* big = findApp(r, QStringLiteral("Big.app"));
    QCOMPARE(big->path, f.apps + QStringLiteral("/Big.app"));
    QCOMPARE(big->bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.big")));
    QVERIFY(!big->isProtected);
    QCOMPARE(findApp(r, QStringLiteral("Safari.app"))->bundleIdentifier,
             std::optional<QString>(QStringLiteral("com.apple.Safari")));
    QVERIFY(findApp(r, QStringLiteral("Safari.app"))->isProtected);
    QVERIFY(findApp(r, QStringLiteral("Calc.app"))->isProtected);
    QVERIFY(findApp(r, QStringLiteral("Sweepbarrow.app"))->isProtected);
    QCOMPARE(findApp(r, QStringLiteral("Sweepbarrow.app"))->statusText(), std::optional<QString>(QStringLiteral(" 系统")));
    QVERIFY(!findApp(r, QStringLiteral("UPPER.APP"))->bundleIdentifier.has_value());
    QCOMPARE(findApp(r, QStringLiteral("Mine.app"))->path, f.userApps + QStringLiteral("/Mine.app"));
}

void TestInstalledApps::unreadableRootsAreCounted()
{
    Fixture f;
    // On Linux a missing application folder is simply empty.
    QCOMPARE(InstalledAppScanner::scan().permissionErrors, 0);
    SweepTest::MacLayout mac;
    QCOMPARE(InstalledAppScanner::scan().permissionErrors, 3);
    f.bundle(f.apps, QStringLiteral("A.app"), shape(std::nullopt, 10));
    const InstalledAppScanResult r = InstalledAppScanner::scan();
    QCOMPARE(r.permissionErrors, 2);
    QCOMPARE(r.count, 1);
    QDir().mkpath(f.userApps);
    QDir().mkpath(f.systemApps);
    QCOMPARE(InstalledAppScanner::scan().permissionErrors, 0);
}

void TestInstalledApps::runningBundlesAreMarked()
{
    Fixture f;
    const QString viewer = f.bundle(f.apps, QStringLiteral("Viewer.app"), shape(QStringLiteral("org.example.viewer"), 10),
                                    QStringLiteral("Viewer"));
    // Another copy with the same identifier, of which nothing runs; and a
    // copy that runs, under another name, from a link to its folder.
    f.bundle(f.userApps, QStringLiteral("Viewer Copy.app"), shape(QStringLiteral("org.example.viewer"), 10));
    const QString linked = f.bundle(f.home.makeDir(QStringLiteral("elsewhere")), QStringLiteral("Linked.app"),
                                    shape(QStringLiteral("org.example.viewer"), 10), QStringLiteral("Viewer"));
    f.home.makeSymlink(linked, QStringLiteral("Applications/Linked.app"));
    f.bundle(f.userApps, QStringLiteral("Idle.app"), shape(QStringLiteral("org.example.idle"), 10), QStringLiteral("Idle"));
    AppTest::Child child;
    QVERIFY(child.start(viewer + QStringLiteral("/Contents/MacOS/Viewer"), {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), viewer + QStringLiteral("/Contents/MacOS/Viewer")));

    InstalledAppScanResult r = InstalledAppScanner::scan();
    QVERIFY(findApp(r, QStringLiteral("Viewer.app"))->isRunning);
    QCOMPARE(findApp(r, QStringLiteral("Viewer.app"))->statusText(), std::optional<QString>(QStringLiteral(" 运行中")));
    // Running is what the move would quit: the process of this bundle,
    // not another copy with the same identifier.
    QVERIFY(!findApp(r, QStringLiteral("Viewer Copy.app"))->isRunning);
    QCOMPARE(findApp(r, QStringLiteral("Viewer Copy.app"))->statusText(), std::nullopt);
    QVERIFY(!findApp(r, QStringLiteral("Linked.app"))->isRunning);
    QVERIFY(!findApp(r, QStringLiteral("Idle.app"))->isRunning);
    QCOMPARE(r.runningCount, 1);

    // The linked bundle runs from its real folder: it is this bundle.
    AppTest::Child linkedChild;
    const QString linkedExe = linked + QStringLiteral("/Contents/MacOS/Viewer");
    QVERIFY(linkedChild.start(linkedExe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(linkedChild.pid(), linkedExe));
    r = InstalledAppScanner::scan();
    QVERIFY(findApp(r, QStringLiteral("Linked.app"))->isRunning);
    QVERIFY(!findApp(r, QStringLiteral("Viewer Copy.app"))->isRunning);
    QCOMPARE(r.runningCount, 2);
}

void TestInstalledApps::batchLimits()
{
    Fixture f;
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << f.bundle(f.userApps, QStringLiteral("App%1.app").arg(i), shape(std::nullopt, 10));
    try {
        InstalledAppScanner::moveToTrash(paths);
        QFAIL("eleven paths must be refused");
    } catch (const InstalledAppServiceError& e) {
        QCOMPARE(e.errorCase(), InstalledAppServiceError::Case::batchTooLarge);
        QCOMPARE(e.description(), QStringLiteral("单批移入上限 10 个程序，当前 11 个"));
    }
    for (const QString& p : paths)
        QVERIFY(present(p));
    try {
        InstalledAppScanner::moveToTrash({});
        QFAIL("an empty list must be refused");
    } catch (const InstalledAppServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("文件不存在：空路径列表"));
    }
    const auto out = InstalledAppScanner::moveToTrash(paths.mid(0, 10));
    QCOMPARE(out.results.size(), 10);
    for (const ReportItem& item : out.results)
        QVERIFY2(item.ok, qPrintable(item.error.value_or(QString())));
    QVERIFY(present(paths.last()));
}

void TestInstalledApps::refusals_data()
{
    // {apps} = <root>/Applications, {user} = ~/Applications, {home} = the
    // fixture home, {sys} = <root>/System/Applications.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "文件不存在：";
    QTest::newRow("outside the roots") << "{home}/Documents/Doc.app" << "路径不在可删除的应用目录内：";
    QTest::newRow("climbs out with ..") << "{apps}/../Documents/Doc.app" << "路径不在可删除的应用目录内：";
    QTest::newRow("the root itself") << "{apps}" << "路径不在可删除的应用目录内：";
    QTest::newRow("system applications") << "{sys}/Calc.app" << "路径不在可删除的应用目录内：";
    QTest::newRow("a link leading outside") << "{user}/Linked/Victim.app" << "路径不在可删除的应用目录内：";
    QTest::newRow("own bundle") << "{apps}/Sweepbarrow.app" << "系统程序受保护，禁止删除：";
    QTest::newRow("system identifier") << "{apps}/Safari.app" << "系统程序受保护，禁止删除：";
    QTest::newRow("missing") << "{apps}/Gone.app" << "文件不存在：";
    QTest::newRow("a file") << "{apps}/fake.app" << "文件不存在：";
}

void TestInstalledApps::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    Fixture f;
    f.home.makeFile(QStringLiteral("root/Documents/Doc.app/Contents/payload"), 10);
    f.home.makeFile(QStringLiteral("Documents/Doc.app/Contents/payload"), 10);
    f.bundle(f.systemApps, QStringLiteral("Calc.app"), shape(std::nullopt, 10));
    f.bundle(f.apps, QStringLiteral("Sweepbarrow.app"), shape(std::nullopt, 10));
    f.bundle(f.apps, QStringLiteral("Safari.app"), shape(QStringLiteral("com.apple.Safari"), 10, true));
    f.home.makeFile(QStringLiteral("root/Applications/fake.app"), 10);
    f.bundle(f.home.filePath(QStringLiteral("outside")), QStringLiteral("Victim.app"), shape(std::nullopt, 10));
    QDir().mkpath(f.userApps);
    f.home.makeSymlink(f.home.filePath(QStringLiteral("outside")), QStringLiteral("Applications/Linked"));

    path.replace(QLatin1String("{apps}"), f.apps)
        .replace(QLatin1String("{user}"), f.userApps)
        .replace(QLatin1String("{sys}"), f.systemApps)
        .replace(QLatin1String("{home}"), f.home.path());
    const bool existed = present(path);
    const auto out = InstalledAppScanner::moveToTrash({path});
    QCOMPARE(out.results.size(), 1);
    const ReportItem& item = out.results.first();
    QCOMPARE(item.path, path);
    QVERIFY(!item.ok);
    QCOMPARE(item.size, 0);
    QCOMPARE(item.error, std::optional<QString>(message + path));
    QCOMPARE(out.freed, 0);
    QCOMPARE(present(path), existed);
    QVERIFY(present(f.home.filePath(QStringLiteral("outside/Victim.app"))));
}

void TestInstalledApps::movesAndMeasures()
{
    Fixture f;
    const QString a = f.bundle(f.apps, QStringLiteral("A.app"), shape(QStringLiteral("org.example.a"), 4000, true),
                               QStringLiteral("A"));
    const QString b = f.bundle(f.userApps, QStringLiteral("B.app"), shape(std::nullopt, 1500));
    const qint64 sizeA = Platform::dirSize(a);
    const qint64 sizeB = Platform::dirSize(b);
    // The caller's spelling is kept in the report; the path is standardised
    // before it is checked and moved.
    const QString spelledB = f.userApps + QStringLiteral("//B.app/");
    const auto out = InstalledAppScanner::moveToTrash({a, spelledB, a});
    QCOMPARE(out.results.size(), 3);
    QVERIFY(out.results[0].ok);
    QCOMPARE(out.results[0].size, sizeA);
    QVERIFY(!out.results[0].error.has_value());
    QVERIFY(out.results[1].ok);
    QCOMPARE(out.results[1].path, spelledB);
    QCOMPARE(out.results[1].size, sizeB);
    // The same bundle twice: the second is gone by then.
    QVERIFY(!out.results[2].ok);
    QCOMPARE(out.results[2].error, std::optional<QString>(QStringLiteral("文件不存在：") + a));
    QCOMPARE(out.freed, sizeA + sizeB);
    QVERIFY(!present(a));
    QVERIFY(!present(b));
    QVERIFY(present(Platform::trashFilesPath() + QStringLiteral("/A.app/Contents/Info.plist")));
    QVERIFY(present(Platform::trashFilesPath() + QStringLiteral("/B.app")));
}

void TestInstalledApps::runningApplicationIsQuitThenMoved()
{
    Fixture f;
    const QString bundle = f.bundle(f.userApps, QStringLiteral("Player.app"), shape(QStringLiteral("org.example.player"), 100),
                                    QStringLiteral("Player"));
    const QString exe = bundle + QStringLiteral("/Contents/MacOS/Player");
    AppTest::Child child;
    QVERIFY(child.start(exe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), exe));

    QElapsedTimer t;
    t.start();
    const auto out = InstalledAppScanner::moveToTrash({bundle});
    QVERIFY2(out.results.first().ok, qPrintable(out.results.first().error.value_or(QString())));
    // It ended on the first (polite) request, well within the first wait.
    QVERIFY(t.elapsed() < 2500);
    QVERIFY(child.waitEnded());
    QCOMPARE(child.process()->exitStatus(), QProcess::CrashExit);
    QVERIFY(!present(bundle));
}

void TestInstalledApps::applicationThatWillNotQuitStays()
{
    Fixture f;
    const QString bundle = f.bundle(f.userApps, QStringLiteral("Stubborn.app"), shape(QStringLiteral("org.example.stubborn"), 100),
                                    QStringLiteral("Stubborn"));
    const QString exe = bundle + QStringLiteral("/Contents/MacOS/Stubborn");
    AppTest::Child child;
    QVERIFY(child.startIgnoringTerm(exe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), exe));

    QElapsedTimer t;
    t.start();
    const auto out = InstalledAppScanner::moveToTrash({bundle});
    // The polite request, a wait, SIGTERM, another wait; never SIGKILL.
    QVERIFY(t.elapsed() >= 4800);
    QCOMPARE(out.results.first().error,
             std::optional<QString>(QStringLiteral("程序正在运行，请先退出再删除：") + bundle));
    QVERIFY(present(exe));
    QVERIFY(child.running());
}

void TestInstalledApps::movingACopyLeavesTheOtherCopyRunning()
{
    // Two bundles with one identifier: the copy does not run (only the
    // other bundle's process has the identifier), and moving it must not
    // end the other bundle's process, which the user never ticked.
    Fixture f;
    const QString viewer = f.bundle(f.apps, QStringLiteral("Viewer.app"), shape(QStringLiteral("org.example.viewer"), 10),
                                    QStringLiteral("Viewer"));
    const QString copy = f.bundle(f.userApps, QStringLiteral("Viewer Copy.app"), shape(QStringLiteral("org.example.viewer"), 10),
                                  QStringLiteral("Viewer"));
    const QString exe = viewer + QStringLiteral("/Contents/MacOS/Viewer");
    AppTest::Child child;
    QVERIFY(child.start(exe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), exe));
    QVERIFY(!findApp(InstalledAppScanner::scan(), QStringLiteral("Viewer Copy.app"))->isRunning);

    const auto out = InstalledAppScanner::moveToTrash({copy});
    QVERIFY2(out.results.first().ok, qPrintable(out.results.first().error.value_or(QString())));
    QVERIFY(!present(copy));
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());
    QVERIFY(present(exe));
}

void TestInstalledApps::aLinkPutInPlaceOfTheListedAppQuitsNothing_data()
{
    QTest::addColumn<bool>("appImage");
    QTest::newRow("bundle") << false;
    QTest::newRow("AppImage") << true;
}

void TestInstalledApps::aLinkPutInPlaceOfTheListedAppQuitsNothing()
{
    // The user ticks an application that does not run; before the move,
    // it is replaced by a link to another one that does. The move must
    // neither quit the running one nor move anything.
    QFETCH(bool, appImage);
    Fixture f;
    QString ticked, running, exe;
    if (appImage) {
        ticked = f.userApps + QStringLiteral("/Idle.AppImage");
        running = f.userApps + QStringLiteral("/Busy.AppImage");
        QVERIFY(AppTest::copySleep(ticked));
        QVERIFY(AppTest::copySleep(running));
        exe = running;
    } else {
        ticked = f.bundle(f.userApps, QStringLiteral("Idle.app"), shape(QStringLiteral("org.example.idle"), 10),
                          QStringLiteral("Idle"));
        running = f.bundle(f.userApps, QStringLiteral("Busy.app"), shape(QStringLiteral("org.example.busy"), 10),
                           QStringLiteral("Busy"));
        exe = running + QStringLiteral("/Contents/MacOS/Busy");
    }
    AppTest::Child child;
    QVERIFY(child.start(exe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), exe));
    const InstalledAppScanResult r = InstalledAppScanner::scan();
    const auto listedIt = std::find_if(r.items.begin(), r.items.end(),
                                       [&](const InstalledApp& a) { return a.path == ticked; });
    QVERIFY(listedIt != r.items.end());
    QVERIFY(!listedIt->isRunning);

    QVERIFY(appImage ? QFile::remove(ticked) : QDir(ticked).removeRecursively());
    QVERIFY(QFile::link(running, ticked));
    const auto out = InstalledAppScanner::moveToTrash({ticked}, AsListed::of(r.roots, QList<InstalledApp>{*listedIt}));
    QVERIFY(!out.results.first().ok);
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());
    QVERIFY(QFileInfo(ticked).isSymLink());
    QVERIFY(present(exe));
}

void TestInstalledApps::aZombieOfTheAppIsNoRunningApp_data()
{
    QTest::addColumn<bool>("appImage");
    QTest::newRow("bundle") << false;
    QTest::newRow("AppImage") << true;
}

void TestInstalledApps::aZombieOfTheAppIsNoRunningApp()
{
    // The application's process has ended but its parent never collected
    // it: nothing of it runs any more, so the move neither waits on it nor
    // signals anything, and the parent is left alone.
    QFETCH(bool, appImage);
    Fixture f;
    QString path, exe;
    if (appImage) {
        path = f.userApps + QStringLiteral("/Ended.AppImage");
        QVERIFY(AppTest::copySleep(path));
        exe = path;
    } else {
        path = f.bundle(f.userApps, QStringLiteral("Ended.app"), shape(QStringLiteral("org.example.ended"), 10),
                        QStringLiteral("Ended"));
        exe = path + QStringLiteral("/Contents/MacOS/Ended");
    }
    const QString pidFile = f.home.filePath(QStringLiteral("zombie.pid"));
    AppTest::Child parent;
    QVERIFY(parent.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("\"$0\" 30 & echo $! > \"$1\"; exec /bin/sleep 60"), exe,
                          pidFile}));
    qint32 zombie = 0;
    QVERIFY(AppTest::waitFor([&] {
        QFile file(pidFile);
        zombie = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
        return zombie > 0 && AppTest::exeOf(zombie) == exe;
    }));
    QCOMPARE(::kill(zombie, SIGKILL), 0);
    QVERIFY(AppTest::waitFor([&] { return Platform::processHasEnded(zombie); }));

    QElapsedTimer t;
    t.start();
    const auto out = InstalledAppScanner::moveToTrash({path});
    QVERIFY2(out.results.first().ok, qPrintable(out.results.first().error.value_or(QString())));
    QVERIFY(t.elapsed() < 2500);
    QVERIFY(!present(path));
    QVERIFY(parent.running());
}

void TestInstalledApps::aBundleHoldingAProtectedPlaceStaysRunning_data()
{
    QTest::addColumn<bool>("appsIsLink");       // ~/Applications a link to ~/apps
    QTest::addColumn<QString>("inside");        // below the bundle: the place kept
    QTest::addColumn<QString>("protectedLink"); // below home; empty for none
    QTest::addColumn<QString>("target");        // the link as written; "~/" for the fixture home
    QTest::addColumn<QByteArray>("userDirs");   // user-dirs.dirs; empty for none
    QTest::addColumn<QString>("refusal");       // the move's line, before the path
    const QString holds = QStringLiteral("其中有受保护的文件夹，不能移入回收站：");
    QTest::newRow("~/.ssh to a folder deep in the bundle")
        << false << "Contents/keys" << ".ssh" << "~/Applications/Tool.app/Contents/keys" << QByteArray() << holds;
    // The bundle is the protected folder's real place: it lies in a
    // protected folder, which the check of where it lies refuses first.
    QTest::newRow("~/.gnupg, a relative link, to the bundle itself")
        << false << "" << ".gnupg" << "Applications/Tool.app" << QByteArray()
        << QStringLiteral("路径不在可删除的应用目录内：");
    QTest::newRow("~/.ssh to the bundle's real folder, through a linked Applications")
        << true << "Contents/keys" << ".ssh" << "~/apps/Tool.app/Contents/keys" << QByteArray() << holds;
    QTest::newRow("the music folder inside the bundle")
        << false << "Contents/Music" << "" << ""
        << QByteArray("XDG_MUSIC_DIR=\"$HOME/Applications/Tool.app/Contents/Music\"\n") << holds;
}

void TestInstalledApps::aBundleHoldingAProtectedPlaceStaysRunning()
{
    // A dotfile manager's link (or the desktop's music folder) puts a kept
    // folder inside an application bundle. The scan shows the bundle
    // protected; its move is refused before anything is quit, so the
    // running application is never ended for a move that cannot happen.
    QFETCH(bool, appsIsLink);
    QFETCH(QString, inside);
    QFETCH(QString, protectedLink);
    QFETCH(QString, target);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, refusal);
    Fixture f;
    if (appsIsLink)
        f.home.makeSymlink(f.home.makeDir(QStringLiteral("apps")), QStringLiteral("Applications"));
    const QString bundle = f.bundle(f.userApps, QStringLiteral("Tool.app"), shape(QStringLiteral("org.example.tool"), 100),
                                    QStringLiteral("Tool"));
    f.bundle(f.userApps, QStringLiteral("Other.app"), shape(QStringLiteral("org.example.other"), 100));
    const QString realBundle = appsIsLink ? f.home.filePath(QStringLiteral("apps/Tool.app")) : bundle;
    const QString kept = inside.isEmpty() ? realBundle : realBundle + QLatin1Char('/') + inside;
    const QByteArray secret = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    const QString key = f.home.makeFileWithContent(kept.mid(f.home.path().size() + 1) + QStringLiteral("/id_ed25519"), secret);
    QVERIFY(!key.isEmpty());
    if (!protectedLink.isEmpty()) {
        const QString written = target.startsWith(QLatin1String("~/")) ? f.home.filePath(target.mid(2)) : target;
        QCOMPARE(::symlink(QFile::encodeName(written).constData(),
                           QFile::encodeName(f.home.filePath(protectedLink)).constData()),
                 0);
        QVERIFY(QFileInfo::exists(f.home.filePath(protectedLink) + QStringLiteral("/id_ed25519")));
    }
    if (!userDirs.isEmpty())
        QVERIFY(!f.home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"), userDirs).isEmpty());

    const QString exe = realBundle + QStringLiteral("/Contents/MacOS/Tool");
    AppTest::Child child;
    QVERIFY(child.startHoldingTerm(exe, {QStringLiteral("30")}));
    QVERIFY(AppTest::waitExe(child.pid(), exe));

    const InstalledAppScanResult r = InstalledAppScanner::scan();
    const InstalledApp* tool = findApp(r, QStringLiteral("Tool.app"));
    QVERIFY(tool);
    QVERIFY(tool->isRunning);
    QVERIFY(tool->isProtected);
    QVERIFY(tool->holdsProtectedPlace);
    QVERIFY(!tool->canDelete());
    QCOMPARE(tool->statusText(), std::optional<QString>(QStringLiteral(" 受保护")));
    QVERIFY(findApp(r, QStringLiteral("Other.app"))->canDelete());
    QCOMPARE(r.deletableCount(), 1);

    // Moved as listed, and without the listing: refused either way, and
    // the application was sent nothing.
    const auto listed = InstalledAppScanner::moveToTrash({bundle}, AsListed::of(r.roots, QList<InstalledApp>{*tool}));
    QCOMPARE(listed.results.first().error, std::optional<QString>(refusal + bundle));
    QVERIFY(AppTest::untouched(child.pid()));
    const auto unlisted = InstalledAppScanner::moveToTrash({bundle});
    QCOMPARE(unlisted.results.first().error, std::optional<QString>(refusal + bundle));
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());
    QVERIFY(present(exe));
    QCOMPARE(QFileInfo(key).size(), secret.size());
    QVERIFY(!present(Platform::trashFilesPath() + QStringLiteral("/Tool.app")));
}

QTEST_GUILESS_MAIN(TestInstalledApps)
#include "tst_installed_apps.moc"
