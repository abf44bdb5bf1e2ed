// The large-file engine: what the walk finds and in which order, and every
// refusal of its move to the Trash.

#include "engines/DuplicateScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "platform/EntryMeasure.h"
#include "platform/FileWalker.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "support/TestFiles.h"
#include "walk_test_support.h"

#include <QtTest>

namespace {
constexpr qint64 MiB = 1048576;

QStringList pathsOf(const QList<LargeFile>& items)
{
    QStringList paths;
    for (const LargeFile& f : items)
        paths.append(f.path);
    return paths;
}

QString itemError(const ReportItem& item)
{
    return item.error.value_or(QStringLiteral("<none>"));
}
} // namespace

class TestLargeFileScanner : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Platform::FileWalker::setListingFailureForTesting({}); }

    // Every engine on the walk hands its stop token down: stopped, a home
    // full of finds yields nothing; not stopped, the same home yields them.
    void enginesStopWithTheirToken_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("large files") << QStringLiteral("large");
        QTest::newRow("duplicates") << QStringLiteral("duplicates");
        QTest::newRow("installers") << QStringLiteral("installers");
        QTest::newRow("folder size") << QStringLiteral("size");
    }
    void enginesStopWithTheirToken()
    {
        QFETCH(QString, engine);
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::buildTree(home, 3, 200);
        home.makeSparseFile(QStringLiteral("Movies/big.mov"), 3 * MiB);
        WalkTest::makeTaggedFile(home, QStringLiteral("a/copy.bin"), DuplicateScanner::minHashSize, "same");
        WalkTest::makeTaggedFile(home, QStringLiteral("b/copy.bin"), DuplicateScanner::minHashSize, "same");
        home.makeFile(QStringLiteral("Downloads/setup.dmg"), 4096);
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/payload"), 4096);

        const auto found = [&](const Platform::ScanStop& stop) -> qint64 {
            if (engine == QLatin1String("large"))
                return LargeFileScanner::scan(1, LargeFileScanner::defaultLimit, stop).count;
            if (engine == QLatin1String("duplicates"))
                return DuplicateScanner::scan(stop).count;
            if (engine == QLatin1String("installers"))
                return InstallerScanner::scan(InstallerScanner::defaultLimit, stop).count;
            return Platform::dirSize(home.path(), stop);
        };
        QVERIFY(found({}) > 0);
        const Platform::ScanStop stop = Platform::ScanStop::make();
        stop.requestStop();
        QCOMPARE(found(stop), 0);
    }

    void constantsAndErrorTexts()
    {
        QCOMPARE(LargeFileScanner::maxBatch, 10);
        QCOMPARE(LargeFileScanner::defaultLimit, 200);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QSet<QString> expected = {
            home.filePath(QStringLiteral("Library")), home.filePath(QStringLiteral(".Trash")),  home.filePath(QStringLiteral(".cache")),
            home.filePath(QStringLiteral(".npm")),    home.filePath(QStringLiteral(".gradle")), home.filePath(QStringLiteral(".m2")),
            home.filePath(QStringLiteral(".docker")), home.filePath(QStringLiteral("node_modules"))};
        QCOMPARE(LargeFileScanner::excludeDirs(), expected);

        QCOMPARE(LargeFileServiceError::batchTooLarge(11).description(), QStringLiteral("单批移入上限 10 个文件，当前 11 个"));
        QCOMPARE(LargeFileServiceError::outsideHome(QStringLiteral("/tmp/a")).description(), QStringLiteral("路径不在主目录内：/tmp/a"));
        QCOMPARE(LargeFileServiceError::protectedPath(QStringLiteral("p")).description(), QStringLiteral("路径位于受保护目录：p"));
        QCOMPARE(LargeFileServiceError::notExists(QStringLiteral("p")).description(), QStringLiteral("文件不存在：p"));
        QCOMPARE(LargeFileServiceError::notRegularFile(QStringLiteral("p")).description(), QStringLiteral("不是普通文件：p"));
        QCOMPARE(LargeFileServiceError::moveFailed(QStringLiteral("x")).description(), QStringLiteral("移入回收站失败：x"));
        QCOMPARE(QString::fromUtf8(LargeFileServiceError::notExists(QStringLiteral("p")).what()), QStringLiteral("文件不存在：p"));
    }

    void scanFindsWhatTheWalkShould()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("big.iso"), 3 * MiB);
        WalkTest::makeTaggedFile(home, QStringLiteral(".bigfile"), 2 * MiB);                 // hidden file: found
        WalkTest::makeTaggedFile(home, QStringLiteral(".config/in-hidden.bin"), 5 * MiB);    // hidden folder: not
        WalkTest::makeTaggedFile(home, QStringLiteral("node_modules/top.bin"), 5 * MiB);     // excluded
        WalkTest::makeTaggedFile(home, QStringLiteral("Library/Caches/c.bin"), 5 * MiB);     // excluded
        WalkTest::makeTaggedFile(home, QStringLiteral("work/node_modules/deep.bin"), 4 * MiB); // walked
        WalkTest::makeTaggedFile(home, QStringLiteral("work/exact.bin"), 1 * MiB);           // exactly the threshold
        WalkTest::makeTaggedFile(home, QStringLiteral("work/under.bin"), 1 * MiB - 1);
        WalkTest::makeTaggedFile(home, QStringLiteral("Downloads/Setup.dmg"), 6 * MiB);
        // Outside the home folder, reached only through links.
        QTemporaryDir outside(FixtureHome::realHome() + QStringLiteral("/.sweepbarrow-outside-XXXXXX"));
        QVERIFY(outside.isValid());
        QFile o(outside.path() + QStringLiteral("/far.bin"));
        QVERIFY(o.open(QIODevice::WriteOnly));
        QVERIFY(o.resize(7 * MiB));
        o.close();
        home.makeSymlink(outside.path(), QStringLiteral("work/link-out"));
        home.makeSymlink(home.path(), QStringLiteral("work/loop"));
        // A hard link: one file, found once.
        QCOMPARE(::link(QFile::encodeName(home.filePath(QStringLiteral("big.iso"))).constData(),
                        QFile::encodeName(home.filePath(QStringLiteral("work/big-again.iso"))).constData()), 0);

        const LargeScanResult r = LargeFileScanner::scan(1, LargeFileScanner::defaultLimit);
        QCOMPARE(r.minMB, 1);
        QVERIFY(!r.permissionDenied);
        QCOMPARE(r.permissionErrors, 0);
        QStringList names;
        for (const LargeFile& f : r.items)
            names.append(f.name);
        // Largest first; of the two paths of one file only the one met
        // first is listed.
        QCOMPARE(names.size(), 5);
        QCOMPARE(names.at(0), QStringLiteral("Setup.dmg"));
        QCOMPARE(names.at(1), QStringLiteral("deep.bin"));
        QVERIFY(names.at(2) == QStringLiteral("big.iso") || names.at(2) == QStringLiteral("big-again.iso"));
        QCOMPARE(names.at(3), QStringLiteral(".bigfile"));
        QCOMPARE(names.at(4), QStringLiteral("exact.bin"));
        QCOMPARE(r.count, 5);
        QCOMPARE(r.totalBytes, (6 + 4 + 3 + 2 + 1) * MiB);
        QVERIFY(r.elapsedSec >= 0);

        const LargeFile& dmg = r.items.at(0);
        QCOMPARE(dmg.path, home.filePath(QStringLiteral("Downloads/Setup.dmg")));
        QCOMPARE(dmg.display, QStringLiteral("~/Downloads/Setup.dmg"));
        QCOMPARE(dmg.date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(dmg.safe);
        QVERIFY(!r.items.at(1).safe || r.items.at(1).path.contains(QStringLiteral("/node_modules")));
    }

    void equalSizesKeepWalkOrder()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::buildTree(home, 11, 120);
        WalkTest::RefOptions ro;
        ro.excluded = LargeFileScanner::excludeDirs();
        ro.oneEntryPerFile = true;
        const QList<WalkTest::RefEntry> walked = WalkTest::referenceWalk(home.path(), ro);
        QList<WalkTest::RefEntry> expected = walked;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const WalkTest::RefEntry& a, const WalkTest::RefEntry& b) { return a.size > b.size; });

        const LargeScanResult r = LargeFileScanner::scan(0, 100000);
        QCOMPARE(pathsOf(r.items), WalkTest::pathsOf(expected));
        // With minMB 0 empty files take part too.
        QVERIFY(std::any_of(r.items.begin(), r.items.end(), [](const LargeFile& f) { return f.size == 0; }));

        // The cut keeps the head of that order.
        const LargeScanResult cut = LargeFileScanner::scan(0, 7);
        QCOMPARE(pathsOf(cut.items), WalkTest::pathsOf(expected).mid(0, 7));
        QCOMPARE(cut.count, 7);
        qint64 total = 0;
        for (int i = 0; i < 7; ++i)
            total += expected.at(i).size;
        QCOMPARE(cut.totalBytes, total);
    }

    void limitAndUnreadableFolders_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative counts as zero") << -5 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("above the count") << 50 << 2;
    }
    void limitAndUnreadableFolders()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("a/one.bin"), 2 * MiB);
        WalkTest::makeTaggedFile(home, QStringLiteral("b/two.bin"), 3 * MiB);
        WalkTest::makeTaggedFile(home, QStringLiteral("locked/three.bin"), 3 * MiB);
        WalkTest::makeTaggedFile(home, QStringLiteral("b/locked/four.bin"), 3 * MiB);
        Platform::FileWalker::setListingFailureForTesting(
            [](const QString& path) { return path.endsWith(QLatin1String("/locked")); });
        const LargeScanResult r = LargeFileScanner::scan(1, limit);
        QCOMPARE(r.count, count);
        QCOMPARE(r.items.size(), count);
        QCOMPARE(r.totalBytes, count == 0 ? 0 : count == 1 ? 3 * MiB : 5 * MiB);
        QCOMPARE(r.permissionErrors, 2);
        QVERIFY(!r.permissionDenied);
    }

    void unreadableHome()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("a/one.bin"), 2 * MiB);
        const QString root = home.path();
        Platform::FileWalker::setListingFailureForTesting([root](const QString& p) { return p == root; });
        const LargeScanResult r = LargeFileScanner::scan(1, 10);
        QVERIFY(r.permissionDenied);
        QCOMPARE(r.permissionErrors, 1);
        QCOMPARE(r.count, 0);
        QCOMPARE(r.totalBytes, 0);
        QCOMPARE(r.elapsedSec, 0.0);
        QVERIFY(r.items.isEmpty());
        QCOMPARE(r.minMB, 1);
    }

    void unprivilegedChildCannotReadLockedFolders()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("open/one.bin"), 2 * MiB);
        WalkTest::makeTaggedFile(home, QStringLiteral("shut/two.bin"), 2 * MiB);
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("shut")), QFileDevice::Permissions()));
        const QJsonObject r = WalkTest::runProbe({QStringLiteral("large"), QStringLiteral("1")});
        QVERIFY2(!r.isEmpty(), "the probe did not run");
        QCOMPARE(r.value(QStringLiteral("permissionErrors")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("permissionDenied")).toBool(), false);
        QCOMPARE(r.value(QStringLiteral("paths")).toArray().size(), 1);

        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::Permissions()));
        const QJsonObject denied = WalkTest::runProbe({QStringLiteral("large"), QStringLiteral("1")});
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(denied.value(QStringLiteral("permissionDenied")).toBool(), true);
        QCOMPARE(denied.value(QStringLiteral("permissionErrors")).toInt(), 1);
    }

    void wholeBatchRefusals()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven.append(home.makeFile(QStringLiteral("f%1.bin").arg(i), 10));
        try {
            LargeFileScanner::moveToTrash(eleven);
            QFAIL("no error for 11 paths");
        } catch (const LargeFileServiceError& e) {
            QCOMPARE(e.description(), QStringLiteral("单批移入上限 10 个文件，当前 11 个"));
        }
        for (const QString& p : eleven)
            QVERIFY(QFile::exists(p));
        try {
            LargeFileScanner::moveToTrash({});
            QFAIL("no error for no paths");
        } catch (const LargeFileServiceError& e) {
            QCOMPARE(e.description(), QStringLiteral("文件不存在：空路径列表"));
        }
        // Ten is allowed.
        const LargeFileScanner::MoveResult ten = LargeFileScanner::moveToTrash(eleven.mid(0, 10));
        QCOMPARE(ten.results.size(), 10);
        QCOMPARE(ten.freed, 100);
    }

    void pathRefusals_data()
    {
        QTest::addColumn<QString>("relative"); // "~" is the fixture home
        QTest::addColumn<QString>("prefix");
        QTest::newRow("empty") << "" << "文件不存在：";
        QTest::newRow("outside") << "/tmp/a" << "路径不在主目录内：";
        QTest::newRow("home itself") << "~" << "路径不在主目录内：";
        QTest::newRow("climbs out") << "~/docs/../../x.bin" << "路径不在主目录内：";
        QTest::newRow("Library") << "~/Library/Caches/c.bin" << "路径位于受保护目录：";
        QTest::newRow("excluded node_modules") << "~/node_modules/n.bin" << "路径位于受保护目录：";
        QTest::newRow("excluded .cache") << "~/.cache/k.bin" << "路径位于受保护目录：";
        QTest::newRow(".ssh") << "~/.ssh/id" << "路径位于受保护目录：";
        QTest::newRow("through a link into Library") << "~/docs/lib-link/Caches/c.bin" << "路径位于受保护目录：";
        QTest::newRow("through a link into .ssh") << "~/ssh-link/id" << "路径位于受保护目录：";
        QTest::newRow("missing") << "~/docs/missing.bin" << "文件不存在：";
        QTest::newRow("dangling link") << "~/docs/dangling" << "文件不存在：";
        QTest::newRow("folder") << "~/docs" << "不是普通文件：";
        QTest::newRow("link to a protected folder") << "~/docs/lib-link" << "不是普通文件：";
        QTest::newRow("link to plain folder") << "~/sub-link" << "不是普通文件：";
    }
    void pathRefusals()
    {
        QFETCH(QString, relative);
        QFETCH(QString, prefix);
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("Library/Caches/c.bin"), 10);
        home.makeFile(QStringLiteral("node_modules/n.bin"), 10);
        home.makeFile(QStringLiteral(".cache/k.bin"), 10);
        home.makeFile(QStringLiteral(".ssh/id"), 10);
        home.makeFile(QStringLiteral("docs/sub/s.bin"), 10);
        home.makeSymlink(home.filePath(QStringLiteral("Library")), QStringLiteral("docs/lib-link"));
        home.makeSymlink(home.filePath(QStringLiteral(".ssh")), QStringLiteral("ssh-link"));
        home.makeSymlink(home.filePath(QStringLiteral("docs/sub")), QStringLiteral("sub-link"));
        home.makeSymlink(home.filePath(QStringLiteral("docs/nothing")), QStringLiteral("docs/dangling"));
        QString path = relative;
        if (path == QLatin1String("~"))
            path = home.path();
        else if (path.startsWith(QLatin1String("~/")))
            path = home.path() + path.mid(1);

        const LargeFileScanner::MoveResult r = LargeFileScanner::moveToTrash({path});
        QCOMPARE(r.results.size(), 1);
        QCOMPARE(r.results.at(0).path, path);
        QCOMPARE(itemError(r.results.at(0)), prefix + path);
        QVERIFY(!r.results.at(0).ok);
        QCOMPARE(r.results.at(0).size, 0);
        QCOMPARE(r.freed, 0);
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Library/Caches/c.bin"))));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".ssh/id"))));
    }

    void mixedBatchMovesTheGoodOnes()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString a = home.makeFile(QStringLiteral("docs/a.bin"), 1000);
        const QString b = home.makeFile(QStringLiteral("docs/b.bin"), 2345);
        const QString lib = home.makeFile(QStringLiteral("Library/x.bin"), 10);
        // A folder linked from home to a place that is not protected: the
        // walk never enters it, so its files are never moved through it.
        QTemporaryDir outside(FixtureHome::realHome() + QStringLiteral("/.sweepbarrow-outside-XXXXXX"));
        QVERIFY(outside.isValid());
        QFile o(outside.path() + QStringLiteral("/far.bin"));
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write(QByteArray(77, 'x'));
        o.close();
        home.makeSymlink(outside.path(), QStringLiteral("projects"));
        const QString far = home.filePath(QStringLiteral("projects/far.bin"));
        const QString viaDots = home.path() + QStringLiteral("/docs/../docs/b.bin");

        const LargeFileScanner::MoveResult r =
            LargeFileScanner::moveToTrash({a, lib, viaDots, QStringLiteral("/etc/passwd"), far, a});
        QCOMPARE(r.results.size(), 6);
        QVERIFY(r.results.at(0).ok);
        QCOMPARE(r.results.at(0).size, 1000);
        QVERIFY(!r.results.at(0).error.has_value());
        QCOMPARE(itemError(r.results.at(1)), QStringLiteral("路径位于受保护目录：") + lib);
        QVERIFY(r.results.at(2).ok);
        QCOMPARE(r.results.at(2).path, viaDots);
        QCOMPARE(itemError(r.results.at(3)), QStringLiteral("路径不在主目录内：/etc/passwd"));
        QCOMPARE(itemError(r.results.at(4)), QStringLiteral("路径不在主目录内：") + far);
        QVERIFY(QFileInfo::exists(outside.path() + QStringLiteral("/far.bin")));
        // Already moved by the first line.
        QCOMPARE(itemError(r.results.at(5)), QStringLiteral("文件不存在：") + a);
        QCOMPARE(r.freed, 1000 + 2345);

        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(!QFileInfo::exists(b));
        QVERIFY(QFileInfo::exists(lib));
        QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/a.bin")));
        QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/b.bin")));
        QVERIFY(!QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/far.bin")));
    }

    void homeReachedThroughALink()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString file = home.makeFile(QStringLiteral("docs/a.bin"), 10);
        home.makeFile(QStringLiteral("Library/x.bin"), 10);
        home.makeSymlink(home.filePath(QStringLiteral("Library")), QStringLiteral("docs/lib-link"));
        QTemporaryDir links(FixtureHome::realHome() + QStringLiteral("/.sweepbarrow-links-XXXXXX"));
        QVERIFY(links.isValid());
        const QString linkedHome = links.path() + QStringLiteral("/home-link");
        QVERIFY(QFile::link(home.path(), linkedHome));
        qputenv("HOME", QFile::encodeName(linkedHome));

        const LargeFileScanner::MoveResult r = LargeFileScanner::moveToTrash(
            {linkedHome + QStringLiteral("/docs/lib-link/x.bin"), linkedHome + QStringLiteral("/docs/a.bin"), file});
        QCOMPARE(r.results.at(0).error.value_or(QString()), QStringLiteral("路径位于受保护目录：") + linkedHome + QStringLiteral("/docs/lib-link/x.bin"));
        QVERIFY(r.results.at(1).ok);
        // The real path is not below the home folder as HOME names it.
        QCOMPARE(r.results.at(2).error.value_or(QString()), QStringLiteral("路径不在主目录内：") + file);
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Library/x.bin"))));
        QVERIFY(!QFileInfo::exists(file));

        // The scan walks the home folder through the link.
        WalkTest::makeTaggedFile(home, QStringLiteral("docs/big.bin"), 2 * MiB);
        const LargeScanResult scan = LargeFileScanner::scan(1, 10);
        QCOMPARE(pathsOf(scan.items), QStringList({linkedHome + QStringLiteral("/docs/big.bin")}));
        QCOMPARE(scan.items.at(0).display, QStringLiteral("~/docs/big.bin"));
    }

    // A protected folder that is a link to another folder of home keeps
    // what lies there protected, also when HOME itself is reached through
    // a link (the real places are then written under HOME).
    void protectedFolderLinkedWithinALinkedHome_data()
    {
        QTest::addColumn<bool>("linkedHome");
        QTest::newRow("home as it is") << false;
        QTest::newRow("home through a link") << true;
    }
    void protectedFolderLinkedWithinALinkedHome()
    {
        QFETCH(bool, linkedHome);
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("stash/lib/y.bin"), 10);
        home.makeSymlink(home.filePath(QStringLiteral("stash/lib")), QStringLiteral("Library"));
        QTemporaryDir links(FixtureHome::realHome() + QStringLiteral("/.sweepbarrow-links-XXXXXX"));
        QVERIFY(links.isValid());
        QString base = home.path();
        if (linkedHome) {
            base = links.path() + QStringLiteral("/home-link");
            QVERIFY(QFile::link(home.path(), base));
            qputenv("HOME", QFile::encodeName(base));
        }
        const QString file = base + QStringLiteral("/stash/lib/y.bin");
        const LargeFileScanner::MoveResult r = LargeFileScanner::moveToTrash({file});
        QCOMPARE(r.results.at(0).error.value_or(QString()), QStringLiteral("路径位于受保护目录：") + file);
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("stash/lib/y.bin"))));
    }

    void aRefusedMoveNamesTheSystemsReason()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString file = home.makeFile(QStringLiteral("docs/a.bin"), 10);
        // The Trash cannot be made: a plain file stands where it belongs.
        home.makeFile(QStringLiteral(".local/share/Trash"), 1);
        const LargeFileScanner::MoveResult r = LargeFileScanner::moveToTrash({file});
        QVERIFY(!r.results.at(0).ok);
        QVERIFY2(r.results.at(0).error.value_or(QString()).startsWith(QStringLiteral("移入回收站失败：")),
                 qPrintable(r.results.at(0).error.value_or(QString())));
        QVERIFY(r.results.at(0).error.value_or(QString()).size() > QStringLiteral("移入回收站失败：").size());
        QCOMPARE(r.freed, 0);
        QVERIFY(QFileInfo::exists(file));
    }

    // A move the system refuses says why in Chinese: here the Trash lies
    // on another file system than the file.
    void aFailedMoveSaysWhyInChinese()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString file = home.makeFile(QStringLiteral("docs/a.bin"), 10);
        QTemporaryDir otherDisk(QStringLiteral("/dev/shm/sweepbarrow-data-XXXXXX"));
        if (!otherDisk.isValid() || !TestFiles::onDifferentDisks(home.path(), otherDisk.path()))
            QSKIP("no second file system at /dev/shm");
        qputenv("XDG_DATA_HOME", QFile::encodeName(otherDisk.path()));

        const LargeFileScanner::MoveResult r = LargeFileScanner::moveToTrash({file});
        QCOMPARE(r.results.at(0).error.value_or(QString()), QStringLiteral("移入回收站失败：不在回收站所在的磁盘或分区上"));
        QVERIFY(QFileInfo::exists(file));
    }

    void aLinkToAFileIsMovedAsItself()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString target = home.makeFile(QStringLiteral("docs/real.bin"), 5000);
        const QString link = home.makeSymlink(target, QStringLiteral("docs/link.bin"));
        const LargeFileScanner::MoveResult r = LargeFileScanner::moveToTrash({link});
        QVERIFY(r.results.at(0).ok);
        QCOMPARE(r.freed, qint64(target.toUtf8().size()));
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(!QFileInfo(link).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestLargeFileScanner)
#include "tst_large_file_scanner.moc"
