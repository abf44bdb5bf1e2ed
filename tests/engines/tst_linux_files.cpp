// The file engines on a Linux home: the Downloads folder a desktop setting
// names, the Trash wherever XDG_DATA_HOME puts it, and the large-folder
// index from our own walk of home.

#include "engines/DownloadScanner.h"
#include "engines/DuplicateScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "support/TrashByPath.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeUserDirs(const FixtureHome& home, const QByteArray& downloadLine)
{
    QFile f(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    QDir().mkpath(home.filePath(QStringLiteral(".config")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + downloadLine + "\n");
}

} // namespace

class TestLinuxFiles : public QObject {
    Q_OBJECT

private slots:
    void downloadsRootIsNeverHome_data();
    void downloadsRootIsNeverHome();
    void downloadsSettingBelowHomeIsUsed();
    void homeWalksSkipTheTrashWhereverItLies();
    void largeFolderIndexIsOurOwnWalk();
    void largeFolderMeasuresWithThatWalkAsDuWould();
};

void TestLinuxFiles::downloadsRootIsNeverHome_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("home with slash") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/\"");
    QTest::newRow("home") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME\"");
    QTest::newRow("home dot") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/.\"");
    QTest::newRow("above home") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/..\"");
    QTest::newRow("root") << QByteArray("XDG_DOWNLOAD_DIR=\"/\"");
}

void TestLinuxFiles::downloadsRootIsNeverHome()
{
    QFETCH(QByteArray, line);
    FixtureHome home;
    writeUserDirs(home, line);
    const QString documents = home.makeFile(QStringLiteral("Documents/thesis.txt"), 100);

    QCOMPARE(DownloadScanner::downloadsRoot(), home.filePath(QStringLiteral("Downloads")));
    // No ~/Downloads: nothing is listed, and every move is refused.
    const DownloadScanResult r = DownloadScanner::scan();
    QCOMPARE(r.count, 0);
    QCOMPARE(r.permissionDenied, false);
    const auto moved = DownloadScanner::moveToTrash({home.filePath(QStringLiteral("Documents")), documents});
    QVERIFY(!moved.results[0].ok);
    QVERIFY(!moved.results[1].ok);
    QVERIFY(QFileInfo::exists(documents));

    // With ~/Downloads, that folder is the one.
    const QString file = home.makeFile(QStringLiteral("Downloads/setup.deb"), 50);
    const DownloadScanResult again = DownloadScanner::scan();
    QCOMPARE(again.count, 1);
    QCOMPARE(again.items[0].path, file);
}

void TestLinuxFiles::downloadsSettingBelowHomeIsUsed()
{
    FixtureHome home;
    writeUserDirs(home, "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"");
    home.makeFile(QStringLiteral("Fetched/a.zip"), 30);
    home.makeFile(QStringLiteral("Downloads/b.zip"), 30);
    QCOMPARE(DownloadScanner::downloadsRoot(), home.filePath(QStringLiteral("Fetched")));
    const DownloadScanResult r = DownloadScanner::scan();
    QCOMPARE(r.count, 1);
    QCOMPARE(r.items[0].name, QStringLiteral("a.zip"));
    // A link to home is home.
    QVERIFY(QFile::link(home.path(), home.filePath(QStringLiteral("Home"))));
    writeUserDirs(home, "XDG_DOWNLOAD_DIR=\"$HOME/Home\"");
    QCOMPARE(DownloadScanner::downloadsRoot(), home.filePath(QStringLiteral("Downloads")));
}

void TestLinuxFiles::homeWalksSkipTheTrashWhereverItLies()
{
    FixtureHome home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    // The only live copy, and a copy in the Trash (moved there for real).
    const QByteArray content(2 * 1024 * 1024, 'd');
    const QString live = home.makeFileWithContent(QStringLiteral("Documents/photo.raw"), content);
    const QString doomed = home.makeFileWithContent(QStringLiteral("old/photo.raw"), content);
    home.makeFileWithContent(QStringLiteral("old/setup.dmg"), QByteArray(1024, 'i'));
    QVERIFY(TrashByPath::moveToTrash(doomed).ok);
    QVERIFY(TrashByPath::moveToTrash(home.filePath(QStringLiteral("old/setup.dmg"))).ok);
    QVERIFY(Platform::trashFilesPath().startsWith(home.filePath(QStringLiteral("data/Trash"))));

    const DuplicateScanResult dups = DuplicateScanner::scan();
    QCOMPARE(dups.groupCount, 0);
    const LargeScanResult large = LargeFileScanner::scan(1, 100);
    QCOMPARE(large.count, 1);
    QCOMPARE(large.items[0].path, live);
    const InstallerScanResult installers = InstallerScanner::scan(100);
    QCOMPARE(installers.count, 0);
}

void TestLinuxFiles::largeFolderIndexIsOurOwnWalk()
{
    FixtureHome home;
    // Over 512000 bytes: counted once each, hidden folders included.
    home.makeSparseFile(QStringLiteral("Videos/a.mkv"), 3 * 1048576);
    home.makeSparseFile(QStringLiteral("Videos/sub/b.mkv"), 1048576);
    home.makeSparseFile(QStringLiteral(".var/app/org.x.Y/cache.bin"), 2 * 1048576);
    // Not counted: exactly the limit, a link, a second name of one file.
    home.makeSparseFile(QStringLiteral("Videos/limit.bin"), 512000);
    home.makeSymlink(home.filePath(QStringLiteral("Videos/a.mkv")), QStringLiteral("Links/a.mkv"));
    QVERIFY(::link(QFile::encodeName(home.filePath(QStringLiteral("Videos/a.mkv"))).constData(),
                   QFile::encodeName(home.filePath(QStringLiteral("Videos/hard.mkv"))).constData())
            == 0);
    // The fallback list is still measured: keep du quick and harmless.
    const QString du = home.makeFileWithContent(QStringLiteral("tools/du"), "#!/bin/sh\nprintf '0\\t%s\\n' \"$3\"\n");
    QFile::setPermissions(du, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Platform::setToolPathForTesting(Platform::Tool::Du, du);
    auto restore = qScopeGuard([] { Platform::setToolPathForTesting(Platform::Tool::Du, std::nullopt); });

    const LargeFolderScanResult r = LargeFolderScanner::scan(1, 5);
    QCOMPARE(r.scannedCount, 3);
    QCOMPARE(r.timeoutCount, 0);
    QHash<QString, qint64> sizes;
    for (const LargeFolder& f : r.items)
        sizes.insert(f.path, f.size);
    QCOMPARE(sizes.value(home.filePath(QStringLiteral("Videos"))), qint64(4 * 1048576));
    QCOMPARE(sizes.value(home.filePath(QStringLiteral(".var"))), qint64(2 * 1048576));
    QVERIFY(!sizes.contains(home.filePath(QStringLiteral("Links"))));
}

// `du -sk -x FOLDER` of the real du, in bytes (-1 when it fails).
qint64 realDu(const QString& folder)
{
    QProcess du;
    du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("-x"), folder});
    if (!du.waitForFinished(30000) || du.exitCode() != 0)
        return -1;
    return du.readAllStandardOutput().split('\t').value(0).toLongLong() * 1024;
}

void TestLinuxFiles::largeFolderMeasuresWithThatWalkAsDuWould()
{
    FixtureHome home;
    const QString h = home.path();
    // Many small files (a block each however small), a sparse file (its
    // blocks, not its length), hidden entries, links, empty folders.
    for (int i = 0; i < 40; ++i)
        home.makeFile(QStringLiteral(".cache/pip/f%1.txt").arg(i), 1 + i * 97);
    home.makeSparseFile(QStringLiteral(".cache/sparse.img"), 500000);
    home.makeFile(QStringLiteral(".cache/.hidden"), 9000);
    home.makeDir(QStringLiteral(".cache/empty/deeper"));
    home.makeSymlink(h + QStringLiteral("/bulk"), QStringLiteral(".cache/bulk-link"));
    home.makeFile(QStringLiteral(".quirmdale/tool.bin"), 300000);
    home.makeFile(QStringLiteral("bulk/data.bin"), 700000);
    home.makeFile(QStringLiteral("bulk/small.txt"), 10);
    // Hard links: two names inside one measured folder count once there;
    // a name in .cache and one in bulk count in each and once in home.
    const QString shared = home.makeFile(QStringLiteral(".cache/shared.bin"), 200000);
    QVERIFY(::link(QFile::encodeName(shared).constData(), QFile::encodeName(h + QStringLiteral("/bulk/shared.bin")).constData()) == 0);
    const QString twice = home.makeFile(QStringLiteral(".quirmdale/a/twice.bin"), 100000);
    QVERIFY(::link(QFile::encodeName(twice).constData(), QFile::encodeName(h + QStringLiteral("/.quirmdale/twice.bin")).constData()) == 0);
    QVERIFY(::mkfifo(QFile::encodeName(h + QStringLiteral("/bulk/pipe")).constData(), 0600) == 0);

    // No du may run: it would walk home a second time.
    const QString log = h + QStringLiteral("/du-ran");
    const QString du = home.makeFileWithContent(QStringLiteral("tools/du"),
                                                "#!/bin/sh\ntouch '" + QFile::encodeName(log) + "'\nprintf '0\\t%s\\n' \"$3\"\n");
    QFile::setPermissions(du, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Platform::setToolPathForTesting(Platform::Tool::Du, du);
    auto restore = qScopeGuard([] { Platform::setToolPathForTesting(Platform::Tool::Du, std::nullopt); });

    const QStringList measuredFolders = {h, h + QStringLiteral("/.cache"), h + QStringLiteral("/.quirmdale")};
    QHash<QString, qint64> expected;
    for (const QString& folder : measuredFolders)
        expected.insert(folder, realDu(folder));

    const LargeFolderScanResult r = LargeFolderScanner::scan(0);
    QVERIFY2(!QFileInfo::exists(log), "the folders were measured by du");
    QHash<QString, qint64> sizes;
    for (const LargeFolder& f : r.items)
        sizes.insert(f.path, f.size);
    for (const QString& folder : measuredFolders) {
        QVERIFY2(expected.value(folder) > 0, qPrintable(folder));
        QCOMPARE(sizes.value(folder, -1), expected.value(folder));
    }
    // The key folder of the large file keeps its length.
    QCOMPARE(sizes.value(h + QStringLiteral("/bulk")), qint64(700000));
}

QTEST_GUILESS_MAIN(TestLinuxFiles)
#include "tst_linux_files.moc"
