// The offer card and the main view's update layer, offscreen: texts and
// callbacks of the card, the check among the start-up actions, the layer
// above the report, the backdrop, the download from the card, the
// "更新失败" alert, and a snapshot of the offer over the window.

#include "update/ui/UpdatePanel.h"

#include "LoopbackServer.h"
#include "UpdateTestSigner.h"
#include "app/ContentView.h"
#include "app/OverlayLayer.h"
#include "app/SweepbarrowApp.h"
#include "app/UpdateFlow.h"
#include "model/CleanupReport.h"
#include "platform/DesktopServices.h"
#include "support/FixtureHome.h"
#include "support/RecordingDesktopServices.h"
#include "support/WindowTestSetup.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Sweep;
using Sweep::UpdateFlow;
using Sweep::UpdatePanel;
using UpdateManager::UpdateInfo;

namespace {

UpdateInfo sampleOffer(const QString& note = QStringLiteral("修复了若干问题，扫描更快。"))
{
    return UpdateInfo{.versionName = QStringLiteral("2.0.1"),
                      .versionCode = 7,
                      .downloadURL = QStringLiteral("https://dl.example.org/Sweepbarrow.dmg"),
                      .sha256 = QStringLiteral("00"),
                      .note = note};
}

QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

CleanupReport sampleReport()
{
    return CleanupReport(ReportActionType::moveToTrash, 2048, {ReportItem(QStringLiteral("/home/u/a.bin"), 2048, true, std::nullopt)},
                         {}, DiskInfo::empty, DiskInfo::empty);
}

QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TstUpdatePanel : public QObject {
    Q_OBJECT

    UpdateTestSigner m_signer;
    Platform::RecordingDesktopServices m_desktop;
    std::unique_ptr<FixtureHome> m_home;

    // A main view whose update check asks `server` with the run's key.
    struct Window {
        std::unique_ptr<ContentView> view;
        UpdateFlow* flow = nullptr;
    };

    Window makeWindow(const QString& versionURL, int timeoutMs = 400)
    {
        Window w;
        w.view = std::make_unique<ContentView>();
        w.flow = new UpdateFlow(w.view.get(),
                                UpdateManager::Settings{.versionURL = versionURL,
                                                        .defaultDownloadURL = {},
                                                        .siteOrigin = {},
                                                        .publicKey = m_signer.publicKey(),
                                                        .buildNumber = QStringLiteral("6"),
                                                        .timeoutMs = timeoutMs});
        w.view->resize(900, 680);
        return w;
    }

    // Serves a signed document offering build 7 whose image is served at
    // /image.dmg with `status` (stalling halfway when asked); shows the view
    // and waits for the offer.
    bool showWithOffer(LoopbackServer& server, Window& w, const QByteArray& image, const QString& digest, int status = 200,
                       bool stall = false)
    {
        server.serve(QStringLiteral("/image.dmg"), {.status = status, .body = image, .headers = {}, .stallHalfway = stall});
        server.serve(QStringLiteral("/update.json"),
                     {.status = 200,
                      .body = m_signer.document(7, QStringLiteral("2.0.1"), server.url(QStringLiteral("/image.dmg")), digest,
                                                {{QStringLiteral("updateNote"), QStringLiteral("新版本说明")}}),
                      .headers = {},
                      .stallHalfway = false});
        w = makeWindow(server.url(QStringLiteral("/update.json")));
        w.view->show();
        if (!QTest::qWaitForWindowExposed(w.view.get()))
            return false;
        return QTest::qWaitFor([&w] { return w.flow->updateInfo().has_value() && w.flow->panel(); }, 10000);
    }

private slots:
    void initTestCase() { SweepTest::setUpWindowTest(m_desktop); }

    void cleanupTestCase() { SweepTest::tearDownWindowTest(); }

    void init()
    {
        m_home = std::make_unique<FixtureHome>();
        QVERIFY(m_home->isValid());
        m_home->makeDir(QStringLiteral("Downloads"));
        m_desktop.calls.clear();
    }

    void cleanup()
    {
        QTRY_VERIFY(!UpdateManager::isDownloading());
        QApplication::processEvents();
        m_home.reset();
    }

    void panelTextsAndCallbacks()
    {
        int downloads = 0;
        int laters = 0;
        UpdatePanel panel(sampleOffer(QStringLiteral("<b>粗体</b> & [链接](https://x)")), [&] { ++downloads; },
                          [&] { ++laters; });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QCOMPARE(panel.width(), 430);
        QCOMPARE(panel.titleLabel()->text(), QStringLiteral("发现新版本 v2.0.1"));
        QCOMPARE(panel.titleLabel()->textFormat(), Qt::PlainText);
        // The note is unsigned: shown as written, never as markup.
        QCOMPARE(panel.noteLabel()->text(), QStringLiteral("<b>粗体</b> & [链接](https://x)"));
        QCOMPARE(panel.noteLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(panel.downloadButton()->text(), QStringLiteral(" 立即下载"));
        QCOMPARE(panel.laterButton()->text(), QStringLiteral("以后再说"));
        QVERIFY(!panel.downloadButton()->isDefault() && !panel.downloadButton()->autoDefault());
        // The test program has no logo: the header starts with the title.
        QVERIFY(!panel.logoView());
        QVERIFY(panel.titleLabel()->geometry().left() <= 20);

        QTest::mouseClick(panel.downloadButton(), Qt::LeftButton);
        QCOMPARE(downloads, 1);
        QCOMPARE(laters, 0);
        QTest::mouseClick(panel.laterButton(), Qt::LeftButton);
        QTest::mouseClick(panel.laterButton(), Qt::LeftButton);
        QCOMPARE(laters, 2);
        QCOMPARE(downloads, 1);
    }

    void longNoteWrapsAndGrowsTheCard()
    {
        UpdatePanel shortPanel(sampleOffer(QStringLiteral("一行。")), {}, {});
        UpdatePanel longPanel(sampleOffer(QString(120, QChar(0x4fee)) + QStringLiteral(" scan faster and keep every report").repeated(4)),
                              {}, {});
        for (UpdatePanel* p : {&shortPanel, &longPanel}) {
            p->resize(p->sizeHint());
            p->show();
            QVERIFY(QTest::qWaitForWindowExposed(p));
        }
        QCOMPARE(longPanel.width(), 430);
        QVERIFY(longPanel.sizeHint().height() > shortPanel.sizeHint().height() + 40);
        // The whole note lies inside the card, within its 20 px padding.
        const QRect note = longPanel.noteLabel()->geometry();
        QVERIFY(note.left() >= 20 && note.right() <= 430 - 20);
        QVERIFY(note.bottom() < longPanel.downloadButton()->geometry().top());
        QVERIFY(longPanel.downloadButton()->geometry().bottom() <= longPanel.height() - 20);
    }

    void offerLiesAboveTheReportAndLaterWithdrawsIt()
    {
        LoopbackServer server;
        Window w = makeWindow(server.url(QStringLiteral("/update.json")));
        w.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));
        w.view->showReport(sampleReport());
        w.flow->setUpdateInfo(sampleOffer());

        OverlayLayer* layer = w.flow->layer();
        QVERIFY(layer && layer->isVisible());
        QCOMPARE(layer->opacity(), 0.35);
        QCOMPARE(layer->rank(), ContentView::updateLayerRank);
        QCOMPARE(layer->geometry(), w.view->rect());
        QCOMPARE(w.view->childAt(QPoint(5, 5)), layer);
        QCOMPARE(w.flow->panel()->titleLabel()->text(), QStringLiteral("发现新版本 v2.0.1"));
        // A report that arrives later still lies below the offer.
        w.view->showReport(sampleReport());
        QCOMPARE(w.view->childAt(QPoint(5, 5)), layer);

        QTest::mouseClick(w.flow->panel()->laterButton(), Qt::LeftButton);
        QVERIFY(!w.flow->updateInfo());
        QTRY_VERIFY(!w.flow->layer());
        QVERIFY(w.view->report().has_value());
        QCOMPARE(w.view->childAt(QPoint(5, 5)), w.view->reportLayer());
        QVERIFY(!UpdateManager::isDownloading());
        QCOMPARE(server.totalHits(), 0);
    }

    void startUpCheckOffersAndBackdropWithdrawsWithoutDownloading()
    {
        LoopbackServer server;
        const QByteArray image("image bytes");
        Window w;
        QVERIFY(showWithOffer(server, w, image, sha256Of(image)));
        QCOMPARE(server.hits(QStringLiteral("/update.json")), 1);
        QCOMPARE(w.flow->updateInfo()->versionCode, qint64(7));
        QCOMPARE(w.flow->panel()->noteLabel()->text(), QStringLiteral("新版本说明"));

        // Clicks on the card are not taps on the backdrop.
        OverlayLayer* layer = w.flow->layer();
        QTest::mouseClick(layer, Qt::LeftButton, {}, w.flow->panel()->geometry().center());
        QVERIFY(w.flow->updateInfo());

        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.flow->updateInfo());
        QTRY_VERIFY(!w.flow->layer());
        // A download would have started with the click.
        QVERIFY(!UpdateManager::isDownloading());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(server.hits(QStringLiteral("/image.dmg")), 0);
        QVERIFY(!UpdateManager::isDownloading());
        QVERIFY(!w.flow->updateError());
    }

    void downloadKeepsTheOfferUntilItEnds()
    {
        LoopbackServer server;
        const QByteArray image(200 * 1024, 'i');
        Window w;
        QVERIFY(showWithOffer(server, w, image, sha256Of(image)));
        QTest::mouseClick(w.flow->panel()->downloadButton(), Qt::LeftButton);
        // Pressed: the offer stays, unchanged, with both buttons enabled.
        QVERIFY(w.flow->updateInfo());
        QVERIFY(w.flow->panel()->downloadButton()->isEnabled());
        QVERIFY(w.flow->panel()->laterButton()->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(!w.flow->updateInfo(), 10000);
        QTRY_VERIFY(!w.flow->layer());
        QVERIFY(!w.flow->updateError());
        QVERIFY(!w.flow->alert());
        const QString stored = m_home->filePath(QStringLiteral("Downloads/Sweepbarrow_update.dmg"));
        QCOMPARE(QFileInfo(stored).size(), image.size());
        QCOMPARE(m_desktop.calls.size(), 1);
        QCOMPARE(m_desktop.calls.first().value, stored);
    }

    void failedDownloadRaisesTheAlert_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("message");
        QTest::newRow("digest mismatch") << false << UpdateManager::mismatchMessage;
        QTest::newRow("second press while stalled, time-out") << true << UpdateManager::timeoutMessage;
    }

    void failedDownloadRaisesTheAlert()
    {
        QFETCH(bool, stall);
        QFETCH(QString, message);
        LoopbackServer server;
        const QByteArray image(64 * 1024, 'i');
        Window w;
        QVERIFY(showWithOffer(server, w, image, stall ? sha256Of(image) : sha256Of("other"), 200, stall));
        QTest::mouseClick(w.flow->panel()->downloadButton(), Qt::LeftButton);
        if (stall) {
            QTRY_COMPARE(server.hits(QStringLiteral("/image.dmg")), 1);
            // A second press while the first download runs does nothing.
            QTest::mouseClick(w.flow->panel()->downloadButton(), Qt::LeftButton);
            QVERIFY(w.flow->updateInfo());
        }

        QTRY_VERIFY_WITH_TIMEOUT(w.flow->updateError().has_value(), 10000);
        QCOMPARE(*w.flow->updateError(), message);
        QVERIFY(!w.flow->updateInfo());
        QTRY_VERIFY(!w.flow->layer());
        QCOMPARE(server.hits(QStringLiteral("/image.dmg")), 1);
        QVERIFY(m_desktop.calls.isEmpty());
        QVERIFY(QDir(m_home->filePath(QStringLiteral("Downloads"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

        QMessageBox* alert = w.flow->alert();
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->text(), QStringLiteral("更新失败"));
        QCOMPARE(alert->windowTitle(), QStringLiteral("更新失败"));
        QCOMPARE(alert->informativeText(), message);
        QCOMPARE(alert->buttons().size(), 1);
        QPushButton* ok = buttonWithText(alert, QStringLiteral("好"));
        QVERIFY(ok);
        QCOMPARE(alert->buttonRole(ok), QMessageBox::RejectRole);
        if (message == UpdateManager::mismatchMessage) {
            const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/app");
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(alert->grab().save(dir + QStringLiteral("/update-alert.png")));
        }
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!w.flow->updateError());
        QTRY_VERIFY(!w.flow->alert());
    }

    // "Later", or a tap beside the card, while the image is on its way ends
    // the download: its temporary file goes, and nothing pops up after.
    void laterWhileDownloadingCancelsIt_data()
    {
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("later button") << false;
        QTest::newRow("tap on the dimmed layer") << true;
    }

    void laterWhileDownloadingCancelsIt()
    {
        QFETCH(bool, backdrop);
        LoopbackServer server;
        const QByteArray image(256 * 1024, 'i');
        Window w;
        QVERIFY(showWithOffer(server, w, image, sha256Of(image), 200, true));
        const QString downloads = m_home->filePath(QStringLiteral("Downloads"));
        QTest::mouseClick(w.flow->panel()->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(server.hits(QStringLiteral("/image.dmg")), 1);
        QTRY_COMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QVERIFY(UpdateManager::isDownloading());

        if (backdrop)
            QTest::mouseClick(w.flow->layer(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(w.flow->panel()->laterButton(), Qt::LeftButton);
        QVERIFY(!w.flow->updateInfo());
        QVERIFY(!UpdateManager::isDownloading());
        QVERIFY(QDir(downloads).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

        // Well past the stall time-out (400 ms): no alert, nothing revealed.
        QTest::qWait(1500);
        QVERIFY(!w.flow->updateError());
        QVERIFY(!w.flow->alert());
        QVERIFY(m_desktop.calls.isEmpty());
        QVERIFY(QDir(downloads).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void alertShowsTheMessageAsPlainText()
    {
        Window w = makeWindow(QString());
        w.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));
        w.flow->setUpdateError(QStringLiteral("<b>Host</b> 未找到"));
        QMessageBox* alert = w.flow->alert();
        QVERIFY(alert);
        auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>Host</b> 未找到"));
        // Escape dismisses it like "好".
        QTRY_VERIFY(alert->isVisible());
        QTest::keyClick(alert, Qt::Key_Escape);
        QTRY_VERIFY(!w.flow->updateError());
    }

    void offerOverTheWindowSnapshot()
    {
        SweepbarrowApp app(*qApp);
        MainWindow* window = app.window();
        window->resize(1080, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ContentView* view = window->contentView();
        auto* flow = view->findChild<UpdateFlow*>();
        QVERIFY(flow);
        // The default build offers nothing by itself (it has nothing to ask).
        QApplication::processEvents();
        if (UpdateManager::Settings::built().versionURL.isEmpty())
            QVERIFY(!flow->updateInfo());
        QTRY_VERIFY(view->diskInfo().has_value());
        view->showReport(sampleReport());
        flow->setUpdateInfo(sampleOffer(QStringLiteral("本次更新：扫描大文件更快；修复了重复文件分组在某些文件夹中遗漏的问题；"
                                                       "清理报告可保存为 Markdown。")));
        QApplication::processEvents();

        const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/app");
        QVERIFY(QDir().mkpath(dir));
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.save(dir + QStringLiteral("/update-offer.png")));
        // The backdrop darkens the window outside the card.
        const QColor corner = shot.pixelColor(3, shot.height() - 3);
        QVERIFY(corner.lightness() < 200);
        QVERIFY(flow->panel()->isVisible());
        window->close();
    }
};

QTEST_MAIN(TstUpdatePanel)
#include "tst_update_panel.moc"
