// Property lists built to exhaust the reader: whatever the file, reading
// it takes a bounded amount of memory (run under an address-space limit)
// and of time.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"

#include "platform/PlistReader.h"

#include <QtTest>

namespace {

QByteArray bigEndian(quint64 v, int size)
{
    QByteArray b;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        b += char((v >> shift) & 0xFF);
    return b;
}

// The offset table (offsetSize bytes each) and trailer after the objects.
QByteArray finish(QByteArray objects, const QList<quint64>& offsets, int offsetSize, int refSize, quint64 top = 0)
{
    const quint64 tableOffset = quint64(objects.size());
    for (quint64 off : offsets)
        objects += bigEndian(off, offsetSize);
    objects += QByteArray(6, '\0');
    objects += char(offsetSize);
    objects += char(refSize);
    objects += bigEndian(quint64(offsets.size()), 8) + bigEndian(top, 8) + bigEndian(tableOffset, 8);
    return objects;
}

// A chain of `levels` arrays whose reference lists overlap and all run to
// the end of the objects, so each claims almost as many references as the
// file has bytes; child 0 of array k is array k + 1.
QByteArray reserveBomb(int levels, qint64 target)
{
    const int count = 300; // objects: every byte is a valid 1-byte reference
    const qint64 objectsEnd = target - count * 4 - 32;
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (int k = 0; k < levels; ++k) {
        offsets.append(quint64(out.size()));
        const qint64 startRefs = out.size() + 10;
        out += char(0xAF);
        out += char(0x13);
        out += bigEndian(quint64(objectsEnd - startRefs), 8);
        out += char(k + 1 < levels ? k + 1 : 255);
    }
    out += QByteArray(objectsEnd - out.size(), char(0x09));
    while (offsets.size() < count)
        offsets.append(quint64(objectsEnd - 1));
    return finish(out, offsets, 4, 1);
}

// One array of n distinct booleans (3-byte references and offsets: 7
// bytes an object).
QByteArray manyObjects(qint64 n)
{
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size())};
    out += char(0xAF);
    out += char(0x12) + bigEndian(quint64(n), 4);
    for (qint64 i = 1; i <= n; ++i)
        out += bigEndian(quint64(i), 3);
    for (qint64 i = 1; i <= n; ++i) {
        offsets.append(quint64(out.size()));
        out += char(0x09);
    }
    return finish(out, offsets, 3, 3);
}

// One dictionary of as many distinct short keys as fit, every value the
// same boolean.
QByteArray manyKeys(qint64 target)
{
    const qint64 n = (target - 64) / 17;
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size()), 0};
    out += char(0xDF);
    out += char(0x12) + bigEndian(quint64(n), 4);
    for (qint64 i = 0; i < n; ++i)
        out += bigEndian(quint64(i + 2), 3);
    out += QByteArray(qsizetype(n), '\0').replace('\0', QByteArray("\x00\x00\x01", 3));
    offsets[1] = quint64(out.size());
    out += char(0x09);
    for (qint64 i = 0; i < n; ++i) {
        offsets.append(quint64(out.size()));
        out += char(0x57) + QByteArray::number(1000000 + i);
    }
    return finish(out, offsets, 3, 3);
}

// An XML list whose <dict> start tag carries n attributes.
QByteArray attributeBomb(int n)
{
    QByteArray attrs;
    attrs.reserve(n * 10);
    for (int i = 0; i < n; ++i)
        attrs += " a" + QByteArray::number(i) + "=\"\"";
    return "<?xml version=\"1.0\"?><plist><dict" + attrs
        + "><key>CFBundleIdentifier</key><string>x</string></dict></plist>";
}

// An XML dictionary of as many entries as fit in `target` bytes.
QByteArray xmlManyKeys(qint64 target)
{
    QByteArray out("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>");
    for (int i = 0; out.size() < target - 40; ++i)
        out += "<key>k" + QByteArray::number(i) + "</key><true/>";
    return out + "</dict></plist>";
}

// Reads the file in a child held to `extraBytes` of address space more
// than it starts with: "parsed", "refused", or empty when the child did
// not end by itself (killed, out of memory, over time).
QByteArray readLimited(const QString& path, qint64 extraBytes, int timeoutMs, qint64* elapsedMs = nullptr)
{
    const LimitedChild::Outcome o = LimitedChild::run(
        [&] { return QByteArray(PlistReader::readFile(path).has_value() ? "parsed" : "refused"); }, extraBytes,
        timeoutMs);
    if (elapsedMs)
        *elapsedMs = o.elapsedMs;
    return o.exited ? o.output : QByteArray();
}

// `bytes` saved at `relative` in a fresh fixture home, read as above.
QByteArray readSavedLimited(const QString& relative, const QByteArray& bytes, qint64 extraBytes, int timeoutMs,
                            qint64* elapsedMs = nullptr)
{
    FixtureHome home;
    return readLimited(home.makeFileWithContent(relative, bytes), extraBytes, timeoutMs, elapsedMs);
}

constexpr qint64 mib = 1024 * 1024;

} // namespace

class TestPlistBounds : public QObject {
    Q_OBJECT

private slots:
    void binaryMemoryStaysBounded_data();
    void binaryMemoryStaysBounded();
    void xmlTimeStaysBounded_data();
    void xmlTimeStaysBounded();
    void validListsStillRead();
};

void TestPlistBounds::binaryMemoryStaysBounded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    const qint64 full = PlistReader::maxFileSize - 4096;
    QTest::newRow("129 arrays claiming the whole file, 8 MiB") << reserveBomb(129, full) << QByteArray("refused");
    QTest::newRow("32 arrays claiming the whole file, 8 MiB") << reserveBomb(32, full) << QByteArray("refused");
    QTest::newRow("1.2 million distinct values in one array") << manyObjects((full - 64) / 7) << QByteArray("refused");
    QTest::newRow("a million distinct values in one array") << manyObjects(1000000) << QByteArray("parsed");
    QTest::newRow("490,000 distinct keys") << manyKeys(full) << QByteArray("refused");
}

// Under 100 MiB above the reader's start, whatever it makes of the file.
void TestPlistBounds::binaryMemoryStaysBounded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QVERIFY(bytes.size() <= PlistReader::maxFileSize);
    const QByteArray result = readSavedLimited(QStringLiteral("Applications/X.app/Contents/Info.plist"), bytes, 100 * mib, 60000);
    QVERIFY2(!result.isEmpty(), "the reader ran out of memory or time");
    QCOMPARE(result, expected);
}

void TestPlistBounds::xmlTimeStaysBounded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("160,000 attributes") << attributeBomb(160000) << QByteArray("refused");
    QTest::newRow("attributes to 8 MiB") << attributeBomb(650000) << QByteArray("refused");
    QTest::newRow("entries to 8 MiB") << xmlManyKeys(PlistReader::maxFileSize) << QByteArray("parsed");
}

// Read or refused in far less than the limit here (a second is the aim;
// the 160,000 attributes took a minute and a half when they were checked
// one against every other).
void TestPlistBounds::xmlTimeStaysBounded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QVERIFY(bytes.size() <= PlistReader::maxFileSize);
    qint64 elapsed = 0;
    const QByteArray result = readSavedLimited(QStringLiteral("Library/LaunchAgents/a.plist"), bytes, 512 * mib, 10000, &elapsed);
    QVERIFY2(!result.isEmpty(), qPrintable(QStringLiteral("not done after %1 ms").arg(elapsed)));
    QCOMPARE(result, expected);
}

// Attributes real lists carry are still read.
void TestPlistBounds::validListsStillRead()
{
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\"><dict><key a='>'>Label</key><string>x &gt; y</string>"
                           "<!-- <dict a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\"> --><key>v</key>"
                           "<string><![CDATA[<a b=\"1\" c=\"2\" d=\"3\" e=\"4\" f=\"5\">]]></string></dict></plist>";
    const auto dict = PlistReader::parseDictionary(doc);
    QVERIFY(dict.has_value());
    QCOMPARE(dict->value(QStringLiteral("Label")).toString(), QStringLiteral("x > y"));
    QCOMPARE(dict->value(QStringLiteral("v")).toString(), QStringLiteral("<a b=\"1\" c=\"2\" d=\"3\" e=\"4\" f=\"5\">"));
    // A big array of distinct values well within the limits.
    QVariantList many;
    QByteArray xml("<plist version=\"1.0\"><array>");
    for (int i = 0; i < 100000; ++i)
        xml += "<integer>" + QByteArray::number(i) + "</integer>";
    xml += "</array></plist>";
    const auto list = PlistReader::parse(xml);
    QVERIFY(list.has_value());
    QCOMPARE(list->toList().size(), 100000);
}

QTEST_GUILESS_MAIN(TestPlistBounds)
#include "tst_plist_bounds.moc"
