// A move acts only on what the scan listed. Each engine's scan records the
// identity of its folder and of every entry; between the scan and the move
// the folder is swapped for a link to another folder holding a same-named,
// same-sized item, or the entry is replaced by one of the same size: the
// move refuses, and nothing else reaches the Trash. The duplicate scan
// reads a file being saved by rename as one version; a folder whose name
// ends in " (deleted)" is an ordinary folder.

#include "engines/AutostartScanner.h"
#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/DuplicateScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/PrivacyService.h"
#include "engines/ResidualScanner.h"
#include "engines/TrashService.h"
#include "support/EmptyAsListed.h"
#include "move_world.h"
#include "platform/DesktopAutostart.h"
#include "platform/Mounts.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"
#include "support/InodeReuse.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using TestFiles::lexists;
using TestFiles::readAll;
using TestFiles::writeFile;

// `tag` repeated to `size` bytes: items of one size that differ.
QByteArray content(const QByteArray& tag, qint64 size)
{
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out.append(tag);
    out.truncate(size);
    return out;
}

constexpr qint64 itemSize = 300000; // above the duplicate scan's floor

struct Line {
    bool ok = false;
    QString error;
};

using MoveTest::World;

// Where an engine's item lies: the engine's own folder (what a swap
// replaces) and the item relative to it.
struct Spec {
    QString root;
    QString item;
    bool isFolder = false;
};

Spec specFor(const World& w, const QString& engine)
{
    if (engine == QStringLiteral("file"))
        return {w.H, QStringLiteral("work/big.bin"), false};
    if (engine == QStringLiteral("installer"))
        return {w.H, QStringLiteral("work/setup.dmg"), false};
    if (engine == QStringLiteral("duplicates"))
        return {w.H, QStringLiteral("b/copy.bin"), false};
    if (engine == QStringLiteral("folder"))
        return {w.H, QStringLiteral(".quirmdale"), true}; // one of the folders measured on their own
    if (engine == QStringLiteral("downloads"))
        return {DownloadScanner::downloadsRoot(), QStringLiteral("report.pdf"), false};
    if (engine == QStringLiteral("cache"))
        return {CacheScanner::cachesRoot(), QStringLiteral("app.cache"), true};
    if (engine == QStringLiteral("residual"))
        return {ResidualScanner::supportRoot(), QStringLiteral("org.example.Gone"), true};
    if (engine == QStringLiteral("apps"))
        return {w.H + QStringLiteral("/Applications"), QStringLiteral("Tool.app"), true};
    if (engine == QStringLiteral("appimage"))
        return {Platform::appImagesFolder(), QStringLiteral("Tool.AppImage"), false};
    if (engine == QStringLiteral("privacy"))
        return {w.H, QStringLiteral(".aws/credentials"), false};
    if (Platform::autostartStyle() == Platform::AutostartStyle::freedesktop)
        return {Platform::DesktopAutostart::userAutostartFolder(), QStringLiteral("a.desktop"), false};
    return {w.H + QStringLiteral("/Library/LaunchAgents"), QStringLiteral("a.plist"), false};
}

// The item (a file, or a folder holding one) with `tag` content.
bool makeItem(const QString& path, bool isFolder, const QByteArray& tag)
{
    if (isFolder)
        return writeFile(path + QStringLiteral("/inner.bin"), content(tag, itemSize));
    if (path.endsWith(QLatin1String(".desktop")))
        return writeFile(path, "[Desktop Entry]\nType=Application\nName=A\nExec=/bin/true\n#" + content(tag, 64));
    if (path.endsWith(QLatin1String(".plist")))
        return writeFile(path, "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>a</string></dict></plist><!--"
                                   + content(tag, 64) + "-->");
    return writeFile(path, content(tag, itemSize));
}

QByteArray itemContent(const QString& path, bool isFolder)
{
    return readAll(isFolder ? path + QStringLiteral("/inner.bin") : path);
}

// What the scan listed: the expectation a move is held to, and for the
// autostart engine the item itself.
struct Scanned {
    AsListed listed;
    AutostartItem autostart;
};

Scanned scanWith(const QString& engine, const QString& path)
{
    Scanned s;
    if (engine == QStringLiteral("file")) {
        const LargeScanResult r = LargeFileScanner::scan(0, 100000);
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("installer")) {
        const InstallerScanResult r = InstallerScanner::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("duplicates")) {
        const DuplicateScanResult r = DuplicateScanner::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("folder")) {
        const LargeFolderScanResult r = LargeFolderScanner::scan(0);
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("downloads")) {
        const DownloadScanResult r = DownloadScanner::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("cache")) {
        const CacheScanResult r = CacheScanner::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("residual")) {
        const ResidualScanResult r = ResidualScanner::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("apps") || engine == QStringLiteral("appimage")) {
        const InstalledAppScanResult r = InstalledAppScanner::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else if (engine == QStringLiteral("privacy")) {
        const PrivacyScanResult r = PrivacyService::scan();
        s.listed = AsListed::of(r.roots, r.items);
    } else {
        for (const AutostartItem& item : AutostartScanner::scan().items) {
            if (item.path == path) {
                s.autostart = item;
                s.listed.roots = {item.folder};
                s.listed.entries.insert(item.path, item.identity);
            }
        }
    }
    return s;
}

// The listed path through the engine's move, held to what was listed.
Line moveWith(const QString& engine, const QString& path, const Scanned& s)
{
    const auto first = [](const BatchMoveResult& r) {
        return Line{r.results.first().ok, r.results.first().error.value_or(QString())};
    };
    if (engine == QStringLiteral("file") || engine == QStringLiteral("duplicates"))
        return first(LargeFileScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("installer"))
        return first(InstallerScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("folder"))
        return first(LargeFolderScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("downloads"))
        return first(DownloadScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("cache"))
        return first(CacheScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("residual"))
        return first(ResidualScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("apps") || engine == QStringLiteral("appimage"))
        return first(InstalledAppScanner::moveToTrash({path}, s.listed));
    if (engine == QStringLiteral("privacy")) {
        const PrivacyService::MoveResult r = PrivacyService::moveToTrash({path}, s.listed);
        return Line{r.ok == 1, r.failures.isEmpty() ? QString() : r.failures.first().reason};
    }
    const AutostartActionResult r = AutostartScanner::remove(s.autostart);
    return Line{r.ok, r.ok ? QString() : r.message};
}

// Sets the item up (with its duplicate's original where the engine needs
// one), scans, and checks that the scan listed it.
bool setUpAndScan(const World& w, const QString& engine, const Spec& spec, const QString& path, Scanned& scanned)
{
    if (!makeItem(path, spec.isFolder, "LISTED-1"))
        return false;
    if (engine == QStringLiteral("duplicates") && !makeItem(w.H + QStringLiteral("/a/copy.bin"), false, "LISTED-1"))
        return false;
    if (engine == QStringLiteral("apps") && !writeFile(path + QStringLiteral("/Contents/Info.plist"), "<plist/>"))
        return false;
    if (engine == QStringLiteral("privacy"))
        ::chmod(QFile::encodeName(path).constData(), 0644);
    scanned = scanWith(engine, path);
    return scanned.listed.inForce() && scanned.listed.entries.contains(path)
        && scanned.listed.entries.value(path).known();
}

QStringList trashNames()
{
    return QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const char* const movingEngines[] = {"file",  "installer", "duplicates", "folder",  "downloads", "cache",
                                     "residual", "apps",   "appimage",   "privacy", "autostart"};

// One row per engine that moves what its scan listed.
void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const char* engine : movingEngines)
        QTest::newRow(engine) << QString::fromLatin1(engine);
}

// An engine's item in a fresh world: where it lies, and what the scan
// listed once scan() has set it up.
struct Listed {
    explicit Listed(const QString& engine)
        : engine(engine)
        , spec(specFor(w, engine))
        , path(spec.root + QStringLiteral("/") + spec.item)
    {
    }
    bool valid() const { return w.home.isValid() && w.outside.isValid(); }
    bool scan() { return setUpAndScan(w, engine, spec, path, scanned); }
    Line move() const { return moveWith(engine, path, scanned); }

    const QString engine;
    World w;
    const Spec spec;
    const QString path;
    Scanned scanned;
};

} // namespace

class AsListedTest : public QObject {
    Q_OBJECT

private slots:
    void unchangedEntryMoves_data();
    void unchangedEntryMoves();
    void rootSwappedSinceTheScan_data();
    void rootSwappedSinceTheScan();
    void entryReplacedSinceTheScan_data();
    void entryReplacedSinceTheScan();
    void entryRemadeOnItsInodeSinceTheScan_data();
    void entryRemadeOnItsInodeSinceTheScan();
    void trashEntryReplacedSinceTheScanStays();
    void trashFolderSwappedSinceTheScan_data();
    void trashFolderSwappedSinceTheScan();
    void trashEntrySwappedAfterTheCheckStays_data();
    void trashEntrySwappedAfterTheCheckStays();
    void fileSavedDuringTheDuplicateScanIsNoDuplicate();
    void folderNamedDeletedIsMovable();
    void removedFolderIsToldByItsDescriptor();
    void swappedRootWithoutAListing_data();
    void swappedRootWithoutAListing();
    void linkedRootMovesAsListed();
    void autostartEntrySavedWhileTheScanReadsIt();
    void oddItemsNeverHoldARoad_data();
    void oddItemsNeverHoldARoad();
};

void AsListedTest::unchangedEntryMoves_data()
{
    addEngineRows();
}

// The identities a scan records are those the move finds: nothing changed,
// the listed entry moves.
void AsListedTest::unchangedEntryMoves()
{
    QFETCH(QString, engine);
    Listed it(engine);
    QVERIFY(it.valid());
    QVERIFY2(it.scan(), "the scan lists the item");

    const Line line = it.move();
    QVERIFY2(line.ok, qPrintable(line.error));
    QVERIFY(!lexists(it.path));
    QCOMPARE(trashNames().size(), 1);
}

void AsListedTest::rootSwappedSinceTheScan_data()
{
    addEngineRows();
}

// The engine's own folder is replaced by a link to another folder that
// holds an item of the same name and size: the move refuses, naming the
// swap, and neither item moves.
void AsListedTest::rootSwappedSinceTheScan()
{
    QFETCH(QString, engine);
    Listed it(engine);
    QVERIFY(it.valid());
    QVERIFY2(it.scan(), "the scan lists the item");
    const Spec& spec = it.spec;
    const QString& path = it.path;

    // The other folder: outside home when home itself is the root.
    const QString other = spec.root == it.w.H ? it.w.O + QStringLiteral("/other-home") : it.w.H + QStringLiteral("/Documents");
    const QString otherItem = other + QStringLiteral("/") + spec.item;
    QVERIFY(makeItem(otherItem, spec.isFolder, "OTHER--2"));
    if (engine == QStringLiteral("privacy"))
        ::chmod(QFile::encodeName(otherItem).constData(), 0644);
    const QString parked = spec.root + QStringLiteral(".listed");
    QVERIFY(QFile::rename(spec.root, parked));
    QVERIFY(QFile::link(other, spec.root));

    const Line line = it.move();
    const QStringList trashed = trashNames();
    // Put the folder back before anything can fail.
    QFile::remove(spec.root);
    QVERIFY(QFile::rename(parked, spec.root));

    QVERIFY(!line.ok);
    QVERIFY2(line.error.contains(QStringLiteral("已被替换为其他文件夹")), qPrintable(line.error));
    QVERIFY(itemContent(otherItem, spec.isFolder).contains("OTHER--2"));
    QVERIFY(itemContent(path, spec.isFolder).contains("LISTED-1"));
    QCOMPARE(trashed, QStringList{});
    QCOMPARE(trashNames(), QStringList{});
}

void AsListedTest::entryReplacedSinceTheScan_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("inPlace"); // rewritten in place (same inode) instead of renamed over
    for (const char* engine : movingEngines) {
        QTest::addRow("%s: another entry of the same size", engine) << QString::fromLatin1(engine) << false;
        if (!QSet<QString>{QStringLiteral("folder"), QStringLiteral("cache"), QStringLiteral("residual"), QStringLiteral("apps")}
                 .contains(QString::fromLatin1(engine)))
            QTest::addRow("%s: rewritten in place, same size", engine) << QString::fromLatin1(engine) << true;
    }
}

// The listed entry is replaced by one of the same size (another file or
// folder under the name, or the same file written anew): the move
// refuses, and the replacement stays where it is.
void AsListedTest::entryReplacedSinceTheScan()
{
    QFETCH(QString, engine);
    QFETCH(bool, inPlace);
    Listed it(engine);
    QVERIFY(it.valid());
    QVERIFY2(it.scan(), "the scan lists the item");
    const Spec& spec = it.spec;
    const QString& path = it.path;

    if (inPlace) {
        const QByteArray before = readAll(path);
        QByteArray after = before;
        after.replace("LISTED-1", "CHANGED2");
        QCOMPARE(after.size(), before.size());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(after), after.size());
        f.close();
        // A later modification time, whatever the clock's grain.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 10, st.st_mtim.tv_nsec}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    } else {
        const QString fresh = path + QStringLiteral(".new");
        QVERIFY(makeItem(fresh, spec.isFolder, "CHANGED2"));
        if (spec.isFolder)
            QVERIFY(QDir(path).removeRecursively());
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    }
    if (engine == QStringLiteral("privacy"))
        ::chmod(QFile::encodeName(path).constData(), 0644);

    const Line line = it.move();
    QVERIFY(!line.ok);
    QVERIFY2(line.error.contains(QStringLiteral("在扫描后已变化")), qPrintable(line.error));
    QVERIFY(itemContent(path, spec.isFolder).contains("CHANGED2"));
    QCOMPARE(trashNames(), QStringList{});
}

void AsListedTest::entryRemadeOnItsInodeSinceTheScan_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("inPlace"); // rewritten in place instead of deleted and made again
    for (const char* engine : movingEngines) {
        QTest::addRow("%s: made again on the same inode", engine) << QString::fromLatin1(engine) << false;
        if (!QSet<QString>{QStringLiteral("folder"), QStringLiteral("cache"), QStringLiteral("residual"), QStringLiteral("apps")}
                 .contains(QString::fromLatin1(engine)))
            QTest::addRow("%s: rewritten in place, times put back", engine) << QString::fromLatin1(engine) << true;
    }
}

// The listed entry is deleted and another made under its name, which the
// file system puts on the freed inode where it hands it back, with the old
// times put back (as `touch -r` does); or the file is rewritten in place at
// the same size with its times put back. Device, inode, size and
// modification time may all match. The move refuses, on whatever inode the
// new entry lies.
void AsListedTest::entryRemadeOnItsInodeSinceTheScan()
{
    QFETCH(QString, engine);
    QFETCH(bool, inPlace);
    Listed it(engine);
    QVERIFY(it.valid());
    QVERIFY2(it.scan(), "the scan lists the item");
    const Spec& spec = it.spec;
    const QString& path = it.path;
    InodeReuse::Remade remade = InodeReuse::Remade::onSameInode;
    if (inPlace) {
        QByteArray after = readAll(path);
        after.replace("LISTED-1", "CHANGED2");
        QVERIFY(InodeReuse::rewriteInPlace(path, after));
    } else {
        remade = InodeReuse::remakeItem(path, [&] {
            const bool made = makeItem(path, it.spec.isFolder, "CHANGED2")
                && (engine != QStringLiteral("apps") || writeFile(path + QStringLiteral("/Contents/Info.plist"), "<plist/>"));
            if (engine == QStringLiteral("privacy"))
                ::chmod(QFile::encodeName(path).constData(), 0644);
            return made;
        });
    }
    QVERIFY2(remade != InodeReuse::Remade::failed, "the item is made again");
    const EntryIdentity listed = it.scanned.listed.entries.value(path);
    const EntryIdentity now = Platform::entryIdentityOf(path);
    QCOMPARE(now.mtimeMs, listed.mtimeMs);
    if (!spec.isFolder)
        QCOMPARE(now.size, listed.size);

    const Line line = it.move();
    QVERIFY(!line.ok);
    QVERIFY2(line.error.contains(QStringLiteral("在扫描后已变化")), qPrintable(line.error));
    QVERIFY(itemContent(path, spec.isFolder).contains("CHANGED2"));
    QCOMPARE(trashNames(), QStringList{});
    if (remade != InodeReuse::Remade::onSameInode)
        QSKIP(InodeReuse::notOnSameInode);
    QCOMPARE(now.inode, listed.inode);
}

// Removal from the Trash for good is held to the scan too: an entry put in
// the Trash under a listed name since the scan stays; the listed one goes.
void AsListedTest::trashEntryReplacedSinceTheScanStays()
{
    World w;
    QVERIFY(w.home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString kept = Platform::trashFilesPath() + QStringLiteral("/report.pdf");
    const QString gone = Platform::trashFilesPath() + QStringLiteral("/old.bin");
    QVERIFY(writeFile(kept, content("LISTED-1", itemSize)));
    QVERIFY(writeFile(gone, content("LISTED-1", itemSize)));
    const TrashScanResult scanned = TrashService::scan();
    QCOMPARE(scanned.items.size(), 2);

    const QString fresh = Platform::trashFilesPath() + QStringLiteral("/../fresh.pdf");
    QVERIFY(writeFile(fresh, content("CHANGED2", itemSize)));
    QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(kept).constData()), 0);

    const TrashService::DeleteResult r =
        TrashService::deleteSelected({kept, gone}, AsListed::of(scanned.roots, scanned.items));
    QVERIFY(!r.results.at(0).ok);
    QVERIFY2(r.results.at(0).error.value_or(QString()).contains(QStringLiteral("在扫描后已变化")),
             qPrintable(r.results.at(0).error.value_or(QString())));
    QVERIFY(readAll(kept).startsWith("CHANGED2"));
    QVERIFY(r.results.at(1).ok);
    QVERIFY(!lexists(gone));
}

void AsListedTest::trashFolderSwappedSinceTheScan_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::newRow("another folder") << false;
    QTest::newRow("a link to Documents") << true;
}

// The Trash folder is replaced since the scan (by another folder, or by a
// link to ~/Documents) that holds the listed entry under its name as a
// second name of the same file: the entry there is the very file listed,
// but that name was never listed. The deletion refuses and the name stays.
void AsListedTest::trashFolderSwappedSinceTheScan()
{
    QFETCH(bool, asLink);
    World w;
    QVERIFY(w.home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString trash = Platform::trashFilesPath();
    const QString path = trash + QStringLiteral("/report.pdf");
    QVERIFY(writeFile(path, content("LISTED-1", itemSize)));
    const TrashScanResult scanned = TrashService::scan();
    QCOMPARE(scanned.items.size(), 1);

    const QString parked = trash + QStringLiteral(".listed");
    const QString other = asLink ? w.H + QStringLiteral("/Documents") : trash;
    QVERIFY(QFile::rename(trash, parked));
    QVERIFY(QDir().mkpath(other));
    QCOMPARE(::link(QFile::encodeName(parked + QStringLiteral("/report.pdf")).constData(),
                    QFile::encodeName(other + QStringLiteral("/report.pdf")).constData()),
             0);
    if (asLink)
        QVERIFY(QFile::link(other, trash));

    const TrashService::DeleteResult r =
        TrashService::deleteSelected({path}, AsListed::of(scanned.roots, scanned.items));
    const bool secondNameStays = lexists(other + QStringLiteral("/report.pdf"));
    const bool listedStays = lexists(parked + QStringLiteral("/report.pdf"));
    // Put the Trash folder back before anything can fail.
    if (asLink)
        QFile::remove(trash);
    else
        QDir(trash).removeRecursively();
    QVERIFY(QFile::rename(parked, trash));

    QCOMPARE(r.results.size(), 1);
    QVERIFY(!r.results.first().ok);
    // Either way the line says the Trash folder was replaced.
    QCOMPARE(r.results.first().error.value_or(QString()), QStringLiteral("扫描后回收站文件夹已被替换，未删除：") + path);
    QCOMPARE(r.freed, 0);
    QVERIFY(secondNameStays);
    QVERIFY(listedStays);
}

void AsListedTest::trashEntrySwappedAfterTheCheckStays_data()
{
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("withListing");
    QTest::addRow("file, as listed") << false << true;
    QTest::addRow("folder, as listed") << true << true;
    QTest::addRow("file, without a listing") << false << false;
}

// The entry is swapped for another of the same name after the deletion
// judged it and before it removes it: the item that took the name was
// never listed nor looked at, so it stays, and so does everything else.
void AsListedTest::trashEntrySwappedAfterTheCheckStays()
{
    QFETCH(bool, isFolder);
    QFETCH(bool, withListing);
    World w;
    QVERIFY(w.home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString trash = Platform::trashFilesPath();
    const QString path = trash + QStringLiteral("/report.pdf");
    const QString info = Platform::trashInfoPath() + QStringLiteral("/report.pdf.trashinfo");
    QVERIFY(makeItem(path, isFolder, "LISTED-1"));
    QVERIFY(writeFile(info, "[Trash Info]\nPath=/home/u/report.pdf\nDeletionDate=2026-01-01T00:00:00\n"));
    const QString other = trash + QStringLiteral("/../other.pdf");
    const QString movedAway = trash + QStringLiteral("/../listed.pdf");
    QVERIFY(makeItem(other, isFolder, "CHANGED2"));
    const TrashScanResult scanned = TrashService::scan();
    QCOMPARE(scanned.items.size(), 1);

    int calls = 0;
    TrashService::setBeforeRemovalForTesting([&](const QString& at) {
        ++calls;
        if (at != path)
            return;
        QCOMPARE(::rename(QFile::encodeName(path).constData(), QFile::encodeName(movedAway).constData()), 0);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    });
    const TrashService::DeleteResult r = withListing
        ? TrashService::deleteSelected({path}, AsListed::of(scanned.roots, scanned.items))
        : TrashService::deleteSelected({path});
    TrashService::setBeforeRemovalForTesting({});

    QCOMPARE(calls, 1);
    QCOMPARE(r.results.size(), 1);
    QVERIFY(!r.results.first().ok);
    QCOMPARE(r.results.first().error.value_or(QString()), QStringLiteral("条目在扫描后已变化，未删除：") + path);
    QCOMPARE(r.freed, 0);
    QVERIFY(r.removed.isEmpty());
    // The item that took the name stays under it, the listed one where the
    // swap put it, and nothing else is left in the Trash.
    QVERIFY(itemContent(path, isFolder).startsWith("CHANGED2"));
    QVERIFY(itemContent(movedAway, isFolder).startsWith("LISTED-1"));
    QCOMPARE(trashNames(), QStringList{QStringLiteral("report.pdf")});
    QVERIFY(lexists(info));
}

// b/doc.bin is saved over and over by rename, each time as one of two
// versions that each differ from a/doc.bin in one piece only. A scan that
// read b/doc.bin piece by piece from both versions would find it equal to
// a/doc.bin; no scan may group them.
void AsListedTest::fileSavedDuringTheDuplicateScanIsNoDuplicate()
{
    World w;
    QVERIFY(w.home.isValid());
    constexpr qint64 mib = 1048576;
    QByteArray x(3 * mib, Qt::Uninitialized);
    quint32 seed = 5;
    for (char& c : x) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    QByteArray v2 = x;
    v2[qsizetype(mib + mib / 2)] = char(v2[qsizetype(mib + mib / 2)] ^ 0xFF); // differs in the second piece
    QByteArray v3 = x;
    v3[qsizetype(mib / 2)] = char(v3[qsizetype(mib / 2)] ^ 0xFF); // differs in the first piece
    QVERIFY(writeFile(w.H + QStringLiteral("/a/doc.bin"), x));
    QVERIFY(writeFile(w.H + QStringLiteral("/.stash/v2"), v2));
    QVERIFY(writeFile(w.H + QStringLiteral("/.stash/v3"), v3));
    QVERIFY(writeFile(w.H + QStringLiteral("/b/doc.bin"), v2));

    const QByteArray target = QFile::encodeName(w.H + QStringLiteral("/b/doc.bin"));
    const QByteArray tmp = QFile::encodeName(w.H + QStringLiteral("/.stash/tmp"));
    const QByteArray versions[2] = {QFile::encodeName(w.H + QStringLiteral("/.stash/v2")),
                                    QFile::encodeName(w.H + QStringLiteral("/.stash/v3"))};
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread saver([&] {
        for (int which = 0; !stop.load(); which ^= 1) {
            ::unlink(tmp.constData());
            if (::link(versions[which].constData(), tmp.constData()) == 0
                && ::rename(tmp.constData(), target.constData()) == 0)
                swaps.fetch_add(1);
        }
    });
    int scans = 0;
    int falseGroups = 0;
    QElapsedTimer clock;
    clock.start();
    for (; scans < 300 && clock.elapsed() < 15000; ++scans) {
        for (const DuplicateItem& item : DuplicateScanner::scan().items) {
            if (item.path.endsWith(QLatin1String("/doc.bin")))
                ++falseGroups;
        }
    }
    stop = true;
    saver.join();
    QVERIFY(swaps.load() > scans);
    QVERIFY(scans >= 50);
    QCOMPARE(falseGroups, 0);
}

// A folder whose name ends in " (deleted)" is an ordinary folder: what the
// scan lists in it moves like anything else.
void AsListedTest::folderNamedDeletedIsMovable()
{
    World w;
    QVERIFY(w.home.isValid());
    const QString path = w.H + QStringLiteral("/work/backup (deleted)/big.iso");
    QVERIFY(writeFile(path, content("ISO", 3 * 1048576)));
    const LargeScanResult scanned = LargeFileScanner::scan(1);
    QCOMPARE(scanned.items.size(), 1);
    QCOMPARE(scanned.items.first().path, path);

    const BatchMoveResult moved =
        LargeFileScanner::moveToTrash({path}, AsListed::of(scanned.roots, scanned.items));
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(!lexists(path));
    QCOMPARE(trashNames(), QStringList{QStringLiteral("big.iso")});
    QCOMPARE(moved.freed, 3 * 1048576);
}

// Whether an open folder was removed is told by the folder, not by the
// text the system gives for its path: a removed folder has no path, even
// when another folder carries the name the system writes for it.
void AsListedTest::removedFolderIsToldByItsDescriptor()
{
    World w;
    QVERIFY(w.home.isValid());
    const QString named = w.home.makeDir(QStringLiteral("keep (deleted)"));
    const QString removed = w.home.makeDir(QStringLiteral("gone"));
    const int namedFd = ::open(QFile::encodeName(named).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int removedFd = ::open(QFile::encodeName(removed).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(namedFd >= 0 && removedFd >= 0);
    QVERIFY(QDir().rmdir(removed));
    // Another folder now bears the name the removed one reads back as.
    w.home.makeDir(QStringLiteral("gone (deleted)"));

    const QString namedPath = Platform::pathOfOpenFolder(namedFd);
    const QString removedPath = Platform::pathOfOpenFolder(removedFd);
    ::close(namedFd);
    ::close(removedFd);
    QCOMPARE(namedPath, QFileInfo(named).canonicalFilePath());
    QCOMPARE(removedPath, QString());
}

void AsListedTest::swappedRootWithoutAListing_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("downloads") << QStringLiteral("downloads");
    QTest::newRow("cache") << QStringLiteral("cache");
}

// A move called with bare paths has no listing to hold the root to: its
// own folder replaced by a link to ~/Documents leads it nowhere, neither to
// a same-named folder nor to a same-sized file there.
void AsListedTest::swappedRootWithoutAListing()
{
    QFETCH(QString, engine);
    World w;
    QVERIFY(w.home.isValid());
    const QString root = engine == QStringLiteral("cache") ? CacheScanner::cachesRoot()
                                                           : Platform::downloadsScanRoot();
    QVERIFY(writeFile(root + QStringLiteral("/proj/a"), "listed download"));
    QVERIFY(writeFile(root + QStringLiteral("/report.pdf"), "listed pdf"));
    const QString documents = w.H + QStringLiteral("/Documents");
    QVERIFY(writeFile(documents + QStringLiteral("/proj/thesis.txt"), "THESIS never listed"));
    QVERIFY(writeFile(documents + QStringLiteral("/report.pdf"), "OTHER pdf!"));
    QVERIFY(QFile::rename(root, root + QStringLiteral(".real")));
    QVERIFY(QFile::link(documents, root));

    const QStringList paths = {root + QStringLiteral("/proj"), root + QStringLiteral("/report.pdf")};
    const BatchMoveResult moved = engine == QStringLiteral("cache") ? CacheScanner::moveToTrash(paths)
                                                                   : DownloadScanner::moveToTrash(paths);
    QCOMPARE(moved.results.size(), 2);
    QVERIFY(!moved.results.at(0).ok && !moved.results.at(1).ok);
    QCOMPARE(moved.freed, 0);
    QCOMPARE(trashNames(), QStringList{});
    QCOMPARE(readAll(documents + QStringLiteral("/proj/thesis.txt")), QByteArray("THESIS never listed"));
    QCOMPARE(readAll(documents + QStringLiteral("/report.pdf")), QByteArray("OTHER pdf!"));
}

// A Downloads folder that is a link to a folder of the home is walked by
// the scan and moved from as listed; without the listing it is refused.
void AsListedTest::linkedRootMovesAsListed()
{
    World w;
    QVERIFY(w.home.isValid());
    const QString root = Platform::downloadsScanRoot();
    const QString real = w.H + QStringLiteral("/disk/Downloads");
    QVERIFY(writeFile(real + QStringLiteral("/setup.zip"), "zip"));
    QVERIFY(writeFile(real + QStringLiteral("/notes.txt"), "notes"));
    QVERIFY(QFile::link(real, root));

    const DownloadScanResult scanned = DownloadScanner::scan();
    QCOMPARE(scanned.items.size(), 2);
    const QString zip = root + QStringLiteral("/setup.zip");
    const QString notes = root + QStringLiteral("/notes.txt");
    QVERIFY(!DownloadScanner::moveToTrash({notes}).results.first().ok);
    QVERIFY(lexists(real + QStringLiteral("/notes.txt")));
    const BatchMoveResult moved = DownloadScanner::moveToTrash({zip}, AsListed::of(scanned.roots, scanned.items));
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(!lexists(real + QStringLiteral("/setup.zip")));
    QCOMPARE(trashNames(), QStringList{QStringLiteral("setup.zip")});
}

// An autostart entry is saved over and over by rename, each version
// named by its number. What a scan lists for it is held to the version it
// saw before it read the entry, never to a later one: a removal then moves
// only a file whose content the list showed, or nothing.
void AsListedTest::autostartEntrySavedWhileTheScanReadsIt()
{
    if (Platform::autostartStyle() != Platform::AutostartStyle::freedesktop)
        QSKIP("autostart entries are read from desktop files here only");
    World w;
    QVERIFY(w.home.isValid());
    const QString folder = Platform::DesktopAutostart::userAutostartFolder();
    QVERIFY(QDir().mkpath(folder));
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/a.desktop"));
    const QByteArray tmp = QFile::encodeName(folder + QStringLiteral("/.a.tmp"));
    const auto save = [&](int version) {
        const QByteArray text = "[Desktop Entry]\nType=Application\nName=V" + QByteArray::number(version) + "\nExec=/bin/true\n";
        const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return quint64(0);
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
        struct stat st {};
        ::fstat(fd, &st);
        ::close(fd);
        return written ? quint64(st.st_ino) : quint64(0);
    };
    // Each saved version's inode; a new file is written before the old one
    // is let go, so no inode comes back while the test runs.
    QHash<quint64, int> versionOf;
    QMutex lock;
    std::atomic<bool> stop{false};
    const quint64 first = save(0);
    QVERIFY(first != 0 && ::rename(tmp.constData(), target.constData()) == 0);
    versionOf.insert(first, 0);
    const QString keepDir = w.H + QStringLiteral("/.kept-versions");
    QVERIFY(QDir().mkpath(keepDir));
    std::thread saver([&] {
        for (int version = 1; !stop.load(); ++version) {
            // The version going away keeps a name of its own, so its inode
            // is never reused.
            ::link(target.constData(), QFile::encodeName(keepDir + QStringLiteral("/%1").arg(version)).constData());
            const quint64 inode = save(version);
            {
                QMutexLocker locked(&lock);
                versionOf.insert(inode, version);
            }
            ::rename(tmp.constData(), target.constData());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int scans = 0;
    int later = 0;
    QElapsedTimer clock;
    clock.start();
    for (; scans < 200 && clock.elapsed() < 8000; ++scans) {
        for (const AutostartItem& item : AutostartScanner::scan().items) {
            if (item.label != QStringLiteral("a") || !item.name.startsWith(QLatin1Char('V')) || !item.identity.known())
                continue;
            QMutexLocker locked(&lock);
            const int shown = item.name.mid(1).toInt();
            if (versionOf.value(item.identity.inode, -1) > shown)
                ++later;
        }
    }
    stop = true;
    saver.join();
    QVERIFY(scans >= 10);
    QCOMPARE(later, 0);
}

void AsListedTest::oddItemsNeverHoldARoad_data()
{
    QTest::addColumn<QString>("engine");
    // A named pipe, a sparse file of 64 GiB, or a device that gives bytes
    // without end (as /dev/zero does).
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"pipe", "huge", "device"}) {
        for (const char* engine : movingEngines)
            QTest::addRow("%s: %s", engine, kind) << QString::fromLatin1(engine) << QString::fromLatin1(kind);
        QTest::addRow("trash: %s", kind) << QStringLiteral("trash") << QString::fromLatin1(kind);
        QTest::addRow("emptied trash: %s", kind) << QStringLiteral("empty") << QString::fromLatin1(kind);
    }
}

// The item is a named pipe, a huge file or a device without end (a folder
// item holds one): nothing opens the pipe, nothing reads the huge file or
// the device through, so neither
// the scan nor the move waits for a writer or on the disk. What the scan
// lists, its move (or the Trash deletion) accepts; what it leaves out, the
// move refuses, and the item stays.
void AsListedTest::oddItemsNeverHoldARoad()
{
    QFETCH(QString, engine);
    QFETCH(QString, kind);
    const bool huge = kind == QLatin1String("huge");
    const bool device = kind == QLatin1String("device");
    if (device && ::geteuid() != 0)
        QSKIP("a device can be made by root only");
    World w;
    QVERIFY(w.home.isValid() && w.outside.isValid());
    const bool emptied = engine == QStringLiteral("empty");
    const bool trash = emptied || engine == QStringLiteral("trash");
    if (trash)
        QVERIFY(Platform::ensureTrashFolders());
    const Spec spec = trash ? Spec{Platform::trashFilesPath(), QStringLiteral("odd.bin"), false} : specFor(w, engine);
    const QString path = spec.root + QStringLiteral("/") + spec.item;
    const QString odd = spec.isFolder ? path + QStringLiteral("/inner.bin") : path;
    QVERIFY(QDir().mkpath(QFileInfo(odd).absolutePath()));
    if (huge) {
        const int fd = ::open(QFile::encodeName(odd).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const bool sized = ::ftruncate(fd, qint64(64) << 30) == 0;
        ::close(fd);
        QVERIFY(sized);
    } else if (device) {
        QCOMPARE(::mknod(QFile::encodeName(odd).constData(), S_IFCHR | 0600, makedev(1, 5)), 0);
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
    }
    if (engine == QStringLiteral("apps"))
        QVERIFY(writeFile(path + QStringLiteral("/Contents/Info.plist"), "<plist/>"));
    if (engine == QStringLiteral("privacy"))
        ::chmod(QFile::encodeName(path).constData(), 0644);

    // A reader left waiting on a pipe is let go (and noted) after a while.
    std::atomic<bool> done{false};
    std::atomic<bool> blocked{false};
    std::thread watchdog([&] {
        QElapsedTimer clock;
        clock.start();
        while (!done.load()) {
            if (kind == QLatin1String("pipe") && clock.elapsed() > 20000) {
                const int fd = ::open(QFile::encodeName(odd).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    blocked = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QElapsedTimer clock;
    clock.start();

    bool listed = false;
    Line line;
    if (emptied) {
        const TrashService::EmptyResult r = EmptyAsListed::run();
        listed = r.before.items.size() == 1;
        line = Line{r.complete(), r.failures.isEmpty() ? QString() : r.failures.first().error.value_or(QString())};
    } else if (trash) {
        const TrashScanResult scanned = TrashService::scan();
        listed = scanned.items.size() == 1;
        const TrashService::DeleteResult r =
            TrashService::deleteSelected({path}, AsListed::of(scanned.roots, scanned.items));
        line = Line{r.results.first().ok, r.results.first().error.value_or(QString())};
    } else {
        const Scanned scanned = scanWith(engine, path);
        listed = scanned.listed.entries.contains(path) || (engine == QStringLiteral("autostart") && scanned.autostart.path == path);
        if (listed || engine != QStringLiteral("autostart"))
            line = moveWith(engine, path, scanned);
    }
    const qint64 elapsed = clock.elapsed();
    done = true;
    watchdog.join();

    QVERIFY2(!blocked, "a pipe was opened");
    // Many times what a scan and a move of one item take.
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    // At the 0 MB threshold the large-file scan lists every entry its walk
    // finds, pipes too (its own test holds it to the walk); its move refuses
    // them as not regular files.
    if (listed && engine == QStringLiteral("file") && !huge) {
        QVERIFY(!line.ok);
        QVERIFY2(line.error.startsWith(QStringLiteral("不是普通文件")), qPrintable(line.error));
        QVERIFY(lexists(odd));
        QCOMPARE(trashNames(), QStringList{});
    } else if (listed) {
        QVERIFY2(line.ok, qPrintable(line.error));
        QVERIFY(!lexists(path));
        QCOMPARE(trashNames(), trash ? QStringList{} : QStringList{spec.item.section(QLatin1Char('/'), -1)});
    } else {
        QVERIFY(!line.ok);
        QVERIFY(lexists(odd));
        QCOMPARE(trashNames(), QStringList{});
    }
}

QTEST_GUILESS_MAIN(AsListedTest)
#include "tst_as_listed.moc"
