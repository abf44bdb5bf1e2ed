// Identity on a file system that keeps no birth time and only whole
// seconds (ext4 made with 128-byte inodes, as ext2/ext3 and many older
// disks): a small image, loop-mounted under the fixture home, with the
// Trash on it too. There the file system's handle tells an item made again
// on its inode within the same second, times put back, from the one
// listed; and a listed folder whose contents changed is still the folder
// listed. Needs root, mkfs.ext4 and loop devices; skips without them.

#include "engines/TrashService.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/InodeReuse.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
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

bool makeItem(const QString& path, bool folder, char fill)
{
    return TestFiles::writeFile(folder ? path + QStringLiteral("/inner.bin") : path, QByteArray(4096, fill));
}

QByteArray contentOf(const QString& path, bool folder)
{
    return TestFiles::readAll(folder ? path + QStringLiteral("/inner.bin") : path);
}

} // namespace

class IdentityNoBirthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("mounting an image needs root");
        // A mount namespace of the test's own where the system allows one:
        // the mount is seen by nothing else and goes with the test.
        if (::unshare(CLONE_NEWNS) == 0)
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        m_home = std::make_unique<FixtureHome>();
        QVERIFY(m_home->isValid());
        m_root = m_home->filePath(QStringLiteral("disk"));
        m_disk = std::make_unique<Disk>();
        if (!m_disk->setUp(m_home->filePath(QStringLiteral("ext4-128.img")), m_root))
            QSKIP("no loop-mounted ext4 image here (mkfs.ext4, losetup or mount not allowed)");
        // The Trash on the image too, so that a move stays on one disk.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root + QStringLiteral("/data")));
        QVERIFY(Platform::ensureTrashFolders());
        const EntryIdentity probe = entryIdentityOf(m_root);
        QVERIFY(probe.known());
        if (probe.birthNs)
            QSKIP("this ext4 keeps birth times even with small inodes");
        if (!probe.hasHandle())
            QSKIP("this kernel gives no file handles");
    }

    void cleanupTestCase()
    {
        m_disk.reset();
        m_home.reset();
    }

    // A file and a folder, each deleted and made again within the second
    // of the listing (on its old inode where the file system hands it
    // back) with its old times put back: the move held to the listing and
    // the removal from the Trash both refuse it, and it stays.
    void itemMadeAgainWithinTheSecondIsRefused_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("inTrash");
        QTest::newRow("a file, moved to the Trash") << false << false;
        QTest::newRow("a folder, moved to the Trash") << true << false;
        QTest::newRow("a file, removed from the Trash") << false << true;
        QTest::newRow("a folder, removed from the Trash") << true << true;
    }
    void itemMadeAgainWithinTheSecondIsRefused()
    {
        QFETCH(bool, folder);
        QFETCH(bool, inTrash);
        const QString place = inTrash ? trashFilesPath() : m_root + QStringLiteral("/work");
        const QString path = place + QStringLiteral("/item");
        QVERIFY(QDir().mkpath(place));
        waitForRoomInTheSecond();
        QVERIFY(makeItem(path, folder, 'a'));
        const AsListed listed = listedAs(place, path, inTrash);
        const EntryIdentity before = listed.entries.value(path);
        QVERIFY(before.known());
        QVERIFY(!before.birthNs);
        const InodeReuse::Remade remade = InodeReuse::remakeItem(path, [&] { return makeItem(path, folder, 'b'); });
        QVERIFY2(remade != InodeReuse::Remade::failed, "the item is made again");
        const EntryIdentity now = entryIdentityOf(path);

        if (inTrash) {
            const auto r = TrashService::deleteSelected({path}, listed);
            QVERIFY(!r.results.first().ok);
        } else {
            TrashMoveRequest request;
            request.root = place;
            request.path = path;
            expectAsListed(request, listed, path);
            const CheckedTrashMove moved = moveToTrashBelow(request);
            QCOMPARE(int(moved.status), int(TrashMoveStatus::refused));
            QCOMPARE(moved.error, changedSinceScanText(path));
            QVERIFY(QDir(trashFilesPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
        QCOMPARE(contentOf(path, folder), QByteArray(4096, 'b'));
        QVERIFY(InodeReuse::removeItem(path));
        if (remade != InodeReuse::Remade::onSameInode)
            QSKIP(InodeReuse::notOnSameInode);
        // Everything but the handle is as listed: only the handle told.
        if (now.ctimeNs != before.ctimeNs)
            QSKIP("the clock turned a second while the item was made again");
        QCOMPARE(now.inode, before.inode);
        QCOMPARE(now.mtimeMs, before.mtimeMs);
        QVERIFY(now.handle != before.handle);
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
        const AsListed listed = listedAs(place, path, inTrash);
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
    // What a screen lists of `path`: the Trash's own scan, or a listing of
    // that one entry in its folder.
    static AsListed listedAs(const QString& place, const QString& path, bool inTrash)
    {
        if (inTrash) {
            const TrashScanResult scanned = TrashService::scan();
            return AsListed::of(scanned.roots, scanned.items);
        }
        AsListed listed;
        listed.roots = {folderIdentityOf(place)};
        listed.entries = {{path, entryIdentityOf(path)}};
        return listed;
    }

    std::unique_ptr<FixtureHome> m_home;
    std::unique_ptr<Disk> m_disk; // taken down before the home goes
    QString m_root;
};

QTEST_GUILESS_MAIN(IdentityNoBirthTest)
#include "tst_identity_no_birth.moc"
