// A picture costs what it really holds: each row is one file in a user's
// reach that claims less than it costs (or shows nothing), judged by what
// the application rows and the preview make of it. An icon refused for its
// cost or blank shows the letter tile; the preview shows such a picture as
// the generic page (icon, name, size) with the reason, and so an empty
// file. A PDF's page is rendered by a helper process: one that runs out of
// its memory or its time is killed and waited for (no process is left),
// and the preview says why it shows the generic page. The theme row is an
// index inheriting many themes of many folders: the icon in hicolor is
// still found, visiting no more folders than one lookup may.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/PdfFixtures.h"
#include "support/PictureFixtures.h"
#include "support/Settle.h"

#include "app/components/PreviewPanel.h"
#include "platform/IconThemes.h"
#include "platform/DecodeHelper.h"
#include "platform/PdfPage.h"
#include "platform/PictureClient.h"
#include "model/NumberText.h"
#include "screens/apps/AppIcons.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

using namespace Sweep;
using namespace PictureFixtures;

Q_DECLARE_METATYPE(Sweep::PreviewPanel::Kind)

namespace {

constexpr int shown = 26; // drawn at twice the size

const QString refusedPicture = QStringLiteral("图片过大或过于复杂，未生成预览");
const QString blankPicture = QStringLiteral("图片没有可见的内容");
const QString pdfTooLarge = Platform::PdfPage::reasonText(Platform::PdfPage::End::tooLarge);
const QString pdfTooSlow = Platform::PdfPage::reasonText(Platform::PdfPage::End::tooSlow);
const QString pdfDamaged = Platform::PdfPage::reasonText(Platform::PdfPage::End::damaged);
const QString pdfEncrypted = Platform::PdfPage::reasonText(Platform::PdfPage::End::encrypted);
// A picture whose decoding the helper's limits end: its memory cap or its
// deadline, whichever comes first on this machine.
const QString pictureEnded = Platform::Pictures::reasonText(Platform::Pictures::End::tooSlow) + QLatin1Char('|')
    + Platform::Pictures::reasonText(Platform::Pictures::End::tooLarge);

// The pids of the decoding helpers started while it lives.
class HelperPids {
public:
    HelperPids()
    {
        Platform::DecodeHelper::setStartedHookForTesting([this](pid_t pid) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pids.push_back(pid);
        });
    }
    ~HelperPids() { Platform::DecodeHelper::setStartedHookForTesting({}); }
    std::vector<pid_t> pids()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pids;
    }
    // Whether every helper started has ended and been waited for: its pid
    // names no process any more. A killed helper still dying (a large
    // address space takes a while to give back on a busy machine) is
    // collected in the background, so it is given a few seconds.
    bool allEnded()
    {
        const auto gone = [](pid_t pid) {
            errno = 0;
            return ::kill(pid, 0) != 0 && errno == ESRCH;
        };
        for (const pid_t pid : pids()) {
            if (!SweepTest::waitFor([&] { return gone(pid); }))
                return false;
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::vector<pid_t> m_pids;
};

} // namespace

class TestPictureCosts : public QObject {
    Q_OBJECT

private slots:
    void pictureShowsWhatItHolds_data();
    void pictureShowsWhatItHolds();
    void iconsGoOnAfterTheHelperEnds();
};

void TestPictureCosts::pictureShowsWhatItHolds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("icon");                  // the row shows a picture (else the tile)
    QTest::addColumn<PreviewPanel::Kind>("preview"); // what the preview shows
    QTest::addColumn<QString>("reason");             // and why it shows no more (or another after "|")
    using K = PreviewPanel::Kind;
    const QString none;
    QTest::newRow("lying .ico: 16 x 16 claimed, 5790 x 5790 held") << QStringLiteral("app.ico") << lyingIco() << false
                                                                    << K::Generic << refusedPicture;
    QTest::newRow("lying .ico of a bitmap: 16 x 16 claimed, 5790 x 5790 in its header")
        << QStringLiteral("app.ico") << lyingBitmapIco() << false << K::Generic << refusedPicture;
    QTest::newRow(".ico with an honest entry beside the lying one")
        << QStringLiteral("app.ico") << icoOf({plainPng(5790), plainPng(32)}, 16) << true << K::Image << none;
    QTest::newRow(".ico listing more entries than are looked at")
        << QStringLiteral("app.ico") << icoOf(QList<QByteArray>(257, plainPng(16)), 16) << false << K::Generic << refusedPicture;
    QTest::newRow("heavy SVG: 200000 shapes declared 48 x 48") << QStringLiteral("app.svg") << heavySvg(200000) << false
                                                               << K::Generic << refusedPicture;
    QTest::newRow("SVG that uses one shape a million times")
        << QStringLiteral("app.svg") << multipliedSvg(6, 10) << false << K::Generic << refusedPicture;
    QTest::newRow("SVG that draws a picture from elsewhere")
        << QStringLiteral("app.svg")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                      "<image href=\"/dev/zero\" width=\"48\" height=\"48\"/></svg>")
        << false << K::Generic << refusedPicture;
    QTest::newRow("SVG that uses a part of another file")
        << QStringLiteral("app.svg")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                      "<use href=\"other.svg#shape\"/><rect width=\"8\" height=\"8\"/></svg>")
        << false << K::Generic << refusedPicture;
    QTest::newRow("blank SVG: text alone, nothing visible")
        << QStringLiteral("app.svg") << blankSvg() << false << K::Generic << blankPicture;
    QTest::newRow("empty file") << QStringLiteral("empty.zip") << QByteArray() << false << K::Generic << none;
    // Within the caps on elements and bytes, but not on what they draw.
    QTest::newRow("SVG: one <text> of 170,000 characters")
        << QStringLiteral("app.svg") << longTextSvg(170000) << false << K::Generic << refusedPicture;
    QTest::newRow("SVG: 500 KB <text> of mixed scripts")
        << QStringLiteral("app.svg") << longTextSvg(200000, true) << false << K::Generic << refusedPicture;
    QTest::newRow("SVG: 1,000 characters of mixed scripts") << QStringLiteral("app.svg") << longTextSvg(1000, true) << true
                                                            << K::Image << none;
    QTest::newRow("SVG: one path of 90,000 segments, stroke 40")
        << QStringLiteral("app.svg") << longPathSvg(90000, 40) << false << K::Generic << refusedPicture;
    QTest::newRow("SVG: one path of 2,000 segments, stroke 40")
        << QStringLiteral("app.svg") << longPathSvg(2000, 40) << true << K::Image << none;
    QTest::newRow("SVG: 19,990 paths") << QStringLiteral("app.svg") << manyPathsSvg(19990) << false << K::Generic
                                       << refusedPicture;
    QTest::newRow("SVG: 1,000 paths") << QStringLiteral("app.svg") << manyPathsSvg(1000) << true << K::Image << none;
    QTest::newRow("SVG: one path of 60,000 points run together by their dots")
        << QStringLiteral("app.svg") << dottedPathSvg(60000) << false << K::Generic << refusedPicture;
    QTest::newRow("SVG: one path of 500 points run together by their dots")
        << QStringLiteral("app.svg") << dottedPathSvg(500) << true << K::Image << none;
    QTest::newRow("SVG: <style> of 10,000 rules over 1,500 shapes")
        << QStringLiteral("app.svg") << styledSvg(10000, 1500) << false << K::Generic << refusedPicture;
    QTest::newRow("SVG: <style> of 20 rules over 40 shapes") << QStringLiteral("app.svg") << styledSvg(20, 40) << true
                                                             << K::Image << none;
    // A style sheet the document names is read whole by the plugin from
    // wherever it is (a FIFO would hang the decoder, /dev/zero exhaust the
    // memory): a document that names one is refused, whatever it names.
    QTest::newRow("SVG that takes its style sheet from a file")
        << QStringLiteral("app.svg")
        << QByteArray("<?xml-stylesheet type=\"text/css\" href=\"/dev/null\"?>"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                      "<rect width=\"48\" height=\"48\" fill=\"#2E86DE\"/></svg>")
        << false << K::Generic << refusedPicture;
    // A progressive JPEG is decoded holding its whole picture: it is
    // charged for all of it; a baseline one decodes at the size shown.
    QTest::newRow("progressive JPEG of 16000 x 16000")
        << QStringLiteral("app.jpg") << jpegClaiming(16000, true) << false << K::Generic << refusedPicture;
    QTest::newRow("progressive JPEG of 16000 x 16000 whose frame follows stray bytes")
        << QStringLiteral("app.jpg") << jpegHidingItsFrame(16000) << false << K::Generic << refusedPicture;
    QTest::newRow("progressive JPEG of 4096 x 4096") << QStringLiteral("app.jpg") << jpegClaiming(4096, true) << false
                                                     << K::Image << none;
    QTest::newRow("baseline JPEG of 4096 x 4096") << QStringLiteral("app.jpg") << jpegClaiming(4096, false) << true
                                                  << K::Image << none;
    // A PDF's page: its helper killed at the memory limit (at the deadline
    // where the sanitizers leave the address space unlimited), or at the
    // deadline.
    QTest::newRow("PDF whose content inflates to 1 GiB of path operators")
        << QStringLiteral("report.pdf") << PdfFixtures::flateBombPdf(1024LL * 1024 * 1024) << false << K::Generic
        << (LimitedChild::limitsAddressSpace ? pdfTooLarge : pdfTooSlow);
    QTest::newRow("PDF whose page tree is 1,100 levels deep")
        << QStringLiteral("report.pdf") << PdfFixtures::deepPageTreePdf(1100) << false << K::Generic << pdfTooSlow;
    // What no cap counts: the helper's limits end it. An arc costs what its
    // radius makes it; a JPEG's decoder passes over all its coefficients
    // once per scan, and nothing but the scans tells how many there are.
    // An icon is drawn at the size shown (a second's work at 48: over the
    // icon's deadline), the preview at the size the SVG declares.
    QTest::newRow("SVG of 2,800 arcs of radius 1e9, filled and stroked, 48 x 48")
        << QStringLiteral("app.svg") << hugeArcsSvg(2800) << false << K::Image << none;
    QTest::newRow("SVG of 16,000 arcs of radius 1e9, 2400 x 2400") << QStringLiteral("app.svg") << hugeArcsSvg(16000, 2400)
                                                                   << false << K::Generic << pictureEnded;
    QTest::newRow("progressive JPEG of 2048 x 2048 and 40,000 AC scans")
        << QStringLiteral("app.jpg") << scanHeavyJpeg(2048, 40000) << false << K::Generic << pictureEnded;
    QTest::newRow("progressive JPEG of 2048 x 2048, its scans as written")
        << QStringLiteral("app.jpg") << scanHeavyJpeg(2048, 0) << true << K::Image << none;
    // A PDF the reader cannot load, and one that needs a password.
    QTest::newRow("damaged PDF: its header, then 300 KB of noise")
        << QStringLiteral("report.pdf") << PdfFixtures::damagedPdf(300 * 1024) << false << K::Generic << pdfDamaged;
    QTest::newRow("encrypted PDF") << QStringLiteral("report.pdf") << PdfFixtures::encryptedPdf() << false << K::Generic
                                   << pdfEncrypted;
    QTest::newRow("ordinary SVG icon") << QStringLiteral("app.svg") << plainSvg() << true << K::Image << none;
    QTest::newRow("multiplying theme index") << QStringLiteral("index.theme") << QByteArray() << true << K::None << none;
}

void TestPictureCosts::pictureShowsWhatItHolds()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, icon);
    QFETCH(PreviewPanel::Kind, preview);
    QFETCH(QString, reason);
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

    // The application row (its helper, and the preview's, are looked at
    // after: ended, killed or not, and waited for).
    HelperPids helpers;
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
    QVERIFY2(reason.split(QLatin1Char('|')).contains(panel.reasonText()), qPrintable(panel.reasonText()));
    QVERIFY(helpers.allEnded());
    if (preview == PreviewPanel::Kind::Generic)
        QCOMPARE(panel.infoText(), NumberText::humanSize(bytes.size()));
    if (preview == PreviewPanel::Kind::Image)
        QVERIFY(qMax(panel.shownImageSize().width(), panel.shownImageSize().height()) <= 2400);
}

// A listing's icons go to one helper, which answers them one by one; one
// whose helper dies or passes its deadline on it shows the letter tile,
// and a new helper goes on with the icons after it: each ordinary icon
// of the listing is drawn, every helper has ended, and the listing is
// done long before each hostile icon could have been decoded.
void TestPictureCosts::iconsGoOnAfterTheHelperEnds()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString applications = home.filePath(QStringLiteral("Applications"));
    const QByteArray arcs = hugeArcsSvg(2800);
    const QByteArray scans = scanHeavyJpeg(2048, 10000);
    const QList<std::pair<QString, QByteArray>> icons = {
        {QStringLiteral("a.svg"), plainSvg()}, {QStringLiteral("b.svg"), arcs},      {QStringLiteral("c.png"), plainPng(64)},
        {QStringLiteral("d.jpg"), scans},      {QStringLiteral("e.svg"), arcs},      {QStringLiteral("f.svg"), plainSvg()},
        {QStringLiteral("g.jpg"), scans},      {QStringLiteral("h.png"), plainPng(300)},
    };
    QList<std::optional<QString>> bundles;
    for (int i = 0; i < icons.size(); ++i) {
        const QString bundle = bundleWithIcon(applications, QStringLiteral("App%1").arg(i), icons[i].first, icons[i].second);
        QVERIFY(!bundle.isEmpty());
        bundles.append(bundle);
    }
    HelperPids helpers;
    std::thread worker([bundles] { AppIcons::decode(bundles, shown); });
    worker.join();
    for (int i = 0; i < icons.size(); ++i) {
        const bool hostile = icons[i].second == arcs || icons[i].second == scans;
        QVERIFY2(AppIcons::pixmap(bundles[i], shown).isNull() == hostile, qPrintable(icons[i].first));
    }
    // One helper, and one more after each icon a helper ended on (the last
    // hostile icon's helper may have ended by its processor-time limit).
    QVERIFY2(helpers.pids().size() >= 4 && helpers.pids().size() <= 5, qPrintable(QString::number(helpers.pids().size())));
    QVERIFY(helpers.allEnded());
}

QTEST_MAIN(TestPictureCosts)
#include "tst_picture_costs.moc"
