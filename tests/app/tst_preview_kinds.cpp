// What the preview shows a file as, told from its name and the bytes the
// preview read through the bounded reader, and never from the system's
// MIME database: a FIFO, a link to /dev/zero or a 4 GiB sparse file put
// in place of ~/.local/share/mime/mime.cache changes nothing. Those run in
// a fresh copy of this test program (the database is read once per
// process), held to a little memory and a few seconds.

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/components/PreviewContent.h"
#include "app/components/PreviewPanel.h"
#include "app/components/Theme.h"
#include "platform/DecodeHelper.h"
#include "platform/PdfPage.h"
#include "platform/PictureDecoder.h"
#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/PdfFixtures.h"
#include "support/Settle.h"

using namespace Sweep;

Q_DECLARE_METATYPE(Sweep::PreviewPanel::Kind)

namespace {

constexpr qint64 mib = 1024 * 1024;

// A PNG of the given size, in one colour.
QByteArray pngBytes(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x86, 0xDE));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter p(&writer);
    p.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 2), Qt::black);
    p.end();
    return bytes;
}

PreviewPanel::Kind kindShown(const QString& path)
{
    PreviewPanel panel;
    panel.showFile(QUrl::fromLocalFile(path));
    if (!SweepTest::waitFor([&] { return !panel.isLoading(); }))
        return PreviewPanel::Kind::None;
    return panel.kind();
}

// The copy of this program that previews one file and says what it shows.
int previewInChild(const QString& path)
{
    if (LimitedChild::limitsAddressSpace) {
        struct rlimit lim {};
        lim.rlim_cur = lim.rlim_max = rlim_t(LimitedChild::addressSpaceNow() + 256 * mib);
        if (::setrlimit(RLIMIT_AS, &lim) != 0)
            return 3;
    }
    std::printf("%d", int(kindShown(path)));
    return 0;
}

// What a copy of this program that previewed `path` said (killed when it
// has not finished within `limitMs`).
struct ChildPreview {
    bool started = false;
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output;
};

ChildPreview previewInAChild(const QString& path, int limitMs,
                             const QString& program = QCoreApplication::applicationFilePath())
{
    ChildPreview out;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SWEEP_TEST_PREVIEW_FILE"), path);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(program, {});
    out.started = child.waitForStarted();
    if (!out.started)
        return out;
    out.finished = child.waitForFinished(limitMs);
    if (!out.finished) {
        child.kill();
        child.waitForFinished();
    }
    out.status = child.exitStatus();
    out.exitCode = child.exitCode();
    out.output = child.readAllStandardOutput();
    return out;
}

// That the copy started, ended by itself (`unfinished` says what it means
// when it did not) and showed `kind`.
void verifyChildShowed(const ChildPreview& child, PreviewPanel::Kind kind,
                       const char* unfinished = "the preview did not finish")
{
    QVERIFY(child.started);
    QVERIFY2(child.finished, unfinished);
    QCOMPARE(child.status, QProcess::NormalExit);
    QCOMPARE(child.exitCode, 0);
    QCOMPARE(child.output, QByteArray::number(int(kind)));
}

constexpr QFile::Permissions runnableByOwner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A copy of this program in bin/ of `home`, away from the build that made
// it, as an installed one is; empty when it could not be made.
QString programAway(const FixtureHome& home)
{
    const QString program = home.makeDir(QStringLiteral("bin")) + QStringLiteral("/previewer");
    const bool made = QFile::copy(QCoreApplication::applicationFilePath(), program)
                      && QFile::setPermissions(program, runnableByOwner);
    return made ? program : QString();
}

// programAway() with a helper beside it that runs `script` in place of
// the real one; empty when either could not be made.
QString programAwayWithScriptHelper(const FixtureHome& home, const QByteArray& script)
{
    const QString program = programAway(home);
    if (program.isEmpty())
        return QString();
    const QString helper = home.makeFileWithContent(QStringLiteral("bin/sweepbarrow-decode"), "#!/bin/sh\n" + script);
    return QFile::setPermissions(helper, runnableByOwner) ? program : QString();
}

} // namespace

class TestPreviewKinds : public QObject {
    Q_OBJECT

private slots:
    void kindFromNameAndBytes_data();
    void kindFromNameAndBytes();
    void icnsShowsItsLargestEntry();
    void picturesComeBackPixelForPixel_data();
    void picturesComeBackPixelForPixel();
    void mimeCacheIsNeverOpened_data();
    void hugeSparseFileShowsNameAndSize_data();
    void hugeSparseFileShowsNameAndSize();
    void mimeCacheIsNeverOpened();
    void leavingThePreviewEndsThePdfHelper_data();
    void leavingThePreviewEndsThePdfHelper();
    void pdfPageWhateverTheStackLimit();
    void helperAnswerIsChecked_data();
    void helperAnswerIsChecked();
    void pictureAnswerIsChecked_data();
    void pictureAnswerIsChecked();
    void pdfHelperIsTheOneBesideTheProgram_data();
    void pdfHelperIsTheOneBesideTheProgram();
};

void TestPreviewKinds::kindFromNameAndBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<PreviewPanel::Kind>("kind");
    using K = PreviewPanel::Kind;
    const QByteArray gbk("\xc4\xe3\xba\xc3\xa3\xac\xca\xc0\xbd\xe7\n"); // "你好，世界" in GBK
    QTest::newRow("picture named as one") << QStringLiteral("photo.png") << pngBytes() << K::Image;
    QTest::newRow("picture without a suffix") << QStringLiteral("photo") << pngBytes() << K::Image;
    QTest::newRow("picture under another suffix") << QStringLiteral("photo.dat") << pngBytes() << K::Image;
    QTest::newRow("PDF named as one") << QStringLiteral("scan.pdf") << pdfBytes() << K::Pdf;
    QTest::newRow("PDF without a suffix") << QStringLiteral("scan") << pdfBytes() << K::Pdf;
    QTest::newRow("UTF-8 text without a suffix") << QStringLiteral("README")
                                                 << QStringLiteral("说明\nline two\n").toUtf8() << K::Text;
    QTest::newRow("GBK text named as text") << QStringLiteral("notes.txt") << gbk << K::Text;
    QTest::newRow("GBK bytes without a suffix") << QStringLiteral("notes") << gbk << K::Generic;
    QTest::newRow("XML is text, not a picture")
        << QStringLiteral("layout.xml") << QByteArray("<?xml version=\"1.0\"?>\n<!-- a -->\n<a><b/></a>\n") << K::Text;
    QTest::newRow("NUL bytes named as text") << QStringLiteral("data.txt") << QByteArray("ab\0cd", 5) << K::Generic;
    QTest::newRow("broken picture named as one") << QStringLiteral("broken.png")
                                                 << QByteArray("\x89PNG\r\n\x1a\nbroken", 14) << K::Generic;
    QTest::newRow("empty file") << QStringLiteral("empty.zip") << QByteArray() << K::Generic;
    QTest::newRow("empty file named as text") << QStringLiteral("empty.txt") << QByteArray() << K::Generic;
    QTest::newRow("text named as a picture") << QStringLiteral("fake.jpg") << QByteArray("just words\n") << K::Text;
    // The PDF reader cannot load it: text that holds the mark shows as text.
    QTest::newRow("text that holds the PDF mark") << QStringLiteral("notes.txt")
                                                  << QByteArray("A PDF starts with %PDF-1.7 and a line.\n") << K::Text;
}

void TestPreviewKinds::kindFromNameAndBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(PreviewPanel::Kind, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = home.makeFileWithContent(name, content);
    QCOMPARE(kindShown(path), kind);
}

// Of an .icns only the PNG entry that suits the panel is decoded: the
// largest, as none reaches the panel's 2400 pixels.
void TestPreviewKinds::icnsShowsItsLargestEntry()
{
    const auto bigEndian = [](quint32 v) { return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v); };
    const QByteArray small = pngBytes(256, 256);
    const QByteArray large = pngBytes(1024, 1024);
    const QByteArray entries = "ic08" + bigEndian(quint32(8 + small.size())) + small + "ic10"
        + bigEndian(quint32(8 + large.size())) + large;
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = home.makeFileWithContent(QStringLiteral("App.icns"), "icns" + bigEndian(quint32(8 + entries.size())) + entries);
    PreviewPanel panel;
    panel.showFile(QUrl::fromLocalFile(path));
    QVERIFY(SweepTest::waitFor([&] { return !panel.isLoading(); }));
    QCOMPARE(panel.kind(), PreviewPanel::Kind::Image);
    QCOMPARE(panel.shownImageSize(), QSize(1024, 1024));
}

void TestPreviewKinds::picturesComeBackPixelForPixel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Colours that vary, transparency, a palette, 16 bits a channel, a
    // photograph larger than the panel (scaled while decoding).
    QImage gradient(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + y) % 256));
    }
    const auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QImage photo(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    }
    QTest::newRow("PNG with transparency") << QStringLiteral("a.png") << encoded(gradient, "PNG");
    QTest::newRow("PNG of 16 bits a channel") << QStringLiteral("b.png")
                                             << encoded(gradient.convertToFormat(QImage::Format_RGBA64), "PNG");
    QTest::newRow("PNG of a palette") << QStringLiteral("c.png") << encoded(gradient.convertToFormat(QImage::Format_Indexed8), "PNG");
    QTest::newRow("JPEG") << QStringLiteral("d.jpg") << encoded(gradient.convertToFormat(QImage::Format_RGB32), "JPEG");
    QTest::newRow("grey JPEG") << QStringLiteral("e.jpg") << encoded(gradient.convertToFormat(QImage::Format_Grayscale8), "JPEG");
    QTest::newRow("photograph of 3000 x 2000") << QStringLiteral("f.jpg") << encoded(photo, "JPEG");
    QTest::newRow("SVG") << QStringLiteral("g.svg")
                         << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\">"
                                       "<circle cx=\"30\" cy=\"24\" r=\"20\" fill=\"#2E86DE\" opacity=\"0.5\"/></svg>");
}

// A picture decoded in the helper and handed back through its pipe shows
// what the decoder makes of it, pixel for pixel.
void TestPreviewKinds::picturesComeBackPixelForPixel()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QVERIFY(!content.isEmpty());
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = home.makeFileWithContent(name, content);
    const PreviewContent::Content shown = PreviewContent::read(path);
    QCOMPARE(shown.kind, PreviewContent::Kind::Image);
    const Platform::Pictures::Picture decoded = Platform::Pictures::decodeBytes(
        content, Platform::Pictures::formatHint(path), Platform::Pictures::previewCaps(PreviewContent::maxPictureSide));
    QCOMPARE(decoded.status, Platform::Pictures::Status::picture);
    QCOMPARE(shown.image.size(), decoded.image.size());
    QCOMPARE(shown.image.convertToFormat(QImage::Format_ARGB32), decoded.image.convertToFormat(QImage::Format_ARGB32));
}

void TestPreviewKinds::mimeCacheIsNeverOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("4 GiB sparse file") << QStringLiteral("sparse");
}

void TestPreviewKinds::mimeCacheIsNeverOpened()
{
    QFETCH(QString, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString cache = home.filePath(QStringLiteral(".local/share/mime/mime.cache"));
    home.makeDir(QStringLiteral(".local/share/mime"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(cache).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), cache));
    else
        QVERIFY(!home.makeSparseFile(QStringLiteral(".local/share/mime/mime.cache"), 4096 * mib).isEmpty());
    const QString text = home.makeFileWithContent(QStringLiteral("notes.txt"), "plain words\n");

    // A limit, not a wait: the child answers at once or never.
    verifyChildShowed(previewInAChild(text, 15000), PreviewPanel::Kind::Text, "the preview waited on the MIME cache");
}

// A 4 GiB sparse file named as a picture, a PDF or text holds nothing of
// that kind: the preview reads its first bytes and the decoders their
// headers, within little memory, and shows its name and size.
void TestPreviewKinds::hugeSparseFileShowsNameAndSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named as a PNG") << QStringLiteral("photo.png");
    QTest::newRow("named as a JPEG") << QStringLiteral("photo.jpg");
    QTest::newRow("named as an SVG") << QStringLiteral("drawing.svg");
    QTest::newRow("named as a PDF") << QStringLiteral("report.pdf");
    QTest::newRow("named as text") << QStringLiteral("notes.txt");
}

void TestPreviewKinds::hugeSparseFileShowsNameAndSize()
{
    QFETCH(QString, name);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = home.makeSparseFile(name, 4096 * mib);
    QVERIFY(!path.isEmpty());

    // A limit, not a wait: the child holds little memory and answers.
    verifyChildShowed(previewInAChild(path, 30000), PreviewPanel::Kind::Generic);
}

void TestPreviewKinds::leavingThePreviewEndsThePdfHelper_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("panel closed") << QStringLiteral("close");
    QTest::newRow("another file previewed") << QStringLiteral("another");
    QTest::newRow("panel gone") << QStringLiteral("delete");
}

// A PDF whose page never finishes is being rendered when the user leaves
// it: its helper is killed and waited for at once, long before its
// deadline, and a new file shows as usual.
void TestPreviewKinds::leavingThePreviewEndsThePdfHelper()
{
    QFETCH(QString, how);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pdf = home.makeFileWithContent(QStringLiteral("deep.pdf"), PdfFixtures::deepPageTreePdf(1100));
    const QString text = home.makeFileWithContent(QStringLiteral("notes.txt"), "plain words\n");
    std::atomic<pid_t> helper{0};
    Platform::DecodeHelper::setStartedHookForTesting([&helper](pid_t pid) { helper = pid; });
    auto panel = std::make_unique<PreviewPanel>();
    panel->show();
    panel->showFile(QUrl::fromLocalFile(pdf));
    const bool started = SweepTest::waitFor([&] { return helper != 0; });
    Platform::DecodeHelper::setStartedHookForTesting({});
    QVERIFY(started);

    if (how == QLatin1String("close"))
        panel->orderOut();
    else if (how == QLatin1String("another"))
        panel->showFile(QUrl::fromLocalFile(text));
    else
        panel.reset();
    // Gone (killed and waited for), well before the helper's deadline.
    const auto gone = [&] {
        errno = 0;
        return ::kill(helper, 0) != 0 && errno == ESRCH;
    };
    QVERIFY(QTest::qWaitFor(gone, Platform::PdfPage::deadlineMs / 2));
    if (how == QLatin1String("another")) {
        QVERIFY(SweepTest::waitFor([&] { return !panel->isLoading(); }));
        QCOMPARE(panel->kind(), PreviewPanel::Kind::Text);
    }
    QVERIFY(SweepTest::backgroundDone());
}

// A user whose stack limit is large (ulimit -s 262144): a thread takes
// that much address space by default, and the helper's limit leaves room
// for few. Its page comes back all the same, at once.
void TestPreviewKinds::pdfPageWhateverTheStackLimit()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString pdf = home.makeFileWithContent(QStringLiteral("scan.pdf"), pdfBytes());
    const int fd = ::open(QFile::encodeName(pdf).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct rlimit was {};
    QCOMPARE(::getrlimit(RLIMIT_STACK, &was), 0);
    const rlim_t large = 256 * mib;
    if (was.rlim_max != RLIM_INFINITY && was.rlim_max < large)
        QSKIP("the stack limit may not be raised here");
    struct rlimit raised = was;
    raised.rlim_cur = large;
    QCOMPARE(::setrlimit(RLIMIT_STACK, &raised), 0);
    const Platform::PdfPage::Rendered page = Platform::PdfPage::renderFirstPage(fd);
    ::setrlimit(RLIMIT_STACK, &was);
    ::close(fd);
    QCOMPARE(int(page.end), int(Platform::PdfPage::End::page));
    QCOMPARE(page.pages, 1);
    QVERIFY(!page.image.isNull());
}

void TestPreviewKinds::helperAnswerIsChecked_data()
{
    // What the helper's script does: printf's format, then its end.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<PreviewPanel::Kind>("kind");
    const QByteArray header10 = "printf 'SWPG\\012\\000\\000\\000\\012\\000\\000\\000\\001\\000\\000\\000'\n";
    const QByteArray pixels400 = "head -c 400 /dev/zero\n";
    using K = PreviewPanel::Kind;
    QTest::newRow("an honest page of 10 x 10") << header10 + pixels400 << K::Pdf;
    QTest::newRow("a page of 4294967295 x 4294967295")
        << QByteArray("printf 'SWPG\\377\\377\\377\\377\\377\\377\\377\\377\\001\\000\\000\\000'\n"
                      "head -c 4096 /dev/zero\n")
        << K::Generic;
    QTest::newRow("a page of 0 x 10")
        << QByteArray("printf 'SWPG\\000\\000\\000\\000\\012\\000\\000\\000\\001\\000\\000\\000'\n") << K::Generic;
    QTest::newRow("another mark")
        << QByteArray("printf 'PNG!\\012\\000\\000\\000\\012\\000\\000\\000\\001\\000\\000\\000'\n") + pixels400
        << K::Generic;
    QTest::newRow("more pixels than it declares") << header10 + "head -c 4000 /dev/zero\n" << K::Generic;
    QTest::newRow("fewer pixels than it declares") << header10 + "head -c 399 /dev/zero\n" << K::Generic;
    QTest::newRow("its page, then it stays") << header10 + pixels400 + "exec sleep 60\n" << K::Generic;
    QTest::newRow("stopped") << QByteArray("kill -STOP $$\n") << K::Generic;
}

// The page comes back from a helper through a pipe: whatever a helper
// writes there, the preview allocates no more than a page of at most
// 1200 x 1200 pixels, takes only a whole page, and a helper that does
// not end is killed at the deadline; each shows the generic page, and
// only an honest page shows.
void TestPreviewKinds::helperAnswerIsChecked()
{
    QFETCH(QByteArray, script);
    QFETCH(PreviewPanel::Kind, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString program = programAwayWithScriptHelper(home, script);
    QVERIFY(!program.isEmpty());
    const QString pdf = home.makeFileWithContent(QStringLiteral("scan.pdf"), pdfBytes());

    verifyChildShowed(previewInAChild(pdf, 3 * Platform::PdfPage::deadlineMs, program), kind);
}

void TestPreviewKinds::pictureAnswerIsChecked_data()
{
    // What the helper's script does with the picture: printf's format to
    // its output (the memory file the preview handed it), then its end.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<PreviewPanel::Kind>("kind");
    using K = PreviewPanel::Kind;
    // Status 0 (a picture), format 4 (RGB32), then the width and height.
    const QByteArray header10 = "printf 'SWPI\\000\\000\\000\\000\\004\\000\\000\\000\\012\\000\\000\\000\\012\\000\\000\\000'\n";
    QTest::newRow("an honest picture of 10 x 10") << header10 << K::Image;
    QTest::newRow("a picture of 4294967295 x 4294967295")
        << QByteArray("printf 'SWPI\\000\\000\\000\\000\\004\\000\\000\\000\\377\\377\\377\\377\\377\\377\\377\\377'\n")
        << K::Generic;
    QTest::newRow("a picture of a format it may not use")
        << QByteArray("printf 'SWPI\\000\\000\\000\\000\\003\\000\\000\\000\\012\\000\\000\\000\\012\\000\\000\\000'\n")
        << K::Generic;
    QTest::newRow("another mark") << QByteArray("printf 'PNG!\\000\\000\\000\\000\\004\\000\\000\\000\\012\\000\\000\\000\\012\\000\\000\\000'\n")
                                  << K::Generic;
    QTest::newRow("the picture, then it ends badly") << header10 + "exit 5\n" << K::Generic;
    QTest::newRow("nothing") << QByteArray("exit 0\n") << K::Generic;
    QTest::newRow("stopped") << QByteArray("kill -STOP $$\n") << K::Generic;
}

// The preview's picture comes back from a helper through a memory file
// the preview sized and sealed: whatever a helper writes there, only an
// honest answer of at most the panel's size in a format of 32 bits shows.
void TestPreviewKinds::pictureAnswerIsChecked()
{
    QFETCH(QByteArray, script);
    QFETCH(PreviewPanel::Kind, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString program = programAwayWithScriptHelper(home, script);
    QVERIFY(!program.isEmpty());
    const QString picture = home.makeFileWithContent(QStringLiteral("photo.png"), pngBytes());

    verifyChildShowed(previewInAChild(picture, 3 * Platform::PdfPage::deadlineMs, program), kind);
}

void TestPreviewKinds::pdfHelperIsTheOneBesideTheProgram_data()
{
    QTest::addColumn<QString>("beside");
    QTest::addColumn<PreviewPanel::Kind>("kind");
    QTest::newRow("the helper") << QStringLiteral("helper") << PreviewPanel::Kind::Pdf;
    QTest::newRow("no helper") << QString() << PreviewPanel::Kind::Generic;
    QTest::newRow("a helper that may not be run") << QStringLiteral("not executable") << PreviewPanel::Kind::Generic;
}

// A program away from the build that made it (installed, say) runs the
// PDF helper beside itself or none: never one at the path its build put
// one, which anybody may have made since. Without it the PDF shows as
// name and size, at once.
void TestPreviewKinds::pdfHelperIsTheOneBesideTheProgram()
{
    QFETCH(QString, beside);
    QFETCH(PreviewPanel::Kind, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString program = programAway(home);
    QVERIFY(!program.isEmpty());
    const QString built = Platform::DecodeHelper::helperPath();
    QVERIFY(!built.isEmpty());
    const QString helper = QFileInfo(program).path() + QStringLiteral("/sweepbarrow-decode");
    if (!beside.isEmpty()) {
        QVERIFY(QFile::copy(built, helper));
        QVERIFY(QFile::setPermissions(helper, beside == QLatin1String("helper")
                                                  ? runnableByOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner));
    }
    const QString pdf = home.makeFileWithContent(QStringLiteral("scan.pdf"), pdfBytes());

    verifyChildShowed(previewInAChild(pdf, 15000, program), kind);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("SWEEP_TEST_PREVIEW_FILE"))
        return previewInChild(qEnvironmentVariable("SWEEP_TEST_PREVIEW_FILE"));
    Theme::apply(app);
    TestPreviewKinds test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_preview_kinds.moc"
