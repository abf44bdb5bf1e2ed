// The shared folder walker: same files and the same order as the plain
// sequential walk, links and loops, hard links, unreadable folders.

#include "support/FixtureHome.h"
#include "platform/FileWalker.h"
#include "walk_test_support.h"

#include <QtTest>

using namespace Platform;

class TestFileWalker : public QObject {
    Q_OBJECT

private:
    static QStringList walkedPaths(const FileWalker::Result& r)
    {
        QStringList paths;
        for (const FileWalker::Entry& e : r.entries)
            paths.append(e.path);
        return paths;
    }

private slots:
    void matchesSequentialWalk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("skipHidden");
        QTest::addColumn<qint64>("minSize");
        QTest::addColumn<bool>("oneEntryPerFile");
        QTest::newRow("one thread, everything") << 1u << 1 << false << qint64(0) << false;
        QTest::newRow("many threads, everything") << 2u << 8 << false << qint64(0) << false;
        QTest::newRow("hidden folders skipped") << 3u << 6 << true << qint64(0) << false;
        QTest::newRow("size floor") << 4u << 3 << true << qint64(2000) << false;
        QTest::newRow("one entry per file") << 5u << 8 << true << qint64(0) << true;
        QTest::newRow("large tree") << 6u << 16 << true << qint64(1) << true;
    }
    void matchesSequentialWalk()
    {
        QFETCH(quint32, seed);
        QFETCH(int, threads);
        QFETCH(bool, skipHidden);
        QFETCH(qint64, minSize);
        QFETCH(bool, oneEntryPerFile);
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::buildTree(home, seed, seed == 6 ? 600 : 80);

        const QSet<QString> excluded = {home.filePath(QStringLiteral("Library")),
                                        home.filePath(QStringLiteral("node_modules"))};
        WalkTest::RefOptions ro;
        ro.skipHiddenFolders = skipHidden;
        ro.excluded = excluded;
        ro.minSize = minSize;
        ro.oneEntryPerFile = oneEntryPerFile;
        const QList<WalkTest::RefEntry> expected = WalkTest::referenceWalk(home.path(), ro);

        FileWalker::Options o;
        o.skipHiddenFolders = skipHidden;
        o.excludedFolders = excluded;
        o.minFileSize = minSize;
        o.oneEntryPerFile = oneEntryPerFile;
        o.threads = threads;
        // Several runs: the thread timing differs, the output may not.
        for (int run = 0; run < 3; ++run) {
            const FileWalker::Result r = FileWalker::walk(home.path(), o);
            QVERIFY(!r.rootUnreadable);
            QCOMPARE(r.unreadableFolders, 0);
            QCOMPARE(walkedPaths(r), WalkTest::pathsOf(expected));
            for (qsizetype i = 0; i < r.entries.size(); ++i) {
                QCOMPARE(r.entries.at(i).order, qint64(i));
                QCOMPARE(r.entries.at(i).size, expected.at(i).size);
                QCOMPARE(r.entries.at(i).inode, expected.at(i).inode);
                QCOMPARE(r.entries.at(i).name, expected.at(i).path.section(QLatin1Char('/'), -1));
            }
        }
    }

    // A stop request ends a walk of a large tree at the next folder; what
    // it found by then keeps the full walk's order.
    void stopEndsTheWalkEarly_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("stopAfter"); // folders asked about; -1: stopped before the walk
        QTest::newRow("stopped before, one thread") << 1 << -1;
        QTest::newRow("stopped before, many threads") << 8 << -1;
        QTest::newRow("stopped during, one thread") << 1 << 10;
        QTest::newRow("stopped during, many threads") << 8 << 10;
    }
    void stopEndsTheWalkEarly()
    {
        QFETCH(int, threads);
        QFETCH(int, stopAfter);
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::buildTree(home, 7, 600);

        FileWalker::Options o;
        o.threads = threads;
        const FileWalker::Result full = FileWalker::walk(home.path(), o);
        QVERIFY(!full.stopped);
        QVERIFY(full.foldersEntered > 300);

        const ScanStop stop = ScanStop::make();
        std::atomic<int> asked{0};
        if (stopAfter < 0)
            stop.requestStop();
        else
            o.folderVerdict = [&](const QString&, const QString&) {
                if (++asked == stopAfter)
                    stop.requestStop();
                return FileWalker::FolderVerdict::Continue;
            };
        const FileWalker::Result r = FileWalker::walk(home.path(), o, stop);
        QVERIFY(r.stopped);
        QVERIFY(!r.rootUnreadable);
        if (stopAfter < 0) {
            QCOMPARE(r.foldersEntered, 0);
            QVERIFY(r.entries.isEmpty());
        } else {
            QVERIFY2(r.foldersEntered < full.foldersEntered / 4, qPrintable(QString::number(r.foldersEntered)));
            QVERIFY(r.entries.size() < full.entries.size());
        }
        // What was found is the full walk's entries, in the same order.
        const QStringList all = walkedPaths(full);
        qsizetype at = -1;
        for (const FileWalker::Entry& e : r.entries) {
            const qsizetype next = all.indexOf(e.path, at + 1);
            QVERIFY2(next > at, qPrintable(e.path));
            at = next;
        }

        // A token that was never stopped changes nothing.
        const FileWalker::Result again = FileWalker::walk(home.path(), FileWalker::Options(), ScanStop::make());
        QVERIFY(!again.stopped);
        QCOMPARE(again.foldersEntered, full.foldersEntered);
    }

    void linksAreNeverEntered()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("elsewhere/big.bin"), 100);
        home.makeFile(QStringLiteral("a/file.bin"), 10);
        home.makeSymlink(home.filePath(QStringLiteral("elsewhere")), QStringLiteral("a/to-elsewhere"));
        home.makeSymlink(home.path(), QStringLiteral("a/to-home"));
        home.makeSymlink(QStringLiteral("../a"), QStringLiteral("a/to-self"));
        home.makeSymlink(home.filePath(QStringLiteral("a/file.bin")), QStringLiteral("a/file-link"));
        home.makeSymlink(home.filePath(QStringLiteral("missing")), QStringLiteral("a/dangling"));

        FileWalker::Options o;
        o.threads = 4;
        const FileWalker::Result r = FileWalker::walk(home.filePath(QStringLiteral("a")), o);
        QStringList names;
        for (const FileWalker::Entry& e : r.entries)
            names.append(e.name);
        names.sort();
        // The link to a file is an entry of its own; the folder links and
        // the dangling one are not entries and are not walked.
        QCOMPARE(names, QStringList({QStringLiteral("file-link"), QStringLiteral("file.bin")}));
        for (const FileWalker::Entry& e : r.entries) {
            if (e.name == QLatin1String("file-link")) {
                QVERIFY(!e.isRegular);
                QCOMPARE(e.size, qint64(home.filePath(QStringLiteral("a/file.bin")).toUtf8().size()));
            }
        }
        QCOMPARE(r.foldersEntered, 1);
        QCOMPARE(r.unreadableFolders, 0);

        // A root that is itself a link: followed unless asked not to.
        home.makeSymlink(home.filePath(QStringLiteral("a")), QStringLiteral("root-link"));
        QCOMPARE(FileWalker::walk(home.filePath(QStringLiteral("root-link")), o).entries.size(), 2);
        o.followRootLink = false;
        QVERIFY(FileWalker::walk(home.filePath(QStringLiteral("root-link")), o).rootUnreadable);
    }

    void hardLinksCountOnce()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString first = home.makeFile(QStringLiteral("x/one.bin"), 4000);
        home.makeDir(QStringLiteral("y"));
        QCOMPARE(::link(QFile::encodeName(first).constData(),
                        QFile::encodeName(home.filePath(QStringLiteral("y/two.bin"))).constData()), 0);
        home.makeFile(QStringLiteral("y/other.bin"), 500);

        FileWalker::Options o;
        o.collectEntries = true;
        FileWalker::Result all = FileWalker::walk(home.path(), o);
        QCOMPARE(all.entries.size(), 3);
        QCOMPARE(all.regularFileBytes, 4500);

        o.oneEntryPerFile = true;
        const FileWalker::Result once = FileWalker::walk(home.path(), o);
        QCOMPARE(once.entries.size(), 2);
        // The path met first in walk order stays.
        WalkTest::RefOptions ro;
        ro.skipHiddenFolders = false;
        ro.oneEntryPerFile = true;
        QCOMPARE(walkedPaths(once), WalkTest::pathsOf(WalkTest::referenceWalk(home.path(), ro)));
    }

    void hiddenEntriesAndVerdicts()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("docs/.hidden-file"), 7);
        home.makeFile(QStringLiteral("docs/.hidden-dir/in.bin"), 7);
        home.makeFile(QStringLiteral("docs/Tool.app/Contents/big.bin"), 7);
        home.makeFile(QStringLiteral("docs/skip-me/in.bin"), 7);
        home.makeFile(QStringLiteral("docs/keep.bin"), 7);

        FileWalker::Options o;
        o.skipHiddenFolders = true;
        o.skipHiddenFiles = true;
        o.folderVerdict = [](const QString& path, const QString& name) {
            if (name.endsWith(QLatin1String(".app")))
                return FileWalker::FolderVerdict::Item;
            if (path.endsWith(QLatin1String("/skip-me")))
                return FileWalker::FolderVerdict::Skip;
            return FileWalker::FolderVerdict::Continue;
        };
        const FileWalker::Result r = FileWalker::walk(home.filePath(QStringLiteral("docs")), o);
        QStringList names;
        for (const FileWalker::Entry& e : r.entries)
            names.append(e.name + (e.isFolder ? QStringLiteral("/") : QString()));
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Tool.app/"), QStringLiteral("keep.bin")}));
        QCOMPARE(r.regularFileBytes, 7);

        // The name filter sees the names before anything is read.
        o.fileNameFilter = [](std::string_view name) { return name.substr(0, 4) == "none"; };
        QCOMPARE(FileWalker::walk(home.filePath(QStringLiteral("docs")), o).regularFileBytes, 0);
    }

    void unreadableFoldersAreCounted()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("a/locked/in.bin"), 10);
        home.makeFile(QStringLiteral("a/locked/deeper/in.bin"), 10);
        home.makeFile(QStringLiteral("b/locked2/x.bin"), 10);
        home.makeFile(QStringLiteral("b/open.bin"), 10);
        FileWalker::setListingFailureForTesting([](const QString& path) {
            return path.endsWith(QLatin1String("/locked")) || path.endsWith(QLatin1String("/locked2"));
        });
        const FileWalker::Result r = FileWalker::walk(home.path());
        QCOMPARE(r.unreadableFolders, 2);
        QCOMPARE(r.entries.size(), 1);
        QVERIFY(!r.rootUnreadable);

        const QString root = home.path();
        FileWalker::setListingFailureForTesting([root](const QString& path) { return path == root; });
        const FileWalker::Result none = FileWalker::walk(home.path());
        QVERIFY(none.rootUnreadable);
        QVERIFY(none.entries.isEmpty());
        FileWalker::setListingFailureForTesting({});

        QVERIFY(FileWalker::walk(home.filePath(QStringLiteral("missing"))).rootUnreadable);
    }

    void foldersMetTwiceAreWalkedOnce()
    {
        // Bind mounts make one folder appear in several places, and inside
        // itself. They need a private mount namespace; skip where there is
        // none to be had.
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("z/one.bin"), 10);
        home.makeFile(QStringLiteral("z/sub/two.bin"), 10);
        home.makeFile(QStringLiteral("x/x.bin"), 10);
        home.makeFile(QStringLiteral("y/y.bin"), 10);
        for (int i = 0; i < 8; ++i)
            home.makeFile(QStringLiteral("w%1/m/f.bin").arg(i), 10);
        home.makeDir(QStringLiteral("x/m"));
        home.makeDir(QStringLiteral("y/m"));
        home.makeDir(QStringLiteral("z/sub/loop"));
        const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/walk_probe");
        QStringList args = {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                            QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind \"$1\" \"$2\" && mount --bind \"$1\" \"$3\" && "
                                           "mount --bind \"$1\" \"$4\" && exec \"$5\" walkcompare \"$6\""),
                            QStringLiteral("sh"), home.filePath(QStringLiteral("z")), home.filePath(QStringLiteral("x/m")),
                            home.filePath(QStringLiteral("y/m")), home.filePath(QStringLiteral("z/sub/loop")), probe,
                            home.path()};
        QProcess p;
        p.start(QStringLiteral("unshare"), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            QSKIP("no private mount namespace with bind mounts here");
        const QJsonObject r = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QVERIFY(r.value(QStringLiteral("same")).toBool());
        QStringList names;
        for (const QJsonValue& v : r.value(QStringLiteral("paths")).toArray())
            names.append(v.toString().section(QLatin1Char('/'), -1));
        // z's files once, wherever z was met first; nothing twice.
        QCOMPARE(names.count(QStringLiteral("one.bin")), 1);
        QCOMPARE(names.count(QStringLiteral("two.bin")), 1);
        QCOMPARE(names.size(), 4 + 8);
    }

    void realParentPathResolvesOnlyTheFolder()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("real/file.bin"), 1);
        home.makeSymlink(home.filePath(QStringLiteral("real")), QStringLiteral("via"));
        home.makeSymlink(home.filePath(QStringLiteral("real/file.bin")), QStringLiteral("real/link.bin"));
        QCOMPARE(FileWalker::realParentPath(home.filePath(QStringLiteral("via/file.bin"))),
                 home.filePath(QStringLiteral("real/file.bin")));
        // The last component stays as it is, even when it is a link.
        QCOMPARE(FileWalker::realParentPath(home.filePath(QStringLiteral("via/link.bin"))),
                 home.filePath(QStringLiteral("real/link.bin")));
        QVERIFY(FileWalker::realParentPath(home.filePath(QStringLiteral("nowhere/x"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileWalker)
#include "tst_file_walker.moc"
