// The duplicate engine: candidates by size and name, the groups and their
// order, the caps, one file reached by two paths, unreadable copies, and
// look-alikes that agree at the head, the tail or both.

#include "engines/DuplicateScanner.h"
#include "platform/FileWalker.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/TestFiles.h"
#include "walk_test_support.h"

#include <QtTest>

#include <sys/stat.h>

namespace {
constexpr qint64 Min = DuplicateScanner::minHashSize;
// Two 1 MiB reading pieces and a few bytes more.
constexpr qint64 TwoPieces = 2 * 1048576 + 5;

QStringList pathsOf(const QList<DuplicateItem>& items)
{
    QStringList paths;
    for (const DuplicateItem& d : items)
        paths.append(d.path);
    return paths;
}

// Bytes that repeat nowhere within a few MiB, the same for the same seed.
QByteArray noise(qint64 size, quint32 seed)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& c : bytes)
        c = char(rng.generate());
    return bytes;
}

QByteArray withByteFlipped(QByteArray bytes, qint64 offset)
{
    bytes[qsizetype(offset)] = char(~bytes.at(qsizetype(offset)));
    return bytes;
}

QString keptChangedText(const QString& path)
{
    return QStringLiteral("保留的副本在扫描后已变化，未移动：") + path;
}

QStringList trashNames()
{
    return QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Puts the modification time an hour back, so that a later write moves it.
bool ageFile(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, st.st_mtim.tv_nsec}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Rewrites the file's bytes in place (same size), its times put back when asked.
bool rewriteInPlace(const QString& path, bool putTimesBack)
{
    struct stat before;
    if (::lstat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.write(QByteArray(64, '!')) != 64)
        return false;
    f.close();
    if (!putTimesBack)
        return true;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Puts a fresh file of the same bytes in the path's place.
bool replaceWithFreshCopy(const QString& path)
{
    const QByteArray bytes = TestFiles::readAll(path);
    const QString fresh = path + QStringLiteral(".fresh");
    return TestFiles::writeFile(fresh, bytes) && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}
} // namespace

class TestDuplicateScanner : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Platform::FileWalker::setListingFailureForTesting({}); }

    void constants()
    {
        QCOMPARE(DuplicateScanner::minHashSize, 262144);
        QCOMPARE(DuplicateScanner::maxHashPerGroup, 100);
        QCOMPARE(DuplicateScanner::maxGroups, 500);
        QCOMPARE(DuplicateScanner::maxItemsPerGroup, 50);
    }

    void threeCopiesMakeOneGroupOfTwo()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QByteArray content = QByteArray(300000, 'q') + "tail";
        home.makeFileWithContent(QStringLiteral("b/a.bin"), content);
        home.makeFileWithContent(QStringLiteral("a/a.bin"), content);
        home.makeFileWithContent(QStringLiteral("c/deeper/a.bin"), content);

        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 1);
        QCOMPARE(r.count, 2);
        QCOMPARE(r.totalBytes, 2 * qint64(content.size()));
        QVERIFY(!r.permissionDenied);
        QCOMPARE(r.permissionErrors, 0);
        // The path first in string order is kept and not listed.
        QCOMPARE(pathsOf(r.items), QStringList({home.filePath(QStringLiteral("b/a.bin")), home.filePath(QStringLiteral("c/deeper/a.bin"))}));
        const QString digest = WalkTest::md5Hex(home.filePath(QStringLiteral("a/a.bin")));
        for (const DuplicateItem& d : r.items) {
            QCOMPARE(d.hash, digest.left(8));
            QCOMPARE(d.name, QStringLiteral("a.bin"));
            QCOMPARE(d.size, qint64(content.size()));
            QCOMPARE(d.date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        }
        QCOMPARE(r.items.at(1).display, QStringLiteral("~/c/deeper/a.bin"));
    }

    void onlySameSizeAndNameAndContent_data()
    {
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("secondTag");
        QTest::addColumn<qint64>("tagOffset");
        QTest::addColumn<int>("groups");
        QTest::newRow("identical") << "x.bin" << Min << QByteArray("same") << qint64(0) << 1;
        QTest::newRow("other name") << "y.bin" << Min << QByteArray("same") << qint64(0) << 0;
        QTest::newRow("other head") << "x.bin" << Min << QByteArray("diff") << qint64(0) << 0;
        // Heads agree, the difference lies past the head block.
        QTest::newRow("other tail") << "x.bin" << 4 * Min << QByteArray("diff") << 4 * Min - 10 << 0;
        QTest::newRow("one byte too small") << "x.bin" << Min - 1 << QByteArray("same") << qint64(0) << 0;
    }
    void onlySameSizeAndNameAndContent()
    {
        QFETCH(QString, secondName);
        QFETCH(qint64, size);
        QFETCH(QByteArray, secondTag);
        QFETCH(qint64, tagOffset);
        QFETCH(int, groups);
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("one/x.bin"), size, "same", tagOffset);
        WalkTest::makeTaggedFile(home, QStringLiteral("two/") + secondName, size, secondTag, tagOffset);
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, groups);
        QCOMPARE(r.count, groups);
    }

    // Two copies and a look-alike that differs from them in one byte: only
    // the copies group, wherever the byte lies (head, tail, the middle, either
    // side of a 1 MiB reading piece), and the group shows their own digest.
    void oneByteApartFromRealCopies_data()
    {
        QTest::addColumn<qint64>("offset");
        constexpr qint64 size = TwoPieces;
        QTest::newRow("first byte") << qint64(0);
        QTest::newRow("last byte of the first 16 KiB") << qint64(16383);
        QTest::newRow("first byte past 16 KiB") << qint64(16384);
        QTest::newRow("middle") << size / 2;
        QTest::newRow("last byte of the first MiB") << qint64(1048575);
        QTest::newRow("first byte of the second MiB") << qint64(1048576);
        QTest::newRow("just before the last 16 KiB") << size - 16385;
        QTest::newRow("first of the last 16 KiB") << size - 16384;
        QTest::newRow("second to last byte") << size - 2;
        QTest::newRow("last byte") << size - 1;
    }
    void oneByteApartFromRealCopies()
    {
        QFETCH(qint64, offset);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QByteArray content = noise(TwoPieces, 16);
        home.makeFileWithContent(QStringLiteral("a/k.bin"), content);
        home.makeFileWithContent(QStringLiteral("b/k.bin"), content);
        home.makeFileWithContent(QStringLiteral("c/k.bin"), withByteFlipped(content, offset));
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 1);
        QCOMPARE(pathsOf(r.items), QStringList({home.filePath(QStringLiteral("b/k.bin"))}));
        QCOMPARE(r.items.at(0).hash, WalkTest::md5Hex(home.filePath(QStringLiteral("a/k.bin"))).left(8));
    }

    // Files of one name and size that agree at the head and at the tail
    // and differ only in the middle: copies group with copies and never
    // with a look-alike, in whichever order the walk finds them.
    void lookAlikesThatDifferOnlyInTheMiddle()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const qint64 size = 3 * 1048576 + 3;
        const QByteArray x = noise(size, 7);
        const QByteArray y = withByteFlipped(x, size / 2);
        const QByteArray z = withByteFlipped(x, 2 * 1048576 + 100);
        for (const char* dir : {"x1", "x2", "x3"})
            home.makeFileWithContent(QStringLiteral("%1/m.bin").arg(QLatin1String(dir)), x);
        for (const char* dir : {"y1", "y2"})
            home.makeFileWithContent(QStringLiteral("%1/m.bin").arg(QLatin1String(dir)), y);
        home.makeFileWithContent(QStringLiteral("z1/m.bin"), z);
        // The same contents under another name, which is never compared.
        home.makeFileWithContent(QStringLiteral("x4/other.bin"), x);

        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 2);
        QStringList listed = pathsOf(r.items);
        listed.sort();
        QCOMPARE(listed, QStringList({home.filePath(QStringLiteral("x2/m.bin")), home.filePath(QStringLiteral("x3/m.bin")), home.filePath(QStringLiteral("y2/m.bin"))}));
        for (const DuplicateItem& d : r.items) {
            const QString family = d.path.contains(QStringLiteral("/x")) ? QStringLiteral("x1/m.bin") : QStringLiteral("y1/m.bin");
            QCOMPARE(d.hash, WalkTest::md5Hex(home.filePath(family)).left(8));
        }
        QVERIFY(WalkTest::md5Hex(home.filePath(QStringLiteral("x1/m.bin"))).left(8) != WalkTest::md5Hex(home.filePath(QStringLiteral("y1/m.bin"))).left(8));
        QCOMPARE(r.totalBytes, 3 * size);
    }

    void twoPairsUnderOneKey()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("p/k.bin"), Min, "AAAA");
        WalkTest::makeTaggedFile(home, QStringLiteral("q/k.bin"), Min, "AAAA");
        WalkTest::makeTaggedFile(home, QStringLiteral("r/k.bin"), Min, "BBBB");
        WalkTest::makeTaggedFile(home, QStringLiteral("s/k.bin"), Min, "BBBB");
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 2);
        QCOMPARE(r.count, 2);
        QVERIFY(r.items.at(0).hash != r.items.at(1).hash);
        QStringList listed = pathsOf(r.items);
        listed.sort();
        QCOMPARE(listed, QStringList({home.filePath(QStringLiteral("q/k.bin")), home.filePath(QStringLiteral("s/k.bin"))}));
    }

    void onlyTheFirstHundredOfAKeyAreRead()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        for (int i = 0; i < 150; ++i)
            WalkTest::makeTaggedFile(home, QStringLiteral("d%1/k.bin").arg(i), Min, QByteArray::number(i) + "#");
        WalkTest::RefOptions ro;
        const QStringList walkOrder = WalkTest::pathsOf(WalkTest::referenceWalk(home.path(), ro));
        QCOMPARE(walkOrder.size(), 150);
        // Make a pair among the first 100 found and a pair among the rest.
        auto copy = [](const QString& from, const QString& to) {
            QFile::remove(to);
            QVERIFY(QFile::copy(from, to));
        };
        copy(walkOrder.at(3), walkOrder.at(90));
        copy(walkOrder.at(120), walkOrder.at(140));
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 1);
        QCOMPARE(r.count, 1);
        QCOMPARE(r.items.at(0).path, std::max(walkOrder.at(3), walkOrder.at(90)));
    }

    void aBigGroupListsFifty()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        QStringList paths;
        for (int i = 0; i < 60; ++i)
            paths.append(WalkTest::makeTaggedFile(home, QStringLiteral("g%1/same.bin").arg(i, 2, 10, QLatin1Char('0')), Min, "z"));
        std::sort(paths.begin(), paths.end());
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 1);
        QCOMPARE(r.count, 50);
        QCOMPARE(pathsOf(r.items), paths.mid(1, 50));
        QCOMPARE(r.totalBytes, 50 * Min);
    }

    void groupCapAndOrder()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        // 501 groups of distinct sizes: the cap keeps the 500 largest.
        for (int i = 0; i < 501; ++i) {
            const QString name = QStringLiteral("n%1.bin").arg(i);
            WalkTest::makeTaggedFile(home, QStringLiteral("x/") + name, Min + i, QByteArray::number(i));
            WalkTest::makeTaggedFile(home, QStringLiteral("y/") + name, Min + i, QByteArray::number(i));
        }
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 500);
        QCOMPARE(r.count, 500);
        QCOMPARE(r.items.first().size, Min + 500);
        QCOMPARE(r.items.last().size, Min + 1);
        for (qsizetype i = 1; i < r.items.size(); ++i)
            QVERIFY(r.items.at(i - 1).size > r.items.at(i).size);
    }

    void equalSizesKeepTheOrderGroupsWereMade()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        // Two groups of one size under different names, three copies each.
        for (const char* dir : {"a", "b", "c"}) {
            WalkTest::makeTaggedFile(home, QStringLiteral("%1/first.bin").arg(QLatin1String(dir)), Min, "1");
            WalkTest::makeTaggedFile(home, QStringLiteral("%1/second.bin").arg(QLatin1String(dir)), Min, "2");
        }
        const DuplicateScanResult r1 = DuplicateScanner::scan();
        const DuplicateScanResult r2 = DuplicateScanner::scan();
        QCOMPARE(r1.count, 4);
        QCOMPARE(pathsOf(r1.items), pathsOf(r2.items));
        // The copies of one group stand together, in path order.
        QCOMPARE(r1.items.at(0).name, r1.items.at(1).name);
        QVERIFY(r1.items.at(0).path < r1.items.at(1).path);
        QCOMPARE(r1.items.at(2).name, r1.items.at(3).name);
        QVERIFY(r1.items.at(0).name != r1.items.at(2).name);
    }

    void oneFileIsNeverItsOwnCopy()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString original = WalkTest::makeTaggedFile(home, QStringLiteral("docs/one.bin"), Min, "x");
        home.makeDir(QStringLiteral("other"));
        QCOMPARE(::link(QFile::encodeName(original).constData(),
                        QFile::encodeName(home.filePath(QStringLiteral("other/one.bin"))).constData()), 0);
        // The same folder once more through a link, and a loop.
        home.makeSymlink(home.filePath(QStringLiteral("docs")), QStringLiteral("again"));
        home.makeSymlink(home.path(), QStringLiteral("docs/loop"));
        QCOMPARE(DuplicateScanner::scan().count, 0);

        // A real copy next to the two paths of one file: one pair.
        WalkTest::makeTaggedFile(home, QStringLiteral("third/one.bin"), Min, "x");
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.groupCount, 1);
        QCOMPARE(r.count, 1);
        WalkTest::RefOptions ro;
        ro.oneEntryPerFile = true;
        QStringList inGroup;
        for (const QString& p : WalkTest::pathsOf(WalkTest::referenceWalk(home.path(), ro)))
            inGroup.append(p);
        std::sort(inGroup.begin(), inGroup.end());
        QCOMPARE(inGroup.size(), 2);
        QCOMPARE(r.items.at(0).path, inGroup.at(1));
    }

    void hiddenAndExcluded()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral(".hidden-dir/h.bin"), Min, "h");
        WalkTest::makeTaggedFile(home, QStringLiteral("seen/h.bin"), Min, "h");
        WalkTest::makeTaggedFile(home, QStringLiteral("node_modules/n.bin"), Min, "n");
        WalkTest::makeTaggedFile(home, QStringLiteral("seen/n.bin"), Min, "n");
        WalkTest::makeTaggedFile(home, QStringLiteral(".dot.bin"), Min, "d");
        WalkTest::makeTaggedFile(home, QStringLiteral("seen/.dot.bin"), Min, "d");
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(pathsOf(r.items), QStringList({home.filePath(QStringLiteral("seen/.dot.bin"))}));
    }

    void unreadableFoldersAndCopies()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        WalkTest::makeTaggedFile(home, QStringLiteral("a/c.bin"), Min, "c");
        WalkTest::makeTaggedFile(home, QStringLiteral("b/c.bin"), Min, "c");
        WalkTest::makeTaggedFile(home, QStringLiteral("d/c.bin"), Min, "c");
        WalkTest::makeTaggedFile(home, QStringLiteral("shut/c.bin"), Min, "c");
        WalkTest::makeTaggedFile(home, QStringLiteral("e/other.bin"), Min, "o");
        WalkTest::makeTaggedFile(home, QStringLiteral("f/other.bin"), Min, "o");
        // One copy cannot be read: it has no digest, the rest still group.
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("a/c.bin")), QFileDevice::Permissions()));
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("shut")), QFileDevice::Permissions()));
        const QJsonObject r = WalkTest::runProbe({QStringLiteral("duplicates")});
        QVERIFY2(!r.isEmpty(), "the probe did not run");
        QCOMPARE(r.value(QStringLiteral("permissionErrors")).toInt(), 1);
        QStringList listed;
        for (const QJsonValue& v : r.value(QStringLiteral("paths")).toArray())
            listed.append(v.toString());
        listed.sort();
        QCOMPARE(listed, QStringList({home.filePath(QStringLiteral("d/c.bin")), home.filePath(QStringLiteral("f/other.bin"))}));

        const QJsonObject md5 = WalkTest::runProbe({QStringLiteral("md5"), home.filePath(QStringLiteral("a/c.bin"))});
        QVERIFY(md5.value(QStringLiteral("digest")).isNull());
        QCOMPARE(DuplicateScanner::md5OfFile(home.filePath(QStringLiteral("b/c.bin"))).value_or(QString()),
                 WalkTest::md5Hex(home.filePath(QStringLiteral("b/c.bin"))));
        QVERIFY(!DuplicateScanner::md5OfFile(home.filePath(QStringLiteral("missing"))).has_value());
        QVERIFY(!DuplicateScanner::md5OfFile(home.filePath(QStringLiteral("b"))).has_value());

        const QString root = home.path();
        Platform::FileWalker::setListingFailureForTesting([root](const QString& p) { return p == root; });
        const DuplicateScanResult denied = DuplicateScanner::scan();
        QVERIFY(denied.permissionDenied);
        QCOMPARE(denied.permissionErrors, 1);
        QCOMPARE(denied.groupCount, 0);
        QCOMPARE(denied.count, 0);
        QCOMPARE(denied.elapsedSec, 0.0);
    }

    // The move never lets the last copy of a group go: the copy it keeps
    // (or another left out of the move) must still be as the scan read it.
    void aCopyMovesOnlyWhileAnotherIsKept_data()
    {
        QTest::addColumn<QString>("change"); // what happens to the kept copy after the scan
        QTest::addColumn<bool>("moves");
        QTest::newRow("kept copy untouched") << "none" << true;
        QTest::newRow("kept copy deleted") << "delete" << false;
        QTest::newRow("kept copy edited in place") << "edit" << false;
        QTest::newRow("kept copy edited in place, times put back") << "editTimesBack" << false;
        QTest::newRow("kept copy replaced by a fresh copy") << "replace" << false;
    }
    void aCopyMovesOnlyWhileAnotherIsKept()
    {
        QFETCH(QString, change);
        QFETCH(bool, moves);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QByteArray content = noise(Min + 10, 7);
        const QString kept = home.makeFileWithContent(QStringLiteral("a/photo.raw"), content);
        const QString copy = home.makeFileWithContent(QStringLiteral("b/photo.raw"), content);
        QVERIFY(ageFile(kept));
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(pathsOf(r.items), QStringList{copy});
        QCOMPARE(r.items.first().copies.size(), 2);
        QCOMPARE(r.items.first().copies.first().path, kept);

        if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(kept));
        else if (change == QLatin1String("edit") || change == QLatin1String("editTimesBack"))
            QVERIFY(rewriteInPlace(kept, change == QLatin1String("editTimesBack")));
        else if (change == QLatin1String("replace"))
            QVERIFY(replaceWithFreshCopy(kept));

        const LargeFileScanner::MoveResult moved = DuplicateScanner::moveToTrash({copy}, AsListed::of(r.roots, r.items));
        QCOMPARE(moved.results.size(), 1);
        QCOMPARE(moved.results.first().ok, moves);
        if (moves) {
            QCOMPARE(moved.freed, qint64(content.size()));
            QVERIFY(!TestFiles::lexists(copy));
            return;
        }
        QCOMPARE(moved.results.first().error.value_or(QString()), keptChangedText(copy));
        QCOMPARE(moved.freed, 0);
        QCOMPARE(TestFiles::readAll(copy), content);
        QCOMPARE(trashNames(), QStringList{});
    }

    // Several copies of one group in one batch, and in batches one after
    // the other: a copy moved earlier is no longer kept, so the last one
    // stays when the kept copy is gone. The kept copy itself is never
    // listed, so passing it is refused.
    void theLastCopyOfAGroupStays()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QByteArray content = noise(Min, 11);
        const QString kept = home.makeFileWithContent(QStringLiteral("a/x.bin"), content);
        QStringList copies;
        for (const char* folder : {"b", "c", "d", "e"})
            copies << home.makeFileWithContent(QString::fromLatin1(folder) + QStringLiteral("/x.bin"), content);
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(pathsOf(r.items), copies);
        const AsListed listed = AsListed::of(r.roots, r.items);

        QVERIFY(QFile::remove(kept));
        // b and c go while d and e, in the next batch, are still there.
        const LargeFileScanner::MoveResult first = DuplicateScanner::moveToTrash(copies.mid(0, 2), listed);
        QVERIFY(first.results.at(0).ok);
        QVERIFY(first.results.at(1).ok);
        // d goes while e is there; e then has no copy left.
        const LargeFileScanner::MoveResult second = DuplicateScanner::moveToTrash(copies.mid(2), listed);
        QVERIFY(second.results.at(0).ok);
        QCOMPARE(second.results.at(1).error.value_or(QString()), keptChangedText(copies.at(3)));
        QCOMPARE(TestFiles::readAll(copies.at(3)), content);
        QCOMPARE(trashNames().size(), 3);

        // With the kept copy there, every listed copy goes in one batch;
        // the kept one, passed too, is not listed and stays.
        const QString kept2 = home.makeFileWithContent(QStringLiteral("a/y.bin"), content);
        const QString copy2 = home.makeFileWithContent(QStringLiteral("b/y.bin"), content);
        const QString copy3 = home.makeFileWithContent(QStringLiteral("c/y.bin"), content);
        const DuplicateScanResult r2 = DuplicateScanner::scan();
        QCOMPARE(pathsOf(r2.items), (QStringList{copy2, copy3}));
        const LargeFileScanner::MoveResult all =
            DuplicateScanner::moveToTrash({copy2, copy3, kept2}, AsListed::of(r2.roots, r2.items));
        QVERIFY(all.results.at(0).ok);
        QVERIFY(all.results.at(1).ok);
        QVERIFY(!all.results.at(2).ok);
        QCOMPARE(TestFiles::readAll(kept2), content);

        // A path given without its group is never moved.
        const QString lone = home.makeFileWithContent(QStringLiteral("f/z.bin"), content);
        const LargeFileScanner::MoveResult bare = DuplicateScanner::moveToTrash({lone}, AsListed{});
        QCOMPARE(bare.results.first().error.value_or(QString()), keptChangedText(lone));
        QVERIFY(TestFiles::lexists(lone));
    }
};

QTEST_GUILESS_MAIN(TestDuplicateScanner)
#include "tst_duplicate_scanner.moc"
