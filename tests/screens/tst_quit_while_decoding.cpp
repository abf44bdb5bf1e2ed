// Quitting waits for the work it started: the window is closed while an
// application icon or a preview is being decoded on a worker, many times
// over, each in a child running the real window; every child ends
// normally (a job that outlived the application object would fault in
// Qt's image readers as they go). Quitting never waits on a PDF: closed
// while the helper renders a page that never finishes, the program ends
// the helper and is gone within a second.

#include "support/FixtureHome.h"
#include "support/PdfFixtures.h"
#include "support/PictureFixtures.h"

#include <QProcess>
#include <QtTest>

class TestQuitWhileDecoding : public QObject {
    Q_OBJECT

private slots:
    void closingWhileDecodingEnds_data();
    void closingWhileDecodingEnds();
};

void TestQuitWhileDecoding::closingWhileDecodingEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("installed applications") << QStringLiteral("apps");
    QTest::newRow("preview") << QStringLiteral("preview");
    QTest::newRow("preview of a PDF that never finishes") << QStringLiteral("pdf");
}

void TestQuitWhileDecoding::closingWhileDecodingEnds()
{
    QFETCH(QString, mode);
    FixtureHome home;
    QVERIFY(home.isValid());
    QImage image(1024, 1024, QImage::Format_ARGB32);
    image.fill(QColor(0x2E, 0x86, 0xDE, 0xC0));
    const QByteArray png = PictureFixtures::encoded(image, "PNG");
    for (int i = 0; i < 6; ++i)
        QVERIFY(!PictureFixtures::bundleWithIcon(home.filePath(QStringLiteral("Applications")), QStringLiteral("Viewer%1").arg(i),
                                                 QStringLiteral("icon.png"), png)
                     .isEmpty());
    const QString picture = mode == QLatin1String("pdf")
        ? home.makeFileWithContent(QStringLiteral("deep.pdf"), PdfFixtures::deepPageTreePdf(1100))
        : home.makeFileWithContent(QStringLiteral("photo.png"), png);

    const QString probe = qEnvironmentVariable("SWEEP_BUILD_DIR") + QStringLiteral("/tests/icon_quit_probe");
    constexpr int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(probe, {mode, picture});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(ended, qPrintable(QStringLiteral("round %1: quitting hung").arg(round)));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("round %1: the program died (signal %2)").arg(round).arg(child.exitCode())));
        QVERIFY2(child.exitCode() != 4, qPrintable(QStringLiteral("round %1: quitting waited on the PDF").arg(round)));
        QVERIFY2(child.exitCode() != 5, qPrintable(QStringLiteral("round %1: the PDF's helper outlived the quit").arg(round)));
        QCOMPARE(child.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestQuitWhileDecoding)
#include "tst_quit_while_decoding.moc"
