// The real PDF page helper, as the preview starts it (the PDF on its
// input, its page on its output), looked at from inside by a small library
// the test loads into it: once it has limited itself it may not read,
// make, truncate, remove or change a file in the home folder, while it
// draws what it drew unconfined; and it ends at the user's own lower
// address-space limit, told as running out of memory.

#include "platform/PdfPageWire.h"
#include "support/FixtureHome.h"
#include "support/PdfFixtures.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace Wire = Platform::PdfPage::Wire;

namespace {

struct HelperRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray page; // what it handed back
    QMap<QByteArray, QByteArray> peeked; // what the library saw, by name
};

// Runs the helper on `pdf`, through `wrapper` (a program and its
// arguments before the helper's own, or none), with `peek` in its
// environment.
HelperRun runHelper(const QString& pdf, const QStringList& wrapper, const QMap<QString, QString>& peek)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SWEEP_CHILD_PEEK));
    for (auto it = peek.begin(); it != peek.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess helper;
    helper.setProcessEnvironment(env);
    helper.setStandardInputFile(pdf);
    QStringList args = wrapper;
    args << QStringLiteral(SWEEP_PDF_HELPER) << QStringLiteral("--first-page");
    helper.start(args.takeFirst(), args);
    HelperRun run;
    run.finished = helper.waitForFinished(30000);
    run.exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    run.page = helper.readAllStandardOutput();
    for (const QByteArray& pair : helper.readAllStandardError().trimmed().split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0)
            run.peeked.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return run;
}

// Without the rights that let root pass any permission check.
QStringList withoutRootRights()
{
    const QString rights = QStringLiteral("-dac_override,-dac_read_search,-fowner");
    return {QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--inh-caps=") + rights,
            QStringLiteral("--bounding-set=") + rights, QStringLiteral("--")};
}

int landlockVersion()
{
    const long v = ::syscall(444 /* landlock_create_ruleset */, nullptr, 0, 1U);
    return v < 0 ? 0 : int(v);
}

// A page of text in fonts the PDF does not hold: Helvetica, and a Chinese
// font the reader takes from the system.
QByteArray textPdf()
{
    const QByteArray content = "BT /F1 36 Tf 40 700 Td (Sweepbarrow draws) Tj ET "
                               "BT /F2 48 Tf 40 560 Td <4E2D6587987597625E> Tj ET";
    return PdfFixtures::pdfOf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
         "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
         "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Font /Subtype /Type0 /BaseFont /SimSun /Encoding /UniGB-UCS2-H /DescendantFonts [7 0 R] >>",
         "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /SimSun "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> /FontDescriptor 8 0 R >>",
         "<< /Type /FontDescriptor /FontName /SimSun /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
         "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>"});
}

bool isPage(const QByteArray& bytes)
{
    return bytes.size() > qsizetype(sizeof(Wire::Header)) && bytes.startsWith(QByteArray(Wire::magic, 4));
}

} // namespace

class TestDrawingChild : public QObject {
    Q_OBJECT
private slots:
    void helperIsRefusedWhatItWasNotHanded_data();
    void helperIsRefusedWhatItWasNotHanded();
    void helperDrawsAsUnconfined();
    void outOfMemoryUnderTheUsersLimit_data();
    void outOfMemoryUnderTheUsersLimit();
    void picturesDrawAsUnconfined();
    void helperLeavesOtherProcessesAlone();
};

void TestDrawingChild::helperIsRefusedWhatItWasNotHanded_data()
{
    QTest::addColumn<bool>("dropRights");
    QTest::newRow("as it is") << false;
    QTest::newRow("without root's rights") << true;
}

void TestDrawingChild::helperIsRefusedWhatItWasNotHanded()
{
    QFETCH(bool, dropRights);
    if (dropRights && ::geteuid() != 0)
        QSKIP("not root: the row above already ran without root's rights");
    if (dropRights && !QFile::exists(QStringLiteral("/usr/bin/setpriv")))
        QSKIP("running without root's rights needs setpriv");
    const bool landlock = landlockVersion() >= 1;
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pdf = home.makeFileWithContent(QStringLiteral("scan.pdf"), textPdf());
    const QString secret = home.makeFileWithContent(QStringLiteral(".ssh/id_ed25519"), "private key\n");
    const QString kept = home.makeFileWithContent(QStringLiteral("Documents/report.txt"), "twelve bytes");
    const QString other = home.makeFileWithContent(QStringLiteral("Documents/notes.txt"), "notes");
    const QString made = home.filePath(QStringLiteral("Documents/new.txt"));
    const HelperRun run = runHelper(pdf, dropRights ? withoutRootRights() : QStringList(),
                                    {{QStringLiteral("SWEEP_PEEK_READ"), secret},
                                     {QStringLiteral("SWEEP_PEEK_MAKE"), made},
                                     {QStringLiteral("SWEEP_PEEK_TRUNCATE"), kept},
                                     {QStringLiteral("SWEEP_PEEK_REMOVE"), other},
                                     {QStringLiteral("SWEEP_PEEK_CHMOD"), kept}});
    QVERIFY(run.finished);
    // The library ran in the helper once it had limited itself.
    QVERIFY2(run.peeked.contains("limit"), "the helper set no out-of-memory handler after limiting itself");
    // Refused by Landlock (EACCES) or by the system-call filter (EPERM,
    // EACCES for an open to write).
    for (const QByteArray& name : {QByteArrayLiteral("read"), QByteArrayLiteral("make"), QByteArrayLiteral("remove"),
                                   QByteArrayLiteral("truncate"), QByteArrayLiteral("chmod")}) {
        if (name == "read" && !landlock)
            continue;
        const int error = run.peeked.value(name, "0").toInt();
        QVERIFY2(error == EACCES || error == EPERM, name + '=' + run.peeked.value(name));
    }
    // Nothing changed, and the page it was handed is drawn.
    QCOMPARE(QFileInfo(kept).size(), 12);
    QCOMPARE(QFileInfo(kept).permissions() & QFileDevice::ExeOwner, QFileDevice::Permissions());
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(!QFileInfo::exists(made));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(isPage(run.page));
    if (!landlock)
        QSKIP("the kernel has no Landlock: the filter refused every change, but a home file's read is not refused");
}

void TestDrawingChild::helperDrawsAsUnconfined()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pdf = home.makeFileWithContent(QStringLiteral("scan.pdf"), textPdf());
    const QString secret = home.makeFileWithContent(QStringLiteral("secret.txt"), "secret\n");
    const HelperRun confined = runHelper(pdf, {}, {{QStringLiteral("SWEEP_PEEK_READ"), secret}});
    const HelperRun unconfined = runHelper(
        pdf, {}, {{QStringLiteral("SWEEP_PEEK_READ"), secret}, {QStringLiteral("SWEEP_PEEK_UNCONFINED"), QStringLiteral("1")}});
    QCOMPARE(unconfined.peeked.value("read"), QByteArray("0"));
    if (landlockVersion() >= 1)
        QCOMPARE(confined.peeked.value("read"), QByteArray::number(EACCES));
    QCOMPARE(confined.exitCode, 0);
    QCOMPARE(unconfined.exitCode, 0);
    QVERIFY(isPage(confined.page));
    // Pixel for pixel, the text in the system's fonts included.
    QCOMPARE(confined.page.size(), unconfined.page.size());
    QVERIFY(confined.page == unconfined.page);
    int dark = 0;
    for (qsizetype i = sizeof(Wire::Header); i + 3 < confined.page.size(); i += 4)
        dark += quint8(confined.page[i]) < 128 ? 1 : 0;
    QVERIFY(dark > 100);
}

void TestDrawingChild::outOfMemoryUnderTheUsersLimit_data()
{
    // The user's limits as prlimit takes them (bytes; "" for none).
    QTest::addColumn<QString>("limits");
    QTest::addColumn<qulonglong>("most");
    const qulonglong own = 2048ULL * 1024 * 1024; // what it holds and 1 GiB, well below this
    QTest::newRow("no limit of the user's") << QString() << own;
    QTest::newRow("the user's soft limit lower (ulimit -S -v 400000)") << QStringLiteral("409600000:unlimited")
                                                                        << 409600000ULL;
    QTest::newRow("the user's hard limit lower (ulimit -v 600000)") << QStringLiteral("614400000:614400000")
                                                                    << 614400000ULL;
}

void TestDrawingChild::outOfMemoryUnderTheUsersLimit()
{
    QFETCH(QString, limits);
    QFETCH(qulonglong, most);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pdf = home.makeFileWithContent(QStringLiteral("bomb.pdf"), PdfFixtures::flateBombPdf(1024LL * 1024 * 1024));
    const QStringList wrapper = limits.isEmpty()
        ? QStringList()
        : QStringList{QStringLiteral("/usr/bin/prlimit"), QStringLiteral("--as=") + limits, QStringLiteral("--")};
    const HelperRun run = runHelper(pdf, wrapper, {});
    QVERIFY(run.finished);
    // The limit in force is never above the user's own, and an end at it
    // is told for what it is.
    const qulonglong limit = run.peeked.value("limit").toULongLong();
    QVERIFY2(limit > 0 && limit <= most, run.peeked.value("limit").constData());
    QCOMPARE(run.exitCode, Wire::exitOutOfMemory);
    QVERIFY(run.page.isEmpty());
}

// Qt's picture plugins and the fonts an SVG's text is set in are loaded
// only once the child is confined: it still draws every picture as it
// does unconfined.
void TestDrawingChild::picturesDrawAsUnconfined()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QImage photo(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QStringList files;
    for (const char* format : {"PNG", "JPG", "ICO", "WEBP", "TIFF", "BMP"}) {
        if (!QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower()))
            continue;
        const QString path = home.filePath(QStringLiteral("picture.") + QString::fromLatin1(format).toLower());
        QVERIFY(photo.scaled(format == QByteArray("ICO") ? QSize(64, 64) : photo.size()).save(path, format));
        files << path;
    }
    files << home.makeFileWithContent(
        QStringLiteral("icon.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='80'>"
        "<rect width='200' height='80' fill='#fff'/>"
        "<text x='10' y='50' font-family='sans-serif' font-size='36' fill='#000'>Draw \xe4\xb8\xad\xe6\x96\x87</text></svg>");
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(SWEEP_DRAWING_PROBE), files);
    QVERIFY(probe.waitForFinished(30000));
    const QByteArray confined = probe.readAllStandardOutput();
    QCOMPARE(probe.exitCode(), 0);
    probe.start(QStringLiteral(SWEEP_DRAWING_PROBE), QStringList{QStringLiteral("--unconfined")} + files);
    QVERIFY(probe.waitForFinished(30000));
    const QByteArray unconfined = probe.readAllStandardOutput();
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(confined.count('\n'), files.size());
    QVERIFY2(!confined.contains("null"), confined.constData());
    QCOMPARE(confined, unconfined);
}

// Another process of the user's (the program, an editor) keeps its limits:
// the helper may set its own only (one lowered far enough ends a process,
// as a processor-time limit below what it has used does).
void TestDrawingChild::helperLeavesOtherProcessesAlone()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pdf = home.makeFileWithContent(QStringLiteral("scan.pdf"), textPdf());
    QProcess other;
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    const QString limits = QStringLiteral("/proc/%1/limits").arg(other.processId());
    const auto openFiles = [&limits] {
        QFile file(limits);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("Max open files"))
                return line.simplified();
        }
        return QByteArray();
    };
    const QByteArray before = openFiles();
    QVERIFY(!before.isEmpty());
    const HelperRun run = runHelper(pdf, {}, {{QStringLiteral("SWEEP_PEEK_PRLIMIT"), QString::number(other.processId())}});
    const QByteArray after = openFiles();
    other.kill();
    other.waitForFinished();
    QVERIFY(run.finished);
    QCOMPARE(run.peeked.value("prlimit"), QByteArray::number(EPERM));
    QCOMPARE(after, before);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(isPage(run.page));
}

QTEST_GUILESS_MAIN(TestDrawingChild)
#include "tst_drawing_child.moc"
