// Previews: the controller with a fake panel, and the real floating panel.

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/components/PreviewButton.h"
#include "app/components/PreviewController.h"
#include "app/components/PreviewPanel.h"
#include "app/components/Theme.h"
#include "app/components/WrapAnywhereLabel.h"
#include "snapshot_util.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"
#include "platform/PlaceTexts.h"

using namespace Sweep;

namespace {

// Records what the controller asks of it; the test plays the user.
class FakePanel : public PreviewPanelInterface {
public:
    // Each method appends its name to calls, so the tests can compare the exact sequence of
    // requests the controller made.
    void setDataSource(PreviewPanelDataSource* s) override { source = s; calls << QStringLiteral("source"); }
    // visible is a plain field. A test can set it to false to play a user who closed the panel
    // without the controller knowing.
    bool isPanelVisible() const override { return visible; }
    void reloadData() override
    {
        calls << QStringLiteral("reload");
        // Like a real reload, this takes whatever item the data source now offers.
        shown = current();
    }
    void makeKeyAndOrderFront() override
    {
        calls << QStringLiteral("front");
        shown = current();
        // Both showing and reloading record the shown item, but only this call makes the panel
        // visible.
        visible = true;
    }
    void orderOut() override
    {
        calls << QStringLiteral("out");
        // Only the visibility changes. shown keeps the last item.
        visible = false;
    }
    std::optional<QUrl> current() const
    {
        // The data source's first item. It is empty when no source is set or when the source
        // reports zero items.
        return source && source->numberOfPreviewItems() > 0 ? source->previewItemAt(0) : std::nullopt;
    }

    PreviewPanelDataSource* source = nullptr;
    bool visible = false;
    std::optional<QUrl> shown;
    QStringList calls;
};

QImage testImage()
{
    // 320×200 is the size the image checks below expect as the decoded picture's size.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x86, 0xDE));
    QPainter p(&image);
    p.fillRect(QRect(40, 40, 120, 80), QColor(0xFF, 0xB3, 0x5C));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 140, 320, 40), Qt::AlignCenter, QStringLiteral("预览"));
    return image;
}

bool writeBytesAt(const QByteArray& native, const QByteArray& bytes)
{
    // O_EXCL makes the open fail if anything already exists at the path, so this helper never
    // overwrites. The path is used as raw bytes, with no text conversion.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as failure. A -1 error can never equal the size.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The descriptor is always closed. The result is true only if the write was complete and the
    // close succeeded.
    return ::close(fd) == 0 && written;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

private slots:
    // The theme is applied once, before any test, so the real panel in the pictures has its usual
    // look.
    void initTestCase() { Theme::apply(*qApp); }

    void cleanup()
    {
        // Back to the real panel for the next test.
        QuickLookPanelController::shared().setPanelProvider([]() -> PreviewPanelInterface* { return PreviewPanel::shared(); });
        // Runs after every test function. The shared controller is pointed back at the real panel,
        // so it no longer holds a provider that returns a test's FakePanel, which lives on that
        // test's stack.
        if (PreviewPanel::shared())
            PreviewPanel::shared()->orderOut();
    }

    void urlForPath()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString file = home.makeFile(QStringLiteral("a b/文件.txt"), 3);
        const QString folder = home.makeDir(QStringLiteral("folder"));
        // A link whose target does not exist.
        const QString dangling = home.makeSymlink(home.filePath(QStringLiteral("gone")), QStringLiteral("dangling"));
        // The URL is made without a look at the file (it is made on the GUI
        // thread): what is there is the panel's worker's to find.
        const QString missing = home.filePath(QStringLiteral("missing.txt"));
        // Every path gives the plain file URL, whether it is a file, a folder, missing, or a
        // dangling link.
        for (const QString& path : {file, folder, missing, dangling})
            QCOMPARE(QuickLookPreview::url(path), std::optional<QUrl>(QUrl::fromLocalFile(path)));
        // Only an empty path gives no URL.
        QVERIFY(!QuickLookPreview::url(QString()).has_value());
    }

    void controllerWithFakePanel()
    {
        FakePanel fake;
        // Counts the calls to the provider, to show that clearing a preview that was never shown
        // does not even ask for a panel.
        int asked = 0;
        auto& controller = QuickLookPanelController::shared();
        controller.setPanelProvider([&]() -> PreviewPanelInterface* { ++asked; return &fake; });
        const QUrl a = QUrl::fromLocalFile(QStringLiteral("/x/a.png"));
        const QUrl b = QUrl::fromLocalFile(QStringLiteral("/x/b.pdf"));

        // None at start: nothing to order out yet, no panel asked for.
        controller.update(std::nullopt);
        QCOMPARE(asked, 0);
        QVERIFY(fake.calls.isEmpty());

        // Open: hidden panel comes to the front with the file.
        controller.update(a);
        // The panel was hidden, so it is given the source and brought to the front.
        QCOMPARE(fake.calls, QStringList({QStringLiteral("source"), QStringLiteral("front")}));
        QVERIFY(fake.visible);
        QCOMPARE(fake.shown, std::optional<QUrl>(a));

        // Another file while visible: reload, stays visible.
        fake.calls.clear();
        controller.update(b);
        // The panel is visible, so it is only reloaded after the source is set again.
        QCOMPARE(fake.calls, QStringList({QStringLiteral("source"), QStringLiteral("reload")}));
        QCOMPARE(fake.shown, std::optional<QUrl>(b));

        // No URL: ordered out; a URL again brings it back.
        fake.calls.clear();
        controller.update(std::nullopt);
        // Clearing a visible panel only orders it out, with no source call. Afterwards the
        // controller offers zero items.
        QCOMPARE(fake.calls, QStringList({QStringLiteral("out")}));
        QVERIFY(!fake.visible);
        QCOMPARE(controller.numberOfPreviewItems(), 0);
        controller.update(b);
        QVERIFY(fake.visible);
        QCOMPARE(fake.shown, std::optional<QUrl>(b));

        // The user closes the panel; pressing preview for the same file
        // opens it again.
        fake.visible = false;
        fake.calls.clear();
        controller.update(b);
        QCOMPARE(fake.calls, QStringList({QStringLiteral("source"), QStringLiteral("front")}));
        QVERIFY(fake.visible);
        QCOMPARE(fake.shown, std::optional<QUrl>(b));

        // At most one item, whatever index is asked.
        QCOMPARE(controller.numberOfPreviewItems(), 1);
        // The index is not looked at: both 5 and -1 give the single current item.
        QCOMPARE(controller.previewItemAt(5), std::optional<QUrl>(b));
        QCOMPARE(controller.previewItemAt(-1), std::optional<QUrl>(b));
    }

    void hostSendsEmptyStartAndEveryPress()
    {
        FakePanel fake;
        auto& controller = QuickLookPanelController::shared();
        controller.setPanelProvider([&]() -> PreviewPanelInterface* { return &fake; });
        FixtureHome home;
        const QString file = home.makeFile(QStringLiteral("movie.mov"), 10);

        // An earlier screen left the panel open.
        controller.update(QUrl::fromLocalFile(file));
        QVERIFY(fake.visible);
        // A new screen starts with an empty state: the panel goes out.
        QuickLookPanelHost host;
        QVERIFY(!fake.visible);
        QVERIFY(!host.url().has_value());

        host.previewPath(file);
        QVERIFY(fake.visible);
        fake.visible = false;   // closed by the user
        // The host passes on every press, not only changes of path. So pressing the same row again
        // after a close reopens the panel.
        host.previewPath(file); // same row again
        QVERIFY(fake.visible);
        // A path that vanished is shown as such by the panel (its worker
        // finds it gone); the screen's empty state orders the panel out.
        const QString deleted = home.filePath(QStringLiteral("deleted.mov"));
        host.previewPath(deleted);
        // The host builds the URL without looking at the disk, so a deleted path is still sent on.
        QCOMPARE(host.url(), std::optional<QUrl>(QUrl::fromLocalFile(deleted)));
        QVERIFY(fake.visible);
        host.setUrl(std::nullopt);
        QVERIFY(!fake.visible);
    }

    void noPanelAvailable()
    {
        auto& controller = QuickLookPanelController::shared();
        controller.setPanelProvider([]() -> PreviewPanelInterface* { return nullptr; });
        // With no panel available, both updates must return without effect. The controller then
        // reports zero items.
        controller.update(QUrl::fromLocalFile(QStringLiteral("/x/a.png")));
        controller.update(std::nullopt);
        QCOMPARE(controller.numberOfPreviewItems(), 0);
    }

    void realPanelShowsFiles()
    {
        FixtureHome home;
        const QString png = home.filePath(QStringLiteral("图片/照片 1.png"));
        // The folder is made before the save, because QImage::save does not create missing
        // folders.
        home.makeDir(QStringLiteral("图片"));
        QVERIFY(testImage().save(png));
        // Markup and an ampersand that must come back verbatim, as checked below. The text is
        // shown as plain text, not rich text.
        const QString text = home.makeFileWithContent(QStringLiteral("说明.txt"),
                                                      QStringLiteral("第一行 <b>不是粗体</b> & 原样\n第二行\n").toUtf8());
        // textLimit + 5000 bytes of 'a', with a newline at every 81st byte (indexes 80, 161, …),
        // so the lines are 80 characters long.
        QByteArray big(PreviewPanel::textLimit + 5000, 'a');
        for (int i = 80; i < big.size(); i += 81)
            big[i] = '\n';
        const QString bigText = home.makeFileWithContent(QStringLiteral("big.log"), big);
        QByteArray binary(4096, '\0');
        // The first byte is 0x7f and the other 4095 are zero. The panel must show it as a generic
        // file of 4096 / 1024 = "4.00 KB".
        binary[0] = char(0x7f);
        const QString bin = home.makeFileWithContent(QStringLiteral("data.bin"), binary);
        const QString pdf = home.filePath(QStringLiteral("report.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A5));
            QPainter p(&writer);
            p.setFont(QFont(Theme::sansFamily(), 28));
            p.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter, QStringLiteral("第一页 PDF"));
            p.fillRect(QRect(writer.width() / 4, writer.height() / 2, writer.width() / 2, writer.height() / 5),
                       QColor(0xFF, 0x7A, 0x3D));
            writer.newPage();
            p.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QStringLiteral("第二页"));
        }

        PreviewPanel panel;
        panel.resize(640, 520);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        panel.showFile(QUrl::fromLocalFile(png));

        // Every load ends on a worker, so each check waits until loading stops, for at most
        // SweepTest::patience.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Image);
        // The picture is shown at its own size, and the info text states it.
        QCOMPARE(panel.shownImageSize(), QSize(320, 200));
        QVERIFY(panel.infoText().contains(QStringLiteral("320 × 200")));
        Snapshot::save(&panel, QStringLiteral("preview_image"));

        panel.showFile(QUrl::fromLocalFile(text));

        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Text);
        QCOMPARE(panel.shownText(), QStringLiteral("第一行 <b>不是粗体</b> & 原样\n第二行\n"));
        Snapshot::save(&panel, QStringLiteral("preview_text"));

        const QString svg = home.makeFileWithContent(QStringLiteral("logo.svg"),
            QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                       "<rect width=\"40\" height=\"30\" fill=\"#FF7A3D\"/></svg>"));
        panel.showFile(QUrl::fromLocalFile(svg));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        // An SVG is handled as an image too.
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Image);

        panel.showFile(QUrl::fromLocalFile(bigText));

        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Text);
        // The text is cut to exactly textLimit characters. The file is 5000 bytes longer than
        // that.
        QCOMPARE(panel.shownText().size(), PreviewPanel::textLimit);
        QVERIFY(panel.infoText().contains(QStringLiteral("64 KB")));

        panel.showFile(QUrl::fromLocalFile(pdf));

        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Pdf);
        QVERIFY(panel.infoText().contains(QStringLiteral("共 2 页")));
        // The page is A5 portrait, so the rendered page is taller than it is wide.
        QVERIFY(panel.shownImageSize().height() > panel.shownImageSize().width());
        Snapshot::save(&panel, QStringLiteral("preview_pdf"));

        panel.showFile(QUrl::fromLocalFile(bin));

        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Generic);
        QCOMPARE(panel.infoText(), QStringLiteral("4.00 KB"));
        Snapshot::save(&panel, QStringLiteral("preview_generic"));

        // An empty file shows its icon, name and size, not an empty text.
        const QString empty = home.makeFileWithContent(QStringLiteral("empty.zip"), QByteArray());
        panel.showFile(QUrl::fromLocalFile(empty));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Generic);
        // Zero bytes give a generic view and "0 B", never an empty text view.
        QCOMPARE(panel.infoText(), QStringLiteral("0 B"));
        Snapshot::save(&panel, QStringLiteral("preview_empty"));

        // A folder, and a path where nothing is (also a link whose target
        // is gone), are found on the worker too.
        panel.showFile(QUrl::fromLocalFile(home.filePath(QStringLiteral("图片"))));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Generic);
        QCOMPARE(panel.infoText(), QStringLiteral("文件夹"));
        // A folder gets an info text and no reason text. A missing path, below, gets the reverse.
        QCOMPARE(panel.reasonText(), QString());
        const QString dangling = home.makeSymlink(home.filePath(QStringLiteral("gone.pdf")), QStringLiteral("dangling.pdf"));
        for (const QString& gone : {home.filePath(QStringLiteral("missing.png")), dangling}) {
            panel.showFile(QUrl::fromLocalFile(gone));
            QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
            QCOMPARE(panel.kind(), PreviewPanel::Kind::Generic);
            QCOMPARE(panel.reasonText(), QStringLiteral("文件已不存在"));
            QCOMPARE(panel.infoText(), QString());
        }
        Snapshot::save(&panel, QStringLiteral("preview_gone"));

        panel.showFile(std::nullopt);
        // Clearing takes effect at once, with no wait for a worker.
        QCOMPARE(panel.kind(), PreviewPanel::Kind::None);

        // Reading and decoding happen away from the GUI thread: the call
        // returns with the name shown and the contents still to come; a
        // file asked for later replaces one still being read.
        QSignalSpy shown(&panel, &PreviewPanel::shown);
        panel.showFile(QUrl::fromLocalFile(pdf));
        // The call returns while loading, with no kind set yet.
        QVERIFY(panel.isLoading());
        QCOMPARE(panel.kind(), PreviewPanel::Kind::None);
        panel.showFile(QUrl::fromLocalFile(png));
        // The path of the newer request is shown at once, before any content has arrived.
        QCOMPARE(panel.shownPath(), png);
        QVERIFY(shown.wait(SweepTest::patience));
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Image);
        QCOMPARE(panel.shownImageSize(), QSize(320, 200));
        // The abandoned read has finished too and its result was handed
        // back (and dropped).
        QVERIFY(QThreadPool::globalInstance()->waitForDone(SweepTest::patience));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Still one signal and still an image: the late PDF result was dropped, not shown over the
        // newer file.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(panel.kind(), PreviewPanel::Kind::Image);
    }

    // A FIFO or a link to a device in place of a listed file is never
    // opened for reading: the preview finishes and shows name and kind only.
    void specialFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fifo");
        // A FIFO is used because opening one for reading blocks until a writer appears. A link to
        // /dev/zero is used because reading it never ends. The suffixes would otherwise pick the
        // image, PDF or text reader.
        QTest::newRow("fifo named as an image") << QStringLiteral("photo.png") << true;
        QTest::newRow("fifo named as a PDF") << QStringLiteral("report.pdf") << true;
        QTest::newRow("fifo named as text") << QStringLiteral("notes.txt") << true;
        QTest::newRow("link to /dev/zero named as an image") << QStringLiteral("zero.png") << false;
        QTest::newRow("link to /dev/zero named as a PDF") << QStringLiteral("zero.pdf") << false;
    }
    void specialFilesAreNotRead()
    {
        QFETCH(QString, name);
        QFETCH(bool, fifo);
        FixtureHome home;
        const QString path = home.filePath(name);
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

        PreviewPanel panel;
        panel.resize(640, 520);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.showFile(QUrl::fromLocalFile(path));
        // Loading must finish at all. A reader stuck on the FIFO or on /dev/zero would make this
        // time out.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QVERIFY(panel.kind() != PreviewPanel::Kind::Image && panel.kind() != PreviewPanel::Kind::Pdf);
        QVERIFY(panel.kind() != PreviewPanel::Kind::Text);
        // A worker still blocked on the special file would make this wait fail.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(SweepTest::patience));
    }

    void longNameShowsWholeOrCut_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("image view") << true;
        QTest::newRow("generic view") << false;
    }

    // A 194-character name without a blank: the title is one line cut in
    // the middle with "…" (the whole path in its tooltip); the generic view
    // wraps the name onto whole lines that all lie inside the window.
    void longNameShowsWholeOrCut()
    {
        QFETCH(bool, image);
        FixtureHome home;
        const QString suffix = image ? QStringLiteral(".png") : QStringLiteral(".bin");
        // 9 characters of "exported_", plus 194 − 9 − 4 = 181 'w's, plus a 4-character suffix,
        // gives 194.
        const QString name = QStringLiteral("exported_") + QString(194 - 9 - suffix.size(), QLatin1Char('w')) + suffix;
        QCOMPARE(name.size(), 194);
        const QString path = home.filePath(name);
        if (image)
            QVERIFY(testImage().save(path));
        else
            home.makeFileWithContent(name, QByteArray(4096, '\0'));

        PreviewPanel panel;
        panel.resize(640, 520);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.showFile(QUrl::fromLocalFile(path));
        QVERIFY(SweepTest::waitFor([&] { return !panel.isLoading(); }));
        QCOMPARE(panel.kind(), image ? PreviewPanel::Kind::Image : PreviewPanel::Kind::Generic);
        // Sizes are final only after the layout has settled, and the width checks below depend on
        // that.
        QVERIFY(SweepTest::settleLayout(&panel));

        WrapAnywhereLabel* title = panel.titleLabel();
        const QStringList titleLines = title->shownLines();
        QCOMPARE(titleLines.size(), 1);
        QVERIFY2(titleLines.first().contains(QChar(0x2026)), qPrintable(titleLines.first()));
        // The cut falls in the middle: the title keeps the suffix and includes U+2026, the
        // ellipsis checked above, yet still fits the label's width and the panel.
        QVERIFY(titleLines.first().endsWith(suffix));
        QVERIFY(title->fontMetrics().horizontalAdvance(titleLines.first()) <= title->width());
        QVERIFY(title->mapTo(&panel, QPoint(title->width(), 0)).x() <= panel.width());
        QVERIFY(title->toolTip().contains(path));

        if (!image) {
            WrapAnywhereLabel* shown = panel.genericNameLabel();
            const QStringList lines = shown->shownLines();
            QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('|'))));
            // Joining the wrapped lines gives back the exact name, so no character is lost or
            // added at the breaks.
            QCOMPARE(lines.join(QString()), name);
            QVERIFY(!shown->isCut());
            // The label is at least as tall as its wrapped text needs at its width, so no line is
            // clipped.
            QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
            for (const QString& line : lines)
                QVERIFY(shown->fontMetrics().horizontalAdvance(line) <= shown->width());
            const QRect inPanel(shown->mapTo(&panel, QPoint(0, 0)), shown->size());
            QVERIFY(panel.rect().contains(inPanel));
        }
        Snapshot::save(&panel, image ? QStringLiteral("preview_long_name_image") : QStringLiteral("preview_long_name_generic"));
    }

    // An entry whose name is not UTF-8 is previewed by its own bytes: its
    // contents and its size, never those of the entry whose name reads the
    // same once the bytes that are not text are replaced.
    void nameNotUtf8ShowsThatEntry_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("kind");
        // The kind is stored and compared as an int.
        QTest::newRow("picture") << QStringLiteral(".png") << int(PreviewPanel::Kind::Image);
        QTest::newRow("PDF") << QStringLiteral(".pdf") << int(PreviewPanel::Kind::Pdf);
        QTest::newRow("text") << QStringLiteral(".txt") << int(PreviewPanel::Kind::Text);
        QTest::newRow("other") << QStringLiteral(".bin") << int(PreviewPanel::Kind::Generic);
    }
    void nameNotUtf8ShowsThatEntry()
    {
        QFETCH(QString, suffix);
        QFETCH(int, kind);
        FixtureHome home;
        QByteArray contents;
        // The contents are built in memory and then written under the raw name in one go.
        QBuffer buffer(&contents);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        if (suffix == QStringLiteral(".png")) {
            QVERIFY(testImage().save(&buffer, "PNG"));
        } else if (suffix == QStringLiteral(".pdf")) {
            // The writer and painter end with this block, which finishes the PDF into the buffer
            // before buffer.close().
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A6));
            QPainter p(&writer);
            p.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 2), Qt::black);
        } else if (suffix == QStringLiteral(".txt")) {
            // Valid UTF-8 text, 13 bytes × 40 = 520 bytes.
            contents = QByteArray("caf\xc3\xa9 au lait\n").repeated(40);
        } else {
            contents = QByteArray(3000, '\0');
        }
        buffer.close();
        // A lone byte 0xE9 is not valid UTF-8, so this name cannot be turned into text and back
        // unchanged.
        const QByteArray raw = Platform::pathBytes(home.path()) + "/caf\xe9 menu" + suffix.toUtf8();
        QVERIFY(writeBytesAt(raw, contents));
        // The QString that stands for the raw name. The panel must be given this and must reach
        // the raw bytes from it.
        const QString path = Platform::pathFromBytes(raw);
        // What a reader of the text as UTF-8 would open instead.
        const QByteArray lookAlike = path.toUtf8();
        QVERIFY(lookAlike != raw);
        // Different contents, 11 bytes. If the panel opened the wrong entry, the size, kind or
        // text checks would show it.
        QVERIFY(writeBytesAt(lookAlike, QByteArray("look-alike\n")));

        PreviewPanel panel;
        panel.resize(640, 520);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The URL comes from fileUrlOf, so the raw bytes stay attached to the request.
        panel.showFile(Platform::fileUrlOf(path));
        QCOMPARE(panel.shownPath(), path);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
        QCOMPARE(int(panel.kind()), kind);
        // The size must be that of the raw entry's contents, not of the look-alike's 11 bytes.
        QVERIFY2(panel.infoText().endsWith(NumberText::humanSize(contents.size())), qPrintable(panel.infoText()));
        if (kind == int(PreviewPanel::Kind::Text))
            QCOMPARE(panel.shownText(), QString::fromUtf8(contents));
        if (kind == int(PreviewPanel::Kind::Image))
            QCOMPARE(panel.shownImageSize(), QSize(320, 200));
    }

    void realPanelThroughController()
    {
        FixtureHome home;
        const QString png = home.filePath(QStringLiteral("shot.png"));
        QVERIFY(testImage().save(png));
        PreviewPanel* panel = PreviewPanel::shared();
        QVERIFY(panel);
        // shared() returns the same panel every time it is called.
        QCOMPARE(PreviewPanel::shared(), panel);

        // A row's eye button asks for the preview.
        QuickLookPanelHost host;
        auto* button = new PreviewButton([&] { host.previewPath(png); });
        // The tooltip is the placeText rewrite of a macOS phrase, so the button shows whatever
        // that table makes of it.
        QCOMPARE(button->toolTip(), Platform::placeText(QStringLiteral("QuickLook 大图预览（图片/视频/PDF/文档）")));
        QWidget* w = Snapshot::host(button, 80);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), SweepTest::patience);
        QTRY_COMPARE_WITH_TIMEOUT(panel->kind(), PreviewPanel::Kind::Image, SweepTest::patience);
        QCOMPARE(panel->shownPath(), png);

        // Escape closes it; the same row's button opens it again.
        QTest::keyClick(panel, Qt::Key_Escape);
        // Escape hides the panel at once, with no wait.
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), SweepTest::patience);
        QCOMPARE(panel->shownPath(), png);

        // A double click on a row (blank part included) previews too.
        auto* row = new QWidget();
        row->setFixedSize(300, 40);
        auto* inner = new QWidget(row);
        inner->setGeometry(0, 0, 100, 40);
        int doubles = 0;
        QuickLookActions::onDoubleClick(row, [&] { ++doubles; });
        QWidget* rw = Snapshot::host(row, 340);
        QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(250, 20));
        QTest::mouseDClick(inner, Qt::LeftButton, {}, QPoint(20, 20));
        // One double click on the blank part and one on the child both reach the handler, so
        // double clicks on children count too.
        QCOMPARE(doubles, 2);
        rw->close();
        w->close();
    }
};

// Creates the application object that qApp refers to in initTestCase, then runs the test slots.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
