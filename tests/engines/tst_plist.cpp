// Property lists read from real files in XML and binary form, and the
// limits that keep hostile files harmless.

#include "support/FixtureHome.h"
#include "app_test_support.h"
#include "plist_bombs.h"

#include "platform/PlistReader.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

using PlistBombs::bytesOf;

// A binary property list made by hand from encoded objects (object 0 is
// the top), with 2-byte references and 4-byte offsets.
QByteArray binaryPlist(const QList<QByteArray>& objects)
{
    // Builds the file that follows the eight-byte header. Each object is appended in turn and its
    // start is recorded, so object i begins at offsets[i]. Example: a single three-byte array
    // lands at offset 8, which puts the offset table at 11.
    QByteArray out("bplist00");
    QList<quint32> offsets;
    for (const QByteArray& o : objects) {
        offsets.append(quint32(out.size()));
        out += o;
    }
    // The trailer records where the offset table begins, and the table comes straight after the
    // last object. This value must be taken before any table bytes are appended.
    const quint64 tableOffset = quint64(out.size());
    // Each offset is written big-endian in exactly four bytes, which agrees with the offset size
    // of 4 that the trailer declares below. A reader that trusts the trailer therefore steps
    // through the table four bytes at a time.
    for (quint32 off : offsets) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((off >> shift) & 0xFF);
    }
    // The trailer is 32 bytes. It holds six unused zero bytes, the offset size, the reference
    // size, and then three big-endian 64-bit fields built by be64.
    QByteArray trailer(6, '\0');
    trailer += char(4); // offset size
    trailer += char(2); // reference size
    auto be64 = [](quint64 v) {
        QByteArray b;
        for (int shift = 56; shift >= 0; shift -= 8)
            b += char((v >> shift) & 0xFF);
        return b;
    };
    // These three fields are the number of objects, the index of the top object (always 0 here, so
    // callers put the root first) and the position of the offset table.
    trailer += be64(quint64(objects.size()));
    trailer += be64(0);
    trailer += be64(tableOffset);
    return out + trailer;
}

// The array marker keeps the element count in its low four bits, so this helper only encodes short
// arrays. A count of 15 or more would not fit those bits. Each reference is two big-endian bytes,
// so object indices must stay at or below 65535.
QByteArray arrayObject(const QList<int>& refs)
{
    QByteArray o;
    o += char(0xA0 | refs.size());
    for (int r : refs) {
        o += char((r >> 8) & 0xFF);
        o += char(r & 0xFF);
    }
    return o;
}

// The ASCII string marker also carries the length in its low four bits. The helper is only used
// for short texts such as "leaf", "x" and "k".
QByteArray asciiObject(const QByteArray& s)
{
    return char(0x50 | s.size()) + s;
}

// The dictionary marker carries the pair count, followed by every key reference and then every
// value reference in the same order. So keys[i] pairs with values[i], and both lists must be the
// same length.
QByteArray dictObject(const QList<int>& keys, const QList<int>& values)
{
    QByteArray o;
    o += char(0xD0 | keys.size());
    for (int r : keys + values) {
        o += char((r >> 8) & 0xFF);
        o += char(r & 0xFF);
    }
    return o;
}


// The files of the fuzzing corpus: the hostile inputs found so far and a
// few valid lists written by another program (Python's plistlib).
QByteArray corpusFile(const char* name)
{
    // SWEEP_PLIST_CORPUS is a directory path supplied to the build. An unopenable or missing file
    // gives an empty array. Callers have to test for that, because empty input is refused too, and
    // a missing file would otherwise look like a passing hostile case.
    QFile f(QString::fromUtf8(SWEEP_PLIST_CORPUS "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Provides one entry of each kind the reader returns: non-ASCII text, a boolean, positive and
// negative integers, a real, data with NUL and 0xff bytes, a UTC date, a string list, a list of
// mixed types, and a dictionary nested two levels.
QVariantMap sampleInfo()
{
    QVariantMap nested;
    nested.insert(QStringLiteral("Listeners"), QVariantMap{{QStringLiteral("SockServiceName"), QStringLiteral("8080")}});
    QVariantMap m;
    m.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Foo"));
    m.insert(QStringLiteral("CFBundleName"), QStringLiteral("示例程序"));
    m.insert(QStringLiteral("RunAtLoad"), true);
    m.insert(QStringLiteral("StartInterval"), qint64(3600));
    m.insert(QStringLiteral("Nice"), qint64(-5));
    m.insert(QStringLiteral("Ratio"), 1.5);
    // The length is given explicitly so that the leading NUL byte does not end the data at zero
    // bytes.
    m.insert(QStringLiteral("Blob"), QByteArray("\x00\x01\xff", 3));
    m.insert(QStringLiteral("When"), QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc()));
    m.insert(QStringLiteral("ProgramArguments"), QVariantList{QStringLiteral("/usr/bin/tool"), QStringLiteral("--serve")});
    m.insert(QStringLiteral("Mixed"), QVariantList{QStringLiteral("a"), qint64(2)});
    m.insert(QStringLiteral("Sockets"), nested);
    return m;
}

} // namespace

// QtTest runs each private slot as a test. A slot named with a _data suffix fills the row table
// that the slot of the same name reads through QFETCH.
class TestPlist : public QObject {
    Q_OBJECT

private slots:
    void readsBothFormats_data();
    void readsBothFormats();
    void rootKinds();
    void refusesWhatIsNotAPropertyList_data();
    void refusesWhatIsNotAPropertyList();
    void sizeCap();
    void refusesSpecialFiles();
    void hostileBinaryDocuments();
    void deepXml();
    void hostileInputs_data();
    void hostileInputs();
    void readsListsOfAnotherWriter();
    void binaryObjects_data();
    void binaryObjects();
    void xmlDocuments_data();
    void xmlDocuments();
    void bundleIdentifier();
    void bundleTexts_data();
    void bundleTexts();
};

void TestPlist::readsBothFormats_data()
{
    QTest::addColumn<bool>("binary");
    // One row per on-disk format, so every lookup below is checked against both parsers.
    QTest::newRow("xml") << false;
    QTest::newRow("binary") << true;
}

void TestPlist::readsBothFormats()
{
    QFETCH(bool, binary);
    FixtureHome home;
    QVERIFY(home.isValid());
    // Checking the header proves that plistBytes really produced the requested format. Without it,
    // both rows could silently exercise the same parser.
    const QByteArray bytes = AppTest::plistBytes(sampleInfo(), binary);
    QCOMPARE(bytes.startsWith("bplist00"), binary);
    const QString path = home.makeFileWithContent(QStringLiteral("Library/LaunchAgents/a.plist"), bytes);

    // The file is read from a path under a fixture home, so it goes through the on-disk route with
    // its size and file-type checks.
    const auto dict = PlistReader::readDictionary(path);
    QVERIFY(dict.has_value());
    using namespace PlistReader;
    // Each typed lookup returns a value only when the key exists and holds exactly that type. This
    // is why the refusals further down use keys that are present but hold the wrong type.
    QCOMPARE(stringValue(*dict, QStringLiteral("CFBundleIdentifier")), std::optional<QString>(QStringLiteral("com.example.Foo")));
    QCOMPARE(stringValue(*dict, QStringLiteral("CFBundleName")), std::optional<QString>(QStringLiteral("示例程序")));
    QCOMPARE(boolValue(*dict, QStringLiteral("RunAtLoad")), std::optional<bool>(true));
    QCOMPARE(integerValue(*dict, QStringLiteral("StartInterval")), std::optional<qint64>(3600));
    QCOMPARE(integerValue(*dict, QStringLiteral("Nice")), std::optional<qint64>(-5));
    // Reals, data and dates have no typed lookup here, so they are taken from the map as QVariant
    // and converted.
    QCOMPARE(dict->value(QStringLiteral("Ratio")).toDouble(), 1.5);
    QCOMPARE(dict->value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(dict->value(QStringLiteral("When")).toDateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc()));
    QCOMPARE(stringListValue(*dict, QStringLiteral("ProgramArguments")),
             std::optional<QStringList>(QStringList{QStringLiteral("/usr/bin/tool"), QStringLiteral("--serve")}));
    // dictionaryValue gives back a nested map, and the same lookups then apply to it one level
    // down.
    const auto sockets = dictionaryValue(*dict, QStringLiteral("Sockets"));
    QVERIFY(sockets.has_value());
    QCOMPARE(dictionaryValue(*sockets, QStringLiteral("Listeners"))->value(QStringLiteral("SockServiceName")).toString(),
             QStringLiteral("8080"));

    // Typed lookups refuse other types and missing keys.
    QVERIFY(!stringListValue(*dict, QStringLiteral("Mixed")).has_value());
    // Mixed holds a string and an integer. stringListValue refuses the list as a whole, while
    // arrayValue still returns both elements.
    QCOMPARE(arrayValue(*dict, QStringLiteral("Mixed"))->size(), 2);
    QVERIFY(!stringValue(*dict, QStringLiteral("RunAtLoad")).has_value());
    QVERIFY(!boolValue(*dict, QStringLiteral("CFBundleName")).has_value());
    QVERIFY(!integerValue(*dict, QStringLiteral("Ratio")).has_value());
    QVERIFY(!dictionaryValue(*dict, QStringLiteral("ProgramArguments")).has_value());
    // Label is absent from sampleInfo, so this checks that a missing key gives no value rather
    // than an empty string.
    QVERIFY(!stringValue(*dict, QStringLiteral("Label")).has_value());

    // The same bytes parse from memory.
    QCOMPARE(PlistReader::parseDictionary(bytes)->size(), dict->size());
}

void TestPlist::rootKinds()
{
    FixtureHome home;
    const QString list = home.makeFileWithContent(
        QStringLiteral("list.plist"), AppTest::plistBytes(QVariantList{QStringLiteral("a"), true}, true));
    // readFile accepts any top-level value. Here the root is a two-element list, which
    // readDictionary then refuses because its root is not a dictionary.
    const auto any = PlistReader::readFile(list);
    QVERIFY(any.has_value());
    QCOMPARE(any->toList().size(), 2);
    QVERIFY(!PlistReader::readDictionary(list).has_value());

    const QString empty = home.makeFileWithContent(QStringLiteral("empty.plist"), AppTest::plistBytes(QVariantMap(), false));
    // An empty dictionary is a real value, not an absence, so readDictionary must return it.
    const auto dict = PlistReader::readDictionary(empty);
    QVERIFY(dict.has_value());
    QVERIFY(dict->isEmpty());
}

void TestPlist::refusesWhatIsNotAPropertyList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // This valid binary list is the base for the truncated and corrupted rows below, so they fail
    // only for the damage done to them.
    const QByteArray valid = AppTest::plistBytes(sampleInfo(), true);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("just some words\n");
    QTest::newRow("html") << QByteArray("<html><body>hi</body></html>");
    QTest::newRow("truncated binary") << valid.left(valid.size() / 2);
    QTest::newRow("binary header only") << QByteArray("bplist00");
    QByteArray badTrailer = valid;
    // The file's last byte is the lowest byte of the trailer's offset-table position. Raising it
    // to 0x7f moves that position past the end of the file.
    badTrailer[badTrailer.size() - 1] = char(0x7f); // offset table beyond the file
    QTest::newRow("binary with a broken trailer") << badTrailer;
    // The file holds one array at offset 8 whose single reference points at object 5, but only
    // object 0 exists.
    QTest::newRow("reference out of range") << binaryPlist({arrayObject({5})});
}

void TestPlist::refusesWhatIsNotAPropertyList()
{
    QFETCH(QByteArray, bytes);
    FixtureHome home;
    const QString path = home.makeFileWithContent(QStringLiteral("bad.plist"), bytes);
    // The same bytes are refused both when read from a file and when parsed from memory, so
    // neither route is more permissive.
    QVERIFY(!PlistReader::readFile(path).has_value());
    QVERIFY(!PlistReader::parse(bytes).has_value());
}

void TestPlist::sizeCap()
{
    FixtureHome home;
    // Wraps n letters in a one-key document. The text around them is under 200 bytes, which the
    // check that follows confirms, so "under" stays within maxFileSize.
    auto xmlWithString = [](qsizetype n) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key><string>")
            + QByteArray(n, 'a') + QByteArray("</string></dict></plist>\n");
    };
    // Just under the cap: read.
    QByteArray under = xmlWithString(PlistReader::maxFileSize - 200);
    QVERIFY(under.size() <= PlistReader::maxFileSize);
    const QString ok = home.makeFileWithContent(QStringLiteral("under.plist"), under);
    const auto dict = PlistReader::readDictionary(ok);
    QVERIFY(dict.has_value());
    // All maxFileSize - 200 letters come back, so nothing is cut short near the cap.
    QCOMPARE(dict->value(QStringLiteral("k")).toString().size(), PlistReader::maxFileSize - 200);

    // Over the cap: refused unread, even though it is a valid document.
    const QString big = home.makeFileWithContent(QStringLiteral("big.plist"), xmlWithString(PlistReader::maxFileSize));
    QVERIFY(QFileInfo(big).size() > PlistReader::maxFileSize);
    QVERIFY(!PlistReader::readFile(big).has_value());
    QVERIFY(!PlistReader::parse(xmlWithString(PlistReader::maxFileSize)).has_value());
}

void TestPlist::refusesSpecialFiles()
{
    // A FIFO, a device and a huge file: tst_plist_bounds, under limits.
    FixtureHome home;
    // A directory, a missing file and an empty path all give no value rather than raising an
    // error.
    QVERIFY(!PlistReader::readFile(home.makeDir(QStringLiteral("folder.plist"))).has_value());
    QVERIFY(!PlistReader::readFile(home.filePath(QStringLiteral("missing.plist"))).has_value());
    QVERIFY(!PlistReader::readFile(QString()).has_value());

    // A link to a regular property list is followed.
    const QString target = home.makeFileWithContent(QStringLiteral("real.plist"), AppTest::plistBytes(sampleInfo(), false));
    // The symbolic link is followed to its regular target, so a linked agent file is read like any
    // other.
    const QString link = home.makeSymlink(target, QStringLiteral("link.plist"));
    QVERIFY(PlistReader::readDictionary(link).has_value());
}

void TestPlist::hostileBinaryDocuments()
{
    // Nesting far deeper than any real file: libplist alone would recurse
    // until the stack runs out.
    QList<QByteArray> deep;
    // Each array refers to the next one, and the last is empty. That makes 20001 objects, which
    // still fits the two-byte references with a maximum index of 65535.
    const int levels = 20000;
    for (int i = 0; i < levels; ++i)
        deep.append(arrayObject({i + 1}));
    deep.append(arrayObject({}));
    QVERIFY(!PlistReader::parse(binaryPlist(deep)).has_value());

    // Nesting within the limit is read.
    QList<QByteArray> shallow;
    // Twenty arrays, each holding a reference to the next, with the string at object 20 as the
    // leaf.
    for (int i = 0; i < 20; ++i)
        shallow.append(arrayObject({i + 1}));
    shallow.append(asciiObject("leaf"));
    auto v = PlistReader::parse(binaryPlist(shallow));
    QVERIFY(v.has_value());
    // Each step takes the single element of the current array, so after 20 steps v is the leaf.
    for (int i = 0; i < 20; ++i)
        v = v->toList().value(0);
    QCOMPARE(v->toString(), QStringLiteral("leaf"));

    // An array that holds itself.
    QVERIFY(!PlistReader::parse(binaryPlist({arrayObject({0})})).has_value());
    // Two arrays that refer to each other form a cycle of length two. It must be refused just as
    // the self-containing array is.
    QVERIFY(!PlistReader::parse(binaryPlist({arrayObject({1}), arrayObject({0})})).has_value());

    // Shared references that double at every level (2^60 values from a few
    // hundred bytes) are refused once the budget is spent instead of being
    // expanded (its time is measured in bench/).
    QList<QByteArray> bomb;
    // Object i refers twice to object i+1. The 60 arrays therefore expand to 2^60 copies of the
    // leaf at object 60, even though the file lists only 61 objects.
    for (int i = 0; i < 60; ++i)
        bomb.append(arrayObject({i + 1, i + 1}));
    bomb.append(asciiObject("x"));
    QVERIFY(!PlistReader::parse(binaryPlist(bomb)).has_value());

    // Modest sharing is fine: both references give the value.
    const auto shared = PlistReader::parse(binaryPlist({arrayObject({1, 1}), asciiObject("x")}));
    // A single shared reference expands to two equal strings, so sharing as such is not refused.
    QVERIFY(shared.has_value());
    QCOMPARE(shared->toList(), (QVariantList{QStringLiteral("x"), QStringLiteral("x")}));

    // A chain of 100 arrays read once near the top, then again from the
    // end of a chain of 50: within the limit the first time, too deep the
    // second. Object 0: [1, 101]; 1..100: the chain (100 ends in a leaf
    // at 151); 101..150: the second chain, ending in object 1.
    QList<QByteArray> twice;
    // Path one runs 0, 1..100, 151, about 101 levels. Path two runs 0, 101..150, then 1..100
    // again, 151, about 151 levels. Object 1 is reached on both paths, so depth has to be judged
    // for each path and not only the first time an object is met.
    twice.append(arrayObject({1, 101}));
    for (int i = 1; i < 100; ++i)
        twice.append(arrayObject({i + 1}));
    twice.append(arrayObject({151}));
    for (int i = 101; i < 150; ++i)
        twice.append(arrayObject({i + 1}));
    twice.append(arrayObject({1}));
    twice.append(asciiObject("leaf"));
    QVERIFY(!PlistReader::parse(binaryPlist(twice)).has_value());
    // The same shape with a short first chain is read.
    QList<QByteArray> twiceShallow = twice;
    // Object 10 now points straight at the leaf. The first chain stops after ten arrays, and the
    // second path becomes about 50 + 10 levels deep, which is read.
    twiceShallow[10] = arrayObject({151});
    QVERIFY(PlistReader::parse(binaryPlist(twiceShallow)).has_value());
}

void TestPlist::deepXml()
{
    // Builds n opening array tags followed by n closing ones. Fifty levels are read, while 200000
    // must be refused without exhausting the stack.
    auto nested = [](int n) {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + QByteArray("<array>").repeated(n)
            + QByteArray("</array>").repeated(n) + QByteArray("</plist>");
    };
    QVERIFY(PlistReader::parse(nested(50)).has_value());
    QVERIFY(!PlistReader::parse(nested(200000)).has_value());
}

void TestPlist::hostileInputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // These corpus files are stored inputs, each one previously found to crash or swamp the
    // reader.
    for (const char* name : {"xml-string-with-nul.plist", "binary-key-with-nul.plist", "fuzz-crash-1.plist",
                             "comment-nesting.plist", "shared-string.plist", "reserve-bomb-small.plist",
                             "attribute-bomb.plist"}) {
        const QByteArray bytes = corpusFile(name);
        // An empty result means the corpus file is missing. Failing here keeps such a row from
        // passing only because empty input is refused.
        QVERIFY2(!bytes.isEmpty(), name);
        QTest::newRow(name) << bytes;
    }
    // These two inputs are generated in memory from counts instead of being stored in the corpus.
    QTest::newRow("nesting hidden by 200,000 comments") << PlistBombs::commentHiddenNesting(200000);
    QTest::newRow("one 1 MiB string referred to 500,000 times")
        << PlistBombs::sharedStringBomb(500000, 1024 * 1024);
}

// Files that stopped or swamped the program when found in a scanned folder.
void TestPlist::hostileInputs()
{
    QFETCH(QByteArray, bytes);
    FixtureHome home;
    // The file is placed under LaunchAgents, as a scanned agent would be, and each of the three
    // entry points below must refuse it.
    const QString path = home.makeFileWithContent(QStringLiteral("Library/LaunchAgents/hostile.plist"), bytes);
    QVERIFY(!PlistReader::readFile(path).has_value());
    QVERIFY(!PlistReader::readDictionary(path).has_value());
    QVERIFY(!PlistReader::parse(bytes).has_value());
}

void TestPlist::readsListsOfAnotherWriter()
{
    // The same agent saved by the other writer in XML and in binary form. Both must give identical
    // typed values.
    for (const char* name : {"agent.plist", "agent-binary.plist"}) {
        const auto dict = PlistReader::parseDictionary(corpusFile(name));
        QVERIFY2(dict.has_value(), name);
        using namespace PlistReader;
        QCOMPARE(stringValue(*dict, QStringLiteral("Label")), std::optional<QString>(QStringLiteral("com.example.agent")));
        QCOMPARE(stringListValue(*dict, QStringLiteral("ProgramArguments")),
                 std::optional<QStringList>(QStringList{QStringLiteral("/usr/bin/tool"), QStringLiteral("--serve"),
                                                        QStringLiteral("示例")}));
        QCOMPARE(integerValue(*dict, QStringLiteral("Nice")), std::optional<qint64>(-5));
        QCOMPARE(dict->value(QStringLiteral("Ratio")).toDouble(), 1.5);
        QCOMPARE(dict->value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
        QCOMPARE(dict->value(QStringLiteral("When")).toDateTime(),
                 QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc()));
    }
    const auto info = PlistReader::parseDictionary(corpusFile("info-binary.plist"));
    QVERIFY(info.has_value());
    QCOMPARE(info->value(QStringLiteral("LSUIElement")), QVariant(false));
    const QVariantList nested = info->value(QStringLiteral("Nested")).toList();
    // Walks the nested lists by index, and value() gives an empty QVariant if any level is
    // missing, so a wrong shape fails the comparison instead of crashing.
    QCOMPARE(nested.value(0).toList().value(1).toList().value(1).toList().value(0).toDouble(), 3.25);
    // The XML and binary Info files must parse to equal maps.
    QCOMPARE(PlistReader::parseDictionary(corpusFile("info.plist")), info);
}

void TestPlist::binaryObjects_data()
{
    QTest::addColumn<QList<QByteArray>>("objects");
    QTest::addColumn<QVariant>("expected"); // invalid: refused
    const QVariant refused;
    // Wraps a single object so that it becomes object 0, the top of the file.
    auto one = [](const QByteArray& object) { return QList<QByteArray>{object}; };
    QTest::newRow("1-byte integer") << one(bytesOf({0x10, 0x7f})) << QVariant(qint64(127));
    QTest::newRow("2-byte integer") << one(bytesOf({0x11, 0x01, 0x00})) << QVariant(qint64(256));
    QTest::newRow("negative 8-byte integer")
        << one(bytesOf({0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe})) << QVariant(qint64(-2));
    QTest::newRow("16-byte integer keeps its low 64 bits")
        << one(bytesOf({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00})) << QVariant(qint64(256));
    QTest::newRow("4-byte real") << one(bytesOf({0x22, 0x3f, 0xc0, 0x00, 0x00})) << QVariant(1.5);
    QTest::newRow("date at the epoch") << one(bytesOf({0x33, 0, 0, 0, 0, 0, 0, 0, 0}))
                                       << QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    QTest::newRow("UTF-16 string") << one(bytesOf({0x62, 0x4e, 0x2d, 0x65, 0x87})) << QVariant(QStringLiteral("中文"));
    QTest::newRow("long string, count as an integer")
        << one(bytesOf({0x5f, 0x10, 0x10}) + QByteArray(16, 'a')) << QVariant(QString(16, QLatin1Char('a')));
    QTest::newRow("uid") << one(bytesOf({0x80, 0x07})) << QVariant(quint64(7));
    QTest::newRow("set read as array") << QList<QByteArray>{bytesOf({0xC1, 0x00, 0x01}), bytesOf({0x09})}
                                       << QVariant(QVariantList{true});
    QTest::newRow("dictionary")
        << QList<QByteArray>{dictObject({1}, {2}), asciiObject("k"), bytesOf({0x08})}
        << QVariant(QVariantMap{{QStringLiteral("k"), false}});

    QTest::newRow("null") << one(bytesOf({0x00})) << refused;
    QTest::newRow("fill byte") << one(bytesOf({0x0f})) << refused;
    QTest::newRow("NUL in a string") << one(bytesOf({0x53, 'a', 0, 'b'})) << refused;
    QTest::newRow("NUL in a UTF-16 string") << one(bytesOf({0x61, 0, 0})) << refused;
    QTest::newRow("NUL in a key")
        << QList<QByteArray>{dictObject({1}, {1}), bytesOf({0x52, 'k', 0})} << refused;
    QTest::newRow("integer as a key")
        << QList<QByteArray>{dictObject({1}, {1}), bytesOf({0x10, 0x01})} << refused;
    QTest::newRow("dictionary as a key")
        << QList<QByteArray>{dictObject({0}, {0})} << refused;
    QTest::newRow("string longer than the file") << one(bytesOf({0x5f, 0x13, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}))
                                                 << refused;
    QTest::newRow("array longer than the file") << one(bytesOf({0xaf, 0x12, 0x10, 0x00, 0x00, 0x00, 0x00})) << refused;
    QTest::newRow("32-byte integer") << one(bytesOf({0x15}) + QByteArray(32, '\1')) << refused;
    QTest::newRow("integer cut short") << one(bytesOf({0x13, 0x01})) << refused;
    QTest::newRow("date not a number")
        << one(bytesOf({0x33, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0})) << refused;
    QTest::newRow("unknown type") << one(bytesOf({0x70})) << refused;
    QTest::newRow("cycle through a dictionary")
        << QList<QByteArray>{arrayObject({1}), dictObject({2}, {0}), asciiObject("k")} << refused;
}

void TestPlist::binaryObjects()
{
    QFETCH(QList<QByteArray>, objects);
    QFETCH(QVariant, expected);
    // Each row becomes a complete file with object 0 as the top. A refused row must give no value,
    // and an accepted row must equal its expected value.
    const auto v = PlistReader::parse(binaryPlist(objects));
    QCOMPARE(v.has_value(), expected.isValid());
    if (v)
        QCOMPARE(*v, expected);
}

void TestPlist::xmlDocuments_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QVariant>("expected"); // invalid: refused
    const QVariant refused;
    // Documents start with the usual declaration and document type, so most rows exercise the
    // reader's handling of both.
    const QByteArray head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");
    auto plist = [&](const QByteArray& body) { return head + "<plist version=\"1.0\">" + body + "</plist>\n"; };
    const QVariantMap ab{{QStringLiteral("a"), QStringLiteral("b")}};

    QTest::newRow("comments and instructions between elements")
        << plist("<!-- c --><dict><?pi x?><key>a</key><!-- <key>x</key> --><string>b</string></dict><!-- e -->")
        << QVariant(ab);
    // The bytes have no plist element around the dictionary at all and are still read.
    QTest::newRow("no plist element") << QByteArray("<dict><key>a</key><string>b</string></dict>") << QVariant(ab);
    QTest::newRow("entities, character references and CDATA")
        << plist("<string>&lt;&amp;&#x4e2d;&#25991;<![CDATA[<x>]]></string>")
        << QVariant(QStringLiteral("<&中文<x>"));
    QTest::newRow("blanks kept inside a string") << plist("<string> a\n</string>") << QVariant(QStringLiteral(" a\n"));
    QTest::newRow("hexadecimal integer") << plist("<integer> 0x1F </integer>") << QVariant(qint64(31));
    // 18446744073709551615 is 2^64 - 1, which does not fit a qint64. The expected -1 is those same
    // 64 bits read as signed.
    QTest::newRow("integer above the signed range")
        << plist("<integer>18446744073709551615</integer>") << QVariant(qint64(-1));
    QTest::newRow("data with line breaks") << plist("<data>\n AAH/\n</data>") << QVariant(QByteArray("\x00\x01\xff", 3));
    // The content bytes are UTF-8 in each row, and the declared encoding is ignored whichever
    // encoding it names.
    QTest::newRow("encoding named in the declaration is not followed")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>\xe4\xb8\xad</string></plist>")
        << QVariant(QStringLiteral("中"));
    QTest::newRow("encoding other than UTF-8 named in the declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xe4\xb8\xad</string></plist>")
        << QVariant(QStringLiteral("中"));
    // A UTF-8 byte-order mark before the declaration is accepted, whereas a leading blank later in
    // the table is refused.
    QTest::newRow("byte-order mark before the declaration")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?><plist><string>a</string></plist>") << QVariant(QStringLiteral("a"));
    QTest::newRow("instruction whose name starts with xml")
        << QByteArray("<?xml-stylesheet href=\"a\"?><plist><true/></plist>") << QVariant(true);
    QTest::newRow("empty array and dictionary")
        << plist("<array><array/><dict/></array>") << QVariant(QVariantList{QVariantList(), QVariantMap()});

    // Builds the expected date in UTC. The milliseconds argument defaults to zero for rows without
    // a fraction.
    auto utc = [](int y, int mo, int d, int h, int mi, int sec, int ms = 0) {
        return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms), QTimeZone::utc()));
    };
    QTest::newRow("date") << plist("<date>2024-03-01T12:30:05Z</date>") << utc(2024, 3, 1, 12, 30, 5);
    QTest::newRow("date without a zone is UTC") << plist("<date>2024-03-01T12:30:05</date>") << utc(2024, 3, 1, 12, 30, 5);
    QTest::newRow("date with blanks") << plist("<date>\n 1999-12-31T23:59:59Z </date>") << utc(1999, 12, 31, 23, 59, 59);
    QTest::newRow("date amid many blanks") << plist("<date>" + QByteArray(100, ' ') + "2024-03-01T12:30:05Z\n\n</date>")
                                           << utc(2024, 3, 1, 12, 30, 5);
    QTest::newRow("leap day") << plist("<date>2024-02-29T00:00:00Z</date>") << utc(2024, 2, 29, 0, 0, 0);
    QTest::newRow("date alone") << plist("<date>2024-03-01</date>") << utc(2024, 3, 1, 0, 0, 0);
    QTest::newRow("date with a fraction and no zone") << plist("<date>2024-03-01T12:30:05.25</date>")
                                                       << utc(2024, 3, 1, 12, 30, 5, 250);
    // The offset is subtracted to reach UTC: 12:30 at +02:00 becomes 10:30, and at -05:00 it
    // becomes 17:30.
    QTest::newRow("date with an offset") << plist("<date>2024-03-01T12:30:05+02:00</date>") << utc(2024, 3, 1, 10, 30, 5);
    QTest::newRow("date with a negative offset") << plist("<date>2024-03-01T12:30:05-05:00</date>")
                                                 << utc(2024, 3, 1, 17, 30, 5);
    QTest::newRow("date with a blank for T") << plist("<date>2024-03-01 12:30:05</date>") << utc(2024, 3, 1, 12, 30, 5);
    // 24:00 on 1 March is read as 00:00 on 2 March.
    QTest::newRow("midnight written as 24:00") << plist("<date>2024-03-01T24:00:00Z</date>") << utc(2024, 3, 2, 0, 0, 0);
    QTest::newRow("date in the year 1") << plist("<date>0001-01-01T00:00:00Z</date>") << utc(1, 1, 1, 0, 0, 0);

    QTest::newRow("no 30 February") << plist("<date>2023-02-29T00:00:00Z</date>") << refused;
    QTest::newRow("no 29 February in 2023") << plist("<date>2023-02-30T00:00:00</date>") << refused;
    QTest::newRow("hour 25") << plist("<date>2024-03-01T25:00:00Z</date>") << refused;
    QTest::newRow("second 60") << plist("<date>2024-03-01T12:00:60</date>") << refused;
    QTest::newRow("year 0") << plist("<date>0000-01-01T00:00:00Z</date>") << refused;
    QTest::newRow("digits that are not ASCII") << plist("<date>\xef\xbc\x92" "024-03-01T12:30:05Z</date>") << refused;
    QTest::newRow("date followed by letters") << plist("<date>2024-03-01T12:30:05Zx</date>") << refused;
    // "2024-03-01T12:30:05." is 20 characters, plus 44 zeros and the Z, giving 65 characters, and
    // this is refused.
    QTest::newRow("date of 65 characters") << plist("<date>2024-03-01T12:30:05." + QByteArray(44, '0') + "Z</date>") << refused;
    QTest::newRow("empty date") << plist("<date></date>") << refused;
    // The declared entity is short, but any internal-subset declaration makes the document
    // refused.
    QTest::newRow("entity declared in an internal subset")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\">]>"
                      "<plist><string>&a;&a;</string></plist>")
        << refused;
    QTest::newRow("declaration after blanks") << QByteArray(" <?xml version=\"1.0\"?><plist><true/></plist>") << refused;
    QTest::newRow("undeclared entity") << plist("<string>&a;</string>") << refused;
    QTest::newRow("character reference to NUL") << plist("<string>a&#0;</string>") << refused;
    QTest::newRow("two document types")
        << QByteArray("<!DOCTYPE plist><!DOCTYPE plist><plist><true/></plist>") << refused;
    // A plist element must hold exactly one value, so rows with none or two are refused.
    QTest::newRow("empty plist") << plist("") << refused;
    QTest::newRow("two values in plist") << plist("<true/><false/>") << refused;
    QTest::newRow("key without a value") << plist("<dict><key>a</key></dict>") << refused;
    QTest::newRow("value without a key") << plist("<dict><string>b</string></dict>") << refused;
    QTest::newRow("text in a dictionary") << plist("<dict>x<key>a</key><true/></dict>") << refused;
    QTest::newRow("key outside a dictionary") << plist("<key>a</key>") << refused;
    QTest::newRow("unknown element") << plist("<set/>") << refused;
    QTest::newRow("element inside a string") << plist("<string>a<b/></string>") << refused;
    QTest::newRow("text in a boolean") << plist("<true>x</true>") << refused;
    QTest::newRow("integer with letters") << plist("<integer>12ab</integer>") << refused;
    QTest::newRow("date that is no date") << plist("<date>yesterday</date>") << refused;
    QTest::newRow("unclosed") << QByteArray("<plist><dict><key>a</key><true/>") << refused;
    // Bytes after the closing plist element are refused.
    QTest::newRow("element after the end") << plist("<true/>") + "<true/>" << refused;
}

void TestPlist::xmlDocuments()
{
    QFETCH(QByteArray, xml);
    QFETCH(QVariant, expected);
    // The declarations are blanked in the reader's own copy, never in the
    // caller's bytes.
    const QByteArray before(xml.constData(), xml.size());
    // fromRawData shares xml's buffer without copying it. Any write the reader made through that
    // pointer would show up as a difference from the copy taken before.
    const auto v = PlistReader::parse(QByteArray::fromRawData(xml.constData(), xml.size()));
    QCOMPARE(xml, before);
    QCOMPARE(v.has_value(), expected.isValid());
    if (v)
        QCOMPARE(*v, expected);
}

void TestPlist::bundleIdentifier()
{
    FixtureHome home;
    const QString apps = home.makeDir(QStringLiteral("Applications"));
    AppTest::BundleShape xml;
    xml.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Xml")}};
    // Writes Info.plist with the identifier in XML form. The next bundle holds the same key in
    // binary form.
    AppTest::makeBundle(apps + QStringLiteral("/Xml.app"), xml);
    AppTest::BundleShape bin;
    bin.binary = true;
    bin.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Bin")}};
    AppTest::makeBundle(apps + QStringLiteral("/Bin.app"), bin);
    AppTest::BundleShape wrongType;
    // Here CFBundleIdentifier holds an integer, so no identifier is returned.
    wrongType.info = {{QStringLiteral("CFBundleIdentifier"), qint64(7)}};
    AppTest::makeBundle(apps + QStringLiteral("/Wrong.app"), wrongType);
    // A bundle built from the default shape, with no identifier given.
    AppTest::makeBundle(apps + QStringLiteral("/NoInfo.app"), AppTest::BundleShape());
    // The Info.plist top level is a list holding the identifier text, not a dictionary, so it is
    // not used.
    AppTest::writeFile(apps + QStringLiteral("/List.app/Contents/Info.plist"),
                       AppTest::plistBytes(QVariantList{QStringLiteral("com.example.List")}, false));

    QCOMPARE(PlistReader::bundleIdentifier(apps + QStringLiteral("/Xml.app")), std::optional<QString>(QStringLiteral("com.example.Xml")));
    // The trailing slash on the bundle path is accepted.
    QCOMPARE(PlistReader::bundleIdentifier(apps + QStringLiteral("/Bin.app/")), std::optional<QString>(QStringLiteral("com.example.Bin")));
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/Wrong.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/NoInfo.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/List.app")).has_value());
    // A missing bundle and an empty path give no value rather than an error.
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/Missing.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(QString()).has_value());
}

void TestPlist::bundleTexts_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QString>("identifier"); // null: absent
    QTest::addColumn<QString>("name");       // null: absent
    const QString id = QStringLiteral("org.example.viewer");
    // longest sits exactly at the limit, and tooLong is one character over it.
    const QString longest(PlistReader::maxBundleTextLength, QLatin1Char('n'));
    const QString tooLong(PlistReader::maxBundleTextLength + 1, QLatin1Char('n'));
    // Each of these characters takes three bytes in UTF-8, yet a string of maxBundleTextLength of
    // them is kept. So the limit counts characters, not encoded bytes.
    const QString wideLongest(PlistReader::maxBundleTextLength, QChar(u'名'));
    const QString idKey = QStringLiteral("CFBundleIdentifier");
    const QString display = QStringLiteral("CFBundleDisplayName");
    const QString name = QStringLiteral("CFBundleName");
    // CFBundleDisplayName is preferred over CFBundleName when both are acceptable strings.
    QTest::newRow("display name first") << QVariantMap{{idKey, id}, {display, QStringLiteral("查看器")}, {name, QStringLiteral("Viewer")}}
                                        << id << QStringLiteral("查看器");
    QTest::newRow("bundle name when no display name") << QVariantMap{{idKey, id}, {name, QStringLiteral("Viewer")}}
                                                       << id << QStringLiteral("Viewer");
    // An empty or non-string display name falls back to CFBundleName. A null identifier column
    // means no identifier is expected.
    QTest::newRow("empty display name") << QVariantMap{{display, QString()}, {name, QStringLiteral("Viewer")}}
                                        << QString() << QStringLiteral("Viewer");
    QTest::newRow("display name not a string") << QVariantMap{{display, qint64(3)}, {name, QStringLiteral("Viewer")}}
                                               << QString() << QStringLiteral("Viewer");
    QTest::newRow("texts of the longest length") << QVariantMap{{idKey, longest}, {display, wideLongest}}
                                                 << longest << wideLongest;
    // A display name one character too long is skipped in favour of CFBundleName, not truncated.
    QTest::newRow("display name too long") << QVariantMap{{idKey, id}, {display, tooLong}, {name, QStringLiteral("Viewer")}}
                                           << id << QStringLiteral("Viewer");
    QTest::newRow("both names too long") << QVariantMap{{display, tooLong}, {name, tooLong}} << QString() << QString();
    QTest::newRow("identifier too long") << QVariantMap{{idKey, tooLong}, {name, QStringLiteral("Viewer")}}
                                         << QString() << QStringLiteral("Viewer");
    // 3 << 20 is 3145728 characters for each text, far over the limit, so both are absent.
    QTest::newRow("texts of 3 MiB") << QVariantMap{{idKey, QString(3 << 20, QLatin1Char('i'))}, {display, QString(3 << 20, QLatin1Char('d'))}}
                                  << QString() << QString();
    // QStringLiteral("") is empty but not null, so an empty identifier is expected to be present.
    // The null name means absent.
    QTest::newRow("empty identifier") << QVariantMap{{idKey, QStringLiteral("")}} << QStringLiteral("") << QString();
}

// What a bundle says of itself is kept or shown only when it is of a
// length a real one has; in both formats.
void TestPlist::bundleTexts()
{
    QFETCH(QVariantMap, info);
    QFETCH(QString, identifier);
    QFETCH(QString, name);
    // Turns a null column into nullopt and any other string, including an empty one, into a
    // present value.
    const auto expected = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
    QCOMPARE(PlistReader::bundleIdentifierOf(info), expected(identifier));
    QCOMPARE(PlistReader::bundleNameOf(info), expected(name));
    FixtureHome home;
    // Each row is written both as an XML bundle and as a binary bundle, at different paths.
    // Reading from disk must agree with the in-memory lookups above.
    for (const bool binary : {false, true}) {
        const QString bundle = home.filePath(binary ? QStringLiteral("Applications/B.app") : QStringLiteral("Applications/X.app"));
        AppTest::BundleShape shape;
        shape.binary = binary;
        shape.info = info;
        // Marker is an extra key that the name and identifier lookups must pass over.
        shape.info.insert(QStringLiteral("Marker"), true);
        AppTest::makeBundle(bundle, shape, QString());
        const std::optional<QVariantMap> read = PlistReader::bundleInfo(bundle);
        QVERIFY(read.has_value());
        QCOMPARE(PlistReader::bundleIdentifierOf(*read), expected(identifier));
        QCOMPARE(PlistReader::bundleNameOf(*read), expected(name));
        // bundleIdentifier, reading the bundle from disk, must match bundleIdentifierOf on the map
        // read from the same bundle.
        QCOMPARE(PlistReader::bundleIdentifier(bundle), expected(identifier));
    }
}

// QTEST_GUILESS_MAIN runs every test slot in order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPlist)
#include "tst_plist.moc"
