// Identity on a FUSE home whose inode numbers do not last, as sshfs's do:
// they are the node ids the daemon hands the kernel, and an item gets
// another once the kernel has forgotten it; the change time is given as
// the modification time. A small FUSE of the tests' own (renumbering_fuse,
// libfuse 3) passes a folder of the fixture home through and is made the
// home folder, in the test's own mount namespace. Listed entries are
// forgotten by the kernel (as memory pressure makes it), then acted on:
// unchanged ones move and go, changed ones are still refused. Needs
// /dev/fuse, the daemon and the right to mount, and root to make the
// kernel forget; skips without them.

#include "engines/DownloadScanner.h"
#include "engines/TrashService.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/FuseMount.h"
#include "support/MountedHome.h"
#include "support/TestFiles.h"
#include "support/TrashByPath.h"

#include <QDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;
using TestFiles::lexists;

namespace {

quint64 inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// Makes the kernel forget the dentries and inodes nothing uses, as memory
// pressure does (an item used lately is passed over once, and a folder
// goes only once what was looked up in it went: some rounds). False where
// the test may not.
bool forget()
{
    ::sync();
    for (int round = 0; round < 12; ++round) {
        QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
        if (!control.open(QIODevice::WriteOnly) || control.write("2\n") != 2)
            return false;
    }
    // The daemon hears of it after the fact: give it the time to drop its nodes.
    QThread::msleep(100);
    return true;
}

// Makes the kernel forget until each of `paths` has another inode number
// than `before` gives (a few tries). False when it would not.
bool renumbered(const QList<std::pair<QString, quint64>>& before)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!forget())
            return false;
        bool all = true;
        for (const auto& [path, inode] : before)
            all = all && inodeOf(path) != inode;
        if (all)
            return true;
    }
    return false;
}

// Sets the modification time of path (a link as itself) to `seconds`.
bool setModified(const QString& path, time_t seconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

QString why(const QList<ReportItem>& lines)
{
    QStringList out;
    for (const ReportItem& line : lines)
        out << line.path + QStringLiteral(": ") + line.error.value_or(QStringLiteral("ok"));
    return out.join(QLatin1Char('\n'));
}

} // namespace

class IdentityRenumberedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString noFuse = FuseMount::enterOwnNamespace();
        if (!noFuse.isEmpty())
            QSKIP(qPrintable(noFuse));
        m_home = std::make_unique<FixtureHome>();
        QVERIFY(m_home->isValid());
        const QString source = m_home->filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(source));
        m_root = m_home->filePath(QStringLiteral("fuse"));
        m_mount = std::make_unique<FuseMount>();
        const QString reason = m_mount->setUpOwn(QStringLiteral("renumbering_fuse"), source, m_root);
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        MountedHome::pointHomeAt(m_root);
        QVERIFY(ensureTrashFolders());
        // The file system does what it is here for.
        const QString probe = m_root + QStringLiteral("/probe.bin");
        QVERIFY(TestFiles::writeFile(probe, "p"));
        const quint64 before = inodeOf(probe);
        if (!forget())
            QSKIP("the kernel's caches cannot be dropped here (needs root)");
        if (!renumbered({{probe, before}}))
            QSKIP("the kernel did not forget the item");
        QVERIFY(QFile::remove(probe));
    }

    void init()
    {
        QVERIFY(QDir(DownloadScanner::downloadsRoot()).removeRecursively());
        QVERIFY(QDir(trashFilesPath()).removeRecursively() && QDir(trashInfoPath()).removeRecursively());
        QVERIFY(ensureTrashFolders());
    }

    void cleanupTestCase()
    {
        m_mount.reset();
        m_home.reset();
    }

    // The identity says what the file system is: an entry and a folder on
    // it are known without their inode numbers.
    void identitiesSayTheNumbersDoNotLast()
    {
        const QString path = m_root + QStringLiteral("/probe.bin");
        QVERIFY(TestFiles::writeFile(path, "p"));
        QVERIFY(!entryIdentityOf(path).lastingInode);
        QVERIFY(!folderIdentityOf(m_root).lastingInode);
        QVERIFY(entryIdentityOf(m_home->filePath(QStringLiteral("source/probe.bin"))).lastingInode);
        QVERIFY(QFile::remove(path));
    }

    // Downloads entries and Trash entries listed, forgotten by the kernel
    // (each has another inode number, and so has the Downloads folder),
    // then acted on unchanged: they move, go for good one by one, and go
    // when the Trash is emptied.
    void unchangedEntriesGoOnceForgotten()
    {
        const QString downloads = DownloadScanner::downloadsRoot();
        QVERIFY(downloads.startsWith(m_root + QLatin1Char('/')));
        const QString file = downloads + QStringLiteral("/report.pdf");
        const QString folder = downloads + QStringLiteral("/album");
        QVERIFY(TestFiles::writeFile(file, QByteArray(3000, 'r')));
        QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/one.jpg"), QByteArray(2000, 'o')));
        QVERIFY(TestFiles::writeFile(m_root + QStringLiteral("/old.txt"), QByteArray(500, 'x')));
        QVERIFY(TestFiles::writeFile(m_root + QStringLiteral("/old-folder/inner.bin"), QByteArray(700, 'y')));
        QVERIFY(TestFiles::writeFile(m_root + QStringLiteral("/older.txt"), QByteArray(300, 'z')));
        const TrashByPath::Moved trashedFile = TrashByPath::moveToTrash(m_root + QStringLiteral("/old.txt"));
        const TrashByPath::Moved trashedFolder = TrashByPath::moveToTrash(m_root + QStringLiteral("/old-folder"));
        const TrashByPath::Moved trashedOther = TrashByPath::moveToTrash(m_root + QStringLiteral("/older.txt"));
        QVERIFY(trashedFile.ok && trashedFolder.ok && trashedOther.ok);

        const DownloadScanResult downloadsListed = DownloadScanner::scan();
        const TrashScanResult trashListed = TrashService::scan();
        QCOMPARE(downloadsListed.items.size(), 2);
        QCOMPARE(trashListed.items.size(), 3);
        QVERIFY2(renumbered({{downloads, inodeOf(downloads)},
                             {file, inodeOf(file)},
                             {trashedFolder.trashedPath, inodeOf(trashedFolder.trashedPath)}}),
                 "the listed entries and their folder get other inode numbers");

        const DownloadScanner::MoveResult moved
            = DownloadScanner::moveToTrash({file, folder}, AsListed::of(downloadsListed.roots, downloadsListed.items));
        QCOMPARE(moved.results.size(), 2);
        QVERIFY2(moved.results.at(0).ok && moved.results.at(1).ok, qPrintable(why(moved.results)));
        QVERIFY(!lexists(file) && !lexists(folder));

        const QString trash = trashFilesPath();
        QVERIFY(renumbered({{trash, inodeOf(trash)}, {trashedFile.trashedPath, inodeOf(trashedFile.trashedPath)}}));
        const AsListed listed = AsListed::of(trashListed.roots, trashListed.items);
        const TrashService::DeleteResult removed = TrashService::deleteSelected({trashedFile.trashedPath}, listed);
        QVERIFY2(removed.results.first().ok, qPrintable(why(removed.results)));
        QVERIFY(renumbered({{trash, inodeOf(trash)}, {trashedOther.trashedPath, inodeOf(trashedOther.trashedPath)}}));
        const TrashService::EmptyResult emptied = TrashService::emptyTrash(listed);
        QVERIFY2(emptied.complete(), qPrintable(why(emptied.results)));
        QCOMPARE(emptied.removed.size(), 2);
        QVERIFY(!lexists(trashedFolder.trashedPath) && !lexists(trashedOther.trashedPath));
    }

    // With no inode number to go by, an entry changed since the listing,
    // or another item under its name, is still refused wherever the file
    // system shows it: a size, a modification time, permissions, a
    // folder's change time.
    void changedEntriesAreStillRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a file rewritten at another size") << QStringLiteral("size");
        QTest::newRow("a file rewritten at its size") << QStringLiteral("rewritten");
        QTest::newRow("a file given other permissions") << QStringLiteral("permissions");
        QTest::newRow("another file made under its name") << QStringLiteral("file made again");
        QTest::newRow("another folder made under its name") << QStringLiteral("folder made again");
        QTest::newRow("the Downloads folder made again") << QStringLiteral("root made again");
        QTest::newRow("a Trash entry rewritten at its size") << QStringLiteral("trash entry");
    }

    void changedEntriesAreStillRefused()
    {
        QFETCH(QString, change);
        const QString downloads = DownloadScanner::downloadsRoot();
        const QString file = downloads + QStringLiteral("/report.pdf");
        const QString folder = downloads + QStringLiteral("/album");
        QVERIFY(TestFiles::writeFile(file, QByteArray(3000, 'r')));
        QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/one.jpg"), QByteArray(2000, 'o')));
        const time_t listedTime = time_t(QDateTime::currentSecsSinceEpoch() - 100);
        QVERIFY(setModified(file, listedTime) && setModified(folder, listedTime));
        QVERIFY(TestFiles::writeFile(m_root + QStringLiteral("/old.txt"), QByteArray(500, 'x')));
        const TrashByPath::Moved trashed = TrashByPath::moveToTrash(m_root + QStringLiteral("/old.txt"));
        QVERIFY(trashed.ok);
        const DownloadScanResult downloadsListed = DownloadScanner::scan();
        const TrashScanResult trashListed = TrashService::scan();

        QString target = file;
        if (change == QLatin1String("size")) {
            QVERIFY(TestFiles::writeFile(file, QByteArray(3001, 's')));
        } else if (change == QLatin1String("rewritten")) {
            QVERIFY(TestFiles::writeFile(file, QByteArray(3000, 's')));
        } else if (change == QLatin1String("permissions")) {
            // The change time the file system gives does not move for it.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0604) == 0);
        } else if (change == QLatin1String("file made again")) {
            QVERIFY(QFile::remove(file));
            QVERIFY(TestFiles::writeFile(file, QByteArray(3000, 'n')));
        } else if (change == QLatin1String("folder made again")) {
            target = folder;
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/other.jpg"), QByteArray(2000, 'n')));
        } else if (change == QLatin1String("root made again")) {
            QVERIFY(QDir().rename(downloads, downloads + QStringLiteral("-before")));
            QVERIFY(TestFiles::writeFile(file, QByteArray(3000, 'n')));
        } else {
            target = trashed.trashedPath;
            QVERIFY(TestFiles::writeFile(target, QByteArray(500, 'n')));
        }
        QVERIFY(forget());

        if (change == QLatin1String("trash entry")) {
            const TrashService::DeleteResult r
                = TrashService::deleteSelected({target}, AsListed::of(trashListed.roots, trashListed.items));
            QVERIFY2(!r.results.first().ok, qPrintable(why(r.results)));
            QCOMPARE(TestFiles::readAll(target), QByteArray(500, 'n'));
            return;
        }
        const DownloadScanner::MoveResult r
            = DownloadScanner::moveToTrash({target}, AsListed::of(downloadsListed.roots, downloadsListed.items));
        QVERIFY2(!r.results.first().ok, qPrintable(why(r.results)));
        QVERIFY(lexists(target));
        QCOMPARE(QDir(trashFilesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(trashed.trashedPath).fileName()});
        if (change == QLatin1String("root made again"))
            QVERIFY(QDir(downloads + QStringLiteral("-before")).removeRecursively());
    }

private:
    std::unique_ptr<FixtureHome> m_home;
    std::unique_ptr<FuseMount> m_mount; // taken down before the home goes
    QString m_root;
};

QTEST_GUILESS_MAIN(IdentityRenumberedTest)
#include "tst_identity_renumbered.moc"
