// A scan identifies an entry first and measures it through what it
// identified. Another program exchanges the listed folder with one
// elsewhere (renameat2 RENAME_EXCHANGE) right after the scan read its
// identity and before it measured it: the row shows the size and the
// identity of one and the same folder, and acting on the row afterwards
// touches nothing the row did not show.

#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/TrashService.h"
#include "platform/EntryMeasure.h"
#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/UserFolders.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>

using TestFiles::lexists;

namespace {

constexpr int listedFiles = 24;
constexpr qint64 listedFileSize = 1000;

// A folder of `count` files of `size` bytes.
bool makeFolder(const QString& path, int count, qint64 size, char fill)
{
    for (int i = 0; i < count; ++i) {
        if (!TestFiles::writeFile(path + QStringLiteral("/f%1.bin").arg(i), QByteArray(size, fill)))
            return false;
    }
    return true;
}

int filesIn(const QString& path)
{
    return int(QDir(path).entryList(QDir::Files | QDir::Hidden).size());
}

struct Row {
    qint64 size = -1;
    EntryIdentity identity;
};

} // namespace

class IdentityFirstTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Platform::setBetweenIdentityAndSizeForTesting({}); }

    void folderExchangedWhileMeasured_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("Trash") << QStringLiteral("trash");
        QTest::newRow("Downloads") << QStringLiteral("downloads");
        QTest::newRow("caches") << QStringLiteral("cache");
    }

    void folderExchangedWhileMeasured()
    {
        QFETCH(QString, engine);
        FixtureHome home;
        QVERIFY(home.isValid());
        QVERIFY(Platform::ensureTrashFolders());
        const QString folder = engine == QLatin1String("trash") ? Platform::trashFilesPath()
            : engine == QLatin1String("downloads")             ? DownloadScanner::downloadsRoot()
                                                                : CacheScanner::cachesRoot();
        const QString listed = folder + QStringLiteral("/photos");
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere/photos"));
        QVERIFY(makeFolder(listed, listedFiles, listedFileSize, 'a'));
        QVERIFY(makeFolder(elsewhere, 2, 10, 'b'));
        const EntryIdentity firstFolder = Platform::entryIdentityOf(listed);
        QVERIFY(firstFolder.known());

        int exchanged = 0;
        Platform::setBetweenIdentityAndSizeForTesting([&](const QString& path) {
            if (path == listed && exchanged == 0
                && ::renameat2(AT_FDCWD, QFile::encodeName(listed).constData(), AT_FDCWD,
                               QFile::encodeName(elsewhere).constData(), RENAME_EXCHANGE)
                    == 0)
                ++exchanged;
        });
        Row row;
        AsListed asListed;
        if (engine == QLatin1String("trash")) {
            const TrashScanResult scanned = TrashService::scan();
            for (const TrashItem& item : scanned.items) {
                if (item.path == listed)
                    row = Row{item.size, item.identity};
            }
            asListed = AsListed::of(scanned.roots, scanned.items);
        } else if (engine == QLatin1String("downloads")) {
            const DownloadScanResult scanned = DownloadScanner::scan();
            for (const DownloadItem& item : scanned.items) {
                if (item.path == listed)
                    row = Row{item.size, item.identity};
            }
            asListed = AsListed::of(scanned.roots, scanned.items);
        } else {
            const CacheScanResult scanned = CacheScanner::scan();
            for (const CacheItem& item : scanned.items) {
                if (item.path == listed)
                    row = Row{item.size, item.identity};
            }
            asListed = AsListed::of(scanned.roots, scanned.items);
        }
        Platform::setBetweenIdentityAndSizeForTesting({});
        QCOMPARE(exchanged, 1);

        // The row is the first folder throughout: its size, and its
        // identity (it now lies elsewhere).
        QCOMPARE(row.size, qint64(listedFiles) * listedFileSize);
        QVERIFY(Platform::matchesListed(row.identity, firstFolder));
        QVERIFY(Platform::matchesListed(row.identity, Platform::entryIdentityOf(elsewhere)));
        QVERIFY(!Platform::matchesListed(row.identity, Platform::entryIdentityOf(listed)));

        // Acting on the row touches neither folder: the one now under the
        // listed name was never shown, the one shown is no longer there.
        if (engine == QLatin1String("trash")) {
            const TrashService::EmptyResult emptied = TrashService::emptyTrash(asListed);
            QVERIFY(!emptied.complete());
        } else {
            const auto moved = engine == QLatin1String("downloads") ? DownloadScanner::moveToTrash({listed}, asListed)
                                                                     : CacheScanner::moveToTrash({listed}, asListed);
            QCOMPARE(moved.results.size(), 1);
            QVERIFY(!moved.results.first().ok);
            QVERIFY(QDir(Platform::trashFilesPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
        QCOMPARE(filesIn(listed), 2);
        QCOMPARE(filesIn(elsewhere), listedFiles);
    }

    // The one measurement behind every row: a link as itself (its target
    // is never walked), a folder by its files, a FIFO without waiting for
    // a writer, a sparse file by its length, and a link to /dev/zero as the
    // link.
    void measureReadsNothingItShouldNot()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString folder = home.makeDir(QStringLiteral("m"));
        QVERIFY(makeFolder(folder + QStringLiteral("/dir"), 3, 100, 'x'));
        QVERIFY(QFile::link(folder + QStringLiteral("/dir"), folder + QStringLiteral("/dirlink")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero")));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600), 0);
        home.makeSparseFile(QStringLiteral("m/sparse"), qint64(4) << 30);

        const auto dir = Platform::measureEntry(folder + QStringLiteral("/dir"));
        QVERIFY(dir && dir->isFolder());
        QCOMPARE(dir->size, qint64(300));
        const auto link = Platform::measureEntry(folder + QStringLiteral("/dirlink"));
        QVERIFY(link && link->isLink());
        QCOMPARE(link->size, qint64((folder + QStringLiteral("/dir")).toUtf8().size()));
        const auto zero = Platform::measureEntry(folder + QStringLiteral("/zero"));
        QVERIFY(zero && zero->isLink());
        QCOMPARE(zero->size, qint64(9));
        const auto fifo = Platform::measureEntry(folder + QStringLiteral("/fifo"));
        QVERIFY(fifo && S_ISFIFO(fifo->own.st_mode));
        QCOMPARE(fifo->size, qint64(0));
        const auto sparse = Platform::measureEntry(folder + QStringLiteral("/sparse"));
        QVERIFY(sparse);
        QCOMPARE(sparse->size, qint64(4) << 30);
        QVERIFY(!Platform::measureEntry(folder + QStringLiteral("/missing")));
        // The identity read is the entry's own.
        QVERIFY(Platform::matchesListed(dir->identity, Platform::entryIdentityOf(folder + QStringLiteral("/dir"))));
        QVERIFY(Platform::matchesListed(link->identity, Platform::entryIdentityOf(folder + QStringLiteral("/dirlink"))));
    }

    // The large-folder scan adds up the files its walk finds below a
    // folder. The folder is exchanged with another (a few small files)
    // once the walk has listed it and before it enters what lies in it:
    // the row shows the size and identity of the folder the walk held,
    // and the move refuses what now lies under the name.
    void largeFolderExchangedWhileWalked()
    {
        if (Platform::hasSearchIndex())
            QSKIP("sizes come from the search index here");
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString listed = home.filePath(QStringLiteral("big"));
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere/big"));
        constexpr qint64 mib = 1024 * 1024;
        home.makeSparseFile(QStringLiteral("big/sub/a.img"), 2 * mib);
        home.makeSparseFile(QStringLiteral("big/sub/b.img"), 2 * mib);
        QVERIFY(makeFolder(elsewhere, 2, 10, 'b'));
        const EntryIdentity firstFolder = Platform::entryIdentityOf(listed);

        std::atomic<int> exchanged{0};
        Platform::FileWalker::setListingFailureForTesting([&](const QString& folder) {
            int none = 0;
            if (folder == listed + QStringLiteral("/sub") && exchanged.compare_exchange_strong(none, 1)
                && ::renameat2(AT_FDCWD, QFile::encodeName(listed).constData(), AT_FDCWD,
                               QFile::encodeName(elsewhere).constData(), RENAME_EXCHANGE)
                    != 0)
                exchanged = -1;
            return false;
        });
        const LargeFolderScanResult scanned = LargeFolderScanner::scan(1);
        Platform::FileWalker::setListingFailureForTesting({});
        QCOMPARE(exchanged.load(), 1);
        const auto row = std::find_if(scanned.items.cbegin(), scanned.items.cend(),
                                      [&](const LargeFolder& f) { return f.path == listed; });
        QVERIFY(row != scanned.items.cend());
        QCOMPARE(row->size, 4 * mib);
        QVERIFY(Platform::matchesListed(row->identity, firstFolder));
        QVERIFY(!Platform::matchesListed(row->identity, Platform::entryIdentityOf(listed)));

        const auto moved = LargeFolderScanner::moveToTrash({listed}, AsListed::of(scanned.roots, scanned.items));
        QCOMPARE(moved.results.size(), 1);
        QVERIFY(!moved.results.first().ok);
        QCOMPARE(filesIn(listed), 2);
        QVERIFY(lexists(elsewhere + QStringLiteral("/sub/a.img")));
    }

    // A walk that identifies what it keeps reads each entry's identity
    // with the attributes it records, through the folder it holds: a
    // FIFO, a link to /dev/zero and a 4 GiB sparse file are read as
    // themselves, nothing is opened for reading.
    void walkIdentifiesWhatItKeeps()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString folder = home.makeDir(QStringLiteral("w"));
        home.makeFile(QStringLiteral("w/plain.bin"), 1234);
        home.makeSparseFile(QStringLiteral("w/sub/sparse"), qint64(4) << 30);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero")));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600), 0);

        Platform::FileWalker::Options options;
        options.identifyEntries = true;
        const Platform::FileWalker::Result walked = Platform::FileWalker::walk(folder, options);
        QCOMPARE(walked.entries.size(), 4);
        for (const Platform::FileWalker::Entry& e : walked.entries) {
            QVERIFY2(e.identity.known(), qPrintable(e.path));
            QVERIFY2(Platform::matchesListed(e.identity, Platform::entryIdentityOf(e.path)), qPrintable(e.path));
            QCOMPARE(e.identity.inode, e.inode);
            QCOMPARE(e.identity.size, e.size);
            QCOMPARE(e.identity.mtimeMs, e.mtimeMs);
        }
    }

    // A file handle names an item only where the file system keeps it for
    // the item's life: the known file systems do; FUSE (whose handle
    // follows the daemon's node ids) and every file system not known give
    // none, and the identity falls back on birth or change time.
    void handleOnlyWhereTheFileSystemKeepsIt_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("ext4") << 0xEF53u << true;
        QTest::newRow("XFS") << 0x58465342u << true;
        QTest::newRow("btrfs") << 0x9123683Eu << true;
        QTest::newRow("tmpfs") << 0x01021994u << true;
        QTest::newRow("NFS") << 0x6969u << true;
        QTest::newRow("FUSE") << 0x65735546u << false;
        QTest::newRow("vfat") << 0x4D44u << false;
        QTest::newRow("SMB") << 0xFF534D42u << false;
        QTest::newRow("9p") << 0x01021997u << false;
        QTest::newRow("unknown") << 0x12345678u << false;
    }
    void handleOnlyWhereTheFileSystemKeepsIt()
    {
        QFETCH(quint32, type);
        QFETCH(bool, keeps);
        QCOMPARE(Platform::fileSystemKeepsHandles(type), keeps);
    }
};

QTEST_GUILESS_MAIN(IdentityFirstTest)
#include "tst_identity_first.moc"
