// Property lists built to exhaust the reader: whatever the file, reading
// it takes a bounded amount of memory (the peak measured in a child, which
// also runs under an address-space limit) and of time (the child's
// time-out; the reader's own speed is measured in bench/), and what the
// values cost is charged at what the heap really gives out for them.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/PeakMemory.h"
#include "plist_bombs.h"

#include "platform/PlistFormats.h"
#include "platform/PlistReader.h"

#include <QtTest>

#include <malloc.h>
#include <sys/stat.h>

namespace {

using namespace PlistBombs;

constexpr qint64 mib = 1024 * 1024;

// Reads the file in a child and tells "parsed" or "refused" and how far
// the child's resident memory rose above where it stood before the read
// (freed memory handed back first, so none of it is reused unseen);
// empty when the child did not end by itself (killed, out of memory or
// address space, over time).
QByteArray readMeasured(const QString& path)
{
    const LimitedChild::Outcome o = LimitedChild::run(
        [&] {
            if (!PeakMemory::resetPeak())
                return QByteArray("no peak");
            const qint64 before = PeakMemory::statusFigure("VmRSS:");
            const bool parsed = PlistReader::readFile(path).has_value();
            const qint64 peak = PeakMemory::statusFigure("VmHWM:");
            return QByteArray(parsed ? "parsed " : "refused ") + QByteArray::number(peak - before);
        },
        256 * mib, 20000);
    return o.exited ? o.output : QByteArray();
}

// The heap in use by this process (all arenas and mapped blocks).
qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

class TestPlistBounds : public QObject {
    Q_OBJECT

private slots:
    void eightMiBStaysUnder100MiB_data();
    void eightMiBStaysUnder100MiB();
    void chargesWhatTheHeapGives_data();
    void chargesWhatTheHeapGives();
    void validListsStillRead();
    void specialFilesAsInfoPlist_data();
    void specialFilesAsInfoPlist();
};

void TestPlistBounds::eightMiBStaysUnder100MiB_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("verdict");
    const qint64 full = PlistReader::maxFileSize - 4096;
    const QByteArray parsed("parsed"), refused("refused");
    QTest::newRow("1,040,000 one-character strings") << manyStrings(1040000, 1) << refused;
    QTest::newRow("700,000 three-character strings in 7 MB") << manyStrings(700000, 3) << parsed;
    QTest::newRow("XML, 330,000 empty dictionaries") << xmlEmptyDicts(330000) << parsed;
    QTest::newRow("XML, an array of 1.2 million empty dictionaries")
        << "<plist><array>" + QByteArray("<dict/>").repeated(1190000) + "</array></plist>" << refused;
    QTest::newRow("XML, one string of 8 MiB")
        << "<plist><string>" + QByteArray(full, 'x') + "</string></plist>" << parsed;
    QTest::newRow("129 arrays claiming the whole file") << reserveBomb(129, full) << refused;
    QTest::newRow("32 arrays claiming the whole file") << reserveBomb(32, full) << refused;
    QTest::newRow("1.2 million distinct booleans in one array") << manyObjects((full - 64) / 7) << parsed;
    QTest::newRow("490,000 distinct keys") << manyKeys(full) << refused;
    QTest::newRow("XML, entries to 8 MiB") << xmlManyKeys(PlistReader::maxFileSize) << parsed;
    QTest::newRow("160,000 attributes") << attributeBomb(160000) << refused;
    QTest::newRow("attributes to 8 MiB") << attributeBomb(650000) << refused;
    QTest::newRow("nesting hidden by 200,000 comments") << commentHiddenNesting(200000) << refused;
    QTest::newRow("one 1 MiB string referred to 500,000 times") << sharedStringBomb(500000, 1024 * 1024) << refused;
    QTest::newRow("12 arrays of 130,000 references to one date")
        << sharedObjectBomb(12, 130000, dateObject(1.0)) << parsed;
    QTest::newRow("13 arrays of 130,000 references to one date")
        << sharedObjectBomb(13, 130000, dateObject(1.0)) << refused;
    QTest::newRow("550,000 distinct dates") << manyDates((full - 64) / 15) << parsed;
    QTest::newRow("1.5 million references 127 levels deep") << deepSharedBomb(127, 1500000) << parsed;
    QTest::newRow("XML, dates to 8 MiB without a zone") << xmlDates(full, false) << parsed;
    QDir corpus(QStringLiteral(SWEEP_PLIST_CORPUS));
    for (const QString& name : corpus.entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name)) {
        QFile f(corpus.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(QStringLiteral("corpus: ") + name)) << f.readAll() << QByteArray();
    }
}

// Any file up to the cap is read or refused with the reader's memory
// under 100 MiB at its peak (the file itself included).
void TestPlistBounds::eightMiBStaysUnder100MiB()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, verdict);
    QVERIFY(bytes.size() <= PlistReader::maxFileSize);
    FixtureHome home;
    const QString path = home.makeFileWithContent(QStringLiteral("Applications/X.app/Contents/Info.plist"), bytes);
    bytes.clear();
    const QByteArray result = readMeasured(path);
    QVERIFY2(!result.isEmpty(), "the reader ran out of memory or time");
    const QList<QByteArray> words = result.split(' ');
    QCOMPARE(words.size(), 2);
    if (!verdict.isEmpty())
        QCOMPARE(words.at(0), verdict);
    const qint64 peak = words.at(1).toLongLong();
    // The sanitizers' allocator keeps freed memory and shadows the rest.
    if (LimitedChild::limitsAddressSpace)
        QVERIFY2(peak < 100 * mib, qPrintable(QStringLiteral("peak %1 MiB").arg(double(peak) / mib, 0, 'f', 1)));
}

void TestPlistBounds::chargesWhatTheHeapGives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    auto xml = [](const QByteArray& item, int n) { return "<plist><array>" + item.repeated(n) + "</array></plist>"; };
    QTest::newRow("binary: one-character strings") << manyStrings(50000, 1);
    QTest::newRow("binary: 14-character strings") << manyStrings(50000, 14);
    QTest::newRow("binary: booleans") << manyObjects(50000);
    QTest::newRow("binary: distinct keys") << manyKeys(1000000);
    const QByteArray oneByteData = bytesOf({0x41, 0x7f});
    QTest::newRow("binary: dates") << manyDates(50000);
    QTest::newRow("binary: references to one date") << sharedObjectBomb(2, 25000, dateObject(1.0));
    QTest::newRow("binary: reals") << arrayOfDistinct(50000, [](qint64 i) { return realObject(double(i) / 3); });
    QTest::newRow("binary: references to one real") << sharedObjectBomb(2, 25000, realObject(0.5));
    QTest::newRow("binary: integers") << arrayOfDistinct(50000, [](qint64 i) { return bytesOf({0x10, int(i % 100)}); });
    QTest::newRow("binary: data") << arrayOfDistinct(50000, [&](qint64) { return oneByteData; });
    QTest::newRow("binary: references to one data") << sharedObjectBomb(2, 25000, oneByteData);
    QTest::newRow("binary: references to one 30-byte data")
        << sharedObjectBomb(2, 25000, bytesOf({0x4f, 0x10, 30}) + QByteArray(30, 'd'));
    QTest::newRow("binary: references to one string") << sharedObjectBomb(2, 25000, bytesOf({0x53}) + "abc");
    QTest::newRow("binary: references to one UTF-16 string")
        << sharedObjectBomb(2, 25000, bytesOf({0x62, 0x4e, 0x2d, 0x65, 0x87}));
    QTest::newRow("binary: references to one array")
        << sharedContainer(30000, bytesOf({0xA2, 2, 2}), {bytesOf({0x09})});
    QTest::newRow("binary: references to one dictionary")
        << sharedContainer(30000, bytesOf({0xD1, 2, 3}), {bytesOf({0x51}) + "k", dateObject(2.0)});
    QTest::newRow("binary: references to an array of dates")
        << sharedContainer(3000, bytesOf({0xAA}) + QByteArray(10, char(2)), {dateObject(3.0)});
    QTest::newRow("XML: dates") << xml("<date>2024-03-01T12:00:00Z</date>", 50000);
    QTest::newRow("XML: dates without a zone") << xml("<date>2024-03-01T12:00:00</date>", 50000);
    QTest::newRow("XML: dates in other forms") << xml("<date>2024-03-01 12:00:00.5+02:00</date>", 50000);
    QTest::newRow("XML: reals") << xml("<real>2.5</real>", 50000);
    QTest::newRow("XML: one-character strings") << xml("<string>a</string>", 50000);
    QTest::newRow("XML: 40-character strings") << xml("<string>" + QByteArray(40, 'a') + "</string>", 50000);
    QTest::newRow("XML: integers") << xml("<integer>7</integer>", 50000);
    QTest::newRow("XML: data") << xml("<data>AAEC</data>", 50000);
    QTest::newRow("XML: empty dictionaries under keys") << xmlEmptyDicts(50000);
    QTest::newRow("XML: one-entry dictionaries") << xml("<dict><key>a</key><true/></dict>", 50000);
    QTest::newRow("XML: one-element arrays") << xml("<array><true/></array>", 50000);
    QTest::newRow("XML: nested") << xml("<array><dict><key>k</key><array><string>v</string></array></dict></array>", 30000);
}

// What a document is charged covers the heap its values really take, and
// is not so far above it that real lists would be refused. Each document
// holds tens of thousands of values, so a value charged a few bytes short
// shows.
void TestPlistBounds::chargesWhatTheHeapGives()
{
    if (!LimitedChild::limitsAddressSpace)
        QSKIP("the sanitizers' allocator is not the one the charges describe");
    QFETCH(QByteArray, bytes);
    using namespace PlistReader::Formats;
    Budget budget(PlistReader::maxValueBytes);
    ::malloc_trim(0);
    const qint64 before = heapInUse();
    const std::optional<QVariant> value
        = bytes.startsWith("bplist00") ? parseBinary(bytes, budget) : parseXml(bytes, budget);
    const qint64 taken = heapInUse() - before;
    QVERIFY(value.has_value());
    const QString figures = QStringLiteral("heap %1, charged %2").arg(taken).arg(budget.spent());
    // A few blocks the reader keeps whatever the document are not charged.
    QVERIFY2(taken <= budget.spent() + 4096, qPrintable(figures));
    QVERIFY2(budget.spent() <= 3 * taken + 4096, qPrintable(figures));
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

void TestPlistBounds::specialFilesAsInfoPlist_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"fifo", "/dev/zero", "/dev/urandom", "sparse 4 GiB", "folder", "link loop", "cap + 1 byte"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A bundle's Info.plist replaced by something that is no list of a
// sane size gives no identifier, no name and no dictionary, at once and
// without taking memory (a child under a time and an address-space
// limit).
void TestPlistBounds::specialFilesAsInfoPlist()
{
    QFETCH(QString, kind);
    FixtureHome home;
    home.makeDir(QStringLiteral("Applications/Odd.app/Contents"));
    const QString bundle = home.filePath(QStringLiteral("Applications/Odd.app"));
    const QString info = bundle + QStringLiteral("/Contents/Info.plist");
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(info).constData(), 0600), 0);
    } else if (kind.startsWith(QLatin1Char('/'))) {
        QVERIFY(QFile::link(kind, info));
    } else if (kind == QLatin1String("sparse 4 GiB")) {
        home.makeSparseFile(QStringLiteral("Applications/Odd.app/Contents/Info.plist"), 4 * 1024 * mib);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(info));
    } else if (kind == QLatin1String("link loop")) {
        QVERIFY(QFile::link(info, info));
    } else {
        const QByteArray head("<plist><string>"), tail("</string></plist>");
        const qint64 text = PlistReader::maxFileSize + 1 - head.size() - tail.size();
        home.makeFileWithContent(QStringLiteral("Applications/Odd.app/Contents/Info.plist"),
                                 head + QByteArray(text, 'x') + tail);
        QCOMPARE(QFileInfo(info).size(), PlistReader::maxFileSize + 1);
    }
    const LimitedChild::Outcome o = LimitedChild::run(
        [&] {
            const bool any = PlistReader::bundleInfo(bundle).has_value()
                || PlistReader::bundleIdentifier(bundle).has_value() || PlistReader::readFile(info).has_value();
            return QByteArray(any ? "read" : "refused");
        },
        64 * mib, 20000);
    QVERIFY2(o.exited, "the reader blocked or ran out of memory");
    QCOMPARE(o.output, QByteArray("refused"));
}

QTEST_GUILESS_MAIN(TestPlistBounds)
#include "tst_plist_bounds.moc"
