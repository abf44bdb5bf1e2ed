// Moves racing against changes of the folders on their path, and process
// lists racing against processes that end or change program. A folder on
// the way to an item may be swapped for a link at any moment between a
// scan and its move, or during it: nothing outside the home folder (nor a
// protected folder inside it) may move, and each line of the report must
// say what really happened.

#include "engines/AutostartScanner.h"
#include "engines/CacheScanner.h"
#include "engines/DuplicateScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/MonitorService.h"
#include "engines/PrivacyService.h"
#include "engines/ResidualScanner.h"
#include "engines/TrashService.h"
#include "move_world.h"
#include "signal_probe.h"
#include "platform/DesktopAutostart.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::lexists;
using TestFiles::readAll;
using TestFiles::writeFile;

struct Line {
    bool ok = false;
    QString error;
};

// One path through one engine's move (or removal), as a report line.
Line moveWith(const QString& engine, const QString& path)
{
    const auto first = [](const BatchMoveResult& r) {
        return Line{r.results.first().ok, r.results.first().error.value_or(QString())};
    };
    if (engine == QStringLiteral("file"))
        return first(LargeFileScanner::moveToTrash({path}));
    if (engine == QStringLiteral("installer"))
        return first(InstallerScanner::moveToTrash({path}));
    if (engine == QStringLiteral("folder"))
        return first(LargeFolderScanner::moveToTrash({path}));
    if (engine == QStringLiteral("downloads"))
        return first(DownloadScanner::moveToTrash({path}));
    if (engine == QStringLiteral("cache"))
        return first(CacheScanner::moveToTrash({path}));
    if (engine == QStringLiteral("residual"))
        return first(ResidualScanner::moveToTrash({path}));
    if (engine == QStringLiteral("apps") || engine == QStringLiteral("appimage"))
        return first(InstalledAppScanner::moveToTrash({path}));
    if (engine == QStringLiteral("privacy")) {
        const PrivacyService::MoveResult r = PrivacyService::moveToTrash({path});
        return Line{r.ok == 1, r.failures.isEmpty() ? QString() : r.failures.first().reason};
    }
    if (engine == QStringLiteral("autostart")) {
        const AutostartItem item(QStringLiteral("a"), QStringLiteral("org.example.a"), path,
                                 AutostartSource::userAgent, QStringLiteral("a"), true);
        const AutostartActionResult r = AutostartScanner::remove(item);
        return Line{r.ok, r.ok ? QString() : r.message};
    }
    return Line{false, QStringLiteral("unknown engine")};
}

using MoveTest::World;

// Where each engine's items lie, relative to home: the folder that gets
// swapped and the item below it.
struct Target {
    QString folder;
    QString item; // relative to folder
    bool isFolder = false;
};

Target targetFor(const World& w, const QString& engine)
{
    if (engine == QStringLiteral("file"))
        return {QStringLiteral("work"), QStringLiteral("big.bin"), false};
    if (engine == QStringLiteral("installer"))
        return {QStringLiteral("work"), QStringLiteral("setup.dmg"), false};
    if (engine == QStringLiteral("folder"))
        return {QStringLiteral("work"), QStringLiteral("project"), true};
    if (engine == QStringLiteral("downloads"))
        return {w.relative(DownloadScanner::downloadsRoot()), QStringLiteral("a.zip"), false};
    if (engine == QStringLiteral("cache"))
        return {w.relative(CacheScanner::cachesRoot()), QStringLiteral("app.cache"), true};
    if (engine == QStringLiteral("residual"))
        return {w.relative(ResidualScanner::supportRoot()), QStringLiteral("org.example.Gone"), true};
    if (engine == QStringLiteral("apps"))
        return {QStringLiteral("Applications"), QStringLiteral("Tool.app"), true};
    if (engine == QStringLiteral("appimage"))
        return {QStringLiteral("Applications"), QStringLiteral("Tool.AppImage"), false};
    if (engine == QStringLiteral("privacy"))
        return {QStringLiteral(".aws"), QStringLiteral("credentials"), false};
    if (Platform::autostartStyle() == Platform::AutostartStyle::freedesktop)
        return {w.relative(Platform::DesktopAutostart::userAutostartFolder()), QStringLiteral("a.desktop"), false};
    return {QStringLiteral("Library/LaunchAgents"), QStringLiteral("a.plist"), false};
}

// The item, with `content` in its file (or in a file inside it).
bool makeItem(const QString& path, bool isFolder, const QByteArray& content)
{
    return writeFile(isFolder ? path + QStringLiteral("/inner.bin") : path, content);
}

QByteArray itemContent(const QString& path, bool isFolder)
{
    return readAll(isFolder ? path + QStringLiteral("/inner.bin") : path);
}

QStringList trashNames()
{
    return QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class MoveRacesTest : public QObject {
    Q_OBJECT

private slots:
    void folderSwappedForALinkBeforeTheMove_data();
    void folderSwappedForALinkBeforeTheMove();
    void aSwappedFolderIsToldAsALink_data();
    void aSwappedFolderIsToldAsALink();
    void movesRacingAgainstSwaps_data();
    void movesRacingAgainstSwaps();
    void processReplacedWhileTheListIsRead();
    void processGoneBeforeItIsIdentifiedIsNotListed();
    void processStartedAfterTheListIsNotListed();
};

void MoveRacesTest::folderSwappedForALinkBeforeTheMove_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("intoSsh"); // the link leads into ~/.ssh instead of out of home
    for (const char* engine : {"file", "installer", "folder", "downloads", "cache", "residual", "apps", "appimage",
                               "privacy", "autostart"})
        QTest::addRow("%s: link out of home", engine) << QString::fromLatin1(engine) << false;
    for (const char* engine : {"file", "folder", "downloads"})
        QTest::addRow("%s: link into .ssh", engine) << QString::fromLatin1(engine) << true;
}

void MoveRacesTest::folderSwappedForALinkBeforeTheMove()
{
    QFETCH(QString, engine);
    QFETCH(bool, intoSsh);
    World w;
    QVERIFY(w.home.isValid() && w.outside.isValid());
    const Target t = targetFor(w, engine);
    QVERIFY(!t.folder.isEmpty());
    const QString folder = w.H + QStringLiteral("/") + t.folder;
    const QString path = folder + QStringLiteral("/") + t.item;
    QVERIFY(makeItem(path, t.isFolder, "home"));
    // What the swapped-in link leads to holds an item of the same name.
    const QString elsewhere = intoSsh ? w.H + QStringLiteral("/.ssh") : w.O + QStringLiteral("/") + t.folder;
    QVERIFY(makeItem(elsewhere + QStringLiteral("/") + t.item, t.isFolder, "elsewhere"));

    // The scan saw the folder; now it is a link.
    QVERIFY(QFile::rename(folder, folder + QStringLiteral(".orig")));
    QVERIFY(QFile::link(elsewhere, folder));
    const Line line = moveWith(engine, path);

    QVERIFY(!line.ok);
    QVERIFY(!line.error.isEmpty());
    QCOMPARE(itemContent(elsewhere + QStringLiteral("/") + t.item, t.isFolder), QByteArray("elsewhere"));
    QCOMPARE(itemContent(folder + QStringLiteral(".orig/") + t.item, t.isFolder), QByteArray("home"));
    QCOMPARE(trashNames(), QStringList{});
}

// The line of a path whose folder became a link says so; only a link that
// leads out of the home folder is told as "outside the home folder".
void MoveRacesTest::aSwappedFolderIsToldAsALink_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("leadsTo");  // "home": another folder of home; "outside": out of home
    QTest::addColumn<bool>("asListed");    // held to the scan, as the screens move
    QTest::addColumn<QString>("prefix");
    const QString swapped = QStringLiteral("路径中的文件夹在扫描后被替换为链接，未移动：");
    for (const char* road : {"file", "installer", "duplicate"}) {
        const QString r = QString::fromLatin1(road);
        QTest::addRow("%s: link into home, listed", road) << r << "home" << true << swapped;
        QTest::addRow("%s: link into home, bare path", road) << r << "home" << false
                                                             << QStringLiteral("路径中的文件夹是链接，未移动：");
        QTest::addRow("%s: link out of home", road) << r << "outside" << true << QStringLiteral("路径不在主目录内：");
    }
}

void MoveRacesTest::aSwappedFolderIsToldAsALink()
{
    QFETCH(QString, road);
    QFETCH(QString, leadsTo);
    QFETCH(bool, asListed);
    QFETCH(QString, prefix);
    World w;
    QVERIFY(w.home.isValid() && w.outside.isValid());
    const QString name = road == QLatin1String("installer") ? QStringLiteral("setup.dmg") : QStringLiteral("big.bin");
    const QString path = w.H + QStringLiteral("/work/") + name;
    const QByteArray content(2 * 1024 * 1024, 'h');
    QVERIFY(writeFile(path, content));
    if (road == QLatin1String("duplicate"))
        QVERIFY(writeFile(w.H + QStringLiteral("/a/") + name, content)); // the copy that is kept
    const QString elsewhere = leadsTo == QLatin1String("home") ? w.H + QStringLiteral("/elsewhere") : w.O;
    QVERIFY(writeFile(elsewhere + QStringLiteral("/") + name, "elsewhere"));

    AsListed listed;
    if (road == QLatin1String("file")) {
        const LargeScanResult r = LargeFileScanner::scan(1);
        listed = AsListed::of(r.roots, r.items);
    } else if (road == QLatin1String("installer")) {
        const InstallerScanResult r = InstallerScanner::scan();
        listed = AsListed::of(r.roots, r.items);
    } else {
        const DuplicateScanResult r = DuplicateScanner::scan();
        listed = AsListed::of(r.roots, r.items);
    }
    QVERIFY(listed.entries.contains(path));
    if (!asListed)
        listed = AsListed{};

    // The scan saw the folder; now it is a link.
    const QString folder = w.H + QStringLiteral("/work");
    QVERIFY(QFile::rename(folder, folder + QStringLiteral(".orig")));
    QVERIFY(QFile::link(elsewhere, folder));
    const BatchMoveResult r = road == QLatin1String("file")        ? LargeFileScanner::moveToTrash({path}, listed)
                              : road == QLatin1String("installer") ? InstallerScanner::moveToTrash({path}, listed)
                                                                   : DuplicateScanner::moveToTrash({path}, listed);

    QVERIFY(!r.results.first().ok);
    QCOMPARE(r.results.first().error.value_or(QString()), prefix + path);
    QCOMPARE(readAll(elsewhere + QStringLiteral("/") + name), QByteArray("elsewhere"));
    QCOMPARE(readAll(folder + QStringLiteral(".orig/") + name), content);
    QCOMPARE(trashNames(), QStringList{});
}

void MoveRacesTest::movesRacingAgainstSwaps_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("intoSsh");
    QTest::newRow("large files, link out of home") << "file" << false;
    QTest::newRow("large files, link into .ssh") << "file" << true;
    QTest::newRow("Downloads folder, link out of home") << "downloads" << false;
}

void MoveRacesTest::movesRacingAgainstSwaps()
{
    QFETCH(QString, engine);
    QFETCH(bool, intoSsh);
    World w;
    QVERIFY(w.home.isValid() && w.outside.isValid());
    const Target t = targetFor(w, engine);
    const QString folder = w.H + QStringLiteral("/") + t.folder;
    const QString elsewhere = intoSsh ? w.H + QStringLiteral("/.ssh") : w.O + QStringLiteral("/") + t.folder;
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i);
        QVERIFY(writeFile(folder + QStringLiteral("/") + name, QByteArray("home-") + QByteArray::number(i)));
        QVERIFY(writeFile(elsewhere + QStringLiteral("/") + name, QByteArray("elsewhere-") + QByteArray::number(i)));
    }
    QVERIFY(Platform::ensureTrashFolders());

    // Swaps the folder for a link and back, over and over.
    std::atomic<bool> stop{false};
    const QByteArray f = QFile::encodeName(folder);
    const QByteArray parked = f + ".real";
    const QByteArray target = QFile::encodeName(elsewhere);
    std::thread swapper([&] {
        while (!stop.load()) {
            if (::rename(f.constData(), parked.constData()) != 0)
                continue;
            ::symlink(target.constData(), f.constData());
            std::this_thread::yield();
            ::unlink(f.constData());
            ::rename(parked.constData(), f.constData());
            std::this_thread::yield();
        }
    });
    QList<Line> lines;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count && clock.elapsed() < 2000; ++i)
        lines.append(moveWith(engine, folder + QStringLiteral("/f%1.bin").arg(i)));
    stop = true;
    swapper.join();
    QVERIFY(lexists(folder) && !lexists(QFile::decodeName(parked)));

    // Nothing from elsewhere moved, and every line matches what happened.
    int moved = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i);
        QCOMPARE(readAll(elsewhere + QStringLiteral("/") + name), QByteArray("elsewhere-") + QByteArray::number(i));
        if (i >= lines.size()) {
            QVERIFY(lexists(folder + QStringLiteral("/") + name));
            continue;
        }
        const QString trashed = Platform::trashFilesPath() + QStringLiteral("/") + name;
        if (lines.at(i).ok) {
            ++moved;
            QVERIFY2(!lexists(folder + QStringLiteral("/") + name), qPrintable(name));
            QCOMPARE(readAll(trashed), "home-" + QByteArray::number(i));
        } else {
            QVERIFY2(lexists(folder + QStringLiteral("/") + name), qPrintable(name + QStringLiteral(": ") + lines.at(i).error));
            QVERIFY(!lexists(trashed));
        }
    }
    QCOMPARE(trashNames().size(), moved);
    QVERIFY(!lines.isEmpty());
}

namespace {

// A shell that waits for a flag file, then replaces itself with sleep: the
// same pid and start time, another program.
struct FlagChild {
    QProcess process;
    QString flag;
    bool start(const QString& flagPath)
    {
        flag = flagPath;
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("while [ ! -e \"$1\" ]; do sleep 0.01; done; exec /bin/sleep 30"),
                       QStringLiteral("sh"), flag});
        return process.waitForStarted(5000);
    }
    qint32 pid() const { return qint32(process.processId()); }
    bool alive() const { return process.state() == QProcess::Running; }
    ~FlagChild()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

QString makeTool(const FixtureHome& home, const QString& name, const QByteArray& script)
{
    const QString path = home.makeFileWithContent(QStringLiteral("bin/") + name, script);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

void MoveRacesTest::processReplacedWhileTheListIsRead()
{
    // The listed program is replaced by another while the port list is
    // read: the identity of what was listed is the one kept, so "结束"
    // reaches nothing.
    FixtureHome home;
    QVERIFY(home.isValid());
    FlagChild child;
    QVERIFY(child.start(home.filePath(QStringLiteral("go"))));
    // The shell runs (its own program, not the test's fork of itself).
    const QString shell = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(child.pid())).canonicalFilePath() == shell; }, 60000));
    const QByteArray pid = QByteArray::number(child.pid());
    const QString lsof = makeTool(home, QStringLiteral("lsof"),
        "#!/bin/sh\nbefore=$(readlink /proc/" + pid + "/exe)\ntouch '" + QFile::encodeName(child.flag)
            + "'\ni=0\nwhile [ $i -lt 500 ]; do\n  [ \"$(readlink /proc/" + pid
            + "/exe)\" != \"$before\" ] && exit 0\n  sleep 0.01; i=$((i+1))\ndone\nexit 0\n");
    Platform::setToolPathForTesting(Platform::Tool::Lsof, lsof);
    const MonitorScanResult listed = MonitorService::scan();
    Platform::setToolPathForTesting(Platform::Tool::Lsof, std::nullopt);

    std::optional<ProcessPortItem> row;
    for (const ProcessPortItem& item : listed.items) {
        if (item.pid == child.pid())
            row = item;
    }
    QVERIFY(row.has_value());
    QVERIFY(!MonitorService::terminate(*row));
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.alive());
}

void MoveRacesTest::processGoneBeforeItIsIdentifiedIsNotListed()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), {});
    QVERIFY(gone.waitForFinished(5000));
    const QByteArray goneId = QByteArray::number(gone.processId() > 0 ? gone.processId() : 0x3ffffe);
    const QByteArray self = QByteArray::number(::getpid());
    const QString ps = makeTool(home, QStringLiteral("ps"),
        "#!/bin/sh\nprintf '  " + self + "  0.0  0.1 /usr/bin/me\\n  " + goneId + "  0.0  0.1 /usr/bin/gone\\n'\n");
    Platform::setToolPathForTesting(Platform::Tool::Ps, ps);
    const MonitorScanResult listed = MonitorService::scan();
    Platform::setToolPathForTesting(Platform::Tool::Ps, std::nullopt);
    QCOMPARE(listed.items.size(), 1);
    QCOMPARE(listed.items.first().pid, ::getpid());
    QVERIFY(!MonitorService::terminate(
        ProcessPortItem(goneId.toInt(), QStringLiteral("gone"), 0, 0, QStringLiteral("/usr/bin/gone"), {}, false, false)));
}

void MoveRacesTest::processStartedAfterTheListIsNotListed()
{
    // A pid whose process started after the list was taken is not the
    // process the list showed (the listed one ended and its pid was given
    // again): it is not listed, so it cannot be ended by mistake.
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pidFile = home.filePath(QStringLiteral("late.pid"));
    const QByteArray self = QByteArray::number(::getpid());
    const QString ps = makeTool(home, QStringLiteral("ps"),
        "#!/bin/sh\nsleep 0.05\n/bin/sleep 30 </dev/null >/dev/null 2>&1 &\necho $! > '" + QFile::encodeName(pidFile)
            + "'\nprintf '  " + self + "  0.0  0.1 /usr/bin/me\\n  %s  0.0  0.1 /bin/sleep 30\\n' $!\n");
    Platform::setToolPathForTesting(Platform::Tool::Ps, ps);
    const MonitorScanResult listed = MonitorService::scan();
    Platform::setToolPathForTesting(Platform::Tool::Ps, std::nullopt);
    const qint32 late = readAll(pidFile).trimmed().toInt();
    QVERIFY(late > 0);
    const bool lateAlive = ::kill(late, 0) == 0;
    ::kill(late, SIGKILL); // the test's own child, through its ps script
    QVERIFY(lateAlive);
    QCOMPARE(listed.items.size(), 1);
    QCOMPARE(listed.items.first().pid, ::getpid());
}

QTEST_GUILESS_MAIN(MoveRacesTest)
#include "tst_move_races.moc"
