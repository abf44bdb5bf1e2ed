// Identity on a FUSE home (bindfs over a folder of the fixture home, as
// sshfs, rclone, gocryptfs and virtiofs homes are FUSE too). A FUSE file
// handle holds the node id the daemon handed the kernel, and the daemon
// hands out another once the kernel has forgotten the inode: the program
// takes no handle there. The Downloads and Trash entries are listed, the
// kernel's caches of dentries and inodes are dropped (as memory pressure
// does), and the unchanged entries still move and go. Needs /dev/fuse,
// bindfs and the right to mount; skips without them. Dropping the caches
// needs root; without it the listing is acted on as it is.

#include "engines/DownloadScanner.h"
#include "engines/TrashService.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/FuseMount.h"
#include "support/MountedHome.h"
#include "support/TestFiles.h"
#include "support/TrashByPath.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace Platform;
using TestFiles::lexists;

namespace {

constexpr quint32 fuseType = FuseMount::fuseType;

quint32 fileSystemTypeOf(const QString& path)
{
    return FuseMount::fileSystemTypeOf(path);
}

// Makes the kernel forget the dentries and inodes it is not using, as
// memory pressure does. False where the test may not.
bool dropCaches()
{
    ::sync();
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    return control.open(QIODevice::WriteOnly) && control.write("2\n") == 2;
}

// The raw file handle of path as the kernel gives it, whatever the
// program makes of it.
QByteArray rawHandleOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    alignas(struct file_handle) unsigned char room[sizeof(struct file_handle) + MAX_HANDLE_SZ] = {};
    auto* handle = reinterpret_cast<struct file_handle*>(room);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    QByteArray bytes;
    if (::name_to_handle_at(fd, "", handle, &mountId, AT_EMPTY_PATH) == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(handle->f_handle), int(handle->handle_bytes));
    ::close(fd);
    return bytes;
}

} // namespace

class IdentityFuseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString noFuse = FuseMount::enterOwnNamespace();
        if (!noFuse.isEmpty())
            QSKIP(qPrintable(noFuse));
        m_home = std::make_unique<FixtureHome>();
        QVERIFY(m_home->isValid());
        m_source = m_home->filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(m_source));
        m_root = m_home->filePath(QStringLiteral("fuse"));
        m_mount = std::make_unique<FuseMount>();
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty())
            QSKIP("bindfs is not installed");
        const QString why = m_mount->setUp(bindfs, {QStringLiteral("-f"), m_source, m_root}, m_root);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        // The FUSE mount is the home folder, with its Downloads and Trash
        // (FixtureHome puts the variables back).
        MountedHome::pointHomeAt(m_root);
        QVERIFY(ensureTrashFolders());
    }

    void cleanupTestCase()
    {
        m_mount.reset();
        m_home.reset();
    }

    // The same file read through FUSE and on the folder below it: the
    // kernel gives a handle for both, the identity carries one only where
    // the file system keeps it (the folder below, where that is a file
    // system known to).
    void noHandleOnFuse()
    {
        const QString path = m_root + QStringLiteral("/probe.bin");
        QVERIFY(TestFiles::writeFile(path, QByteArray(100, 'p')));
        QCOMPARE(fileSystemTypeOf(path), fuseType);
        const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const EntryIdentity onFuse = entryIdentityOfOpen(fd);
        int type = 0;
        QByteArray bytes;
        const bool handled = fileHandleOf(fd, type, bytes);
        ::close(fd);
        QVERIFY(onFuse.known());
        QVERIFY(!onFuse.hasHandle());
        QVERIFY(!handled);
        QVERIFY(bytes.isEmpty());
        if (!rawHandleOf(path).isEmpty())
            QVERIFY(!entryIdentityOf(path).hasHandle()); // the kernel gives one: it is left out

        const QString below = m_source + QStringLiteral("/probe.bin");
        QCOMPARE(entryIdentityOf(below).hasHandle(), fileSystemKeepsHandles(fileSystemTypeOf(below)));
        QVERIFY(QFile::remove(path));
    }

    // Downloads entries (a file and a folder) and Trash entries (a file and
    // a folder) listed, the caches dropped, then acted on unchanged: each
    // moves, or goes for good.
    void unchangedEntriesGoAfterTheCachesAreDropped()
    {
        const QString downloads = DownloadScanner::downloadsRoot();
        QVERIFY(downloads.startsWith(m_root + QLatin1Char('/')));
        const QString file = downloads + QStringLiteral("/report.pdf");
        const QString folder = downloads + QStringLiteral("/album");
        QVERIFY(TestFiles::writeFile(file, QByteArray(3000, 'r')));
        QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/one.jpg"), QByteArray(2000, 'o')));
        QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/two.jpg"), QByteArray(1000, 't')));
        QVERIFY(TestFiles::writeFile(m_root + QStringLiteral("/old.txt"), QByteArray(500, 'x')));
        QVERIFY(TestFiles::writeFile(m_root + QStringLiteral("/old-folder/inner.bin"), QByteArray(700, 'y')));
        const TrashByPath::Moved inTrashFile = TrashByPath::moveToTrash(m_root + QStringLiteral("/old.txt"));
        const TrashByPath::Moved inTrashFolder = TrashByPath::moveToTrash(m_root + QStringLiteral("/old-folder"));
        QVERIFY2(inTrashFile.ok, qPrintable(inTrashFile.error));
        QVERIFY2(inTrashFolder.ok, qPrintable(inTrashFolder.error));

        const DownloadScanResult downloadsListed = DownloadScanner::scan();
        const TrashScanResult trashListed = TrashService::scan();
        QCOMPARE(downloadsListed.items.size(), 2);
        QCOMPARE(trashListed.items.size(), 2);
        // Where the caches can be dropped, the daemon hands the listed
        // entries new node ids when they are next looked up (their raw
        // handles change); elsewhere the listing is acted on as it is.
        dropCaches();

        const DownloadScanner::MoveResult moved
            = DownloadScanner::moveToTrash({file, folder}, AsListed::of(downloadsListed.roots, downloadsListed.items));
        QCOMPARE(moved.results.size(), 2);
        for (const ReportItem& line : moved.results)
            QVERIFY2(line.ok, qPrintable(line.path + QStringLiteral(": ") + line.error.value_or(QString())));
        QVERIFY(!lexists(file));
        QVERIFY(!lexists(folder));

        const TrashService::DeleteResult removed = TrashService::deleteSelected(
            {inTrashFile.trashedPath, inTrashFolder.trashedPath}, AsListed::of(trashListed.roots, trashListed.items));
        QCOMPARE(removed.results.size(), 2);
        for (const ReportItem& line : removed.results)
            QVERIFY2(line.ok, qPrintable(line.path + QStringLiteral(": ") + line.error.value_or(QString())));
        QVERIFY(!lexists(inTrashFile.trashedPath));
        QVERIFY(!lexists(inTrashFolder.trashedPath));
    }

private:
    std::unique_ptr<FixtureHome> m_home;
    std::unique_ptr<FuseMount> m_mount; // taken down before the home goes
    QString m_source;
    QString m_root;
};

QTEST_GUILESS_MAIN(IdentityFuseTest)
#include "tst_identity_fuse.moc"
