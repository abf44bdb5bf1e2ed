// The Downloads engine: what the scan lists and how it measures it, the
// permission-denied result, and the validated move with every refusal.

#include "engines/DownloadScanner.h"
#include "folder_test_support.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "platform/XdgDirs.h"
#include "engines/LargeFolderScanner.h"
#include "support/FixtureHome.h"
#include "support/InodeReuse.h"

#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using FolderTest::lexists;

namespace {

// Returns the first item whose name matches, or nullptr when none does; the pointer aims into
// r.items, so it is only good while that result lives.
const DownloadItem* find(const DownloadScanResult& r, const QString& name)
{
    for (const DownloadItem& item : r.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Moves a single path and gives back its error text, "<ok>" when the move succeeded and "<no
// line>" when the outcome does not hold exactly one result, so a comparison against an expected
// refusal prints what really happened.
QString moveError(const QString& path)
{
    const auto outcome = DownloadScanner::moveToTrash({path});
    if (outcome.results.size() != 1)
        return QStringLiteral("<no line>");
    return outcome.results.first().error.value_or(QStringLiteral("<ok>"));
}

// Points the program's own bundle at a path for the life of the object.
struct OwnBundle {
    // Every test that sets the bundle path must keep this object alive until its last check, since
    // the destructor clears the setting again.
    explicit OwnBundle(const QString& path) { Platform::setOwnBundlePathForTesting(path); }
    // Resetting to nullopt keeps a later test from inheriting this bundle path.
    ~OwnBundle() { Platform::setOwnBundlePathForTesting(std::nullopt); }
};

// A failing QVERIFY here returns only from this helper, not from the calling test, which then goes
// on with the file's old time.
void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Each private slot is one Qt test, and each builds its own FixtureHome, so no test sees files
// from another.
class DownloadsTest : public QObject {
    Q_OBJECT

private slots:
    void downloadsFolderFollowsHome();
    void scanListsTheTopLevel();
    void missingFolderIsEmpty();
    void unreadableFolderIsPermissionDenied();
    void batchLimits();
    void refusals_data();
    void refusals();
    void movesEntriesMeasuredAtTheMove();
    void failedMoveKeepsTheEntry();
    void userFoldersInsideDownloadsStay();
    void downloadsNamedInBytesThatAreNotText();
    void listedFolderIsHeldByItsBirth_data();
    void listedFolderIsHeldByItsBirth();
};

void DownloadsTest::downloadsFolderFollowsHome()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // With no user-dirs setting written in the fixture, the root is the home path plus
    // "/Downloads".
    QCOMPARE(DownloadScanner::downloadsRoot(), home.path() + QStringLiteral("/Downloads"));
}

// Of the twelve top-level entries made here, eight are expected: the two dot-names, the dangling
// link and the program's own bundle are dropped, and nothing below the top level is listed on its
// own.
void DownloadsTest::scanListsTheTopLevel()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString d = h + QStringLiteral("/Downloads");
    home.makeFile(QStringLiteral("Downloads/Setup.DMG"), 3000);
    home.makeFile(QStringLiteral("Downloads/report.Pdf"), 2000);
    home.makeFile(QStringLiteral("Downloads/notes"), 1000);
    home.makeFile(QStringLiteral("Downloads/.DS_Store"), 5000);
    home.makeFile(QStringLiteral("Downloads/.hidden-dir/x"), 5000);
    home.makeFile(QStringLiteral("Downloads/Folder/a.bin"), 500);
    home.makeFile(QStringLiteral("Downloads/Folder/nested/b.bin"), 700);
    home.makeFile(QStringLiteral("Downloads/Folder/.hidden"), 9999);
    home.makeFile(QStringLiteral("Downloads/eq1.zip"), 1500);
    home.makeFile(QStringLiteral("Downloads/eq2.zip"), 1500);
    home.makeFile(QStringLiteral("elsewhere/big.bin"), 100000);
    home.makeSymlink(h + QStringLiteral("/elsewhere"), QStringLiteral("Downloads/dirlink"));
    home.makeSymlink(d + QStringLiteral("/Setup.DMG"), QStringLiteral("Downloads/filelink.dmg"));
    home.makeSymlink(h + QStringLiteral("/nowhere"), QStringLiteral("Downloads/dangling"));
    // Fixes the modification day of notes so that its date field can be checked against
    // "2021-03-04".
    setModified(d + QStringLiteral("/notes"), QDateTime(QDate(2021, 3, 4), QTime(12, 0)));
    // The program's own bundle is protected: never listed.
    home.makeFile(QStringLiteral("Downloads/Sweepbarrow.app/Contents/x"), 10);
    // The bundle holds a real file, so its absence from the list comes from the bundle rule and
    // not from it being empty.
    OwnBundle bundle(d + QStringLiteral("/Sweepbarrow.app"));

    const DownloadScanResult r = DownloadScanner::scan();
    QVERIFY(!r.permissionDenied);
    QCOMPARE(r.permissionErrors, qint64(0));
    QStringList names;
    for (const DownloadItem& item : r.items)
        names << item.name;
    QCOMPARE(names.size(), 8);
    QVERIFY(!names.contains(QStringLiteral(".DS_Store")));
    QVERIFY(!names.contains(QStringLiteral(".hidden-dir")));
    QVERIFY(!names.contains(QStringLiteral("dangling")));
    QVERIFY(!names.contains(QStringLiteral("Sweepbarrow.app")));
    QVERIFY(!names.contains(QStringLiteral("a.bin")));

    const DownloadItem* dmg = find(r, QStringLiteral("Setup.DMG"));
    QVERIFY(dmg);
    // The kind is the extension upper-cased followed by " 文件", so "report.Pdf" gives "PDF 文件" and
    // the extensionless notes gives a leading space.
    QCOMPARE(dmg->kind, QStringLiteral("DMG 文件"));
    QCOMPARE(dmg->size, qint64(3000));
    QCOMPARE(dmg->path, d + QStringLiteral("/Setup.DMG"));
    QCOMPARE(dmg->display, QStringLiteral("~/Downloads/Setup.DMG"));
    QVERIFY(dmg->safe);
    QCOMPARE(find(r, QStringLiteral("report.Pdf"))->kind, QStringLiteral("PDF 文件"));
    QVERIFY(!find(r, QStringLiteral("report.Pdf"))->safe);
    QCOMPARE(find(r, QStringLiteral("notes"))->kind, QStringLiteral(" 文件"));
    QCOMPARE(find(r, QStringLiteral("notes"))->date, QStringLiteral("2021-03-04"));

    const DownloadItem* folder = find(r, QStringLiteral("Folder"));
    QVERIFY(folder);
    QCOMPARE(folder->kind, QStringLiteral("文件夹"));
    // Folder counts a.bin and nested/b.bin, 500 + 700 = 1200, while its hidden 9999-byte file adds
    // nothing.
    QCOMPARE(folder->size, qint64(1200)); // hidden files are not counted

    // Links at the top are measured as the links themselves.
    const DownloadItem* dirlink = find(r, QStringLiteral("dirlink"));
    QVERIFY(dirlink);
    QCOMPARE(dirlink->kind, QStringLiteral("文件夹"));
    // A link is sized as the link itself, which is the byte length of the target path it stores,
    // not the 100000 bytes behind it.
    QCOMPARE(dirlink->size, qint64(QFile::encodeName(h + QStringLiteral("/elsewhere")).size()));
    const DownloadItem* filelink = find(r, QStringLiteral("filelink.dmg"));
    QVERIFY(filelink);
    QCOMPARE(filelink->size, qint64(QFile::encodeName(d + QStringLiteral("/Setup.DMG")).size()));

    // Largest first; equal sizes in listing order.
    for (int i = 1; i < r.items.size(); ++i)
        QVERIFY(r.items[i - 1].size >= r.items[i].size);
    const QStringList listing = Platform::listFolderNames(d).value_or(QStringList());
    const bool eq1First = listing.indexOf(QStringLiteral("eq1.zip")) < listing.indexOf(QStringLiteral("eq2.zip"));
    QCOMPARE(names.indexOf(QStringLiteral("eq1.zip")) < names.indexOf(QStringLiteral("eq2.zip")), eq1First);
    QCOMPARE(names.indexOf(QStringLiteral("eq1.zip")) + 1 == names.indexOf(QStringLiteral("eq2.zip")) || names.indexOf(QStringLiteral("eq2.zip")) + 1 == names.indexOf(QStringLiteral("eq1.zip")), true);

    qint64 total = 0;
    for (const DownloadItem& item : r.items)
        total += item.size;
    // The count is the eight listed entries and totalBytes is the sum of their sizes, links
    // counted at their own size.
    QCOMPARE(r.count, qint64(8));
    QCOMPARE(r.totalBytes, total);
}

void DownloadsTest::missingFolderIsEmpty()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // No Downloads folder was made: a missing folder is an empty result, not a permission error.
    const DownloadScanResult r = DownloadScanner::scan();
    QCOMPARE(r.count, qint64(0));
    QCOMPARE(r.totalBytes, qint64(0));
    QVERIFY(!r.permissionDenied);
    QCOMPARE(r.permissionErrors, qint64(0));
    QVERIFY(r.items.isEmpty());
}

void DownloadsTest::unreadableFolderIsPermissionDenied()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFile(QStringLiteral("Downloads/a.zip"), 10);
    // The scan of the mode-0 folder runs in a separate probe process, and the mode is put back
    // before any check so that a failing QCOMPARE, which returns at once, does not leave the
    // fixture impossible to remove.
    QVERIFY(FolderTest::chmodPath(home.path() + QStringLiteral("/Downloads"), 0));
    const QJsonObject r = FolderTest::runProbe({QStringLiteral("downloads-scan")});
    QVERIFY(FolderTest::chmodPath(home.path() + QStringLiteral("/Downloads"), 0755));
    QVERIFY2(!r.isEmpty(), "the probe ran");
    // The denied folder is reported as denied with exactly one permission error and nothing
    // counted.
    QCOMPARE(r.value(QStringLiteral("denied")).toBool(), true);
    QCOMPARE(r.value(QStringLiteral("errors")).toInt(), 1);
    QCOMPARE(r.value(QStringLiteral("count")).toInt(), 0);
}

void DownloadsTest::batchLimits()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << home.makeFile(QStringLiteral("Downloads/f%1.zip").arg(i), 10);
    try {
        // Eleven paths exceed the batch limit of ten; the whole call throws and none of the files
        // is touched, as the loop after it checks.
        DownloadScanner::moveToTrash(eleven);
        QFAIL("11 paths must be refused");
    } catch (const DownloadServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("单批移入上限 10 个条目，当前 11 个"));
    }
    for (const QString& p : eleven)
        QVERIFY(lexists(p));
    try {
        // An empty list throws too, with the missing-entry message, rather than returning an empty
        // outcome.
        DownloadScanner::moveToTrash({});
        QFAIL("an empty list must be refused");
    } catch (const DownloadServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("条目不存在：空路径列表"));
    }
    // Ten paths of 10 bytes each are accepted and free 10 × 10 = 100 bytes.
    const auto outcome = DownloadScanner::moveToTrash(eleven.mid(1));
    QCOMPARE(outcome.results.size(), 10);
    QCOMPARE(outcome.freed, qint64(100));
}

void DownloadsTest::refusals_data()
{
    // The placeholders are replaced in refusals() after the fixture exists, since the home path is
    // only known then.
    QTest::addColumn<QString>("path"); // "$D" the Downloads folder, "$H" home, "$N" home's name
    QTest::addColumn<QString>("prefix");
    const QString outside = QStringLiteral("路径不在下载目录内：");
    const QString guarded = QStringLiteral("路径位于受保护目录：");
    const QString missing = QStringLiteral("条目不存在：");
    QTest::newRow("empty") << "" << missing;
    // Downloads itself, written with or without a trailing "/" or "/.", counts as outside the
    // folder, so the root can never be moved.
    QTest::newRow("Downloads itself") << "$D" << outside;
    QTest::newRow("Downloads with slash") << "$D/" << outside;
    QTest::newRow("Downloads with dot") << "$D/." << outside;
    QTest::newRow("another folder") << "$H/Documents/x" << outside;
    QTest::newRow("dotdot out") << "$D/../Documents/x" << outside;
    // "$D-old/x" shares the root's leading characters but is a sibling folder, so it is outside.
    QTest::newRow("beside Downloads") << "$D-old/x" << outside;
    QTest::newRow("missing") << "$D/missing.zip" << missing;
    QTest::newRow("link leading nowhere") << "$D/dangling" << missing;
    QTest::newRow("own bundle") << "$D/Sweepbarrow.app" << guarded;
    QTest::newRow("inside own bundle") << "$D/Sweepbarrow.app/Contents" << guarded;
    QTest::newRow("through a link to .ssh") << "$D/sshlink/id" << guarded;
    // "up" links to home's parent, so "$D/up/$N" reaches the home folder itself through the link
    // and is refused as protected.
    QTest::newRow("through a link above home") << "$D/up/$N" << guarded;
}

void DownloadsTest::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    home.makeFile(QStringLiteral("Downloads/keep.zip"), 10);
    home.makeFile(QStringLiteral("Documents/x"), 10);
    home.makeFile(QStringLiteral("Downloads-old/x"), 10);
    home.makeFile(QStringLiteral(".ssh/id"), 10);
    home.makeSymlink(h + QStringLiteral("/.ssh"), QStringLiteral("Downloads/sshlink"));
    // Points a link at the parent of the fixture home, for the row that climbs back into home
    // through it.
    home.makeSymlink(QFileInfo(h).absolutePath(), QStringLiteral("Downloads/up"));
    home.makeSymlink(h + QStringLiteral("/nowhere"), QStringLiteral("Downloads/dangling"));
    home.makeFile(QStringLiteral("Downloads/Sweepbarrow.app/Contents/x"), 10);
    OwnBundle bundle(h + QStringLiteral("/Downloads/Sweepbarrow.app"));

    path.replace(QStringLiteral("$D"), h + QStringLiteral("/Downloads")).replace(QStringLiteral("$H"), h).replace(QStringLiteral("$N"), QFileInfo(h).fileName());
    // The error text repeats the path exactly as it was passed, trailing slash or dot included,
    // after its prefix.
    QCOMPARE(moveError(path), prefix + path);
    // Whatever the row, nothing in the fixture moves, the dangling link included.
    QVERIFY(lexists(h + QStringLiteral("/Downloads/keep.zip")));
    QVERIFY(lexists(h + QStringLiteral("/Downloads/dangling")));
    QVERIFY(lexists(h + QStringLiteral("/Documents/x")));
    QVERIFY(lexists(h + QStringLiteral("/.ssh/id")));
    QVERIFY(lexists(h + QStringLiteral("/Downloads/Sweepbarrow.app/Contents/x")));
}

void DownloadsTest::movesEntriesMeasuredAtTheMove()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString d = h + QStringLiteral("/Downloads");
    home.makeFile(QStringLiteral("Downloads/Setup.dmg"), 4000);
    home.makeFile(QStringLiteral("Downloads/Folder/a.bin"), 500);
    home.makeFile(QStringLiteral("target/big.bin"), 100000);
    home.makeSymlink(h + QStringLiteral("/target"), QStringLiteral("Downloads/link"));
    // This folder lies under the real home, outside the fixture, so that "ext" links out of the
    // fixture entirely; QTemporaryDir removes it when the test ends.
    QTemporaryDir elsewhere(FixtureHome::realHome() + QStringLiteral("/.sweepbarrow-elsewhere-XXXXXX"));
    QVERIFY(elsewhere.isValid());
    const QString other = QFileInfo(elsewhere.path()).canonicalFilePath();
    QDir().mkpath(other + QStringLiteral("/pkg"));
    QFile f(other + QStringLiteral("/pkg/x.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(321, 'x'));
    f.close();
    home.makeSymlink(other, QStringLiteral("Downloads/ext"));

    const DownloadScanResult scanned = DownloadScanner::scan();
    // The scan measured Folder at 500 bytes; the 25-byte file added next shows that the move
    // measures again at the moment it moves.
    QCOMPARE(find(scanned, QStringLiteral("Folder"))->size, qint64(500));
    home.makeFile(QStringLiteral("Downloads/Folder/late.bin"), 25);

    // No listed snapshot is passed here, so each path is judged only by where it lies and what it
    // is at the move.
    const auto outcome = DownloadScanner::moveToTrash(
        {d + QStringLiteral("/Setup.dmg"), d + QStringLiteral("/Folder/"), d + QStringLiteral("/link"), d + QStringLiteral("/ext/pkg"), d + QStringLiteral("/gone.zip")});
    QCOMPARE(outcome.results.size(), 5);
    QCOMPARE(outcome.results[0].size, qint64(4000));
    // Folder now weighs 500 + 25 = 525, and the result keeps the path with its trailing slash as
    // it was given.
    QCOMPARE(outcome.results[1].size, qint64(525));
    QCOMPARE(outcome.results[1].path, d + QStringLiteral("/Folder/"));
    const qint64 linkSize = QFile::encodeName(h + QStringLiteral("/target")).size();
    QCOMPARE(outcome.results[2].size, linkSize);
    // Below a link: never listed, never moved.
    QCOMPARE(outcome.results[3].error, std::optional<QString>(QStringLiteral("路径不在下载目录内：") + d + QStringLiteral("/ext/pkg")));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(outcome.results[i].ok, qPrintable(outcome.results[i].error.value_or(QString())));
    QCOMPARE(outcome.results[4].error, std::optional<QString>(QStringLiteral("条目不存在：") + d + QStringLiteral("/gone.zip")));
    // Only the three moves that succeeded are freed: 4000 + 525 + the link's own size.
    QCOMPARE(outcome.freed, 4000 + 525 + linkSize);

    QVERIFY(!lexists(d + QStringLiteral("/Setup.dmg")));
    QVERIFY(!lexists(d + QStringLiteral("/Folder")));
    QVERIFY(!lexists(d + QStringLiteral("/link")));
    QVERIFY(lexists(other + QStringLiteral("/pkg/x.bin")));
    QVERIFY(lexists(h + QStringLiteral("/target/big.bin"))); // the link's target stays
    const QString trash = Platform::trashFilesPath();
    // Entries arrive in the Trash under their base names, and the link arrives as a link.
    QVERIFY(lexists(trash + QStringLiteral("/Setup.dmg")));
    QVERIFY(lexists(trash + QStringLiteral("/Folder/late.bin")));
    QVERIFY(QFileInfo(trash + QStringLiteral("/link")).isSymLink());
}

void DownloadsTest::failedMoveKeepsTheEntry()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString d = home.path() + QStringLiteral("/Downloads");
    home.makeFile(QStringLiteral("Downloads/stuck.zip"), 10);
    // Making the Trash folders first means the failure can only come from the read-only Downloads
    // folder, where mode 0555 forbids removing stuck.zip.
    QVERIFY(Platform::ensureTrashFolders());
    QVERIFY(FolderTest::chmodPath(d, 0555));
    const QJsonObject r = FolderTest::runProbe({QStringLiteral("downloads-move"), d + QStringLiteral("/stuck.zip")});
    QVERIFY(FolderTest::chmodPath(d, 0755));
    const QJsonObject line = r.value(QStringLiteral("results")).toArray().at(0).toObject();
    QCOMPARE(line.value(QStringLiteral("ok")).toBool(), false);
    // A failed move frees nothing, so its size is 0 and the file stays where it was.
    QCOMPARE(line.value(QStringLiteral("size")).toInt(), 0);
    // The system's refusal, told in Chinese.
    QCOMPARE(line.value(QStringLiteral("error")).toString(), QStringLiteral("移入回收站失败：没有权限"));
    QVERIFY(lexists(d + QStringLiteral("/stuck.zip")));
}

// User folders a setting puts inside Downloads (the public share, the
// templates with an escaped name, music inside a folder there) are neither
// listed nor moved: the answer the large-folder screen gives them.
void DownloadsTest::userFoldersInsideDownloadsStay()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    // The config file written here makes the Downloads root a folder other than "Downloads" and
    // places three more user folders inside it, one of them, music, below the holder folder.
    const QString config = Platform::XdgDirs::configHome();
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd\"\n"
               "XDG_PUBLICSHARE_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd/\xe5\x85\xac\xe5\x85\xb1\x32\"\n"
               "XDG_TEMPLATES_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd/\xe6\xa8\xa1\xe6\x9d\xbf \\\"T\\\"\"\n"
               "XDG_MUSIC_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd/holder/music\"\n");
    dirs.close();
    const QString downloads = h + QStringLiteral("/下载");
    const QString share = home.makeDir(QStringLiteral("下载/公共2"));
    home.makeFile(QStringLiteral("下载/公共2/shared.txt"), 10);
    const QString templates = home.makeDir(QStringLiteral("下载/模板 \"T\""));
    home.makeFile(QStringLiteral("下载/模板 \"T\"/letter.odt"), 10);
    const QString holder = home.makeDir(QStringLiteral("下载/holder"));
    home.makeFile(QStringLiteral("下载/holder/music/song.ogg"), 10);
    const QString plain = home.makeFile(QStringLiteral("下载/setup.zip"), 20);
    const QString other = home.makeDir(QStringLiteral("下载/photos"));
    home.makeFile(QStringLiteral("下载/photos/a.jpg"), 30);
    QCOMPARE(DownloadScanner::downloadsRoot(), downloads);

    const DownloadScanResult r = DownloadScanner::scan();
    QStringList listed;
    for (const DownloadItem& item : r.items)
        listed << item.path;
    // The result is ordered by size, so it is sorted before comparing; only photos and setup.zip
    // are listed.
    listed.sort();
    QCOMPARE(listed, (QStringList{other, plain}));
    QCOMPARE(r.count, qint64(2));

    // Asked for anyway, each is refused and stays; the large-folder screen
    // shows the same folders protected.
    const auto outcome = DownloadScanner::moveToTrash({share, templates, holder, plain});
    QCOMPARE(outcome.results.size(), 4);
    // The share, the templates and holder, which holds the music folder, are each refused as
    // protected with their own path, while setup.zip moves.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!outcome.results.at(i).ok);
        QCOMPARE(outcome.results.at(i).error.value_or(QString()),
                 QStringLiteral("路径位于受保护目录：") + outcome.results.at(i).path);
    }
    QVERIFY(outcome.results.at(3).ok);
    for (const QString& kept : {share, templates, holder})
        QVERIFY(lexists(kept));
    for (const QString& folder : {share, templates, holder})
        QVERIFY(LargeFolderScanner::isProtectedFolder(folder));
}

// A Downloads folder xdg-user-dirs wrote in Latin-1 bytes is that folder:
// it is listed, its entries move to the Trash by their bytes, and a name
// of the same look in UTF-8 beside it is never touched.
void DownloadsTest::downloadsNamedInBytesThatAreNotText()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QByteArray h = QFile::encodeName(home.path());
    const QString config = Platform::XdgDirs::configHome();
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // The literal is split after "\xe9" because "\xe9c" would be read as a single, longer hex
    // escape.
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/T\xe9l\xe9" "chargements\"\n");
    dirs.close();
    const QByteArray latin = h + "/T\xe9l\xe9" "chargements";
    // The folder and its files are made with raw POSIX calls on the bytes, since these names are
    // not valid text.
    QCOMPARE(::mkdir(latin.constData(), 0755), 0);
    QCOMPARE(::mkdir((latin + "/album").constData(), 0755), 0);
    for (const QByteArray& file : {latin + "/setup.zip", latin + "/album/a.jpg", latin + "/r\xe9sum\xe9.pdf"}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "0123456789", 10), ssize_t(10));
        ::close(fd);
    }
    // The same look in UTF-8: another folder.
    const QString lookalike = home.makeFile(QStringLiteral("Téléchargements/setup.zip"), 5);

    const QString root = DownloadScanner::downloadsRoot();
    // The root QString turns back into exactly the Latin-1 bytes, which is what lets the scan and
    // the move reach this folder.
    QCOMPARE(Platform::pathBytes(root), latin);
    const DownloadScanResult r = DownloadScanner::scan();
    QStringList names;
    for (const DownloadItem& item : r.items)
        names << Platform::shownPath(item.name);
    names.sort();
    // shownPath writes each non-text byte as an escape, so the name with 0xE9 bytes shows as
    // "r\xE9sum\xE9.pdf".
    QCOMPARE(names, (QStringList{QStringLiteral("album"), QStringLiteral("r\\xE9sum\\xE9.pdf"), QStringLiteral("setup.zip")}));

    QStringList paths;
    for (const DownloadItem& item : r.items)
        paths << item.path;
    const auto outcome = DownloadScanner::moveToTrash(paths);
    QCOMPARE(outcome.results.size(), 3);
    for (const auto& line : outcome.results)
        QVERIFY2(line.ok, qPrintable(line.error.value_or(QString())));
    struct stat st {};
    // lstat returning -1 means the entry is gone from the Latin-1 folder, and the Trash holds the
    // file under its original bytes.
    QCOMPARE(::lstat((latin + "/setup.zip").constData(), &st), -1);
    QCOMPARE(::lstat((latin + "/album").constData(), &st), -1);
    QCOMPARE(::lstat((QFile::encodeName(Platform::trashFilesPath()) + "/r\xe9sum\xe9.pdf").constData(), &st), 0);
    QVERIFY(lexists(lookalike));
}

void DownloadsTest::listedFolderIsHeldByItsBirth_data()
{
    // When remade is false, a new file is dropped into the listed folder; when true, the folder
    // itself is made again.
    QTest::addColumn<bool>("remade"); // else a download lands in it
    QTest::newRow("a download lands in the listed folder") << false;
    QTest::newRow("the folder is made again on its inode") << true;
}

// A folder's times follow what lands in it; its handle and birth do not. A folder
// the scan listed still moves once a new download lands in it, while
// another folder made under its name (on the same inode where the file
// system hands it back) is refused.
void DownloadsTest::listedFolderIsHeldByItsBirth()
{
    QFETCH(bool, remade);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString folder = home.makeDir(QStringLiteral("Downloads/Folder"));
    home.makeFile(QStringLiteral("Downloads/Folder/a.bin"), 500);
    // Without a handle or a birth time there is nothing that tells a remade folder from the listed
    // one, so the test skips.
    if (const EntryIdentity id = Platform::entryIdentityOf(folder); !id.hasHandle() && !id.birthNs)
        QSKIP("the file system gives neither a handle nor a birth time");
    const DownloadScanResult scanned = DownloadScanner::scan();
    QVERIFY(find(scanned, QStringLiteral("Folder")));
    // The snapshot records how the scan saw each listed item, and the move compares each path
    // against it.
    const AsListed listed = AsListed::of(scanned.roots, scanned.items);
    // Waiting past the current change time means any later change gives a later stamp, however
    // coarse the clock.
    QVERIFY(InodeReuse::waitPastChangeTime(folder)); // a later change time, whatever the clock's grain
    InodeReuse::Remade made = InodeReuse::Remade::onSameInode;
    if (remade) {
        // remakeItem reports whether the new folder landed on the same inode, on another one, or
        // failed to be made.
        made = InodeReuse::remakeItem(folder, [&] { return QDir().mkpath(folder); });
        QVERIFY2(made != InodeReuse::Remade::failed, "the folder is made again");
        QVERIFY(!home.makeFile(QStringLiteral("Downloads/Folder/a.bin"), 500).isEmpty());
    } else {
        QVERIFY(!home.makeFile(QStringLiteral("Downloads/Folder/late.bin"), 25).isEmpty());
    }
    const auto outcome = DownloadScanner::moveToTrash({folder}, listed);
    QCOMPARE(outcome.results.size(), 1);
    if (remade) {
        // A remade folder is refused as changed since the scan, and its new a.bin stays put.
        QCOMPARE(outcome.results[0].error, std::optional<QString>(QStringLiteral("条目在扫描后已变化，未移动：") + folder));
        QVERIFY(lexists(folder + QStringLiteral("/a.bin")));
    } else {
        QVERIFY2(outcome.results[0].ok, qPrintable(outcome.results[0].error.value_or(QString())));
        // The folder that only received a new file still moves and is measured at the move: 500 +
        // 25 = 525.
        QCOMPARE(outcome.results[0].size, qint64(525));
        QVERIFY(lexists(Platform::trashFilesPath() + QStringLiteral("/Folder/late.bin")));
        QVERIFY(!lexists(folder));
    }
    // When the remake did not reuse the inode, the case the test aims at was not reached, so it is
    // marked skipped after its checks have passed; the other row never skips here.
    if (made != InodeReuse::Remade::onSameInode)
        QSKIP(InodeReuse::notOnSameInode);
}

// QTEST_GUILESS_MAIN supplies main() without a GUI application, and the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(DownloadsTest)
#include "tst_downloads.moc"
