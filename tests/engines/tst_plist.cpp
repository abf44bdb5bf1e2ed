// Property lists read from real files in XML and binary form, and the
// limits that keep hostile files harmless.

#include "support/FixtureHome.h"
#include "app_test_support.h"

#include "platform/PlistReader.h"

#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A binary property list made by hand from encoded objects (object 0 is
// the top), with 2-byte references and 4-byte offsets.
QByteArray binaryPlist(const QList<QByteArray>& objects)
{
    QByteArray out("bplist00");
    QList<quint32> offsets;
    for (const QByteArray& o : objects) {
        offsets.append(quint32(out.size()));
        out += o;
    }
    const quint64 tableOffset = quint64(out.size());
    for (quint32 off : offsets) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((off >> shift) & 0xFF);
    }
    QByteArray trailer(6, '\0');
    trailer += char(4); // offset size
    trailer += char(2); // reference size
    auto be64 = [](quint64 v) {
        QByteArray b;
        for (int shift = 56; shift >= 0; shift -= 8)
            b += char((v >> shift) & 0xFF);
        return b;
    };
    trailer += be64(quint64(objects.size()));
    trailer += be64(0);
    trailer += be64(tableOffset);
    return out + trailer;
}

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

QByteArray asciiObject(const QByteArray& s)
{
    return char(0x50 | s.size()) + s;
}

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
    m.insert(QStringLiteral("Blob"), QByteArray("\x00\x01\xff", 3));
    m.insert(QStringLiteral("When"), QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc()));
    m.insert(QStringLiteral("ProgramArguments"), QVariantList{QStringLiteral("/usr/bin/tool"), QStringLiteral("--serve")});
    m.insert(QStringLiteral("Mixed"), QVariantList{QStringLiteral("a"), qint64(2)});
    m.insert(QStringLiteral("Sockets"), nested);
    return m;
}

} // namespace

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
    void bundleIdentifier();
};

void TestPlist::readsBothFormats_data()
{
    QTest::addColumn<bool>("binary");
    QTest::newRow("xml") << false;
    QTest::newRow("binary") << true;
}

void TestPlist::readsBothFormats()
{
    QFETCH(bool, binary);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QByteArray bytes = AppTest::plistBytes(sampleInfo(), binary);
    QCOMPARE(bytes.startsWith("bplist00"), binary);
    const QString path = home.makeFileWithContent(QStringLiteral("Library/LaunchAgents/a.plist"), bytes);

    const auto dict = PlistReader::readDictionary(path);
    QVERIFY(dict.has_value());
    using namespace PlistReader;
    QCOMPARE(stringValue(*dict, QStringLiteral("CFBundleIdentifier")), std::optional<QString>(QStringLiteral("com.example.Foo")));
    QCOMPARE(stringValue(*dict, QStringLiteral("CFBundleName")), std::optional<QString>(QStringLiteral("示例程序")));
    QCOMPARE(boolValue(*dict, QStringLiteral("RunAtLoad")), std::optional<bool>(true));
    QCOMPARE(integerValue(*dict, QStringLiteral("StartInterval")), std::optional<qint64>(3600));
    QCOMPARE(integerValue(*dict, QStringLiteral("Nice")), std::optional<qint64>(-5));
    QCOMPARE(dict->value(QStringLiteral("Ratio")).toDouble(), 1.5);
    QCOMPARE(dict->value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(dict->value(QStringLiteral("When")).toDateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc()));
    QCOMPARE(stringListValue(*dict, QStringLiteral("ProgramArguments")),
             std::optional<QStringList>(QStringList{QStringLiteral("/usr/bin/tool"), QStringLiteral("--serve")}));
    const auto sockets = dictionaryValue(*dict, QStringLiteral("Sockets"));
    QVERIFY(sockets.has_value());
    QCOMPARE(dictionaryValue(*sockets, QStringLiteral("Listeners"))->value(QStringLiteral("SockServiceName")).toString(),
             QStringLiteral("8080"));

    // Typed lookups refuse other types and missing keys.
    QVERIFY(!stringListValue(*dict, QStringLiteral("Mixed")).has_value());
    QCOMPARE(arrayValue(*dict, QStringLiteral("Mixed"))->size(), 2);
    QVERIFY(!stringValue(*dict, QStringLiteral("RunAtLoad")).has_value());
    QVERIFY(!boolValue(*dict, QStringLiteral("CFBundleName")).has_value());
    QVERIFY(!integerValue(*dict, QStringLiteral("Ratio")).has_value());
    QVERIFY(!dictionaryValue(*dict, QStringLiteral("ProgramArguments")).has_value());
    QVERIFY(!stringValue(*dict, QStringLiteral("Label")).has_value());

    // The same bytes parse from memory.
    QCOMPARE(PlistReader::parseDictionary(bytes)->size(), dict->size());
}

void TestPlist::rootKinds()
{
    FixtureHome home;
    const QString list = home.makeFileWithContent(
        QStringLiteral("list.plist"), AppTest::plistBytes(QVariantList{QStringLiteral("a"), true}, true));
    const auto any = PlistReader::readFile(list);
    QVERIFY(any.has_value());
    QCOMPARE(any->toList().size(), 2);
    QVERIFY(!PlistReader::readDictionary(list).has_value());

    const QString empty = home.makeFileWithContent(QStringLiteral("empty.plist"), AppTest::plistBytes(QVariantMap(), false));
    const auto dict = PlistReader::readDictionary(empty);
    QVERIFY(dict.has_value());
    QVERIFY(dict->isEmpty());
}

void TestPlist::refusesWhatIsNotAPropertyList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray valid = AppTest::plistBytes(sampleInfo(), true);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("just some words\n");
    QTest::newRow("html") << QByteArray("<html><body>hi</body></html>");
    QTest::newRow("truncated binary") << valid.left(valid.size() / 2);
    QTest::newRow("binary header only") << QByteArray("bplist00");
    QByteArray badTrailer = valid;
    badTrailer[badTrailer.size() - 1] = char(0x7f); // offset table beyond the file
    QTest::newRow("binary with a broken trailer") << badTrailer;
    QTest::newRow("reference out of range") << binaryPlist({arrayObject({5})});
}

void TestPlist::refusesWhatIsNotAPropertyList()
{
    QFETCH(QByteArray, bytes);
    FixtureHome home;
    const QString path = home.makeFileWithContent(QStringLiteral("bad.plist"), bytes);
    QVERIFY(!PlistReader::readFile(path).has_value());
    QVERIFY(!PlistReader::parse(bytes).has_value());
}

void TestPlist::sizeCap()
{
    FixtureHome home;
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
    QCOMPARE(dict->value(QStringLiteral("k")).toString().size(), PlistReader::maxFileSize - 200);

    // Over the cap: refused unread, even though it is a valid document.
    const QString big = home.makeFileWithContent(QStringLiteral("big.plist"), xmlWithString(PlistReader::maxFileSize));
    QVERIFY(QFileInfo(big).size() > PlistReader::maxFileSize);
    QVERIFY(!PlistReader::readFile(big).has_value());
    QVERIFY(!PlistReader::parse(xmlWithString(PlistReader::maxFileSize)).has_value());
}

void TestPlist::refusesSpecialFiles()
{
    FixtureHome home;
    // A FIFO in place of Info.plist must not hang the reader.
    const QString fifo = home.filePath(QStringLiteral("fifo.plist"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer t;
    t.start();
    QVERIFY(!PlistReader::readFile(fifo).has_value());
    QVERIFY(t.elapsed() < 2000);

    QVERIFY(!PlistReader::readFile(home.makeDir(QStringLiteral("folder.plist"))).has_value());
    QVERIFY(!PlistReader::readFile(home.filePath(QStringLiteral("missing.plist"))).has_value());
    QVERIFY(!PlistReader::readFile(QString()).has_value());

    // A link to a regular property list is followed.
    const QString target = home.makeFileWithContent(QStringLiteral("real.plist"), AppTest::plistBytes(sampleInfo(), false));
    const QString link = home.makeSymlink(target, QStringLiteral("link.plist"));
    QVERIFY(PlistReader::readDictionary(link).has_value());
}

void TestPlist::hostileBinaryDocuments()
{
    // Nesting far deeper than any real file: libplist alone would recurse
    // until the stack runs out.
    QList<QByteArray> deep;
    const int levels = 20000;
    for (int i = 0; i < levels; ++i)
        deep.append(arrayObject({i + 1}));
    deep.append(arrayObject({}));
    QVERIFY(!PlistReader::parse(binaryPlist(deep)).has_value());

    // Nesting within the limit is read.
    QList<QByteArray> shallow;
    for (int i = 0; i < 20; ++i)
        shallow.append(arrayObject({i + 1}));
    shallow.append(asciiObject("leaf"));
    auto v = PlistReader::parse(binaryPlist(shallow));
    QVERIFY(v.has_value());
    for (int i = 0; i < 20; ++i)
        v = v->toList().value(0);
    QCOMPARE(v->toString(), QStringLiteral("leaf"));

    // An array that holds itself.
    QVERIFY(!PlistReader::parse(binaryPlist({arrayObject({0})})).has_value());
    QVERIFY(!PlistReader::parse(binaryPlist({arrayObject({1}), arrayObject({0})})).has_value());

    // Shared references that double at every level (2^60 values from a few
    // hundred bytes) are refused at once instead of being expanded.
    QList<QByteArray> bomb;
    for (int i = 0; i < 60; ++i)
        bomb.append(arrayObject({i + 1, i + 1}));
    bomb.append(asciiObject("x"));
    QElapsedTimer t;
    t.start();
    QVERIFY(!PlistReader::parse(binaryPlist(bomb)).has_value());
    QVERIFY(t.elapsed() < 2000);

    // Modest sharing is fine: both references give the value.
    const auto shared = PlistReader::parse(binaryPlist({arrayObject({1, 1}), asciiObject("x")}));
    QVERIFY(shared.has_value());
    QCOMPARE(shared->toList(), (QVariantList{QStringLiteral("x"), QStringLiteral("x")}));
}

void TestPlist::deepXml()
{
    auto nested = [](int n) {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + QByteArray("<array>").repeated(n)
            + QByteArray("</array>").repeated(n) + QByteArray("</plist>");
    };
    QVERIFY(PlistReader::parse(nested(50)).has_value());
    QVERIFY(!PlistReader::parse(nested(200000)).has_value());
}

void TestPlist::bundleIdentifier()
{
    FixtureHome home;
    const QString apps = home.makeDir(QStringLiteral("Applications"));
    AppTest::BundleShape xml;
    xml.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Xml")}};
    AppTest::makeBundle(apps + QStringLiteral("/Xml.app"), xml);
    AppTest::BundleShape bin;
    bin.binary = true;
    bin.info = {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Bin")}};
    AppTest::makeBundle(apps + QStringLiteral("/Bin.app"), bin);
    AppTest::BundleShape wrongType;
    wrongType.info = {{QStringLiteral("CFBundleIdentifier"), qint64(7)}};
    AppTest::makeBundle(apps + QStringLiteral("/Wrong.app"), wrongType);
    AppTest::makeBundle(apps + QStringLiteral("/NoInfo.app"), AppTest::BundleShape());
    AppTest::writeFile(apps + QStringLiteral("/List.app/Contents/Info.plist"),
                       AppTest::plistBytes(QVariantList{QStringLiteral("com.example.List")}, false));

    QCOMPARE(PlistReader::bundleIdentifier(apps + QStringLiteral("/Xml.app")), std::optional<QString>(QStringLiteral("com.example.Xml")));
    QCOMPARE(PlistReader::bundleIdentifier(apps + QStringLiteral("/Bin.app/")), std::optional<QString>(QStringLiteral("com.example.Bin")));
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/Wrong.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/NoInfo.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/List.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(apps + QStringLiteral("/Missing.app")).has_value());
    QVERIFY(!PlistReader::bundleIdentifier(QString()).has_value());
}

QTEST_GUILESS_MAIN(TestPlist)
#include "tst_plist.moc"
