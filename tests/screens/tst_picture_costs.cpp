// A picture costs what it really holds: each row is one file in a user's
// reach that claims less than it costs (or shows nothing), judged by what
// the application rows and the preview make of it. An icon refused for its
// cost or blank shows the letter tile; the preview shows such a picture as
// the generic page (icon, name, size), and so an empty file. The theme row
// is an index inheriting many themes of many folders: the icon in hicolor
// is still found, visiting no more folders than one lookup may.

#include "support/FixtureHome.h"
#include "support/PictureFixtures.h"
#include "support/Settle.h"

#include "app/components/PreviewPanel.h"
#include "platform/IconThemes.h"
#include "model/NumberText.h"
#include "screens/apps/AppIcons.h"

#include <QtTest>

#include <thread>

using namespace Sweep;
using namespace PictureFixtures;

Q_DECLARE_METATYPE(Sweep::PreviewPanel::Kind)

namespace {

constexpr int shown = 26; // drawn at twice the size

} // namespace

class TestPictureCosts : public QObject {
    Q_OBJECT

private slots:
    void pictureShowsWhatItHolds_data();
    void pictureShowsWhatItHolds();
};

void TestPictureCosts::pictureShowsWhatItHolds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("icon");                  // the row shows a picture (else the tile)
    QTest::addColumn<PreviewPanel::Kind>("preview"); // what the preview shows
    using K = PreviewPanel::Kind;
    QTest::newRow("lying .ico: 16 x 16 claimed, 5790 x 5790 held") << QStringLiteral("app.ico") << lyingIco() << false
                                                                    << K::Generic;
    QTest::newRow("lying .ico of a bitmap: 16 x 16 claimed, 5790 x 5790 in its header")
        << QStringLiteral("app.ico") << lyingBitmapIco() << false << K::Generic;
    QTest::newRow(".ico with an honest entry beside the lying one")
        << QStringLiteral("app.ico") << icoOf({plainPng(5790), plainPng(32)}, 16) << true << K::Image;
    QTest::newRow(".ico listing more entries than are looked at")
        << QStringLiteral("app.ico") << icoOf(QList<QByteArray>(257, plainPng(16)), 16) << false << K::Generic;
    QTest::newRow("heavy SVG: 200000 shapes declared 48 x 48") << QStringLiteral("app.svg") << heavySvg(200000) << false
                                                               << K::Generic;
    QTest::newRow("SVG that uses one shape a million times")
        << QStringLiteral("app.svg") << multipliedSvg(6, 10) << false << K::Generic;
    QTest::newRow("SVG that draws a picture from elsewhere")
        << QStringLiteral("app.svg")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                      "<image href=\"/dev/zero\" width=\"48\" height=\"48\"/></svg>")
        << false << K::Generic;
    QTest::newRow("SVG that uses a part of another file")
        << QStringLiteral("app.svg")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                      "<use href=\"other.svg#shape\"/><rect width=\"8\" height=\"8\"/></svg>")
        << false << K::Generic;
    QTest::newRow("blank SVG: text alone, nothing visible") << QStringLiteral("app.svg") << blankSvg() << false << K::Image;
    QTest::newRow("empty file") << QStringLiteral("empty.zip") << QByteArray() << false << K::Generic;
    QTest::newRow("ordinary SVG icon") << QStringLiteral("app.svg") << plainSvg() << true << K::Image;
    QTest::newRow("multiplying theme index") << QStringLiteral("index.theme") << QByteArray() << true << K::None;
}

void TestPictureCosts::pictureShowsWhatItHolds()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, icon);
    QFETCH(PreviewPanel::Kind, preview);
    FixtureHome home;
    QVERIFY(home.isValid());

    if (file == QLatin1String("index.theme")) {
        const QString base = home.filePath(QStringLiteral(".icons"));
        QVERIFY(makeMultiplyingThemes(base, 15, 4096, QStringLiteral("sweep-fixture-wide")));
        Platform::IconThemes::LookupStats stats;
        const QHash<QString, QString> found = Platform::IconThemes::findIcons(
            {QStringLiteral("sweep-fixture-wide"), QStringLiteral("sweep-fixture-none")}, 2 * shown, {QStringLiteral("Mine")},
            &stats);
        QCOMPARE(found.value(QStringLiteral("sweep-fixture-wide")), base + QStringLiteral("/hicolor/48x48/apps/sweep-fixture-wide.png"));
        QCOMPARE(found.size(), 1);
        QVERIFY2(stats.foldersVisited <= 2 * Platform::IconThemes::maxLookupFolders, qPrintable(QString::number(stats.foldersVisited)));
        return;
    }

    // The application row.
    const QString bundle = bundleWithIcon(home.filePath(QStringLiteral("Applications")), QStringLiteral("Shown"), file, bytes);
    QVERIFY(!bundle.isEmpty());
    std::thread worker([bundle] { AppIcons::decode({bundle}, shown); });
    worker.join();
    const QPixmap pixmap = AppIcons::pixmap(bundle, shown);
    QCOMPARE(!pixmap.isNull(), icon);

    // The preview.
    const QString path = bundle + QStringLiteral("/Contents/Resources/") + file;
    PreviewPanel panel;
    panel.showFile(QUrl::fromLocalFile(path));
    QVERIFY(SweepTest::waitFor([&] { return !panel.isLoading(); }));
    QCOMPARE(panel.kind(), preview);
    if (preview == PreviewPanel::Kind::Generic)
        QCOMPARE(panel.infoText(), NumberText::humanSize(bytes.size()));
    if (preview == PreviewPanel::Kind::Image)
        QVERIFY(qMax(panel.shownImageSize().width(), panel.shownImageSize().height()) <= 2400);
}

QTEST_MAIN(TestPictureCosts)
#include "tst_picture_costs.moc"
