// The Trash engine: the listing of the Trash folder, permanent deletion of
// chosen entries with every refusal, emptying the Trash, and the round trip
// through the platform's own move to the Trash.

#include "engines/TrashService.h"
#include "support/EmptyAsListed.h"
#include "engines/TrashServiceNames.h"
#include "engines/TrashServiceRemoval.h"
#include "folder_test_support.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/PathBytes.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/TrashByPath.h"
#include "support/InodeReuse.h"
#include "support/TestFiles.h"
#include "platform/PlaceTexts.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

#include <QJsonArray>
#include <QScopeGuard>

#include <atomic>
#include <memory>
#include <thread>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using FolderTest::lexists;
using namespace Platform;

namespace {

// Checks `condition` until it holds (a minute at most, for a machine
// under full load); each check waits on its own state or yields.
template <typename Condition>
bool waitUntil(Condition condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

// Waits until a file made now (at `probe`) carries a later change time
// than `path`: the file system's clock has moved on.
bool madeLaterThan(const QString& path, const QString& probe)
{
    struct stat old {};
    if (::lstat(QFile::encodeName(path).constData(), &old) != 0)
        return false;
    const auto later = [&old](const struct stat& st) {
        return st.st_ctim.tv_sec > old.st_ctim.tv_sec
            || (st.st_ctim.tv_sec == old.st_ctim.tv_sec && st.st_ctim.tv_nsec > old.st_ctim.tv_nsec);
    };
    const bool passed = waitUntil([&] {
        struct stat now {};
        return TestFiles::writeFile(probe, "t") && ::lstat(QFile::encodeName(probe).constData(), &now) == 0 && later(now);
    });
    QFile::remove(probe);
    return passed;
}

// Every name in the Trash folder, hidden ones included.
QStringList trashNames()
{
    return QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const TrashItem* find(const TrashScanResult& r, const QString& name)
{
    for (const TrashItem& item : r.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

QString deleteError(const QString& path)
{
    const auto outcome = TrashService::deleteSelected({path});
    if (outcome.results.size() != 1)
        return QStringLiteral("<no line>");
    return outcome.results.first().error.value_or(QStringLiteral("<ok>"));
}

// The lines of deleting `path`, or of emptying the Trash, as `shown` lists it.
QList<ReportItem> removalLines(bool emptying, const QString& path, const TrashScanResult& shown)
{
    const AsListed listed = AsListed::of(shown.roots, shown.items);
    return emptying ? TrashService::emptyTrash(listed).results : TrashService::deleteSelected({path}, listed).results;
}

// A file put into the Trash folder directly, with its .trashinfo.
QString putInTrash(const QString& name, qint64 size)
{
    Platform::ensureTrashFolders();
    const QString path = Platform::trashFilesPath() + QStringLiteral("/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(size, 'x'));
    f.close();
    const QString top = Platform::trashFilesPath() + QStringLiteral("/") + name.section(QLatin1Char('/'), 0, 0);
    QFile info(Platform::trashInfoFileFor(top));
    if (info.open(QIODevice::WriteOnly))
        info.write("[Trash Info]\nPath=/somewhere/" + QUrl::toPercentEncoding(QFileInfo(top).fileName()) + "\nDeletionDate=2024-01-01T00:00:00\n");
    return path;
}

} // namespace

class TrashServiceTest : public QObject {
    Q_OBJECT

private slots:
    void trashRootIsThePlatformTrash();
    void scanListsTheTopLevel();
    void missingTrashIsEmpty();
    void roundTripThroughThePlatformTrash();
    void kindFollowsTheOriginalName();
    void batchLimits();
    void refusals_data();
    void refusals();
    void deletesLinksAsLinks();
    void failedDeletionKeepsTheEntry();
    void emptyTrashRemovesEverything();
    void emptyTrashOnMissingTrash();
    void emptyTrashRemovesNamesThatAreNotText();
    void deepEntriesNeedNoDescriptorPerLevel();
    void unreadableTrash_data();
    void unreadableTrash();
    void entriesThatCannotBeLookedAtAreNeverGone();
    void remainingCountsEveryNameLeft();
    void entryMadeAgainOnItsInodeStays_data();
    void entryMadeAgainOnItsInodeStays();
    void staleRowNeverDeletesALaterEntry();
    void exchangedHiddenFolderKeepsItsContents_data();
    void exchangedHiddenFolderKeepsItsContents();
    void failureTextsSayWhatHappened_data();
    void failureTextsSayWhatHappened();
    void removalCutShortIsListedUnderItsName();
    void leftoverIsJudgedByItsLockNotItsPid();
    void cutShortEntryKeepsItsOwnName();
    void earlierLeftoverTakesNoOtherEntrysInfo();
    void oddRecordsAreNeverRead();
    void emptyingALinkedTrashSaysSo();
    void infoFolderThatIsALinkIsNeverEntered_data();
    void infoFolderThatIsALinkIsNeverEntered();
    void recordsThatHoldNothingHideNothing_data();
    void recordsThatHoldNothingHideNothing();
    void onlyTheProgramsExactNamesAreItsOwn_data();
    void onlyTheProgramsExactNamesAreItsOwn();
    void overlongRecordedNameComesBackInOneListing();
    void twoCopiesEmptyingOneTrash();
    void putBackTakesOnlyTheItemItRenamed();
    void namesThatAreNotTextComeBackByTheirBytes();
};

void TrashServiceTest::trashRootIsThePlatformTrash()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QCOMPARE(TrashService::trashRoot(), Platform::trashFilesPath());
    QVERIFY(TrashService::trashRoot().startsWith(home.path() + QStringLiteral("/")));
}

void TrashServiceTest::scanListsTheTopLevel()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("Zeta"), 10);
    putInTrash(QStringLiteral("alpha"), 20);
    putInTrash(QStringLiteral("Beta"), 30);
    putInTrash(QStringLiteral(".DS_Store"), 40);
    putInTrash(QStringLiteral("Photo.JPG"), 50);
    putInTrash(QStringLiteral("Stuff.app/inner/a.bin"), 600);
    putInTrash(QStringLiteral("Stuff.app/.hidden"), 7000);
    home.makeFile(QStringLiteral("target/big.bin"), 100000);
    QVERIFY(QFile::link(h + QStringLiteral("/target"), t + QStringLiteral("/dirlink")));
    QVERIFY(QFile::link(h + QStringLiteral("/nowhere"), t + QStringLiteral("/dangling.txt")));
    {
        QFile f(t + QStringLiteral("/Photo.JPG"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2022, 11, 30), QTime(8, 0)), QFileDevice::FileModificationTime));
    }

    const TrashScanResult r = TrashService::scan();
    QStringList names;
    for (const TrashItem& item : r.items)
        names << item.name;
    QCOMPARE(names, QStringList({QStringLiteral(".DS_Store"), QStringLiteral("Beta"), QStringLiteral("Photo.JPG"), QStringLiteral("Stuff.app"), QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("dangling.txt"),
                                 QStringLiteral("dirlink")}));
    QCOMPARE(find(r, QStringLiteral("Photo.JPG"))->kind, QStringLiteral("JPG 文件"));
    QCOMPARE(find(r, QStringLiteral("Photo.JPG"))->date, QStringLiteral("2022-11-30"));
    QCOMPARE(find(r, QStringLiteral("Photo.JPG"))->path, t + QStringLiteral("/Photo.JPG"));
    QCOMPARE(find(r, QStringLiteral("Zeta"))->kind, QStringLiteral("文件"));
    QVERIFY(!find(r, QStringLiteral("Zeta"))->isDirectory);
    const TrashItem* folder = find(r, QStringLiteral("Stuff.app"));
    QCOMPARE(folder->kind, QStringLiteral("文件夹"));
    QVERIFY(folder->isDirectory);
    QCOMPARE(folder->size, qint64(600));
    // Links are measured as the links themselves.
    QCOMPARE(find(r, QStringLiteral("dirlink"))->size, qint64(QFile::encodeName(h + QStringLiteral("/target")).size()));
    QCOMPARE(find(r, QStringLiteral("dirlink"))->kind, QStringLiteral("文件夹"));
    QCOMPARE(find(r, QStringLiteral("dangling.txt"))->size, qint64(QFile::encodeName(h + QStringLiteral("/nowhere")).size()));
    QCOMPARE(find(r, QStringLiteral("dangling.txt"))->kind, QStringLiteral("TXT 文件"));

    qint64 total = 0;
    for (const TrashItem& item : r.items)
        total += item.size;
    QCOMPARE(r.count, qint64(8));
    QCOMPARE(r.totalBytes, total);
}

void TrashServiceTest::missingTrashIsEmpty()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const TrashScanResult r = TrashService::scan();
    QCOMPARE(r.count, qint64(0));
    QCOMPARE(r.totalBytes, qint64(0));
    QVERIFY(r.items.isEmpty());
}

// An entry renamed on a name collision, and a hidden file: the kind is that
// of the name the entry had before it was trashed (its .trashinfo), and a
// hidden name's leading dot is no extension.
void TrashServiceTest::kindFollowsTheOriginalName()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    for (const QString& rel : {QStringLiteral("a/dup1.bin"), QStringLiteral("b/dup1.bin"), QStringLiteral("c/.hiddenfile"),
                               QStringLiteral("d/.config.json"), QStringLiteral("e/报告 %25 final.PDF")}) {
        const TrashByPath::Moved moved = TrashByPath::moveToTrash(home.makeFile(rel, 10));
        QVERIFY2(moved.ok, qPrintable(moved.error));
    }
    // No .trashinfo: the entry's own name.
    const QString t = Platform::trashFilesPath();
    QFile bare(t + QStringLiteral("/archive.tar.gz"));
    QVERIFY(bare.open(QIODevice::WriteOnly));
    bare.close();
    // A .trashinfo that is no plain file is not read (and does not block).
    QFile odd(t + QStringLiteral("/odd.txt"));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.close();
    QCOMPARE(::mkfifo(QFile::encodeName(Platform::trashInfoFileFor(odd.fileName())).constData(), 0600), 0);

    const TrashScanResult r = TrashService::scan();
    QStringList kinds;
    QStringList dups;
    for (const TrashItem& item : r.items) {
        kinds << item.name + QLatin1Char('=') + item.kind;
        if (item.name.startsWith(QStringLiteral("dup1.bin")))
            dups << item.kind;
    }
    QCOMPARE(dups, QStringList({QStringLiteral("BIN 文件"), QStringLiteral("BIN 文件")}));
    QVERIFY2(kinds.contains(QStringLiteral(".hiddenfile=文件")), qPrintable(kinds.join(QLatin1Char(' '))));
    QVERIFY2(kinds.contains(QStringLiteral(".config.json=JSON 文件")), qPrintable(kinds.join(QLatin1Char(' '))));
    QVERIFY2(kinds.contains(QStringLiteral("报告 %25 final.PDF=PDF 文件")), qPrintable(kinds.join(QLatin1Char(' '))));
    QVERIFY2(kinds.contains(QStringLiteral("archive.tar.gz=GZ 文件")), qPrintable(kinds.join(QLatin1Char(' '))));
    QVERIFY2(kinds.contains(QStringLiteral("odd.txt=TXT 文件")), qPrintable(kinds.join(QLatin1Char(' '))));

    // The removed entries of a deletion carry the same kind.
    QString renamed;
    for (const TrashItem& item : r.items) {
        if (item.name.startsWith(QStringLiteral("dup1.bin")) && item.name != QStringLiteral("dup1.bin"))
            renamed = item.path;
    }
    QVERIFY(!renamed.isEmpty());
    const TrashService::DeleteResult removed = TrashService::deleteSelected({renamed});
    QCOMPARE(removed.removed.size(), 1);
    QCOMPARE(removed.removed.at(0).kind, QStringLiteral("BIN 文件"));
}

void TrashServiceTest::roundTripThroughThePlatformTrash()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString doc = home.makeFile(QStringLiteral("Documents/draft.txt"), 1234);
    const TrashByPath::Moved moved = TrashByPath::moveToTrash(doc);
    QVERIFY2(moved.ok, qPrintable(moved.error));
    const QString info = Platform::trashInfoFileFor(moved.trashedPath);
    QVERIFY(lexists(info));

    const TrashScanResult r = TrashService::scan();
    QCOMPARE(r.count, qint64(1));
    QCOMPARE(r.items[0].path, moved.trashedPath);
    QCOMPARE(r.items[0].size, qint64(1234));
    QCOMPARE(r.items[0].kind, QStringLiteral("TXT 文件"));

    const auto outcome = TrashService::deleteSelected({r.items[0].path});
    QCOMPARE(outcome.results.size(), 1);
    QVERIFY(outcome.results[0].ok);
    QCOMPARE(outcome.results[0].size, qint64(1234));
    QCOMPARE(outcome.freed, qint64(1234));
    QCOMPARE(outcome.removed.size(), 1);
    const TrashItem& removed = outcome.removed[0];
    QCOMPARE(removed.name, Platform::lastPathComponent(moved.trashedPath));
    QCOMPARE(removed.kind, QStringLiteral("TXT 文件"));
    QCOMPARE(removed.date, QStringLiteral(""));
    QCOMPARE(removed.path, moved.trashedPath);
    QVERIFY(!removed.isDirectory);
    QVERIFY(!lexists(moved.trashedPath));
    QVERIFY2(!lexists(info), "the .trashinfo goes with the entry");
    QCOMPARE(TrashService::scan().count, qint64(0));
}

void TrashServiceTest::batchLimits()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << putInTrash(QStringLiteral("f%1").arg(i), 10);
    try {
        TrashService::deleteSelected(eleven);
        QFAIL("11 paths must be refused");
    } catch (const TrashServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("单批删除上限 10 个条目，当前 11 个"));
    }
    for (const QString& p : eleven)
        QVERIFY(lexists(p));
    try {
        TrashService::deleteSelected({});
        QFAIL("an empty list must be refused");
    } catch (const TrashServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("无效路径：空路径列表"));
    }
    const auto outcome = TrashService::deleteSelected(eleven.mid(1));
    QCOMPARE(outcome.removed.size(), 10);
    QCOMPARE(outcome.freed, qint64(100));
    QCOMPARE(TrashService::scan().count, qint64(1));
    QCOMPARE(TrashServiceError::noAccess().description(),
             Platform::placeText(QStringLiteral("没有权限访问回收站，请在系统设置中开启「完全磁盘访问」")));
}

void TrashServiceTest::refusals_data()
{
    QTest::addColumn<QString>("path"); // "$T" the Trash folder, "$H" home
    QTest::addColumn<QString>("prefix");
    const QString invalid = QStringLiteral("无效路径：");
    const QString outside = QStringLiteral("路径不在回收站内：");
    const QString missing = QStringLiteral("文件不存在：");
    QTest::newRow("empty") << "" << invalid;
    QTest::newRow("another folder") << "$H/Documents/x" << outside;
    QTest::newRow("the Trash itself") << "$T" << outside;
    QTest::newRow("the Trash with slash") << "$T/" << outside;
    QTest::newRow("dotdot out") << "$T/../info/keep.trashinfo" << outside;
    QTest::newRow("beside the Trash") << "$T-old/x" << outside;
    QTest::newRow("deeper than the top") << "$T/folder/inner" << outside;
    QTest::newRow("through a link out") << "$T/docs/x" << outside;
    QTest::newRow("missing") << "$T/missing" << missing;
    // A name longer than the file system holds names nothing: gone, as the
    // emptying and the removal judge it too.
    QTest::newRow("a name too long to be one") << QStringLiteral("$T/") + QString(300, QLatin1Char('n')) << missing;
}

void TrashServiceTest::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("folder/inner"), 10);
    putInTrash(QStringLiteral("keep"), 10);
    home.makeFile(QStringLiteral("Documents/x"), 10);
    QDir().mkpath(t + QStringLiteral("-old"));
    QFile(t + QStringLiteral("-old/x")).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(h + QStringLiteral("/Documents"), t + QStringLiteral("/docs")));

    path.replace(QStringLiteral("$T"), t).replace(QStringLiteral("$H"), h);
    QCOMPARE(deleteError(path), prefix + path);
    QVERIFY(lexists(t + QStringLiteral("/folder/inner")));
    QVERIFY(lexists(t + QStringLiteral("/keep")));
    QVERIFY(lexists(Platform::trashInfoPath() + QStringLiteral("/keep.trashinfo")));
    QVERIFY(lexists(h + QStringLiteral("/Documents/x")));
    QVERIFY(lexists(t + QStringLiteral("-old/x")));
}

void TrashServiceTest::deletesLinksAsLinks()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("plain.bin"), 77);
    home.makeFile(QStringLiteral("target/keep.bin"), 5000);
    QVERIFY(QFile::link(h + QStringLiteral("/target"), t + QStringLiteral("/dirlink")));
    QVERIFY(QFile::link(h + QStringLiteral("/nowhere"), t + QStringLiteral("/dangling")));

    // A leading "~" is expanded before the test.
    const QString tilde = QStringLiteral("~") + t.mid(h.size()) + QStringLiteral("/plain.bin");
    const auto outcome = TrashService::deleteSelected({t + QStringLiteral("/dirlink"), t + QStringLiteral("/dangling"), tilde});
    QCOMPARE(outcome.results.size(), 3);
    for (const ReportItem& item : outcome.results)
        QVERIFY2(item.ok, qPrintable(item.error.value_or(QString())));
    QCOMPARE(outcome.results[2].path, tilde);
    const qint64 linkSize = QFile::encodeName(h + QStringLiteral("/target")).size();
    QCOMPARE(outcome.results[0].size, linkSize);
    QCOMPARE(outcome.freed, linkSize + qint64(QFile::encodeName(h + QStringLiteral("/nowhere")).size()) + 77);
    QCOMPARE(outcome.removed.size(), 3);
    QCOMPARE(outcome.removed[0].kind, QStringLiteral("文件夹"));
    QCOMPARE(outcome.removed[2].path, t + QStringLiteral("/plain.bin"));
    QVERIFY(!lexists(t + QStringLiteral("/dirlink")));
    QVERIFY(!lexists(t + QStringLiteral("/dangling")));
    QVERIFY(!lexists(t + QStringLiteral("/plain.bin")));
    QVERIFY(!lexists(Platform::trashInfoPath() + QStringLiteral("/plain.bin.trashinfo")));
    QVERIFY2(lexists(h + QStringLiteral("/target/keep.bin")), "a link's target is never touched");
}

void TrashServiceTest::failedDeletionKeepsTheEntry()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("locked/ro/a.bin"), 10);
    putInTrash(QStringLiteral("fine.bin"), 10);
    QVERIFY(FolderTest::chmodPath(t + QStringLiteral("/locked/ro"), 0555));
    const QJsonObject r = FolderTest::runProbe({QStringLiteral("trash-delete"), t + QStringLiteral("/locked"), t + QStringLiteral("/fine.bin")});
    QVERIFY(FolderTest::chmodPath(t + QStringLiteral("/locked/ro"), 0755));
    const QJsonArray lines = r.value(QStringLiteral("results")).toArray();
    QCOMPARE(lines.size(), 2);
    const QString error = lines.at(0).toObject().value(QStringLiteral("error")).toString();
    QCOMPARE(lines.at(0).toObject().value(QStringLiteral("ok")).toBool(), false);
    // Why, in Chinese, with the entry.
    QCOMPARE(error, QStringLiteral("删除失败（没有权限）：") + t + QStringLiteral("/locked"));
    QVERIFY(lexists(t + QStringLiteral("/locked/ro/a.bin")));
    QVERIFY(lexists(Platform::trashInfoPath() + QStringLiteral("/locked.trashinfo")));
    QCOMPARE(lines.at(1).toObject().value(QStringLiteral("ok")).toBool(), true);
    QVERIFY(!lexists(t + QStringLiteral("/fine.bin")));
    // What is left of the entry is back under its own name, nothing under another.
    QCOMPARE(QDir(t).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("locked")});
}

void TrashServiceTest::emptyTrashRemovesEverything()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("a.bin"), 100);
    putInTrash(QStringLiteral(".hidden"), 200);
    putInTrash(QStringLiteral("folder/deep/b.bin"), 300);
    home.makeFile(QStringLiteral("target/keep.bin"), 5000);
    QVERIFY(QFile::link(h + QStringLiteral("/target"), t + QStringLiteral("/dirlink")));

    const TrashService::EmptyResult r = EmptyAsListed::run();
    QCOMPARE(r.before.count, qint64(4));
    QCOMPARE(r.after.count, qint64(0));
    QCOMPARE(r.after.totalBytes, qint64(0));
    QCOMPARE(r.freed, r.before.totalBytes);
    QVERIFY(QDir(t).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(QDir(Platform::trashInfoPath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(lexists(h + QStringLiteral("/target/keep.bin")));
    QVERIFY(QFileInfo(t).isDir());

    // Emptying an empty Trash frees nothing.
    const TrashService::EmptyResult again = EmptyAsListed::run();
    QCOMPARE(again.freed, qint64(0));
}

namespace {

// The raw names in a folder ("." and ".." left out).
QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..")
            names.append(n);
    }
    ::closedir(dir);
    return names;
}

// A chain of `depth` folders named "d" below folder/top, made one level at
// a time (its paths are far longer than the system's path limit), with a
// file at the bottom.
bool makeDeepChain(const QString& folder, const QByteArray& top, int depth)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i < depth; ++i) {
        const char* name = i == 0 ? top.constData() : "d";
        if (::mkdirat(fd, name, 0700) != 0) {
            ::close(fd);
            return false;
        }
        const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0600);
    ::close(fd);
    if (file < 0)
        return false;
    ::close(file);
    return true;
}

} // namespace

void TrashServiceTest::emptyTrashRemovesNamesThatAreNotText()
{
    // Names that are not UTF-8 are listed (the bytes that are not text
    // shown escaped) and acted on by their bytes: one goes by itself, the
    // rest with the Trash, each with its .trashinfo.
    FixtureHome home;
    QVERIFY(home.isValid());
    putInTrash(QStringLiteral("plain.bin"), 10);
    const QByteArray t = QFile::encodeName(Platform::trashFilesPath());
    const QByteArray info = QFile::encodeName(Platform::trashInfoPath());
    for (const QByteArray& name : {QByteArray("\xff.bin"), QByteArray("caf\xe9")}) {
        const int fd = ::open((t + '/' + name).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "data", 4), ssize_t(4));
        ::close(fd);
        const int infoFd = ::open((info + '/' + name + ".trashinfo").constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(infoFd >= 0);
        ::close(infoFd);
    }
    QVERIFY(::mkdir((t + "/\xfe-dir").constData(), 0700) == 0);
    QVERIFY(::mkdir((t + "/\xfe-dir/\xfd").constData(), 0700) == 0);
    // A name that is text but reads like an escape stays itself.
    QVERIFY(TestFiles::writeFile(Platform::trashFilesPath() + QStringLiteral("/\\xFF.bin"), "text"));

    // As the rows show them: the text's backslash escaped, the byte not.
    const TrashScanResult shown = TrashService::scan();
    QStringList names;
    for (const TrashItem& item : shown.items)
        names << Platform::shownPath(item.name);
    QCOMPARE(names, (QStringList{QStringLiteral("\\\\xFF.bin"), QStringLiteral("caf\\xE9"), QStringLiteral("plain.bin"),
                                 QStringLiteral("\\xFE-dir"), QStringLiteral("\\xFF.bin")}));
    QCOMPARE(shown.items.at(1).size, qint64(4));
    QCOMPARE(shown.items.at(3).kind, QStringLiteral("文件夹"));
    QVERIFY(shown.items.at(0).path != shown.items.at(4).path);

    // The escaped-looking text name and the byte name are two entries.
    const TrashService::DeleteResult one =
        TrashService::deleteSelected({shown.items.at(4).path}, AsListed::of(shown.roots, shown.items));
    QVERIFY(one.results.first().ok);
    QCOMPARE(one.freed, qint64(4));
    QCOMPARE(Platform::shownPath(one.removed.first().name), QStringLiteral("\\xFF.bin"));
    QVERIFY(::access((t + "/\xff.bin").constData(), F_OK) != 0);
    QVERIFY(::access((info + "/\xff.bin.trashinfo").constData(), F_OK) != 0);
    QVERIFY(lexists(Platform::trashFilesPath() + QStringLiteral("/\\xFF.bin")));

    const TrashService::EmptyResult r = EmptyAsListed::run();
    QVERIFY(r.complete());
    QCOMPARE(r.results.size(), 4);
    QCOMPARE(r.remaining, qint64(0));
    QCOMPARE(r.after.count, qint64(0));
    QVERIFY(rawNames(Platform::trashFilesPath()).isEmpty());
    QVERIFY(rawNames(Platform::trashInfoPath()).isEmpty());
}

void TrashServiceTest::deepEntriesNeedNoDescriptorPerLevel()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();
    QVERIFY(makeDeepChain(t, "deep", 5000));
    QVERIFY(makeDeepChain(t, "deeper", 5000));

    // Far fewer descriptors than levels.
    rlimit old {};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &old) == 0);
    rlimit low = old;
    low.rlim_cur = 512;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    const TrashService::DeleteResult deleted = TrashService::deleteSelected({t + QStringLiteral("/deep")});
    const TrashService::EmptyResult emptied = EmptyAsListed::run();
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &old) == 0);

    QVERIFY2(deleted.results.first().ok, qPrintable(deleted.results.first().error.value_or(QString())));
    QVERIFY(emptied.complete());
    QCOMPARE(rawNames(t), QList<QByteArray>{});
}

void TrashServiceTest::emptyTrashOnMissingTrash()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(!lexists(Platform::trashFilesPath()));
    const TrashService::EmptyResult r = EmptyAsListed::run();
    QCOMPARE(r.before.count, qint64(0));
    QCOMPARE(r.freed, qint64(0));
}

void TrashServiceTest::unreadableTrash_data()
{
    QTest::addColumn<QString>("barred"); // the folder made unreadable, below the fixture home
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");   // owned by another user
    QTest::newRow("the entries' folder at 000") << QStringLiteral(".local/share/Trash/files") << 0 << false;
    QTest::newRow("the Trash folder at 000") << QStringLiteral(".local/share/Trash") << 0 << false;
    QTest::newRow("the Trash folder another user's, 0700 (left by sudo)") << QStringLiteral(".local/share/Trash") << 0700
                                                                         << true;
    QTest::newRow("a folder above it not searchable") << QStringLiteral(".local/share") << 0600 << false;
    QTest::newRow("the entries' folder listable, not searchable") << QStringLiteral(".local/share/Trash/files") << 0444
                                                                 << false;
    QTest::newRow("the info folder at 000") << QStringLiteral(".local/share/Trash/info") << 0 << false;
}

// A Trash the program cannot read is never read as empty, and nothing in
// it is touched: the scan says so (no entries, however many names it could
// list), emptying refuses, and deleting an entry says why it stayed,
// never that it is missing. Run as an ordinary user would (without the
// rights that let root read anything).
void TrashServiceTest::unreadableTrash()
{
    QFETCH(QString, barred);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    if (foreign && ::geteuid() != 0)
        QSKIP("making another user's folder needs root");
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString t = Platform::trashFilesPath();
    QVERIFY(t.startsWith(home.path() + QStringLiteral("/.local/share/Trash/")));
    const QString a = putInTrash(QStringLiteral("a.bin"), 100);
    putInTrash(QStringLiteral("b.bin"), 200);
    const QString folder = home.filePath(barred);
    const QByteArray native = QFile::encodeName(folder);
    struct stat before {};
    QVERIFY(::stat(native.constData(), &before) == 0);
    const auto restore = [&] {
        return ::chown(native.constData(), before.st_uid, before.st_gid) == 0
            && ::chmod(native.constData(), before.st_mode & 07777) == 0;
    };
    const auto restored = qScopeGuard(restore);
    if (foreign)
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    QVERIFY(FolderTest::chmodPath(folder, mode_t(mode)));

    const QJsonObject scanned = FolderTest::runProbe({QStringLiteral("trash-scan")});
    const QJsonObject emptied = FolderTest::runProbe({QStringLiteral("trash-empty")});
    const QJsonObject deleted = FolderTest::runProbe({QStringLiteral("trash-delete"), a});
    QVERIFY(restore());
    QVERIFY2(!scanned.isEmpty() && !emptied.isEmpty() && !deleted.isEmpty(), "the probe ran");
    QCOMPARE(scanned.value(QStringLiteral("count")).toInt(), 0);
    QCOMPARE(scanned.value(QStringLiteral("denied")).toBool(), true);
    QCOMPARE(emptied.value(QStringLiteral("thrown")).toString(),
             Platform::placeText(QStringLiteral("没有权限访问回收站，请在系统设置中开启「完全磁盘访问」")));
    const QJsonObject line = deleted.value(QStringLiteral("results")).toArray().first().toObject();
    QCOMPARE(line.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(line.value(QStringLiteral("error")).toString(), QStringLiteral("删除失败（没有权限）：") + a);
    // Everything stays, .trashinfo files included.
    QCOMPARE(trashNames(), (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin")}));
    QVERIFY(lexists(Platform::trashInfoFileFor(a)));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/b.bin"))));
    // Read as it can be read, nothing was lost.
    QCOMPARE(TrashService::scan().count, qint64(2));
}

// The Trash folder can no longer be entered while it is emptied (its mode
// changed by another program): the entries that can no longer be looked at
// stay, each line says why, none is said to be gone, and the Trash is not
// called empty. Run as an ordinary user would.
void TrashServiceTest::entriesThatCannotBeLookedAtAreNeverGone()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("a.bin"), 10);
    putInTrash(QStringLiteral("b.bin"), 20);
    const QJsonObject emptied = FolderTest::runProbe({QStringLiteral("trash-empty-barred-midway"), QStringLiteral("444")});
    QVERIFY(FolderTest::chmodPath(t, 0700));
    QVERIFY2(!emptied.isEmpty(), "the probe ran");
    QCOMPARE(emptied.value(QStringLiteral("listed")).toInt(), 2);
    QVERIFY(emptied.value(QStringLiteral("barred")).toBool());
    QCOMPARE(emptied.value(QStringLiteral("gone")).toArray().size(), 0);
    const QJsonArray lines = emptied.value(QStringLiteral("results")).toArray();
    QCOMPARE(lines.size(), 2);
    for (const QJsonValue& v : lines) {
        const QJsonObject line = v.toObject();
        QCOMPARE(line.value(QStringLiteral("ok")).toBool(), false);
        QVERIFY2(line.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("删除失败（没有权限）：")),
                 qPrintable(line.value(QStringLiteral("error")).toString()));
    }
    QCOMPARE(emptied.value(QStringLiteral("readAfter")).toBool(), false);
    QCOMPARE(trashNames(), (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin")}));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/a.bin"))));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/b.bin"))));
}

// Once done, emptying counts every name left in the Trash folder, not the
// listed names it could not remove: an entry that came after the listing,
// and one a removal running in another process holds (hidden, with its
// record) are both left, and the Trash is not called empty.
void TrashServiceTest::remainingCountsEveryNameLeft()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("shown.bin"), 10);
    putInTrash(QStringLiteral("held/a.bin"), 10);
    const TrashScanResult shown = TrashService::scan();
    QCOMPARE(shown.count, qint64(2));

    // Another copy's removal takes "held" out of its name and holds it.
    QProcess removal;
    removal.start(QCoreApplication::applicationDirPath() + QStringLiteral("/folder_probe"),
                  {QStringLiteral("trash-delete-held"), t + QStringLiteral("/held")});
    QVERIFY(removal.waitForStarted());
    const auto end = qScopeGuard([&removal] {
        removal.kill();
        removal.waitForFinished();
    });
    QByteArray said;
    QVERIFY(waitUntil([&] {
        removal.waitForReadyRead(100);
        said += removal.readAllStandardOutput();
        return said.contains("held") || removal.state() == QProcess::NotRunning;
    }));
    QVERIFY2(said.contains("held"), said.constData());
    // An entry arrives while the listed one is removed.
    TrashService::setBeforeRemovalForTesting(
        [](const QString&) { putInTrash(QStringLiteral("later.bin"), 5); });
    const TrashService::EmptyResult r = TrashService::emptyTrash(AsListed::of(shown.roots, shown.items));
    TrashService::setBeforeRemovalForTesting({});

    QVERIFY(r.complete());
    QCOMPARE(r.removed.size(), 1);
    QCOMPARE(r.gone, QStringList{t + QStringLiteral("/held")});
    QVERIFY(r.readAfter);
    QCOMPARE(r.after.count, qint64(1));
    QCOMPARE(r.after.inRemoval, qint64(2));
    // later.bin, and the held entry's hidden name and record.
    QCOMPARE(r.remaining, qint64(3));
}

void TrashServiceTest::entryMadeAgainOnItsInodeStays_data()
{
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("emptying");
    for (const bool emptying : {false, true}) {
        const char* road = emptying ? "emptying" : "deleting";
        QTest::addRow("%s: a file made again", road) << false << false << emptying;
        QTest::addRow("%s: a folder made again", road) << true << false << emptying;
        QTest::addRow("%s: a file rewritten in place", road) << false << true << emptying;
    }
}

// The listed entry is replaced (on its own inode where the file system
// hands it back) by one of the same size with the old times put back, or
// rewritten in place the same way: deleting it and emptying the Trash
// both refuse, and the entry stays.
void TrashServiceTest::entryMadeAgainOnItsInodeStays()
{
    QFETCH(bool, isFolder);
    QFETCH(bool, inPlace);
    QFETCH(bool, emptying);
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString path = Platform::trashFilesPath() + QStringLiteral("/old.bin");
    const auto make = [&path, isFolder](char fill) {
        return isFolder ? TestFiles::writeFile(path + QStringLiteral("/inner.bin"), QByteArray(4096, fill))
                        : TestFiles::writeFile(path, QByteArray(4096, fill));
    };
    QVERIFY(make('a'));
    const TrashScanResult scanned = TrashService::scan();
    QCOMPARE(scanned.count, 1);
    InodeReuse::Remade remade = InodeReuse::Remade::onSameInode;
    if (inPlace)
        QVERIFY(InodeReuse::rewriteInPlace(path, QByteArray(4096, 'b')));
    else
        remade = InodeReuse::remakeItem(path, [&] { return make('b'); });
    QVERIFY2(remade != InodeReuse::Remade::failed, "the entry is made again");

    const QList<ReportItem> lines = removalLines(emptying, path, scanned);
    QCOMPARE(lines.size(), 1);
    QVERIFY(!lines.first().ok);
    QCOMPARE(lines.first().error.value_or(QString()), QStringLiteral("条目在扫描后已变化，未删除：") + path);
    QCOMPARE(TestFiles::readAll(isFolder ? path + QStringLiteral("/inner.bin") : path), QByteArray(4096, 'b'));
    if (remade != InodeReuse::Remade::onSameInode)
        QSKIP(InodeReuse::notOnSameInode);
}

// The screen lists folder "proj"; the file manager then empties the Trash
// and the user trashes ~/work/proj, which the file system puts on the
// inode the listed "proj" had where it hands it back. Deleting the stale
// row deletes nothing, on whatever inode the new folder lies.
void TrashServiceTest::staleRowNeverDeletesALaterEntry()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString listed = Platform::trashFilesPath() + QStringLiteral("/proj");
    QVERIFY(TestFiles::writeFile(listed + QStringLiteral("/old.txt"), "old"));
    home.makeDir(QStringLiteral("work"));
    const TrashScanResult scanned = TrashService::scan();
    QCOMPARE(scanned.count, 1);
    const quint64 inode = scanned.items.first().identity.inode;
    // What is made from here on is made later than the listed folder.
    QVERIFY(madeLaterThan(listed, home.path() + QStringLiteral("/clock")));
    // Another program empties the Trash.
    QVERIFY(QDir(listed).removeRecursively());
    // The user trashes ~/work/proj.
    const QString work = home.makeDir(QStringLiteral("work/proj"));
    QVERIFY(TestFiles::writeFile(work + QStringLiteral("/main.c"), "int main;"));
    TrashMoveRequest request;
    request.root = home.path();
    request.path = work;
    const CheckedTrashMove moved = moveToTrashBelow(request);
    QVERIFY2(moved.ok(), qPrintable(moved.error));
    QCOMPARE(moved.trashedPath, listed);
    const bool reused = Platform::entryIdentityOf(listed).inode == inode;

    const auto r = TrashService::deleteSelected({listed}, AsListed::of(scanned.roots, scanned.items));
    QVERIFY(!r.results.first().ok);
    QCOMPARE(r.freed, 0);
    QVERIFY(lexists(listed + QStringLiteral("/main.c")));
    if (!reused)
        QSKIP("another program took the freed inode; the new folder does not lie on the listed one");
}

void TrashServiceTest::exchangedHiddenFolderKeepsItsContents_data()
{
    QTest::addColumn<bool>("onceEmptied");
    QTest::newRow("before it is emptied") << false;
    QTest::newRow("emptied, right before its name goes") << true;
}

// A watcher exchanges the hidden name a removal gave a folder with an
// entry the user did not tick (renameat2 RENAME_EXCHANGE) after the
// removal judged it: the removal empties only the folder it judged, the
// unticked folder keeps every file, and the line says the folder was
// replaced, in Chinese.
void TrashServiceTest::exchangedHiddenFolderKeepsItsContents()
{
    QFETCH(bool, onceEmptied);
    FixtureHome home;
    QVERIFY(home.isValid());
    putInTrash(QStringLiteral("ticked/a.bin"), 10);
    putInTrash(QStringLiteral("unticked/keep1.bin"), 10);
    putInTrash(QStringLiteral("unticked/sub/keep2.bin"), 10);
    const QString t = Platform::trashFilesPath();
    const QString ticked = t + QStringLiteral("/ticked");
    const QString unticked = t + QStringLiteral("/unticked");
    const TrashScanResult scanned = TrashService::scan();

    int exchanged = 0;
    const auto exchange = [&](const QString& hidden) {
        if (::renameat2(AT_FDCWD, QFile::encodeName(hidden).constData(), AT_FDCWD, QFile::encodeName(unticked).constData(),
                        RENAME_EXCHANGE)
            == 0)
            ++exchanged;
    };
    if (onceEmptied)
        TrashRemoval::setBeforeRemovingNameForTesting(exchange);
    else
        TrashRemoval::setBeforeRemovingForTesting(exchange);
    const auto r = TrashService::deleteSelected({ticked}, AsListed::of(scanned.roots, scanned.items));
    TrashRemoval::setBeforeRemovingForTesting({});
    TrashRemoval::setBeforeRemovingNameForTesting({});
    QCOMPARE(exchanged, 1);

    QVERIFY(!r.results.first().ok);
    const QString error = r.results.first().error.value_or(QString());
    QCOMPARE(error, QStringLiteral("删除失败（条目在删除过程中被其他程序替换）：") + ticked);
    QCOMPARE(r.freed, 0);
    // The unticked folder, wherever the exchange left it, is listed again
    // with all its files (beside the emptied ticked one, which the
    // exchange put under the other name), and nothing stays hidden.
    const TrashScanResult after = TrashService::scan();
    QCOMPARE(after.count, 2);
    for (const QString& name : QDir(t).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QVERIFY2(TrashRemoval::TrashName::of(QFile::encodeName(name)).isEntry(), qPrintable(name));
    QStringList kept;
    QDirIterator it(t, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        kept << QFileInfo(it.next()).fileName();
    kept.sort();
    QCOMPARE(kept, (QStringList{QStringLiteral("keep1.bin"), QStringLiteral("keep2.bin")}));
}

// The program ends right after an entry got its hidden name: the next
// listing shows the entry under its own name again, with its .trashinfo,
// and never under the hidden one.
void TrashServiceTest::removalCutShortIsListedUnderItsName()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    putInTrash(QStringLiteral("big/a.bin"), 10);
    putInTrash(QStringLiteral("big/b.bin"), 10);
    const QString t = Platform::trashFilesPath();
    FolderTest::runProbe({QStringLiteral("trash-delete-cut-short"), t + QStringLiteral("/big")});
    QVERIFY2(!lexists(t + QStringLiteral("/big")), "the removal was cut short after the rename");

    const TrashScanResult r = TrashService::scan();
    QCOMPARE(r.count, 1);
    QCOMPARE(r.items.first().name, QStringLiteral("big"));
    QVERIFY(lexists(t + QStringLiteral("/big/a.bin")));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/big"))));
    QCOMPARE(QDir(t).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("big")});
    QCOMPARE(QDir(Platform::trashInfoPath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("big.trashinfo")});
    // And it can be deleted for good now.
    QVERIFY(TrashService::deleteSelected({r.items.first().path}, AsListed::of(r.roots, r.items)).results.first().ok);
    QCOMPARE(TrashService::scan().count, 0);
}

void TrashServiceTest::failureTextsSayWhatHappened_data()
{
    QTest::addColumn<bool>("metMount");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("refilled");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("a mount met") << true << false << false << 0 << "删除未完成：其中挂载的其他磁盘或分区未被删除：/t/x";
    QTest::newRow("exchanged") << false << true << false << 0 << "删除失败（条目在删除过程中被其他程序替换）：/t/x";
    QTest::newRow("new content") << false << false << true << 0 << "删除失败（删除过程中文件夹里又出现了新内容）：/t/x";
    // The system's own numbers read as the system means them, wherever
    // they come from (a network home's stale handle is not an exchange).
    QTest::newRow("stale network file") << false << false << false << int(ESTALE) << "删除失败（文件在网络磁盘上已失效）：/t/x";
    QTest::newRow("cross-device") << false << false << false << int(EXDEV) << "删除失败（跨文件系统）：/t/x";
    QTest::newRow("permission") << false << false << false << int(EACCES) << "删除失败（没有权限）：/t/x";
    QTest::newRow("not a folder") << false << false << false << int(ENOTDIR) << "删除失败（路径中有一项不是文件夹）：/t/x";
    QTest::newRow("nothing said") << false << false << false << 0 << "删除失败：删除后文件仍存在：/t/x";
}

void TrashServiceTest::failureTextsSayWhatHappened()
{
    QFETCH(bool, metMount);
    QFETCH(bool, replaced);
    QFETCH(bool, refilled);
    QFETCH(int, error);
    QFETCH(QString, text);
    const Platform::TreeRemoval removal{.firstError = error, .metMount = metMount, .replaced = replaced, .refilled = refilled};
    QCOMPARE(TrashRemoval::failureText(removal, QStringLiteral("/t/x")), text);
}

namespace {

// Writes a .trashinfo for the Trash entry `entry` that says it came from
// `original`.
bool writeInfo(const QString& entry, const QString& original)
{
    return TestFiles::writeFile(Platform::trashInfoPath() + QLatin1Char('/') + entry + QStringLiteral(".trashinfo"),
                                "[Trash Info]\nPath=/home/u/" + QUrl::toPercentEncoding(original, "/")
                                    + "\nDeletionDate=2026-01-01T00:00:00\n");
}

} // namespace

// A leftover is put back when no removal holds its lock, whatever process
// the number in its name belongs to now (after a reboot, any); one whose
// removal still runs in another process stays hidden and unlisted until
// that removal ends.
void TrashServiceTest::leftoverIsJudgedByItsLockNotItsPid()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();

    // The pid in the name is a live process that holds no removal.
    QProcess alive;
    alive.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    QVERIFY(alive.waitForStarted());
    const QString leftover = QStringLiteral(".sweepbarrow-removing-%1-5eed").arg(alive.processId());
    QVERIFY(TestFiles::writeFile(t + QLatin1Char('/') + leftover + QStringLiteral("/a.txt"), "a"));
    QVERIFY(writeInfo(leftover, QStringLiteral("notes")));
    const TrashScanResult put = TrashService::scan();
    alive.kill();
    alive.waitForFinished();
    QCOMPARE(put.count, 1);
    QCOMPARE(put.items.first().name, QStringLiteral("notes"));
    QVERIFY(lexists(t + QStringLiteral("/notes/a.txt")));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/notes"))));
    QCOMPARE(trashNames(), QStringList{QStringLiteral("notes")});

    // A removal running in another process holds its entry.
    putInTrash(QStringLiteral("big/a.bin"), 10);
    putInTrash(QStringLiteral("big/b.bin"), 10);
    QProcess removal;
    removal.start(QCoreApplication::applicationDirPath() + QStringLiteral("/folder_probe"),
                  {QStringLiteral("trash-delete-held"), t + QStringLiteral("/big")});
    QVERIFY(removal.waitForStarted());
    QByteArray said;
    QVERIFY(waitUntil([&] {
        removal.waitForReadyRead(100);
        said += removal.readAllStandardOutput();
        return said.contains("held") || removal.state() == QProcess::NotRunning;
    }));
    QVERIFY2(said.contains("held"), said.constData());
    const TrashScanResult during = TrashService::scan();
    QCOMPARE(during.count, 1);
    QCOMPARE(during.items.first().name, QStringLiteral("notes"));
    QVERIFY(!lexists(t + QStringLiteral("/big")));

    // Ended mid-way: nothing holds the entry any more, and it comes back.
    removal.kill();
    QVERIFY(removal.waitForFinished());
    const TrashScanResult after = TrashService::scan();
    QCOMPARE(after.count, 2);
    QCOMPARE(after.items.first().name, QStringLiteral("big"));
    QVERIFY(lexists(t + QStringLiteral("/big/b.bin")) || lexists(t + QStringLiteral("/big/a.bin")));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/big"))));
    QCOMPARE(trashNames(), (QStringList{QStringLiteral("big"), QStringLiteral("notes")}));
}

// An entry that never had a .trashinfo is cut short beside a .trashinfo
// whose entry is gone: it comes back under its own name, and the other
// entry's .trashinfo names nothing new.
void TrashServiceTest::cutShortEntryKeepsItsOwnName()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();
    QVERIFY(TestFiles::writeFile(t + QStringLiteral("/photos/1.jpg"), "1"));
    QVERIFY(TestFiles::writeFile(t + QStringLiteral("/photos/2.jpg"), "2"));
    QVERIFY(writeInfo(QStringLiteral("report.pdf"), QStringLiteral("Documents/report.pdf")));
    FolderTest::runProbe({QStringLiteral("trash-delete-cut-short"), t + QStringLiteral("/photos")});
    QVERIFY2(!lexists(t + QStringLiteral("/photos")), "the removal was cut short after the rename");

    const TrashScanResult r = TrashService::scan();
    QCOMPARE(r.count, 1);
    QCOMPARE(r.items.first().name, QStringLiteral("photos"));
    QCOMPARE(r.items.first().kind, QStringLiteral("文件夹"));
    QVERIFY(lexists(t + QStringLiteral("/photos/2.jpg")) || lexists(t + QStringLiteral("/photos/1.jpg")));
    QVERIFY(!lexists(t + QStringLiteral("/report.pdf")));
    QVERIFY(!lexists(Platform::trashInfoFileFor(t + QStringLiteral("/photos"))));
    QCOMPARE(trashNames(), QStringList{QStringLiteral("photos")});
    QCOMPARE(QDir(Platform::trashInfoPath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("report.pdf.trashinfo")});
}

// A removal of an earlier version (which kept no record) ended half way
// and left its entry under the hidden name without a .trashinfo: it gets a
// visible name of its own, never the name of another entry's .trashinfo.
void TrashServiceTest::earlierLeftoverTakesNoOtherEntrysInfo()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();
    const QString hidden = t + QStringLiteral("/.sweepbarrow-removing-4242-c724d5ac");
    QVERIFY(TestFiles::writeFile(hidden + QStringLiteral("/a.c"), "a"));
    QVERIFY(TestFiles::writeFile(hidden + QStringLiteral("/sub/b.c"), "b"));
    QVERIFY(writeInfo(QStringLiteral("proj"), QStringLiteral("work/proj")));

    const TrashScanResult r = TrashService::scan();
    QCOMPARE(r.count, 1);
    QCOMPARE(r.items.first().name, QStringLiteral("未删除完的条目-c724d5ac"));
    QVERIFY(lexists(t + QStringLiteral("/未删除完的条目-c724d5ac/sub/b.c")));
    QVERIFY(!lexists(t + QStringLiteral("/proj")));
    QVERIFY(!lexists(hidden));
    QVERIFY(lexists(Platform::trashInfoPath() + QStringLiteral("/proj.trashinfo")));
}

// What lies under a record's name but is no plain file of a name's length
// (a pipe, a link to /dev/zero, a 4 GiB sparse file) is never read: the
// listing returns, and an entry whose record holds no name gets a visible
// name of its own.
void TrashServiceTest::oddRecordsAreNeverRead()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();
    const QString prefix = t + QStringLiteral("/.sweepbarrow-removing-");
    QVERIFY(::mkfifo(QFile::encodeName(prefix + QStringLiteral("00000000000000aa.name")).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), prefix + QStringLiteral("00000000000000bb.name")));
    QVERIFY(TestFiles::writeFile(prefix + QStringLiteral("00000000000000cc/kept.txt"), "k"));
    QFile sparse(prefix + QStringLiteral("00000000000000cc.name"));
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(4LL * 1024 * 1024 * 1024));
    sparse.close();

    // Each odd record is an entry of its own the user can see; the hidden
    // entry beside one comes back under a visible name.
    const TrashScanResult r = TrashService::scan();
    QStringList names;
    for (const TrashItem& item : r.items)
        names << item.name;
    QCOMPARE(names, (QStringList{QStringLiteral(".sweepbarrow-removing-00000000000000aa.name"),
                                 QStringLiteral(".sweepbarrow-removing-00000000000000bb.name"),
                                 QStringLiteral(".sweepbarrow-removing-00000000000000cc.name"),
                                 QStringLiteral("未删除完的条目-00000000000000cc")}));
    QVERIFY(lexists(t + QStringLiteral("/未删除完的条目-00000000000000cc/kept.txt")));

    // And they go when the user empties the Trash.
    const TrashService::EmptyResult emptied = EmptyAsListed::run();
    QVERIFY(emptied.complete());
    QCOMPARE(emptied.remaining, qint64(0));
    QVERIFY(trashNames().isEmpty());
}

// A Trash folder that became a link to another folder is not emptied, and
// the result says so rather than reading as emptied.
void TrashServiceTest::emptyingALinkedTrashSaysSo()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    putInTrash(QStringLiteral("a.bin"), 10);
    const TrashScanResult shown = TrashService::scan();
    QCOMPARE(shown.count, 1);
    const QString t = Platform::trashFilesPath();
    const QString elsewhere = home.makeDir(QStringLiteral("Documents"));
    QVERIFY(TestFiles::writeFile(elsewhere + QStringLiteral("/a.bin"), "mine"));
    QVERIFY(QDir(t).removeRecursively());
    QVERIFY(QFile::link(elsewhere, t));

    const TrashService::EmptyResult r = TrashService::emptyTrash(AsListed::of(shown.roots, shown.items));
    QVERIFY(!r.complete());
    QCOMPARE(r.failures.first().error.value_or(QString()), QStringLiteral("回收站文件夹是指向别处的链接，未删除：") + t);
    QCOMPARE(TestFiles::readAll(elsewhere + QStringLiteral("/a.bin")), QByteArray("mine"));
}

void TrashServiceTest::infoFolderThatIsALinkIsNeverEntered_data()
{
    QTest::addColumn<bool>("emptying");
    QTest::newRow("deleting the entry") << false;
    QTest::newRow("emptying the Trash") << true;
}

// The info folder became a link to a folder of the user's that holds a
// file named like the entry's .trashinfo: the entry goes, and nothing in
// that folder is renamed or removed.
void TrashServiceTest::infoFolderThatIsALinkIsNeverEntered()
{
    QFETCH(bool, emptying);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = putInTrash(QStringLiteral("a.bin"), 10);
    const TrashScanResult shown = TrashService::scan();
    QCOMPARE(shown.count, 1);
    const QString info = Platform::trashInfoPath();
    const QString elsewhere = home.makeDir(QStringLiteral("Documents"));
    QVERIFY(TestFiles::writeFile(elsewhere + QStringLiteral("/a.bin.trashinfo"), "mine"));
    QVERIFY(QDir(info).removeRecursively());
    QVERIFY(QFile::link(elsewhere, info));

    const QList<ReportItem> lines = removalLines(emptying, path, shown);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().ok, qPrintable(lines.first().error.value_or(QString())));
    QVERIFY(!lexists(path));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a.bin.trashinfo")});
    QCOMPARE(TestFiles::readAll(elsewhere + QStringLiteral("/a.bin.trashinfo")), QByteArray("mine"));
}

namespace {

const QString kHiddenName = QStringLiteral(".sweepbarrow-removing-0123456789abcdef");

// A hidden entry a removal left (a folder with a file, its .trashinfo
// naming "notes") and the path of its record, not yet made.
QString leaveHiddenEntry()
{
    const QString t = Platform::trashFilesPath();
    if (!TestFiles::writeFile(t + QLatin1Char('/') + kHiddenName + QStringLiteral("/kept.txt"), "k")
        || !writeInfo(kHiddenName, QStringLiteral("notes")))
        return QString();
    return t + QLatin1Char('/') + kHiddenName + QStringLiteral(".name");
}

// The names as the rows show them.
QStringList namesOf(const TrashScanResult& r)
{
    QStringList names;
    for (const TrashItem& item : r.items)
        names << Platform::shownPath(item.name);
    return names;
}

// An open descriptor holding the lock on the file at path.
int lockFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A record a removal of this user does not hold leaves its entry hidden
// from no one: the entry comes back under the name its .trashinfo gives,
// the record is an entry of its own the user can see and delete, and
// emptying leaves nothing. Only a plain record of this user, found locked,
// keeps the entry out of the listing.
void TrashServiceTest::recordsThatHoldNothingHideNothing_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("pipe") << QStringLiteral("fifo");
    QTest::newRow("link to a locked record") << QStringLiteral("link");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("another user's, locked") << QStringLiteral("foreign-locked");
    QTest::newRow("another user's 0600, read as an ordinary user") << QStringLiteral("foreign-unreadable");
    QTest::newRow("this user's, locked: a removal runs") << QStringLiteral("held");
}

void TrashServiceTest::recordsThatHoldNothingHideNothing()
{
    QFETCH(QString, record);
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();
    const QString recordPath = leaveHiddenEntry();
    QVERIFY(!recordPath.isEmpty());
    const QByteArray rp = QFile::encodeName(recordPath);
    int lock = -1;
    if (record == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(rp.constData(), 0600) == 0);
    } else if (record == QLatin1String("link")) {
        const QString target = home.path() + QStringLiteral("/record");
        QVERIFY(TestFiles::writeFile(target, "notes"));
        lock = lockFile(target);
        QVERIFY(QFile::link(target, recordPath));
    } else if (record == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(recordPath));
    } else {
        QVERIFY(TestFiles::writeFile(recordPath, "notes"));
        lock = record == QLatin1String("foreign-unreadable") ? -1 : lockFile(recordPath);
        if (record.startsWith(QLatin1String("foreign")) && ::geteuid() != 0)
            QSKIP("making another user's record needs root");
        if (record.startsWith(QLatin1String("foreign")))
            QVERIFY(::chown(rp.constData(), 65534, 65534) == 0 && ::chmod(rp.constData(), 0600) == 0);
    }
    const auto unlock = qScopeGuard([lock] {
        if (lock >= 0)
            ::close(lock);
    });

    const QString recordName = QFileInfo(recordPath).fileName();
    QStringList listed;
    if (record == QLatin1String("foreign-unreadable")) {
        // The listing runs as an ordinary user would: it cannot open the record.
        const QJsonObject probe = FolderTest::runProbe({QStringLiteral("trash-scan")});
        QVERIFY2(!probe.isEmpty(), "the probe ran");
        for (const QJsonValue& v : probe.value(QStringLiteral("names")).toArray())
            listed << v.toString();
    } else {
        const TrashScanResult r = TrashService::scan();
        listed = namesOf(r);
        if (record == QLatin1String("held")) {
            QVERIFY(listed.isEmpty());
            QCOMPARE(r.inRemoval, qint64(2));
            QVERIFY(lexists(t + QLatin1Char('/') + kHiddenName + QStringLiteral("/kept.txt")));
            return;
        }
    }
    QCOMPARE(listed, (QStringList{recordName, QStringLiteral("notes")}));
    QVERIFY(lexists(t + QStringLiteral("/notes/kept.txt")));
    QVERIFY(lexists(Platform::trashInfoFileFor(t + QStringLiteral("/notes"))));

    const TrashService::EmptyResult r = EmptyAsListed::run();
    QVERIFY(r.complete());
    QCOMPARE(r.results.size(), 2);
    QCOMPARE(r.remaining, qint64(0));
    QVERIFY(trashNames().isEmpty());
}

// A trashed item named like the program's own names but not in their exact
// form is the user's: listed under its own name, left as it is (with its
// .trashinfo), and deleted only when the user says so.
void TrashServiceTest::onlyTheProgramsExactNamesAreItsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("record of a word") << QStringLiteral(".sweepbarrow-removing-notes.name");
    QTest::newRow("hidden of a word") << QStringLiteral(".sweepbarrow-removing-draft");
    QTest::newRow("upper-case hex") << QStringLiteral(".sweepbarrow-removing-0123456789ABCDEF");
    QTest::newRow("15 hex") << QStringLiteral(".sweepbarrow-removing-0123456789abcde");
    QTest::newRow("17 hex") << QStringLiteral(".sweepbarrow-removing-0123456789abcdef0");
    QTest::newRow("record of 15 hex") << QStringLiteral(".sweepbarrow-removing-0123456789abcde.name");
    QTest::newRow("record, longer suffix") << QStringLiteral(".sweepbarrow-removing-0123456789abcdef.names");
    QTest::newRow("pid with a leading zero") << QStringLiteral(".sweepbarrow-removing-0421-5eed");
    QTest::newRow("pid, 9 hex") << QStringLiteral(".sweepbarrow-removing-421-123456789");
    QTest::newRow("pid, no hex") << QStringLiteral(".sweepbarrow-removing-421-");
}

void TrashServiceTest::onlyTheProgramsExactNamesAreItsOwn()
{
    QFETCH(QString, name);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = putInTrash(name, 7);
    const QByteArray info = TestFiles::readAll(Platform::trashInfoFileFor(path));

    const TrashScanResult r = TrashService::scan();
    QCOMPARE(namesOf(r), QStringList{name});
    QCOMPARE(r.items.first().size, qint64(7));
    QCOMPARE(TestFiles::readAll(path), QByteArray(7, 'x'));
    QCOMPARE(TestFiles::readAll(Platform::trashInfoFileFor(path)), info);
    QCOMPARE(TrashService::scan().count, qint64(1));

    const TrashService::DeleteResult d = TrashService::deleteSelected({path}, AsListed::of(r.roots, r.items));
    QVERIFY(d.results.first().ok);
    QVERIFY(trashNames().isEmpty());
    QVERIFY(!lexists(Platform::trashInfoFileFor(path)));
}

// A record holding a name longer than a file name may be: the entry comes
// back in the one listing, under its .trashinfo's name, else a name of its
// own.
void TrashServiceTest::overlongRecordedNameComesBackInOneListing()
{
    for (const bool withInfo : {true, false}) {
        FixtureHome home;
        QVERIFY(home.isValid());
        QVERIFY(Platform::ensureTrashFolders());
        const QString recordPath = leaveHiddenEntry();
        QVERIFY(TestFiles::writeFile(recordPath, QByteArray(300, 'n')));
        if (!withInfo)
            QVERIFY(QFile::remove(Platform::trashInfoPath() + QLatin1Char('/') + kHiddenName + QStringLiteral(".trashinfo")));

        const TrashScanResult r = TrashService::scan();
        const QString expected = withInfo ? QStringLiteral("notes") : QStringLiteral("未删除完的条目-0123456789abcdef");
        QCOMPARE(namesOf(r), QStringList{expected});
        QCOMPARE(trashNames(), QStringList{expected});
        QVERIFY(lexists(Platform::trashFilesPath() + QLatin1Char('/') + expected + QStringLiteral("/kept.txt")));
    }
}

// Two copies of the program empty one Trash from one listing at once:
// every entry goes once, and an entry the other copy took is neither
// changed nor failed, only no longer there.
void TrashServiceTest::twoCopiesEmptyingOneTrash()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    constexpr int n = 40;
    for (int i = 0; i < n; ++i) {
        if (i % 4 == 0)
            putInTrash(QStringLiteral("dir%1/a.bin").arg(i), 10);
        else
            putInTrash(QStringLiteral("f%1.bin").arg(i), 10);
    }
    const TrashScanResult shown = TrashService::scan();
    QCOMPARE(shown.count, qint64(n));
    const AsListed listed = AsListed::of(shown.roots, shown.items);

    TrashService::EmptyResult results[2];
    std::atomic<int> ready{0};
    const auto run = [&](int k) {
        ++ready;
        while (ready.load() < 2) {
        }
        results[k] = TrashService::emptyTrash(listed);
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();

    qsizetype removed = 0;
    qsizetype gone = 0;
    for (const TrashService::EmptyResult& r : results) {
        QStringList why;
        for (const ReportItem& line : r.failures)
            why << line.error.value_or(QString());
        QVERIFY2(r.complete(), qPrintable(why.join(QLatin1Char('\n'))));
        removed += r.removed.size();
        gone += r.gone.size();
        QCOMPARE(r.results.size() + r.gone.size(), qsizetype(n));
    }
    QCOMPARE(removed, qsizetype(n));
    QCOMPARE(gone, qsizetype(n));
    QCOMPARE(results[0].freed + results[1].freed, shown.totalBytes);
    QVERIFY(trashNames().isEmpty());
    QCOMPARE(TrashService::scan().count, qint64(0));
}

// A removal that failed puts back only the very item it renamed: an item
// made again on its inode under the hidden name meanwhile (same device,
// inode and kind; another handle and birth) stays where it is, and the
// line says where.
void TrashServiceTest::putBackTakesOnlyTheItemItRenamed()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString t = Platform::trashFilesPath();
    putInTrash(QStringLiteral("photos/1.jpg"), 10);
    const TrashScanResult shown = TrashService::scan();

    InodeReuse::Remade remade = InodeReuse::Remade::failed;
    QString hiddenSeen;
    // The folder is refilled right before its name goes (the removal
    // fails); then, before it is put back, made again on its inode.
    TrashRemoval::setBeforeRemovingNameForTesting([](const QString& hidden) {
        TestFiles::writeFile(hidden + QStringLiteral("/new.jpg"), "n");
    });
    TrashRemoval::setBeforePuttingBackForTesting([&](const QString& hidden) {
        hiddenSeen = hidden;
        remade = InodeReuse::remakeItem(hidden, [&hidden] {
            return QDir().mkdir(hidden) && TestFiles::writeFile(hidden + QStringLiteral("/other.txt"), "o");
        });
    });
    const TrashService::DeleteResult r =
        TrashService::deleteSelected({t + QStringLiteral("/photos")}, AsListed::of(shown.roots, shown.items));
    TrashRemoval::setBeforeRemovingNameForTesting({});
    TrashRemoval::setBeforePuttingBackForTesting({});
    if (remade != InodeReuse::Remade::onSameInode)
        QSKIP("the file system gave the freed inode to another item");

    QVERIFY(!r.results.first().ok);
    QVERIFY(!lexists(t + QStringLiteral("/photos")));
    QCOMPARE(TestFiles::readAll(hiddenSeen + QStringLiteral("/other.txt")), QByteArray("o"));
    QVERIFY2(r.results.first().error.value_or(QString()).contains(QStringLiteral("删除失败")),
             qPrintable(r.results.first().error.value_or(QString())));
}

// An entry whose name is not text goes back under its very bytes: from
// the record a removal cut short left, and after a removal that failed.
void TrashServiceTest::namesThatAreNotTextComeBackByTheirBytes()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString t = Platform::trashFilesPath();
    const QByteArray tb = QFile::encodeName(t);
    const QByteArray name("caf\xe9");
    const QString recordPath = leaveHiddenEntry();
    QVERIFY(TestFiles::writeFile(recordPath, name));
    QVERIFY(QFile::rename(Platform::trashInfoPath() + QLatin1Char('/') + kHiddenName + QStringLiteral(".trashinfo"),
                          Platform::trashInfoPath() + QStringLiteral("/x.trashinfo")));

    const TrashScanResult r = TrashService::scan();
    QCOMPARE(namesOf(r), QStringList{QStringLiteral("caf\\xE9")});
    QVERIFY(::access((tb + '/' + name + "/kept.txt").constData(), F_OK) == 0);

    // A removal that fails (the folder is refilled) puts it back by its bytes.
    TrashRemoval::setBeforeRemovingNameForTesting([](const QString& hidden) {
        TestFiles::writeFile(hidden + QStringLiteral("/new.txt"), "n");
    });
    const TrashService::DeleteResult d = TrashService::deleteSelected({r.items.first().path}, AsListed::of(r.roots, r.items));
    TrashRemoval::setBeforeRemovingNameForTesting({});
    QVERIFY(!d.results.first().ok);
    QCOMPARE(Platform::shownPath(d.results.first().error.value_or(QString())),
             QStringLiteral("删除失败（删除过程中文件夹里又出现了新内容）：") + Platform::shownPath(t) + QStringLiteral("/caf\\xE9"));
    QVERIFY(::access((tb + '/' + name + "/new.txt").constData(), F_OK) == 0);
    QCOMPARE(rawNames(t), QList<QByteArray>{name});
}

QTEST_GUILESS_MAIN(TrashServiceTest)
#include "tst_trash_service.moc"
