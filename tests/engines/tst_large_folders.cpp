// The large-folder engine: key folders from index lines, the index road
// through a fake mdfind, the du road, time-outs, the permission-denied
// result and the validated move with every refusal.

#include "engines/LargeFolderScanner.h"
#include "folder_test_support.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "support/MacLayout.h"

#include <QtTest>

using FolderTest::lexists;

namespace {

// Points a tool at a script for the life of the object.
struct ToolOverride {
    Platform::Tool tool;
    ToolOverride(Platform::Tool t, const QString& path) : tool(t) { Platform::setToolPathForTesting(t, path); }
    ~ToolOverride() { Platform::setToolPathForTesting(tool, std::nullopt); }
};

// A fake mdfind that records its arguments and prints the given lines.
QString fakeMdfind(const FixtureHome& home, const QStringList& lines)
{
    const QString out = home.makeFileWithContent(QStringLiteral("tools/mdfind-out.txt"),
                                                 lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    const QString args = home.filePath(QStringLiteral("tools/mdfind-args.txt"));
    const QString script = home.filePath(QStringLiteral("tools/mdfind"));
    FolderTest::writeScript(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                        + QFile::encodeName(args) + "'\ncat '" + QFile::encodeName(out) + "'\n");
    return script;
}

// The real du behind a script that records which folder it was asked for.
QString recordingDu(const FixtureHome& home)
{
    const QString log = home.filePath(QStringLiteral("tools/du-log.txt"));
    const QString script = home.filePath(QStringLiteral("tools/du"));
    QDir().mkpath(home.filePath(QStringLiteral("tools")));
    FolderTest::writeScript(script, "#!/bin/sh\nprintf '%s\\n' \"$3\" >> '" + QFile::encodeName(log)
                                        + "'\nexec /usr/bin/du \"$@\"\n");
    return script;
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const LargeFolder* find(const LargeFolderScanResult& r, const QString& path)
{
    for (const LargeFolder& f : r.items)
        if (f.path == path)
            return &f;
    return nullptr;
}

QString moveError(const QString& path)
{
    const auto outcome = LargeFolderScanner::moveToTrash({path});
    if (outcome.results.size() != 1)
        return QStringLiteral("<no line>");
    return outcome.results.first().error.value_or(QStringLiteral("<ok>"));
}

constexpr qint64 MiB = 1048576;

} // namespace

class LargeFoldersTest : public QObject {
    Q_OBJECT

    // The index road is Spotlight's unless a test says otherwise.
    SweepTest::MacLayout layout;

private slots:
    void keyFolder_data();
    void keyFolder();
    void indexRoadSumsKeyFoldersAndMergesMeasurements();
    void manyIndexedFoldersSkipTheMeasurements();
    void duRoadWithoutTheIndex();
    void timedOutMeasurementsAreListed();
    void unreadableHomeIsPermissionDenied();
    void batchLimits();
    void refusals_data();
    void refusals();
    void movesFoldersAndMeasuresThemThen();
    void linksToFoldersElsewhere();
    void failedMoveKeepsTheFolder();
};

void LargeFoldersTest::keyFolder_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    const QString h = QStringLiteral("/Users/me");
    QTest::newRow("home sub-folder at depth 3") << h + QStringLiteral("/Documents/Projects/a/b.mov") << h + QStringLiteral("/Documents");
    QTest::newRow("application bundle") << "/Applications/Xcode.app/Contents/x" << "/Applications/Xcode.app";
    QTest::newRow("below ~/Library/Caches") << h + QStringLiteral("/Library/Caches/com.example/x/y") << h + QStringLiteral("/Library/Caches/com.example");
    QTest::newRow("system data volume") << "/System/Volumes/Data/private/var/db/x" << "/System/Volumes/Data/private";
    QTest::newRow("trailing slash") << h + QStringLiteral("/Documents/a/") << h + QStringLiteral("/Documents");
    QTest::newRow("file directly in a skipped folder") << h + QStringLiteral("/Library/Caches/a.bin") << h + QStringLiteral("/Library/Caches/a.bin");
    QTest::newRow("all depths skipped") << h + QStringLiteral("/Library/Caches") << h + QStringLiteral("/Library/Caches");
    QTest::newRow("home itself") << h << h;
    QTest::newRow("one component") << "/a.bin" << "/a.bin";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("other user") << "/Users/other/x/y" << "/Users/other";
    QTest::newRow("name beginning like home") << "/Users/meow/a/b" << "/Users/meow";
}

void LargeFoldersTest::keyFolder()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QCOMPARE(LargeFolderScanner::keyFolderFor(line, QStringLiteral("/Users/me")), key);
}

void LargeFoldersTest::indexRoadSumsKeyFoldersAndMergesMeasurements()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString big1 = home.makeFile(QStringLiteral("Projects/app/big1.bin"), 614400);
    const QString big2 = home.makeFile(QStringLiteral("Projects/app/sub/big2.bin"), 614400);
    // A second name of big1: one file, counted once.
    const QString hard = h + QStringLiteral("/Projects/app/hard.bin");
    QVERIFY(::link(QFile::encodeName(big1).constData(), QFile::encodeName(hard).constData()) == 0);
    const QString cache1 = home.makeFile(QStringLiteral("Library/Caches/com.example/x/blob"), 700000);
    const QString cache2 = home.makeFile(QStringLiteral("Library/Caches/com.example/y"), 700000);
    const QString small = home.makeFile(QStringLiteral("Small/f.bin"), 600000);
    // An indexed sparse file: the index sum (5 MiB) beats du's measurement.
    const QString sparse = home.makeSparseFile(QStringLiteral(".cache/huge.img"), 5 * MiB);
    // Only part of .quirmdale is indexed: du's larger figure wins.
    const QString quirm = home.makeFile(QStringLiteral(".quirmdale/listed.bin"), 1100000);
    home.makeFile(QStringLiteral(".quirmdale/unlisted.bin"), 2 * MiB);

    // A folder beside home whose name begins with home's path.
    QTemporaryDir beside(h + QStringLiteral("-XXXXXX"));
    QVERIFY(beside.isValid());
    const QString besideFile = beside.path() + QStringLiteral("/f.bin");
    {
        QFile f(besideFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(2 * MiB));
    }

    const QStringList lines = {big1, big2 + QStringLiteral("/"), hard, cache1, cache2, small, sparse, quirm, besideFile,
                               h + QStringLiteral("/missing.bin"), QStringLiteral("relative.bin")};
    ToolOverride mdfind(Platform::Tool::Mdfind, fakeMdfind(home, lines));
    ToolOverride du(Platform::Tool::Du, recordingDu(home));

    const LargeFolderScanResult r = LargeFolderScanner::scan(1);
    QCOMPARE(readLines(home.filePath(QStringLiteral("tools/mdfind-args.txt"))),
             QStringList({QStringLiteral("-onlyin"), QStringLiteral("/"), QStringLiteral("kMDItemFSSize > 512000")}));
    QCOMPARE(r.scannedCount, qint64(lines.size()));
    QCOMPARE(r.minMB, qint64(1));
    QCOMPARE(r.timeoutCount, qint64(0));
    QVERIFY(!r.permissionDenied);
    // Every existing fallback folder is measured, in order.
    QCOMPARE(readLines(home.filePath(QStringLiteral("tools/du-log.txt"))),
             QStringList({h, h + QStringLiteral("/.quirmdale"), h + QStringLiteral("/.cache"), h + QStringLiteral("/Library"), h + QStringLiteral("/Library/Caches")}));

    const LargeFolder* projects = find(r, h + QStringLiteral("/Projects"));
    QVERIFY(projects);
    QCOMPARE(projects->size, qint64(2 * 614400));
    QCOMPARE(projects->display, QStringLiteral("~/Projects"));
    QCOMPARE(projects->name, QStringLiteral("Projects"));
    QCOMPARE(projects->category, QStringLiteral("unknown"));
    QCOMPARE(projects->purpose, QStringLiteral("未识别的文件夹"));
    QVERIFY(!projects->safe);

    const LargeFolder* example = find(r, h + QStringLiteral("/Library/Caches/com.example"));
    QVERIFY(example);
    QCOMPARE(example->size, qint64(1400000));
    QCOMPARE(example->category, QStringLiteral("cache"));
    QCOMPARE(example->purpose, QStringLiteral("应用缓存，通常可以安全清理"));
    QVERIFY(example->safe);

    QVERIFY2(!find(r, h + QStringLiteral("/Small")), "a key folder below the minimum is dropped");

    const LargeFolder* besideFolder = find(r, beside.path());
    QVERIFY(besideFolder);
    QCOMPARE(besideFolder->display, beside.path());

    const LargeFolder* cache = find(r, h + QStringLiteral("/.cache"));
    QVERIFY(cache);
    QCOMPARE(cache->size, qint64(5 * MiB));
    QCOMPARE(cache->category, QStringLiteral("cache"));
    QVERIFY(cache->safe);

    const LargeFolder* quirmdale = find(r, h + QStringLiteral("/.quirmdale"));
    QVERIFY(quirmdale);
    QVERIFY2(quirmdale->size >= 1100000 + 2 * MiB, "du's larger measurement replaces the index sum");
    QCOMPARE(quirmdale->category, QStringLiteral("dev"));

    const LargeFolder* homeFolder = find(r, h);
    QVERIFY(homeFolder);
    QCOMPARE(homeFolder->display, QStringLiteral("~"));
    QCOMPARE(homeFolder->category, QStringLiteral("unknown"));

    // Each path once, largest first, figures consistent.
    QSet<QString> paths;
    qint64 total = 0;
    for (int i = 0; i < r.items.size(); ++i) {
        QVERIFY(!paths.contains(r.items[i].path));
        paths.insert(r.items[i].path);
        total += r.items[i].size;
        if (i > 0)
            QVERIFY(r.items[i - 1].size >= r.items[i].size);
    }
    QCOMPARE(r.count, qint64(r.items.size()));
    QCOMPARE(r.totalBytes, total);
}

void LargeFoldersTest::manyIndexedFoldersSkipTheMeasurements()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    QStringList lines = {h}; // home itself is indexed as its own key
    for (int i = 0; i < 19; ++i)
        lines << home.makeFile(QStringLiteral("d%1/f.bin").arg(i, 2, 10, QLatin1Char('0')), 600000);
    ToolOverride mdfind(Platform::Tool::Mdfind, fakeMdfind(home, lines));
    ToolOverride du(Platform::Tool::Du, recordingDu(home));

    LargeFolderScanResult r = LargeFolderScanner::scan(0);
    QCOMPARE(r.count, qint64(20));
    QVERIFY2(!lexists(home.filePath(QStringLiteral("tools/du-log.txt"))), "20 indexed folders holding home: no du");

    // One fallback folder more that the index did not list: measured again.
    home.makeFile(QStringLiteral(".cache/x"), 10);
    r = LargeFolderScanner::scan(0);
    QCOMPARE(readLines(home.filePath(QStringLiteral("tools/du-log.txt"))), QStringList({h, h + QStringLiteral("/.cache")}));
    // Equal sizes come in a fixed order (by path).
    QStringList equal;
    for (const LargeFolder& f : r.items)
        if (f.size == 600000)
            equal << f.name;
    QCOMPARE(equal.size(), 19);
    QStringList sorted = equal;
    sorted.sort();
    QCOMPARE(equal, sorted);
}

void LargeFoldersTest::duRoadWithoutTheIndex()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    // mdfind does not exist here: only the measurements remain.
    QVERIFY(!QFileInfo::exists(Platform::toolPath(Platform::Tool::Mdfind)));
    home.makeFile(QStringLiteral(".cache/pip/wheel.bin"), 2 * MiB);
    home.makeFile(QStringLiteral(".cache/.hidden-in-cache"), 1 * MiB);
    home.makeFile(QStringLiteral("bulk/data.bin"), 6 * MiB);
    // A link to a folder is measured as the link, never entered.
    home.makeSymlink(h + QStringLiteral("/bulk"), QStringLiteral(".cache/bulk-link"));
    home.makeFile(QStringLiteral("Library/Caches/app/c.bin"), 3 * MiB / 2);

    const LargeFolderScanResult r = LargeFolderScanner::scan(1);
    QCOMPARE(r.scannedCount, qint64(0));
    QCOMPARE(r.timeoutCount, qint64(0));

    const LargeFolder* cache = find(r, h + QStringLiteral("/.cache"));
    QVERIFY(cache);
    QVERIFY2(cache->size >= 3 * MiB && cache->size < 3 * MiB + 256 * 1024, qPrintable(QString::number(cache->size)));
    QCOMPARE(cache->display, QStringLiteral("~/.cache"));
    QCOMPARE(cache->purpose, QStringLiteral("通用缓存目录，可安全清理"));
    QVERIFY(cache->safe);

    const LargeFolder* library = find(r, h + QStringLiteral("/Library"));
    QVERIFY(library);
    QCOMPARE(library->category, QStringLiteral("system"));
    QVERIFY(!library->safe);
    const LargeFolder* caches = find(r, h + QStringLiteral("/Library/Caches"));
    QVERIFY(caches);
    QVERIFY(caches->safe);

    const LargeFolder* homeFolder = find(r, h);
    QVERIFY(homeFolder);
    QVERIFY(homeFolder->size >= 10 * MiB);
    QCOMPARE(r.items.first().path, h);

    // Nothing reaches 1000 MiB.
    const LargeFolderScanResult none = LargeFolderScanner::scan(1000);
    QCOMPARE(none.count, qint64(0));
    QCOMPARE(none.totalBytes, qint64(0));
    QVERIFY(none.items.isEmpty());
}

void LargeFoldersTest::timedOutMeasurementsAreListed()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    const QString sparse = home.makeSparseFile(QStringLiteral(".cache/huge.img"), 3 * MiB);
    home.makeFile(QStringLiteral("Library/Caches/a"), 10);
    ToolOverride mdfind(Platform::Tool::Mdfind, fakeMdfind(home, {sparse}));

    const LargeFolderScanResult r = LargeFolderScanner::scan(0, 1e-9);
    // home, .cache, Library, Library/Caches exist; each measurement times out.
    QCOMPARE(r.timeoutCount, qint64(4));
    QCOMPARE(r.count, qint64(4));
    // The indexed .cache keeps its larger index entry.
    const LargeFolder* cache = find(r, h + QStringLiteral("/.cache"));
    QVERIFY(cache);
    QCOMPARE(cache->size, qint64(3 * MiB));
    QCOMPARE(cache->category, QStringLiteral("cache"));

    const LargeFolder* library = find(r, h + QStringLiteral("/Library"));
    QVERIFY(library);
    QCOMPARE(library->size, qint64(0));
    QCOMPARE(library->category, QStringLiteral("unknown"));
    QCOMPARE(library->purpose, QStringLiteral("目录扫描超时（可能占用大量空间，建议手动查看）"));
    QCOMPARE(library->advice, QStringLiteral("caution"));
    QVERIFY(!library->appHint.has_value());
    QVERIFY(!library->safe);
    QCOMPARE(library->display, QStringLiteral("~/Library"));
    QCOMPARE(r.items.first().path, h + QStringLiteral("/.cache"));
}

void LargeFoldersTest::unreadableHomeIsPermissionDenied()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFile(QStringLiteral("a/b.bin"), 10);
    QVERIFY(FolderTest::chmodPath(home.path(), 0));
    const QJsonObject denied = FolderTest::runProbe({QStringLiteral("largefolder-scan"), QStringLiteral("0")});
    QVERIFY(FolderTest::chmodPath(home.path(), 0700));
    QVERIFY2(!denied.isEmpty(), "the probe ran");
    QCOMPARE(denied.value(QStringLiteral("denied")).toBool(), true);
    QCOMPARE(denied.value(QStringLiteral("count")).toInt(), 0);

    const QJsonObject readable = FolderTest::runProbe({QStringLiteral("largefolder-scan"), QStringLiteral("0")});
    QCOMPARE(readable.value(QStringLiteral("denied")).toBool(), false);
    QVERIFY(readable.value(QStringLiteral("count")).toInt() >= 1);
}

void LargeFoldersTest::batchLimits()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << home.makeFile(QStringLiteral("f%1/x").arg(i), 1).section(QLatin1Char('/'), 0, -2);
    try {
        LargeFolderScanner::moveToTrash(eleven);
        QFAIL("11 paths must be refused");
    } catch (const LargeFileServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("单批移入上限 10 个文件，当前 11 个"));
    }
    for (const QString& p : eleven)
        QVERIFY(lexists(p));
    try {
        LargeFolderScanner::moveToTrash({});
        QFAIL("an empty list must be refused");
    } catch (const LargeFileServiceError& e) {
        QCOMPARE(e.description(), QStringLiteral("文件不存在：空路径列表"));
    }
    // Ten are accepted.
    const auto outcome = LargeFolderScanner::moveToTrash(eleven.mid(0, 10));
    QCOMPARE(outcome.results.size(), 10);
    for (const ReportItem& item : outcome.results)
        QVERIFY2(item.ok, qPrintable(item.error.value_or(QString())));
}

void LargeFoldersTest::refusals_data()
{
    QTest::addColumn<QString>("path");   // "$H" stands for the home folder
    QTest::addColumn<QString>("prefix"); // the error text is prefix + path

    const QString outside = QStringLiteral("路径不在主目录内：");
    const QString guarded = QStringLiteral("路径位于受保护目录：");
    const QString missing = QStringLiteral("文件不存在：");
    const QString wrongKind = QStringLiteral("不是普通文件：");
    QTest::newRow("empty") << "" << missing;
    QTest::newRow("outside home") << "/opt/x" << outside;
    QTest::newRow("relative") << "Projects" << outside;
    QTest::newRow("home itself") << "$H" << outside;
    QTest::newRow("home with slash") << "$H/" << outside;
    QTest::newRow("beside home") << "$H-other/x" << outside;
    QTest::newRow("Library") << "$H/Library/Caches/com.example" << guarded;
    QTest::newRow("ssh") << "$H/.ssh/keys" << guarded;
    QTest::newRow("Documents itself") << "$H/Documents" << guarded;
    QTest::newRow("below Documents") << "$H/Documents/old" << guarded;
    QTest::newRow("below Pictures") << "$H/Pictures/x" << guarded;
    QTest::newRow("dotdot into Library") << "$H/Movies/../Library/x" << guarded;
    // Links are resolved in the folder a path lies in.
    QTest::newRow("through a link to Documents") << "$H/docs-link/old" << guarded;
    QTest::newRow("through a link to Library") << "$H/lib-link/Caches" << guarded;
    QTest::newRow("through a link above home") << "$H/up/$N" << guarded;
    QTest::newRow("missing") << "$H/missing" << missing;
    QTest::newRow("a file") << "$H/file.bin" << wrongKind;
    QTest::newRow("dangling link") << "$H/dangling" << missing;
}

void LargeFoldersTest::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    home.makeFile(QStringLiteral("Library/Caches/com.example/a"), 10);
    home.makeFile(QStringLiteral(".ssh/keys/id"), 10);
    home.makeFile(QStringLiteral("Documents/old/a"), 10);
    home.makeFile(QStringLiteral("Pictures/x/a"), 10);
    home.makeFile(QStringLiteral("Library/x/a"), 10);
    home.makeFile(QStringLiteral("file.bin"), 10);
    home.makeSymlink(h + QStringLiteral("/Documents"), QStringLiteral("docs-link"));
    home.makeSymlink(h + QStringLiteral("/Library"), QStringLiteral("lib-link"));
    home.makeSymlink(QFileInfo(h).absolutePath(), QStringLiteral("up"));
    home.makeSymlink(h + QStringLiteral("/nowhere"), QStringLiteral("dangling"));

    path.replace(QStringLiteral("$H"), h).replace(QStringLiteral("$N"), QFileInfo(h).fileName());
    QCOMPARE(moveError(path), prefix + path);
    QVERIFY(lexists(h + QStringLiteral("/Documents/old/a")));
    QVERIFY(lexists(h + QStringLiteral("/Library/Caches/com.example/a")));
    QVERIFY(lexists(h + QStringLiteral("/.ssh/keys/id")));
    QVERIFY(lexists(h + QStringLiteral("/file.bin")));
}

void LargeFoldersTest::movesFoldersAndMeasuresThemThen()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    home.makeFile(QStringLiteral("Projects/old/a.bin"), 1000);
    home.makeFile(QStringLiteral("Projects/old/nested/b.bin"), 2000);
    home.makeFile(QStringLiteral("Projects/old/.hidden"), 4000);
    home.makeFile(QStringLiteral("Documentsold/c.bin"), 300);

    // Grows after any scan: the move reports what it measures now.
    home.makeFile(QStringLiteral("Projects/old/late.bin"), 50);
    const auto outcome = LargeFolderScanner::moveToTrash(
        {h + QStringLiteral("/Projects/old"), h + QStringLiteral("/missing"), h + QStringLiteral("/./Documentsold/")});
    QCOMPARE(outcome.results.size(), 3);
    QCOMPARE(outcome.results[0].path, h + QStringLiteral("/Projects/old"));
    QVERIFY(outcome.results[0].ok);
    QVERIFY(!outcome.results[0].error.has_value());
    QCOMPARE(outcome.results[0].size, qint64(3050)); // hidden files are not counted
    QCOMPARE(outcome.results[1].error, std::optional<QString>(QStringLiteral("文件不存在：") + h + QStringLiteral("/missing")));
    QCOMPARE(outcome.results[1].size, qint64(0));
    QVERIFY(outcome.results[2].ok);
    QCOMPARE(outcome.results[2].path, h + QStringLiteral("/./Documentsold/"));
    QCOMPARE(outcome.freed, qint64(3350));

    QVERIFY(!lexists(h + QStringLiteral("/Projects/old")));
    QVERIFY(!lexists(h + QStringLiteral("/Documentsold")));
    const QString trash = Platform::trashFilesPath();
    QVERIFY(lexists(trash + QStringLiteral("/old/nested/b.bin")));
    QVERIFY(lexists(Platform::trashInfoFileFor(trash + QStringLiteral("/old"))));
}

void LargeFoldersTest::linksToFoldersElsewhere()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    // A folder outside the home folder, still in a temporary folder.
    QTemporaryDir elsewhere(FixtureHome::realHome() + QStringLiteral("/.sweepbarrow-elsewhere-XXXXXX"));
    QVERIFY(elsewhere.isValid());
    const QString other = QFileInfo(elsewhere.path()).canonicalFilePath();
    QDir().mkpath(other + QStringLiteral("/project/src"));
    QFile f(other + QStringLiteral("/project/src/main.c"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(700, 'x'));
    f.close();
    QDir().mkpath(other + QStringLiteral("/keep"));
    home.makeSymlink(other, QStringLiteral("ext"));
    const QString alias = home.makeSymlink(other + QStringLiteral("/keep"), QStringLiteral("alias"));

    // Through a link, even to an unprotected folder: the walk never goes
    // there, so neither does the move.
    auto outcome = LargeFolderScanner::moveToTrash({h + QStringLiteral("/ext/project")});
    QVERIFY(!outcome.results[0].ok);
    QCOMPARE(outcome.results[0].error, std::optional<QString>(QStringLiteral("路径不在主目录内：") + h + QStringLiteral("/ext/project")));
    QCOMPARE(outcome.freed, qint64(0));
    QVERIFY(lexists(other + QStringLiteral("/project/src/main.c")));

    // A link itself goes as the link; its target stays.
    outcome = LargeFolderScanner::moveToTrash({alias});
    QVERIFY(outcome.results[0].ok);
    QCOMPARE(outcome.results[0].size, qint64(QFile::encodeName(other + QStringLiteral("/keep")).size()));
    QVERIFY(!lexists(alias));
    QVERIFY(QFileInfo(other + QStringLiteral("/keep")).isDir());
}

void LargeFoldersTest::failedMoveKeepsTheFolder()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    home.makeFile(QStringLiteral("locked/inner/a.bin"), 10);
    QVERIFY(Platform::ensureTrashFolders());
    QVERIFY(FolderTest::chmodPath(h + QStringLiteral("/locked"), 0555));
    const QJsonObject r = FolderTest::runProbe({QStringLiteral("largefolder-move"), h + QStringLiteral("/locked/inner")});
    QVERIFY(FolderTest::chmodPath(h + QStringLiteral("/locked"), 0755));
    const QJsonObject line = r.value(QStringLiteral("results")).toArray().at(0).toObject();
    QCOMPARE(line.value(QStringLiteral("ok")).toBool(), false);
    QVERIFY2(line.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("移入回收站失败：")),
             qPrintable(line.value(QStringLiteral("error")).toString()));
    QVERIFY(line.value(QStringLiteral("error")).toString().size() > QStringLiteral("移入回收站失败：").size());
    QVERIFY(lexists(h + QStringLiteral("/locked/inner/a.bin")));
}

QTEST_GUILESS_MAIN(LargeFoldersTest)
#include "tst_large_folders.moc"
