// The home Trash against a fresh fixture home whose data folder does not
// exist yet.

#include "support/FixtureHome.h"
#include "support/TrashByPath.h"

#include "platform/SystemErrorText.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"
#include "support/InodeReuse.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

#include <cerrno>

#include <sys/stat.h>

using namespace Platform;

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is missing.
// QFileInfo::exists follows links and would report a dangling link as absent.
bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Follows links and keeps only the permission bits, set-id bits and sticky bit (07777), so a
// folder made 0700 compares exactly. A failed stat gives -1, which never equals a real mode, so a
// missing folder fails the comparison.
int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Gives an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds its own FixtureHome. Some tests change the working directory, so the directory
// captured at start is put back after every test.
class TestTrash : public QObject {
    Q_OBJECT

private:
    QString savedCwd;

private slots:
    // Runs once before any test, so it records the directory the runner started in.
    void initTestCase() { savedCwd = QDir::currentPath(); }
    // Runs after each test function, so a directory change in one test does not carry into the
    // next.
    void cleanup() { QDir::setCurrent(savedCwd); }

    void firstMoveCreatesPrivateTrashFolders()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString data = home.filePath(QStringLiteral(".local/share"));
        // The data folder must be absent here so that the first move itself has to create the
        // whole Trash chain.
        QVERIFY(!QFileInfo::exists(data));
        // The Trash paths are derived below the fixture's data folder even though none of those
        // folders exist yet.
        QCOMPARE(trashFilesPath(), data + QStringLiteral("/Trash/files"));
        QCOMPARE(trashInfoPath(), data + QStringLiteral("/Trash/info"));

        // Qt would drop the file into ./files of the working directory when
        // the Trash is missing: work from a folder where that would show.
        const QString cwd = home.makeDir(QStringLiteral("work"));
        QVERIFY(QDir::setCurrent(cwd));

        const QString file = home.makeFileWithContent(QStringLiteral("Documents/report one.txt"), "hello");
        // The space in the name checks that the entry keeps its name unchanged in the Trash when
        // nothing there clashes with it.
        const TrashByPath::Moved r = TrashByPath::moveToTrash(file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.trashedPath, trashFilesPath() + QStringLiteral("/report one.txt"));
        QVERIFY(!lexists(file));
        QCOMPARE(readAll(r.trashedPath), QByteArray("hello"));
        // If the Trash folders were missing, a fallback move would leave a files folder under the
        // working directory. Its absence shows that the real Trash was used.
        QVERIFY(!QFileInfo::exists(cwd + QStringLiteral("/files")));

        // All three levels are checked, Trash and its two subfolders, so none of them can be left
        // readable by others.
        QCOMPARE(modeOf(trashFilesPath()), 0700);
        QCOMPARE(modeOf(trashInfoPath()), 0700);
        QCOMPARE(modeOf(data + QStringLiteral("/Trash")), 0700);

        // The info file is the entry's own name with ".trashinfo" added, kept in the info folder.
        const QString info = trashInfoFileFor(r.trashedPath);
        QCOMPARE(info, trashInfoPath() + QStringLiteral("/report one.txt.trashinfo"));
        const QByteArray infoText = readAll(info);
        // Percent-encoding leaves "/" as it is, so only the characters within each path component
        // are escaped, such as the space in "report one.txt" becoming %20.
        QVERIFY(infoText.startsWith("[Trash Info]"));
        // Qt writes the path as it is; the freedesktop form escapes it.
        QVERIFY(infoText.contains("\nPath=" + QFile::encodeName(file) + "\n")
                || infoText.contains("\nPath=" + QUrl::toPercentEncoding(file, "/") + "\n"));
    }

    // Two files with the same base name but different folders must both land in the Trash. The
    // test checks only that the two entries differ, not how the second one is renamed, and uses
    // their contents to tell them apart.
    void sameNameTwiceGivesTwoEntries()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString a = home.makeFileWithContent(QStringLiteral("a/same.log"), "first");
        const QString b = home.makeFileWithContent(QStringLiteral("b/same.log"), "second");
        const TrashByPath::Moved ra = TrashByPath::moveToTrash(a);
        const TrashByPath::Moved rb = TrashByPath::moveToTrash(b);
        QVERIFY(ra.ok && rb.ok);
        QVERIFY(ra.trashedPath != rb.trashedPath);
        QCOMPARE(readAll(ra.trashedPath), QByteArray("first"));
        QCOMPARE(readAll(rb.trashedPath), QByteArray("second"));
        QVERIFY(QFileInfo::exists(trashInfoFileFor(rb.trashedPath)));
    }

    void foldersAndLinksMoveAsThemselves()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("proj/build/out.o"), 100);
        const QString folder = home.filePath(QStringLiteral("proj/build"));
        // The trailing slash is given on purpose: the folder must still move as one item, with its
        // contents inside the trashed entry.
        const TrashByPath::Moved rf = TrashByPath::moveToTrash(folder + QStringLiteral("/"));
        QVERIFY2(rf.ok, qPrintable(rf.error));
        // lexists is used so that a link or empty stub left at the old place would still count as
        // present.
        QVERIFY(!lexists(folder));
        QVERIFY(QFileInfo::exists(rf.trashedPath + QStringLiteral("/out.o")));

        // A link to a folder goes to the Trash as a link; its target stays.
        const QString target = home.makeDir(QStringLiteral("keep"));
        home.makeFile(QStringLiteral("keep/data.bin"), 10);
        const QString link = home.makeSymlink(target, QStringLiteral("shortcut"));
        const TrashByPath::Moved rl = TrashByPath::moveToTrash(link);
        QVERIFY2(rl.ok, qPrintable(rl.error));
        QVERIFY(!lexists(link));
        // isSymLink looks at the link itself, so this shows that the link moved and not the folder
        // it points to.
        QVERIFY(QFileInfo(rl.trashedPath).isSymLink());
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/data.bin")));

        // A link whose target is gone is still an item of its own.
        const QString dangling = home.makeSymlink(home.filePath(QStringLiteral("nowhere")), QStringLiteral("dangling"));
        const TrashByPath::Moved rd = TrashByPath::moveToTrash(dangling);
        QVERIFY2(rd.ok, qPrintable(rd.error));
        QVERIFY(!lexists(dangling));
        // The target is missing, so only lstat can see the trashed link. QFileInfo::exists would
        // report false here.
        QVERIFY(lexists(rd.trashedPath));
        QVERIFY(rd.trashedPath.startsWith(trashFilesPath() + QStringLiteral("/")));
        // The header must be followed directly by the Path line, which holds for dangling links as
        // well.
        QVERIFY(readAll(trashInfoFileFor(rd.trashedPath)).startsWith("[Trash Info]\nPath="));
    }

    void failuresAreReportedAndNothingMoves()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        // A missing source gives a failure with the program's text for ENOENT and no trashed path.
        const TrashByPath::Moved missing = TrashByPath::moveToTrash(home.filePath(QStringLiteral("no-such-file")));
        QVERIFY(!missing.ok);
        QCOMPARE(missing.error, QStringLiteral("文件或文件夹不存在"));
        QVERIFY(missing.trashedPath.isEmpty());
        // The failure carries the system's number, not only its words.
        TrashMoveRequest request;
        request.root = home.path();
        request.path = home.filePath(QStringLiteral("no-such-file"));
        const CheckedTrashMove gone = moveToTrashBelow(request);
        QCOMPARE(gone.status, TrashMoveStatus::missing);
        QCOMPARE(gone.errnum, ENOENT);

        // An empty path must fail and not resolve to some default location.
        QVERIFY(!TrashByPath::moveToTrash(QString()).ok);
        const QString inTrash = home.filePath(QStringLiteral(".local/share/Trash/files"));
        // Makes an item inside the Trash's own files folder. Moving it must be refused, and the
        // message must name the full path.
        QDir().mkpath(inTrash + QStringLiteral("/x"));
        QCOMPARE(TrashByPath::moveToTrash(inTrash + QStringLiteral("/x")).error,
                 QStringLiteral("回收站本身不能移入回收站：") + inTrash + QStringLiteral("/x"));

        // The data folder cannot be made (a file stands where it should be).
        const QString blocker = home.makeFileWithContent(QStringLiteral("blocker"), "x");
        // The data home now lies below a regular file, so the Trash folders can never be made
        // there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
        QVERIFY(!ensureTrashFolders());
        const QString file = home.makeFileWithContent(QStringLiteral("stay.txt"), "stay");
        // The working directory is set again so that a fallback move into ./files would show up.
        const QString cwd = home.makeDir(QStringLiteral("work"));
        QVERIFY(QDir::setCurrent(cwd));
        const TrashByPath::Moved r = TrashByPath::moveToTrash(file);
        QVERIFY(!r.ok);
        // The program calls it 回收站 everywhere.
        QCOMPARE(r.error, QStringLiteral("无法创建回收站文件夹：") + blocker + QStringLiteral("/share/Trash/files"));
        QCOMPARE(readAll(file), QByteArray("stay"));
        QVERIFY(!QFileInfo::exists(cwd + QStringLiteral("/files")));
    }

    // Each row swaps the listed item for new content after the snapshot is taken, either by making
    // it again or by rewriting it in place.
    void listedMoveRefusesAnItemMadeAgain_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("a file made again") << false << false;
        QTest::newRow("a folder made again") << true << false;
        QTest::newRow("a file rewritten in place") << false << true;
    }

    // The listed item is deleted and made again at the same size with the
    // old times put back (on its old inode where the file system hands it
    // back), or rewritten in place the same way: the move held to the
    // listing refuses it and nothing reaches the Trash.
    void listedMoveRefusesAnItemMadeAgain()
    {
        QFETCH(bool, isFolder);
        QFETCH(bool, inPlace);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString root = home.makeDir(QStringLiteral("work"));
        const QString path = root + QStringLiteral("/item");
        // The same writer serves both rows: for a folder, 4096 bytes go into inner.bin inside it;
        // for a file, into the item itself.
        const auto make = [&path, isFolder](char fill) {
            return TestFiles::writeFile(isFolder ? path + QStringLiteral("/inner.bin") : path, QByteArray(4096, fill));
        };
        QVERIFY(make('a'));
        // The snapshot records the identities of the root and the item before any change, and the
        // move is later held to it.
        AsListed listed;
        listed.roots = {folderIdentityOf(root)};
        listed.entries = {{path, entryIdentityOf(path)}};
        // The in-place row starts as onSameInode because rewriting never changes the inode.
        InodeReuse::Remade remade = InodeReuse::Remade::onSameInode;
        if (inPlace)
            QVERIFY(InodeReuse::rewriteInPlace(path, QByteArray(4096, 'b')));
        else
            remade = InodeReuse::remakeItem(path, [&] { return make('b'); });
        QVERIFY2(remade != InodeReuse::Remade::failed, "the item is made again");

        TrashMoveRequest request;
        request.root = root;
        request.path = path;
        // Binds the request to the snapshot, so the move compares the item on disk with what was
        // listed.
        expectAsListed(request, listed, path);
        const CheckedTrashMove moved = moveToTrashBelow(request);
        QCOMPARE(int(moved.status), int(TrashMoveStatus::refused));
        QCOMPARE(moved.error, changedSinceScanText(path));
        // The 'b' content still in place shows that the refused move touched nothing.
        QCOMPARE(TestFiles::readAll(isFolder ? path + QStringLiteral("/inner.bin") : path), QByteArray(4096, 'b'));
        // Hidden entries are included, so no item of any name may have reached the Trash.
        QVERIFY(QDir(trashFilesPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // The skip comes after every check, so the refusal is still verified. It only marks runs
        // where the file system did not hand back the old inode.
        if (remade != InodeReuse::Remade::onSameInode)
            QSKIP(InodeReuse::notOnSameInode);
    }

    // What the system says goes to the user in Chinese, by its number;
    // a number without a text of its own is still named.
    void systemErrorsReadInChinese_data()
    {
        QTest::addColumn<int>("errnum");
        QTest::addColumn<QString>("text");
        QTest::newRow("no permission") << int(EACCES) << QStringLiteral("没有权限");
        QTest::newRow("gone") << int(ENOENT) << QStringLiteral("文件或文件夹不存在");
        QTest::newRow("disk full") << int(ENOSPC) << QStringLiteral("设备上没有空间");
        QTest::newRow("read-only") << int(EROFS) << QStringLiteral("只读文件系统");
        QTest::newRow("folder not empty") << int(ENOTEMPTY) << QStringLiteral("文件夹非空");
        QTest::newRow("busy") << int(EBUSY) << QStringLiteral("设备或资源忙");
        QTest::newRow("another volume") << int(EXDEV) << QStringLiteral("跨文件系统");
        QTest::newRow("name too long") << int(ENAMETOOLONG) << QStringLiteral("文件名过长");
        QTest::newRow("i/o") << int(EIO) << QStringLiteral("输入/输出错误");
        // ECHILD has no text of its own, so it falls back to the generic form with its number
        // filled in.
        QTest::newRow("a number without its own text") << int(ECHILD)
                                                       << QStringLiteral("系统错误（错误号 %1）").arg(ECHILD);
        // 100000 lies beyond any errno value and must take the same generic form, not fail.
        QTest::newRow("out of range") << 100000 << QStringLiteral("系统错误（错误号 100000）");
    }
    void systemErrorsReadInChinese()
    {
        QFETCH(int, errnum);
        QFETCH(QString, text);
        QCOMPARE(systemErrorText(errnum), text);
    }

    // Info file names depend only on the path strings, so no move is needed first.
    void infoFileNamesFollowTheEntry()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        // Every dot in the name is kept: the suffix is appended, never put in place of an
        // extension.
        QCOMPARE(trashInfoFileFor(trashFilesPath() + QStringLiteral("/a b.tar.gz")),
                 trashInfoPath() + QStringLiteral("/a b.tar.gz.trashinfo"));
        // A trailing slash is dropped before the suffix, so "dir/" gives "dir.trashinfo" and not
        // ".trashinfo" inside a folder.
        QCOMPARE(trashInfoFileFor(trashFilesPath() + QStringLiteral("/dir/")),
                 trashInfoPath() + QStringLiteral("/dir.trashinfo"));
    }
};

// Builds a main with a QCoreApplication, since no test needs a GUI.
QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
