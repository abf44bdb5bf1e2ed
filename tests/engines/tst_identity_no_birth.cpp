// Identity on a file system that keeps no birth time and only whole
// seconds (ext4 made with 128-byte inodes, as ext2/ext3 and many older
// disks): a small image, loop-mounted under the fixture home and made the
// home folder, so that the Trash, Downloads and the autostart folder lie
// on it too. There only the file system's handle tells an item made again
// on its inode within the same second, times put back, from the one
// listed: every kind of road (a move to the Trash, a removal from it, the
// engines' moves, disabling an autostart entry) refuses it. A listed
// folder whose contents changed is still the folder listed. Needs root,
// mkfs.ext4 and loop devices; skips without them.

#include "engines/AutostartScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/TrashService.h"
#include "platform/DesktopAutostart.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/InodeReuse.h"
#include "support/MountedHome.h"
#include "support/TestFiles.h"
#include "tst_sweep_support.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <memory>
#include <unistd.h>

using namespace Platform;
using TestFiles::lexists;

namespace {

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    const QString exe = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                  QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (exe.isEmpty())
        return false;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The image, its loop device and its mount, taken down in that order
// whatever happened.
class Disk {
public:
    ~Disk() { takeDown(); }
    bool setUp(const QString& image, const QString& mountPoint)
    {
        m_mountPoint = mountPoint;
        if (!run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("16M"), image})
            || !run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"),
                                                  QStringLiteral("128"), image})
            || !QDir().mkpath(mountPoint))
            return false;
        QByteArray device;
        if (!run(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image}, &device)
            || device.isEmpty())
            return false;
        m_device = QString::fromLocal8Bit(device);
        m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("ext4"), m_device, mountPoint});
        return m_mounted;
    }
    void takeDown()
    {
        if (m_mounted)
            m_mounted = !run(QStringLiteral("umount"), {m_mountPoint})
                && !run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
        if (!m_device.isEmpty() && run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device}))
            m_device.clear();
    }

private:
    QString m_mountPoint;
    QString m_device;
    bool m_mounted = false;
};

// Waits until the clock the file system stamps times with has just turned
// to a new second, so that what follows within a few milliseconds shares
// one whole-second time (and differs from what came before).
void waitForFreshSecond()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const time_t start = now.tv_sec;
    while (now.tv_sec == start) {
        const struct timespec rest {0, std::max(1000000L, 1000000000L - now.tv_nsec)};
        ::nanosleep(&rest, nullptr);
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
}

// Goes on at once while the current second has more than half of it
// left, else waits for the next one: what follows within a few
// milliseconds then shares one whole-second time.
void waitForRoomInTheSecond()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_nsec > 500000000L)
        waitForFreshSecond();
}

// The roads an item takes, each held to what a scan listed.
enum class Road {
    trashMove,     // the one move to the Trash every engine ends in
    trashRemoval,  // deleting for good from the Trash
    trashEmptying, // emptying the Trash
    downloads,     // the Downloads engine's move
    largeFiles,    // the home walks' move (large files, installers, duplicates)
    autostart,     // disabling an autostart entry (written in place)
};

// An item of the road's kind: a file of 4096 bytes, a folder holding one,
// or an autostart entry; `fill` makes its contents (the same size for
// every fill).
bool makeItem(const QString& path, bool folder, char fill, Road road = Road::trashMove)
{
    if (road == Road::autostart)
        return TestFiles::writeFile(path, "[Desktop Entry]\nType=Application\nName=Listed\nExec=/usr/bin/"
                                              + QByteArray(8, fill) + "\n");
    return TestFiles::writeFile(folder ? path + QStringLiteral("/inner.bin") : path, QByteArray(4096, fill));
}

QByteArray contentOf(const QString& path, bool folder)
{
    return TestFiles::readAll(folder ? path + QStringLiteral("/inner.bin") : path);
}

} // namespace

Q_DECLARE_METATYPE(Road)

class IdentityNoBirthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("mounting an image needs root");
        MountedHome::enterOwnMountNamespace();
        m_home = std::make_unique<FixtureHome>();
        QVERIFY(m_home->isValid());
        m_root = m_home->filePath(QStringLiteral("disk"));
        m_disk = std::make_unique<Disk>();
        if (!m_disk->setUp(m_home->filePath(QStringLiteral("ext4-128.img")), m_root))
            QSKIP("no loop-mounted ext4 image here (mkfs.ext4, losetup or mount not allowed)");
        // The image is the home folder, with its Trash, Downloads and
        // autostart folder (FixtureHome puts the variables back).
        MountedHome::pointHomeAt(m_root);
        QVERIFY(Platform::ensureTrashFolders());
        // No user units: systemctl answers nothing.
        m_systemctl = SweepTest::writeFakeTool(m_home->filePath(QStringLiteral("tools")), QStringLiteral("systemctl"), "");
        Platform::setToolPathForTesting(Platform::Tool::Systemctl, m_systemctl.script);
        const EntryIdentity probe = entryIdentityOf(m_root);
        QVERIFY(probe.known());
        if (probe.birthNs)
            QSKIP("this ext4 keeps birth times even with small inodes");
        if (!probe.hasHandle())
            QSKIP("this kernel gives no file handles");
    }

    void cleanupTestCase()
    {
        Platform::setToolPathForTesting(Platform::Tool::Systemctl, std::nullopt);
        m_disk.reset();
        m_home.reset();
    }

    // An item deleted and made again within the second of the listing (on
    // its old inode where the file system hands it back), with its old
    // times put back: every road refuses it, and it stays as it is.
    void itemMadeAgainWithinTheSecondIsRefused_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("folder");
        QTest::newRow("a file, moved to the Trash") << Road::trashMove << false;
        QTest::newRow("a folder, moved to the Trash") << Road::trashMove << true;
        QTest::newRow("a file, removed from the Trash") << Road::trashRemoval << false;
        QTest::newRow("a folder, removed from the Trash") << Road::trashRemoval << true;
        QTest::newRow("a file, the Trash emptied") << Road::trashEmptying << false;
        QTest::newRow("a folder, the Trash emptied") << Road::trashEmptying << true;
        QTest::newRow("a file, moved from Downloads") << Road::downloads << false;
        QTest::newRow("a folder, moved from Downloads") << Road::downloads << true;
        QTest::newRow("a file, moved from the large files") << Road::largeFiles << false;
        QTest::newRow("an autostart entry, disabled") << Road::autostart << false;
    }
    void itemMadeAgainWithinTheSecondIsRefused()
    {
        QFETCH(Road, road);
        QFETCH(bool, folder);
        const QString place = placeOf(road);
        const QString path = place + (road == Road::autostart ? QStringLiteral("/item.desktop") : QStringLiteral("/item"));
        QVERIFY(QDir().mkpath(place));
        waitForRoomInTheSecond();
        QVERIFY(makeItem(path, folder, 'a', road));
        const Listing listing = listedAs(road, place, path);
        const EntryIdentity before = listing.listed.entries.value(path);
        QVERIFY2(before.known(), "the scan lists the item");
        QVERIFY(!before.birthNs);
        const QByteArray made = contentOf(path, folder);
        const InodeReuse::Remade remade = InodeReuse::remakeItem(
            path, [&] { return makeItem(path, folder, 'b', road); }, InodeReuse::When::atOnce);
        QVERIFY2(remade != InodeReuse::Remade::failed, "the item is made again");
        const EntryIdentity now = entryIdentityOf(path);
        const QByteArray remadeContent = contentOf(path, folder);
        QVERIFY(remadeContent != made);

        const QString refusal = act(road, place, path, listing);
        QVERIFY2(!refusal.isEmpty(), "the road refuses the item made again");
        QCOMPARE(contentOf(path, folder), remadeContent);
        if (road != Road::trashRemoval && road != Road::trashEmptying)
            QVERIFY(QDir(trashFilesPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(InodeReuse::removeItem(path));
        if (remade != InodeReuse::Remade::onSameInode)
            QSKIP(InodeReuse::notOnSameInode);
        // Everything but the handle is as listed: only the handle told.
        if (now.ctimeNs != before.ctimeNs)
            QSKIP("the clock turned a second while the item was made again");
        QCOMPARE(now.inode, before.inode);
        QCOMPARE(now.size, before.size);
        QCOMPARE(now.mtimeMs, before.mtimeMs);
        QVERIFY(now.handle != before.handle);
    }

    // Made again past its change time (the helper's default), an item on
    // a file system in whole seconds carries the next second: the change
    // time alone tells it there.
    void remadePastItsChangeTimeCarriesALaterSecond()
    {
        const QString path = m_root + QStringLiteral("/work/later");
        QVERIFY(makeItem(path, false, 'a'));
        const EntryIdentity before = entryIdentityOf(path);
        QVERIFY(before.known());
        QCOMPARE(before.ctimeNs % 1000000000, 0);
        QVERIFY(InodeReuse::remakeItem(path, [&] { return makeItem(path, false, 'b'); }) != InodeReuse::Remade::failed);
        QVERIFY(entryIdentityOf(path).ctimeNs > before.ctimeNs);
        QVERIFY(InodeReuse::removeItem(path));
    }

    // A listed folder that received or lost one file after the listing
    // (a second later, so its change time differs) is still the folder
    // listed: the move takes it, and so does the removal from the Trash.
    void listedFolderWhoseContentsChangedStillGoes_data()
    {
        QTest::addColumn<bool>("inTrash");
        QTest::addColumn<bool>("received"); // else it lost one
        QTest::newRow("moved to the Trash, one file more") << false << true;
        QTest::newRow("moved to the Trash, one file less") << false << false;
        QTest::newRow("removed from the Trash, one file more") << true << true;
        QTest::newRow("removed from the Trash, one file less") << true << false;
    }
    void listedFolderWhoseContentsChangedStillGoes()
    {
        QFETCH(bool, inTrash);
        QFETCH(bool, received);
        const QString place = inTrash ? trashFilesPath() : m_root + QStringLiteral("/work");
        const QString path = place + QStringLiteral("/folder");
        QVERIFY(TestFiles::writeFile(path + QStringLiteral("/a.bin"), QByteArray(100, 'a')));
        QVERIFY(TestFiles::writeFile(path + QStringLiteral("/b.bin"), QByteArray(100, 'b')));
        const AsListed listed = listedAs(inTrash ? Road::trashRemoval : Road::trashMove, place, path).listed;
        const EntryIdentity before = listed.entries.value(path);
        QVERIFY(before.known());
        waitForFreshSecond();
        if (received)
            QVERIFY(TestFiles::writeFile(path + QStringLiteral("/late.bin"), QByteArray(10, 'c')));
        else
            QVERIFY(QFile::remove(path + QStringLiteral("/b.bin")));
        QVERIFY(entryIdentityOf(path).ctimeNs != before.ctimeNs);

        if (inTrash) {
            const auto r = TrashService::deleteSelected({path}, listed);
            QVERIFY2(r.results.first().ok, qPrintable(r.results.first().error.value_or(QString())));
            QVERIFY(!lexists(path));
        } else {
            TrashMoveRequest request;
            request.root = place;
            request.path = path;
            expectAsListed(request, listed, path);
            const CheckedTrashMove moved = moveToTrashBelow(request);
            QVERIFY2(moved.ok(), qPrintable(moved.error));
            QVERIFY(!lexists(path));
            QVERIFY(lexists(moved.trashedPath + QStringLiteral("/a.bin")));
            QVERIFY(QDir(moved.trashedPath).removeRecursively());
            QVERIFY(QFile::remove(trashInfoFileFor(moved.trashedPath)));
        }
    }

private:
    // What a scan listed of an item: its listing, and the autostart entry
    // where the road is that one.
    struct Listing {
        AsListed listed;
        AutostartItem entry;
    };

    QString placeOf(Road road) const
    {
        switch (road) {
        case Road::trashRemoval:
        case Road::trashEmptying:
            return trashFilesPath();
        case Road::downloads:
            return m_root + QStringLiteral("/Downloads");
        case Road::autostart:
            return Platform::DesktopAutostart::userAutostartFolder();
        case Road::trashMove:
        case Road::largeFiles:
            break;
        }
        return m_root + QStringLiteral("/work");
    }

    // What the road's screen lists of `path`: its engine's scan, or for the
    // plain move a listing of that one entry in its folder.
    static Listing listedAs(Road road, const QString& place, const QString& path)
    {
        Listing listing;
        switch (road) {
        case Road::trashRemoval:
        case Road::trashEmptying: {
            const TrashScanResult scanned = TrashService::scan();
            listing.listed = AsListed::of(scanned.roots, scanned.items);
            break;
        }
        case Road::downloads: {
            const DownloadScanResult scanned = DownloadScanner::scan();
            listing.listed = AsListed::of(scanned.roots, scanned.items);
            break;
        }
        case Road::largeFiles: {
            const LargeScanResult scanned = LargeFileScanner::scan(0, 1000);
            listing.listed = AsListed::of(scanned.roots, scanned.items);
            break;
        }
        case Road::autostart: {
            const AutostartScanResult scanned = AutostartScanner::scan();
            if (const AutostartItem* found = SweepTest::itemAtPath(scanned, path)) {
                listing.entry = *found;
                listing.listed.entries.insert(path, found->identity);
            }
            break;
        }
        case Road::trashMove:
            listing.listed.roots = {folderIdentityOf(place)};
            listing.listed.entries = {{path, entryIdentityOf(path)}};
            break;
        }
        return listing;
    }

    // Takes the road with the item listed; the refusal, empty when it went.
    static QString act(Road road, const QString& place, const QString& path, const Listing& listing)
    {
        const auto refusalOf = [](const auto& r) {
            return r.results.size() == 1 && !r.results.first().ok
                ? r.results.first().error.value_or(QStringLiteral("refused"))
                : QString();
        };
        switch (road) {
        case Road::trashRemoval:
            return refusalOf(TrashService::deleteSelected({path}, listing.listed));
        case Road::trashEmptying:
            return refusalOf(TrashService::emptyTrash(listing.listed));
        case Road::downloads:
            return refusalOf(DownloadScanner::moveToTrash({path}, listing.listed));
        case Road::largeFiles:
            return refusalOf(LargeFileScanner::moveToTrash({path}, listing.listed));
        case Road::autostart: {
            const AutostartActionResult done = AutostartScanner::disable(listing.entry);
            return done.ok ? QString() : done.message;
        }
        case Road::trashMove:
            break;
        }
        TrashMoveRequest request;
        request.root = place;
        request.path = path;
        expectAsListed(request, listing.listed, path);
        const CheckedTrashMove moved = moveToTrashBelow(request);
        if (moved.status != TrashMoveStatus::refused)
            return QString();
        return moved.error == changedSinceScanText(path) ? moved.error : QStringLiteral("refused for another reason");
    }

    std::unique_ptr<FixtureHome> m_home;
    std::unique_ptr<Disk> m_disk; // taken down before the home goes
    QString m_root;
    SweepTest::FakeTool m_systemctl;
};

QTEST_GUILESS_MAIN(IdentityNoBirthTest)
#include "tst_identity_no_birth.moc"
