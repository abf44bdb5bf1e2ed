// The cache engine on a fixture ~/Library/Caches: listing, sizes, the
// protection rules, and the validated move to the Trash.

#include "engines/CacheScanner.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "safety/WhiteListStore.h"

#include "support/FixtureHome.h"
#include "tst_sweep_support.h"

#include <QFileInfo>
#include <QTest>

// Exercises CacheScanner against a fresh fixture home for each test, covering its listing, its
// protection checks and its batch move to the Trash. init builds the fixture home and the layout
// before every test slot, and cleanup destroys them in reverse order, so no test sees another's
// files or whitelist entries. Scan tests check the ordered CacheItem list and its totals. Move
// tests check the per-path ReportItem lines, the bytes freed, and which files are still on disk or
// have reached the Trash afterwards.
class TestCache : public QObject {
    Q_OBJECT

private:
    // Recreated by init and destroyed by cleanup, so every path below resolves inside a throwaway
    // home.
    std::unique_ptr<FixtureHome> home;
    std::optional<SweepTest::MacLayout> layout;
    // Builds the absolute cache root from the fixture home, so expected paths match what the
    // scanner reports.
    QString caches() const { return home->filePath(QStringLiteral("Library/Caches")); }
    QString cache(const QString& name) const { return caches() + QLatin1Char('/') + name; }

private slots:
    // Runs before each test slot; a fixture home that cannot be created fails that test here
    // rather than letting it touch real folders.
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        layout.emplace();
    }
    // Drops the layout before the home, the reverse of the order init builds them.
    void cleanup()
    {
        layout.reset();
        home.reset();
    }

    // The fixture starts without Library/Caches, so scanning must yield all-zero counters, zero
    // elapsed time, no denial and no items.
    void missingFolderGivesEmptyResult()
    {
        const CacheScanResult r = CacheScanner::scan();
        QCOMPARE(r.count, 0);
        QCOMPARE(r.totalBytes, 0);
        QCOMPARE(r.elapsedSec, 0.0);
        QVERIFY(!r.permissionDenied);
        QCOMPARE(r.permissionErrors, 0);
        QVERIFY(r.items.isEmpty());
    }

    void unlistableFolderIsDenied()
    {
        // A cache "folder" that exists but cannot be listed.
        home->makeFile(QStringLiteral("Library/Caches"), 10);
        // A plain file standing at the root cannot be listed, which counts as exactly one
        // permission error and yields no items.
        const CacheScanResult r = CacheScanner::scan();
        QVERIFY(r.permissionDenied);
        QCOMPARE(r.permissionErrors, 1);
        QCOMPARE(r.count, 0);
        QVERIFY(r.items.isEmpty());
    }

    // Builds a mix of folders, files, hidden entries, links and a whitelisted folder, then checks
    // the scanned list entry by entry.
    void scanListsTopLevelEntries()
    {
        home->makeFile(QStringLiteral("Library/Caches/big/a.bin"), 3000);
        home->makeFile(QStringLiteral("Library/Caches/big/sub/b.bin"), 1000);
        // Dot-files are skipped inside folders too, so big sums to 3000 + 1000 = 4000 bytes.
        home->makeFile(QStringLiteral("Library/Caches/big/.hidden"), 999999); // not counted
        home->makeFile(QStringLiteral("Library/Caches/file.db"), 500);
        home->makeFile(QStringLiteral("Library/Caches/Com.Apple.Safari/x"), 200);
        home->makeFile(QStringLiteral("Library/Caches/apple.com/x"), 200);
        home->makeFile(QStringLiteral("Library/Caches/eq-b"), 100);
        home->makeFile(QStringLiteral("Library/Caches/eq-a"), 100);
        home->makeFile(QStringLiteral("Library/Caches/.DS_Store"), 50);
        home->makeFile(QStringLiteral("Library/Caches/kept/x"), 10);
        // The dangling link and the top-level .DS_Store are both absent from the expected list.
        SweepTest::symlink(QStringLiteral("../../nowhere"), cache(QStringLiteral("dangling")));
        // A link to a big folder elsewhere counts as the link itself.
        home->makeFile(QStringLiteral("elsewhere/huge.bin"), 50000);
        // The link text "../../elsewhere" is 15 characters, which is the 15 bytes expected for
        // linked instead of the 50000 behind it.
        SweepTest::symlink(QStringLiteral("../../elsewhere"), cache(QStringLiteral("linked")));
        WhiteListStore::add(QStringLiteral("~/Library/Caches/kept"));

        const CacheScanResult r = CacheScanner::scan();
        QVERIFY(!r.permissionDenied);
        QCOMPARE(r.permissionErrors, 0);
        QStringList got;
        qint64 total = 0;
        // Each item is flattened to name|size|kind|protected, and its path and date are checked on
        // the way; every item is expected to carry the current date.
        for (const CacheItem& i : r.items) {
            got << QStringLiteral("%1|%2|%3|%4").arg(i.name).arg(i.size).arg(i.kind).arg(i.isProtected);
            QCOMPARE(i.path, cache(i.name));
            QCOMPARE(i.date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            total += i.size;
        }
        // Order is by size descending, with ties broken by name: kept (10) follows linked (15),
        // and eq-a precedes eq-b. Folders and the link carry one kind label, plain files the
        // other.
        const QStringList expected = {
            QStringLiteral("big|4000|缓存目录|0"),
            QStringLiteral("file.db|500|缓存文件|0"),
            QStringLiteral("Com.Apple.Safari|200|缓存目录|1"),   // the test is on the lower-cased name
            QStringLiteral("apple.com|200|缓存目录|0"),
            QStringLiteral("eq-a|100|缓存文件|0"),               // equal sizes keep name order
            QStringLiteral("eq-b|100|缓存文件|0"),
            QStringLiteral("linked|15|缓存目录|0"),              // the link's own size, not its target's
            QStringLiteral("kept|10|缓存目录|1"),                // whitelisted
        };
        QCOMPARE(got, expected);
        // The count and total must agree with the listed items, so skipped entries contribute to
        // neither.
        QCOMPARE(r.count, qint64(expected.size()));
        QCOMPARE(r.totalBytes, total);
    }

    // Forty entries are scanned, yet the whitelist store may be opened only once, not once per
    // entry.
    void whitelistIsReadOncePerScan()
    {
        for (int i = 0; i < 40; ++i)
            home->makeFile(QStringLiteral("Library/Caches/entry-%1/x").arg(i), 10);
        WhiteListStore::add(QStringLiteral("~/Library/Caches/entry-7"));
        // A whitelist entry outside the cache root must not mark any cache entry as protected.
        WhiteListStore::add(QStringLiteral("~/elsewhere"));
        // Written on the settings writer; the count starts once it is done.
        Platform::UserDefaults::waitForQueuedWrites();
        // Opens made before this point, including the queued writes just flushed, are not counted.
        SweepTest::OpenCounter store(Platform::UserDefaults::storePath());
        QVERIFY(store.isValid());

        const CacheScanResult r = CacheScanner::scan();
        QCOMPARE(store.opens(), 1);
        QCOMPARE(r.count, 40);
        for (const CacheItem& i : r.items)
            QCOMPARE(i.isProtected, i.name == QLatin1String("entry-7"));
    }

    // Both rows are batch-level faults: eleven paths is one over the limit of 10 named in the
    // message, and zero paths is an empty list.
    void batchFaults_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("eleven") << 11 << QStringLiteral("单批移入上限 10 个条目，当前 11 个");
        QTest::newRow("none") << 0 << QStringLiteral("条目不存在：空路径列表");
    }
    void batchFaults()
    {
        QFETCH(int, count);
        QFETCH(QString, message);
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << home->makeFile(QStringLiteral("Library/Caches/f%1").arg(i), 10);
        // Batch faults throw instead of producing per-path lines.
        try {
            CacheScanner::moveToTrash(paths);
            QFAIL("no error thrown");
        } catch (const CacheServiceError& e) {
            QCOMPARE(e.description(), message);
        }
        // The throw must come before any path is moved.
        for (const QString& p : paths)
            QVERIFY(QFileInfo::exists(p)); // nothing moved
    }

    // Each row passes a single path that must be refused with the given message prefix.
    void refusals_data()
    {
        QTest::addColumn<QString>("relative");   // "" = the root itself; "~..." taken literally
        QTest::addColumn<QString>("prefix");
        QTest::newRow("root itself") << QStringLiteral("Library/Caches") << QStringLiteral("路径不在缓存目录内：");
        QTest::newRow("sibling folder") << QStringLiteral("Library/CachesX/a") << QStringLiteral("路径不在缓存目录内：");
        QTest::newRow("tilde not expanded") << QStringLiteral("~/Library/Caches/a") << QStringLiteral("路径不在缓存目录内：");
        QTest::newRow("system entry") << QStringLiteral("Library/Caches/com.apple.Safari") << QStringLiteral("路径位于受保护目录：");
        QTest::newRow("whitelisted") << QStringLiteral("Library/Caches/kept/inner") << QStringLiteral("路径位于受保护目录：");
        QTest::newRow("missing") << QStringLiteral("Library/Caches/gone") << QStringLiteral("条目不存在：");
        // escape links out to Documents, so the resolved path lands outside the cache root.
        QTest::newRow("through a link") << QStringLiteral("Library/Caches/escape/precious.txt")
                                        << QStringLiteral("路径不在缓存目录内：");
        // alias links to a folder that is itself inside the root, which gets its own refusal
        // because a folder in the path is a link.
        QTest::newRow("through a link within") << QStringLiteral("Library/Caches/alias/one.cache")
                                               << QStringLiteral("路径中的文件夹是链接，未移动：");
    }
    void refusals()
    {
        QFETCH(QString, relative);
        QFETCH(QString, prefix);
        home->makeFile(QStringLiteral("Library/Caches/com.apple.Safari/x"), 10);
        home->makeFile(QStringLiteral("Library/Caches/kept/inner"), 10);
        home->makeFile(QStringLiteral("Library/CachesX/a"), 10);
        home->makeFile(QStringLiteral("Library/Caches/a"), 10);
        const QString outside = home->makeFile(QStringLiteral("Documents/precious.txt"), 10);
        SweepTest::symlink(home->filePath(QStringLiteral("Documents")), cache(QStringLiteral("escape")));
        home->makeFile(QStringLiteral("Library/Caches/app/one.cache"), 10);
        SweepTest::symlink(cache(QStringLiteral("app")), cache(QStringLiteral("alias")));
        WhiteListStore::add(QStringLiteral("~/Library/Caches/kept"));

        // Paths starting with '~' are passed unchanged, so the scanner is expected not to expand
        // them and to treat them as outside the root.
        const QString path = relative.startsWith(QLatin1Char('~')) ? relative : home->filePath(relative);
        const CacheScanner::MoveResult r = CacheScanner::moveToTrash({path});
        QCOMPARE(r.results.size(), 1);
        const ReportItem& line = r.results.at(0);
        QCOMPARE(line.path, path);
        QVERIFY(!line.ok);
        QCOMPARE(line.size, 0);
        // The message echoes the path exactly as passed, not a resolved or standardised form.
        QCOMPARE(line.error, std::optional<QString>(prefix + path)); // the path as passed
        QCOMPARE(r.freed, 0);
        // However the refusal arises, the file reached through the escape link must survive.
        QVERIFY(QFileInfo::exists(outside));
    }

    // Five paths go through in one batch: one refusal must not block the other four, and results
    // keep input order.
    void mixedBatchMovesTheGoodOnes()
    {
        const QString folder = home->makeFile(QStringLiteral("Library/Caches/app/data.bin"), 1500);
        const QString file = home->makeFile(QStringLiteral("Library/Caches/one.cache"), 700);
        // The ".." form resolves to two.cache inside the root and should be accepted.
        const QString viaDots = home->filePath(QStringLiteral("Library/Caches/../Caches/two.cache"));
        home->makeFile(QStringLiteral("Library/Caches/two.cache"), 300);
        home->makeFile(QStringLiteral("elsewhere/huge.bin"), 50000);
        const QString link = cache(QStringLiteral("linked"));
        SweepTest::symlink(QStringLiteral("../../elsewhere"), link);
        // Same 15-character link text as in the scan test, so moving the link frees 15 bytes.
        const qint64 linkBytes = 15;
        const QString bad = home->filePath(QStringLiteral("Library/Caches/com.apple.x"));
        home->makeFile(QStringLiteral("Library/Caches/com.apple.x"), 5);

        const QStringList paths = {cache(QStringLiteral("app")), bad, file, viaDots, link};
        const CacheScanner::MoveResult r = CacheScanner::moveToTrash(paths);
        QCOMPARE(r.results.size(), 5);
        QVERIFY(r.results.at(0).ok);
        QCOMPARE(r.results.at(0).size, 1500);
        QVERIFY(!r.results.at(1).ok);
        QCOMPARE(r.results.at(1).error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + bad));
        QVERIFY(r.results.at(2).ok);
        QCOMPARE(r.results.at(2).size, 700);
        QVERIFY(r.results.at(3).ok); // accepted after standardising
        // The reported path stays the ".." form even though it was standardised for checking.
        QCOMPARE(r.results.at(3).path, viaDots);
        QCOMPARE(r.results.at(3).size, 300);
        QVERIFY(r.results.at(4).ok);
        QCOMPARE(r.results.at(4).size, linkBytes); // the link itself, not its target
        // freed sums only the accepted lines: 1500 + 700 + 300 + 15 = 2515.
        QCOMPARE(r.freed, 1500 + 700 + 300 + linkBytes);
        for (int i : {0, 2, 3, 4})
            QCOMPARE(r.results.at(i).error, std::nullopt);

        QVERIFY(!QFileInfo::exists(cache(QStringLiteral("app"))));
        QVERIFY(QFileInfo::exists(bad));
        // Moving the link must leave its target untouched.
        QVERIFY(QFileInfo::exists(home->filePath(QStringLiteral("elsewhere/huge.bin"))));
        const QString trash = Platform::trashFilesPath();
        // A moved folder arrives with its contents, and the link arrives as a link, not as a copy
        // of its target.
        QVERIFY(QFileInfo(trash + QStringLiteral("/app/data.bin")).isFile());
        QVERIFY(QFileInfo(trash + QStringLiteral("/one.cache")).isFile());
        QVERIFY(QFileInfo(trash + QStringLiteral("/linked")).isSymLink());
    }

    // System protection is a case-insensitive match on the "com.apple." prefix including the dot,
    // so "com.applex" and "apple.com" fall outside it.
    void protectionNames()
    {
        QVERIFY(CacheScanner::isSystemProtected(QStringLiteral("Com.Apple.Safari")));
        QVERIFY(CacheScanner::isSystemProtected(QStringLiteral("com.apple.")));
        QVERIFY(!CacheScanner::isSystemProtected(QStringLiteral("apple.com")));
        QVERIFY(!CacheScanner::isSystemProtected(QStringLiteral("com.applex")));
        // The root follows the fixture home, which is why every other test can build its expected
        // paths from home.
        QCOMPARE(CacheScanner::cachesRoot(), home->path() + QStringLiteral("/Library/Caches"));
    }
};

// Runs the tests without a GUI application object, since none of them needs widgets.
QTEST_GUILESS_MAIN(TestCache)
#include "tst_cache.moc"
