// The check and the download over a real HTTP server on 127.0.0.1, with a
// key pair made for the run and a throw-away home folder.

#include "update/UpdateManager.h"

#include "LoopbackServer.h"
#include "StreamingServer.h"
#include "UpdateTestSigner.h"
#include "platform/DesktopServices.h"
#include "support/FixtureHome.h"
#include "support/RecordingDesktopServices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QThread>

using UpdateManager::Settings;
using UpdateManager::UpdateInfo;

namespace {

// Filled in by runCheck's completion. calledBeforeReturn tells whether check() finished on the
// caller's turn, before it returned. onMainThread tells whether the completion ran on the
// application's thread. offer holds what the completion passed.
struct CheckResult {
    bool called = false;
    bool calledBeforeReturn = false;
    bool onMainThread = false;
    std::optional<UpdateInfo> offer;
};

// Filled in by the download completion. calls counts invocations, so a test can require exactly
// one. ok and text keep the arguments of the last call.
struct DownloadResult {
    int calls = 0;
    bool calledBeforeReturn = false;
    bool ok = false;
    std::optional<QString> text;
};

// Builds fixed, non-uniform bytes of the given size (300 KiB by default) to serve as the installer
// image. The downloaded copy can then be compared byte for byte, and its digest computed in
// advance with sha256Of.
QByteArray image(int size = 300 * 1024)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Returns the lower-case hex SHA-256 of the bytes, the form the tests pass as the expected digest.
// download() upper-cases or alters this value to test how digests are matched.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Files of `folder` other than "." and "..", hidden ones included.
QStringList entries(const QString& folder)
{
    // Sorted by name so two lists compare equal whatever order the directory returns. Hidden is
    // included so hidden leftovers are counted too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Runs UpdateManager's check and download against servers bound to this machine. m_signer signs
// the served documents and supplies the public key that settingsFor puts into Settings. m_desktop
// is installed as the DesktopServices instance for the whole run, so the reveal request after a
// successful download is recorded instead of carried out.
class TstUpdateTransfer : public QObject {
    Q_OBJECT

    UpdateTestSigner m_signer;
    // Its calls list is emptied by init() before every test function, so each test sees only its
    // own desktop requests.
    Platform::RecordingDesktopServices m_desktop;

    // Build number "5" sits below version code 6, the version the signed documents in
    // checkOverTheNetwork announce. timeoutMs lets the stall rows shorten the transfer limit, for
    // example to 400 ms.
    Settings settingsFor(const QString& versionURL, int timeoutMs = UpdateManager::transferTimeoutMs) const
    {
        return Settings{
            .versionURL = versionURL,
            .defaultDownloadURL = {},
            .siteOrigin = {},
            .publicKey = m_signer.publicKey(),
            .buildNumber = QStringLiteral("5"),
            .timeoutMs = timeoutMs,
        };
    }

    // Calls check() and waits up to 10 s for its completion. The shared flag `returned` is set
    // right after check() returns, so a completion that ran inside check() saw it false and
    // records calledBeforeReturn. Both values are held by shared_ptr copies inside the lambda, so
    // a completion that fires after this function has returned still writes to live memory.
    static CheckResult runCheck(const Settings& settings)
    {
        auto result = std::make_shared<CheckResult>();
        auto returned = std::make_shared<bool>(false);
        UpdateManager::check(
            [result, returned](std::optional<UpdateInfo> offer) {
                result->called = true;
                result->calledBeforeReturn = !*returned;
                result->onMainThread = QThread::currentThread() == qApp->thread();
                result->offer = std::move(offer);
            },
            settings);
        *returned = true;
        // The QTRY_* macros return from the enclosing function when they fail, so they are wrapped
        // in an immediately called lambda with a void return. If the wait times out, the failure
        // is recorded and the partly filled result is still returned.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result->called, 10000); }();
        return *result;
    }

    // Starts a download without waiting for it; the caller polls the returned DownloadResult. When
    // started is given, it receives download()'s return value, which tells whether the transfer
    // began.
    static std::shared_ptr<DownloadResult> startDownload(const UpdateInfo& info, int timeoutMs = UpdateManager::transferTimeoutMs,
                                                         bool* started = nullptr)
    {
        auto result = std::make_shared<DownloadResult>();
        auto returned = std::make_shared<bool>(false);
        const bool s = UpdateManager::download(
            info,
            [result, returned](bool ok, std::optional<QString> text) {
                // A counter is used rather than a flag, so a completion delivered twice fails
                // every check that requires calls to equal 1.
                ++result->calls;
                result->calledBeforeReturn = !*returned;
                result->ok = ok;
                result->text = std::move(text);
            },
            timeoutMs);
        *returned = true;
        if (started)
            *started = s;
        return result;
    }

    // Waits up to 60 s for the first completion. The result is copied only after the drain below,
    // so the returned count includes any late duplicate.
    static DownloadResult runDownload(const UpdateInfo& info, int timeoutMs = UpdateManager::transferTimeoutMs)
    {
        const std::shared_ptr<DownloadResult> result = startDownload(info, timeoutMs);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(result->calls, 1, 60000); }();
        // The completion is posted once; with the posted events handled, a
        // second one would have arrived.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return *result;
    }

    // Builds an offer of version "2.0", code 6, for the given address and digest. An empty
    // optional digest exercises the missing-digest refusal.
    static UpdateInfo infoFor(const QString& url, const std::optional<QString>& sha256)
    {
        return UpdateInfo{.versionName = QStringLiteral("2.0"), .versionCode = 6, .downloadURL = url, .sha256 = sha256, .note = {}};
    }

private slots:
    void init() { m_desktop.calls.clear(); }
    // Installed once for the whole class and removed in cleanupTestCase, so nothing keeps a
    // pointer to the member after the run.
    void initTestCase() { Platform::DesktopServices::setInstance(&m_desktop); }
    void cleanupTestCase() { Platform::DesktopServices::setInstance(nullptr); }

    // Runs only when the build has no update address. In that case the check must end
    // synchronously and make no offer, which shows that nothing was fetched.
    void defaultBuildNeverChecks()
    {
        if (!Settings::built().versionURL.isEmpty())
            QSKIP("this build is configured with an update address");
        // Ends at once, on the caller's turn, without an offer.
        const CheckResult result = runCheck(Settings::built());
        QVERIFY(result.calledBeforeReturn);
        QVERIFY(!result.offer);
    }

    // Each address must be refused before any request is made: an empty one, plain http to another
    // host, text that does not parse as an address, and a file URL.
    void addressesThatAreNeverFetched_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://192.0.2.1/update.json");
        QTest::newRow("not an address") << QStringLiteral("::not a url::");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    }

    void addressesThatAreNeverFetched()
    {
        QFETCH(QString, url);
        const CheckResult result = runCheck(settingsFor(url));
        // calledBeforeReturn shows the refusal happened inside check(), with no network round
        // trip.
        QVERIFY(result.calledBeforeReturn);
        QVERIFY(!result.offer);
    }

    // route chooses how the served document is reached, and offered says whether the check must
    // produce an offer. The 500 row still expects an offer, so an error status alone does not
    // reject a correctly signed body.
    void checkOverTheNetwork_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("route");  // "direct", "redirect", "redirect away", "stall", "large"
        QTest::addColumn<bool>("offered");
        QTest::newRow("signed document") << 200 << QStringLiteral("direct") << true;
        QTest::newRow("error status, signed body") << 500 << QStringLiteral("direct") << true;
        QTest::newRow("redirect on this machine") << 200 << QStringLiteral("redirect") << true;
        QTest::newRow("redirect to plain http elsewhere") << 200 << QStringLiteral("redirect away") << false;
        // This one leads back to the served document: only the guard stops it.
        QTest::newRow("redirect to plain http by name") << 200 << QStringLiteral("redirect by name") << false;
        // The server stops halfway through the body, and the 400 ms limit must end the check
        // without an offer.
        QTest::newRow("body that stalls") << 200 << QStringLiteral("stall") << false;
        // The padding makes the body larger than 1 MiB, and the document must then be rejected.
        QTest::newRow("body over 1 MiB") << 200 << QStringLiteral("large") << false;
    }

    void checkOverTheNetwork()
    {
        QFETCH(int, status);
        QFETCH(QString, route);
        QFETCH(bool, offered);
        LoopbackServer server;
        // The document points at this image on the same server. The check must never fetch it,
        // which the final hit count enforces.
        const QString imageUrl = server.url(QStringLiteral("/image.dmg"));
        // Nothing is downloaded in these rows, so a well-formed digest of any content is enough.
        QByteArray body = m_signer.document(6, QStringLiteral("2.0"), imageUrl, sha256Of("x"));
        if (route == QLatin1String("large"))
            body.insert(1, "\"padding\":\"" + QByteArray(1024 * 1024, 'x') + "\",");
        server.serve(QStringLiteral("/update.json"),
                     {.status = status, .body = body, .headers = {}, .stallHalfway = route == QLatin1String("stall")});
        QString entry = QStringLiteral("/update.json");
        if (route == QLatin1String("redirect")) {
            entry = QStringLiteral("/latest");
            server.redirect(entry, server.url(QStringLiteral("/update.json")));
        } else if (route == QLatin1String("redirect away")) {
            entry = QStringLiteral("/latest");
            server.redirect(entry, QStringLiteral("http://192.0.2.1/update.json"));
        } else if (route == QLatin1String("redirect by name")) {
            entry = QStringLiteral("/latest");
            // Same server and path, but with the host given by name instead of the numeric
            // loopback address. Since the target is reachable, only the address rule can refuse
            // this redirect.
            server.redirect(entry, QString(server.url(QStringLiteral("/update.json"))).replace(QStringLiteral("127.0.0.1"),
                                                                                            QStringLiteral("localhost")));
        }

        // The 400 ms limit keeps the stall row short.
        const CheckResult result = runCheck(settingsFor(server.url(entry), 400));
        // A check over the network always completes later, never inside check() itself.
        QVERIFY(!result.calledBeforeReturn);
        QCOMPARE(result.offer.has_value(), offered);
        if (offered) {
            QVERIFY(result.onMainThread);
            QCOMPARE(result.offer->versionCode, qint64(6));
            QCOMPARE(result.offer->downloadURL, imageUrl);
            // The document is fetched exactly once, through the redirect when there is one.
            QCOMPARE(server.hits(QStringLiteral("/update.json")), 1);
        } else if (route.startsWith(QLatin1String("redirect"))) {
            // A refused redirect must be dropped before its target is ever requested.
            QCOMPARE(server.hits(QStringLiteral("/update.json")), 0);
        }
        // A check never starts the download on its own.
        QCOMPARE(server.hits(QStringLiteral("/image.dmg")), 0);
    }

    // digest chooses how the expected digest is derived from the served bytes: exact, upper-cased,
    // the digest of other content, or prefixed with a space. message is the expected failure text,
    // empty for success. The rows require upper-case hex to match but a leading blank not to, and
    // any error status to fail even when the body matches.
    void download_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("digest");  // "match", "upper", "other", "blank"
        QTest::addColumn<bool>("withOlderImage");
        QTest::addColumn<QString>("message");  // empty: success
        const QString mismatch = UpdateManager::mismatchMessage;
        QTest::newRow("match") << 200 << QStringLiteral("match") << false << QString();
        QTest::newRow("match replaces an older image") << 200 << QStringLiteral("match") << true << QString();
        QTest::newRow("upper-case digest") << 200 << QStringLiteral("upper") << false << QString();
        QTest::newRow("mismatch keeps the older image") << 200 << QStringLiteral("other") << true << mismatch;
        QTest::newRow("digest with a leading blank") << 200 << QStringLiteral("blank") << true << mismatch;
        QTest::newRow("404 with a body") << 404 << QStringLiteral("match") << true
                                         << QStringLiteral("下载失败：服务器上找不到安装包（状态码 404）");
        QTest::newRow("403") << 403 << QStringLiteral("match") << false
                             << QStringLiteral("下载失败：服务器拒绝提供安装包（状态码 403）");
        QTest::newRow("500 whose body matches") << 500 << QStringLiteral("match") << true
                                                << QStringLiteral("下载失败：服务器出错（状态码 500）");
    }

    void download()
    {
        QFETCH(int, status);
        QFETCH(QString, digest);
        QFETCH(bool, withOlderImage);
        QFETCH(QString, message);
        // FixtureHome supplies a throw-away home folder whose Downloads folder is the destination.
        // target is where a finished image must land.
        FixtureHome home;
        const QString downloads = home.makeDir(QStringLiteral("Downloads"));
        const QString target = downloads + QStringLiteral("/Sweepbarrow_update.dmg");
        if (withOlderImage)
            home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.dmg"), "older image");

        LoopbackServer server;
        const QByteArray bytes = image();
        server.serve(QStringLiteral("/image.dmg"), {.status = status, .body = bytes, .headers = {}, .stallHalfway = false});
        QString expected = sha256Of(bytes);
        if (digest == QLatin1String("upper"))
            expected = expected.toUpper();
        else if (digest == QLatin1String("other"))
            expected = sha256Of("something else");
        else if (digest == QLatin1String("blank"))
            expected.prepend(QLatin1Char(' '));

        const DownloadResult result = runDownload(infoFor(server.url(QStringLiteral("/image.dmg")), expected));
        QVERIFY(!result.calledBeforeReturn);
        // Exactly one request is made, including when the transfer fails.
        QCOMPARE(server.hits(QStringLiteral("/image.dmg")), 1);
        if (message.isEmpty()) {
            QVERIFY(result.ok);
            QCOMPARE(result.text, std::optional(target));
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            // A successful download asks the desktop to reveal the saved file exactly once.
            QCOMPARE(m_desktop.calls.size(), 1);
            QCOMPARE(m_desktop.calls.first().kind, QStringLiteral("reveal"));
            QCOMPARE(m_desktop.calls.first().value, target);
        } else {
            QVERIFY(!result.ok);
            QCOMPARE(result.text, std::optional(message));
            // A failed download makes no desktop request at all.
            QVERIFY(m_desktop.calls.isEmpty());
            QFile file(target);
            if (withOlderImage) {
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), QByteArray("older image"));
            } else {
                QVERIFY(!file.exists());
            }
        }
        // No temporary file is left behind, whatever the outcome.
        QCOMPARE(entries(downloads), withOlderImage || message.isEmpty() ? QStringList{QStringLiteral("Sweepbarrow_update.dmg")}
                                                                         : QStringList{});
        // The busy flag is cleared on every outcome, so a later download can start.
        QVERIFY(!UpdateManager::isDownloading());
    }

    // Each row must be refused before any connection is made: a bad or empty address, or an offer
    // with no digest. "LOOPBACK" is replaced with a real server address, so in that row only the
    // missing digest is wrong.
    void downloadRefusedBeforeAnyTransfer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("digest");
        QTest::addColumn<QString>("message");
        const QString sha = sha256Of("x");
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://192.0.2.1/image.dmg") << std::optional(sha)
                                              << UpdateManager::invalidAddressMessage;
        QTest::newRow("not an address") << QStringLiteral("http://[::1") << std::optional(sha)
                                        << UpdateManager::invalidAddressMessage;
        QTest::newRow("empty address") << QString() << std::optional(sha) << UpdateManager::invalidAddressMessage;
        QTest::newRow("no digest") << QStringLiteral("LOOPBACK") << std::optional<QString>()
                                   << UpdateManager::missingDigestMessage;
    }

    void downloadRefusedBeforeAnyTransfer()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, digest);
        QFETCH(QString, message);
        FixtureHome home;
        const QString downloads = home.makeDir(QStringLiteral("Downloads"));
        LoopbackServer server;
        if (url == QLatin1String("LOOPBACK"))
            url = server.url(QStringLiteral("/image.dmg"));
        const DownloadResult result = runDownload(infoFor(url, digest));
        QVERIFY(!result.calledBeforeReturn);
        QVERIFY(!result.ok);
        QCOMPARE(result.text, std::optional(message));
        // A total of zero hits shows no request reached the server, and the empty Downloads folder
        // shows nothing was created.
        QCOMPARE(server.totalHits(), 0);
        QVERIFY(entries(downloads).isEmpty());
    }

    // These transfers begin and must then stop: a redirect to plain http on another host, the same
    // redirect given by host name, and a body that stalls. Each has its own expected message.
    void downloadStopsOnRefusedRedirectAndStall_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        QTest::newRow("redirect to plain http elsewhere") << QStringLiteral("redirect away")
                                                          << UpdateManager::invalidAddressMessage;
        QTest::newRow("redirect to plain http by name") << QStringLiteral("redirect by name")
                                                        << UpdateManager::invalidAddressMessage;
        QTest::newRow("body that stalls") << QStringLiteral("stall") << UpdateManager::timeoutMessage;
    }

    void downloadStopsOnRefusedRedirectAndStall()
    {
        QFETCH(QString, route);
        QFETCH(QString, message);
        FixtureHome home;
        const QString downloads = home.makeDir(QStringLiteral("Downloads"));
        home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.dmg"), "older image");
        LoopbackServer server;
        const QByteArray bytes = image();
        // /image.dmg stalls halfway and serves the stall row. /by-name.dmg serves the full body
        // but must never be hit, because the redirect to it is refused.
        server.serve(QStringLiteral("/image.dmg"), {.status = 200, .body = bytes, .headers = {}, .stallHalfway = true});
        server.redirect(QStringLiteral("/away"), QStringLiteral("http://192.0.2.1/image.dmg"));
        server.serve(QStringLiteral("/by-name.dmg"), {.status = 200, .body = bytes, .headers = {}, .stallHalfway = false});
        server.redirect(QStringLiteral("/by-name"), QString(server.url(QStringLiteral("/by-name.dmg")))
                                                        .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")));
        const QString path = route == QLatin1String("stall")           ? QStringLiteral("/image.dmg")
                             : route == QLatin1String("redirect away") ? QStringLiteral("/away")
                                                                       : QStringLiteral("/by-name");

        // With the 400 ms limit the stalled body ends quickly, producing timeoutMessage.
        const DownloadResult result = runDownload(infoFor(server.url(path), sha256Of(bytes)), 400);
        QVERIFY(!result.ok);
        QCOMPARE(result.text, std::optional(message));
        QCOMPARE(server.hits(QStringLiteral("/by-name.dmg")), 0);
        // The older image is untouched, and no partial file is left beside it, whichever way the
        // transfer stopped.
        QCOMPARE(entries(downloads), QStringList{QStringLiteral("Sweepbarrow_update.dmg")});
        QFile older(downloads + QStringLiteral("/Sweepbarrow_update.dmg"));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older image"));
    }

    // A redirect to another path on the same server is followed, and the image is saved under its
    // usual name.
    void downloadFollowsRedirectOnThisMachine()
    {
        FixtureHome home;
        const QString downloads = home.makeDir(QStringLiteral("Downloads"));
        LoopbackServer server;
        const QByteArray bytes = image();
        server.serve(QStringLiteral("/image.dmg"), {.status = 200, .body = bytes, .headers = {}, .stallHalfway = false});
        // The relative target resolves against the request's own address, so the redirect stays on
        // this machine.
        server.redirect(QStringLiteral("/latest"), QStringLiteral("/image.dmg"));
        const DownloadResult result = runDownload(infoFor(server.url(QStringLiteral("/latest")), sha256Of(bytes)));
        QVERIFY(result.ok);
        QCOMPARE(result.text, std::optional(downloads + QStringLiteral("/Sweepbarrow_update.dmg")));
    }

    // download() returns whether a transfer began. A second call while one is running returns
    // false and never calls its completion. After the first transfer ends, downloading works
    // again.
    void secondPressWhileDownloadingDoesNothing()
    {
        FixtureHome home;
        home.makeDir(QStringLiteral("Downloads"));
        LoopbackServer server;
        const QByteArray bytes = image();
        server.serve(QStringLiteral("/image.dmg"), {.status = 200, .body = bytes, .headers = {}, .stallHalfway = false});
        const UpdateInfo info = infoFor(server.url(QStringLiteral("/image.dmg")), sha256Of(bytes));

        bool firstStarted = false;
        // Starts as true, so the check below proves download() actually wrote false.
        bool secondStarted = true;
        const std::shared_ptr<DownloadResult> first = startDownload(info, UpdateManager::transferTimeoutMs, &firstStarted);
        // The busy flag is already set when download() returns, before any bytes have arrived.
        QVERIFY(UpdateManager::isDownloading());
        const std::shared_ptr<DownloadResult> second = startDownload(info, UpdateManager::transferTimeoutMs, &secondStarted);
        QVERIFY(firstStarted);
        QVERIFY(!secondStarted);
        QTRY_COMPARE_WITH_TIMEOUT(first->calls, 1, 60000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(first->ok);
        QCOMPARE(second->calls, 0);
        // A single hit shows the refused second request sent nothing to the server.
        QCOMPARE(server.hits(QStringLiteral("/image.dmg")), 1);
        QVERIFY(!UpdateManager::isDownloading());

        // Once it has ended, the next press downloads again.
        const DownloadResult again = runDownload(info);
        QVERIFY(again.ok);
        // The second hit comes from the new download after the first one ended.
        QCOMPARE(server.hits(QStringLiteral("/image.dmg")), 2);
    }

    // Whatever ends a download, the user reads why in Chinese: no text of
    // the network library or of the system reaches the message.
    void failureIsToldInChinese_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        QTest::newRow("body shorter than announced") << QStringLiteral("short") << UpdateManager::incompleteMessage;
        QTest::newRow("nothing listening") << QStringLiteral("refused") << QStringLiteral("下载失败：服务器拒绝连接");
        QTest::newRow("closed before any reply") << QStringLiteral("silent") << UpdateManager::incompleteMessage;
        QTest::newRow("a reply that is not HTTP") << QStringLiteral("garbage") << UpdateManager::incompleteMessage;
        QTest::newRow("https to a plain server") << QStringLiteral("tls")
                                                 << QStringLiteral("下载失败：无法与服务器建立安全连接");
        QTest::newRow("a folder holds the image's name") << QStringLiteral("folder")
                                                        << QStringLiteral("无法保存安装包：同名的文件夹占用了该位置");
    }

    // Each route causes a different failure against a 200 KiB image whose digest
    // StreamingServer::digestOf(size) supplies. The test then checks the exact message, that no
    // desktop request was made, what is left in Downloads, and that the busy flag is cleared.
    void failureIsToldInChinese()
    {
        QFETCH(QString, route);
        QFETCH(QString, message);
        FixtureHome home;
        const QString downloads = home.makeDir(QStringLiteral("Downloads"));
        const qint64 size = 200 * 1024;
        // In the short row the server sends 100 KiB while announcing 200 KiB, so the body ends
        // early. Every other route sends the full 200 KiB.
        StreamingServer streaming({.bodyBytes = route == QLatin1String("short") ? size / 2 : size, .announceLength = true,
                                   .announcedBytes = size, .pieceBytes = 1 << 20, .pauseMs = 0});
        QVERIFY(streaming.isValid());
        LoopbackServer greeting;
        QString url = streaming.url(QStringLiteral("/image.dmg"));
        if (route == QLatin1String("refused")) {
            // A port that was free a moment ago and has no listener now.
            QTcpServer probe;
            // Port 0 lets the system pick a free port. probe is destroyed when this block ends,
            // which closes the listener before the download connects.
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            url = QStringLiteral("http://127.0.0.1:%1/image.dmg").arg(probe.serverPort());
        } else if (route == QLatin1String("silent")) {
            // The greeting is a single NUL byte. It is expected to produce the same message as a
            // reply that ends too early.
            greeting.greetWith(QByteArray(1, '\0'));
            url = greeting.url(QStringLiteral("/image.dmg"));
        } else if (route == QLatin1String("garbage")) {
            greeting.greetWith("SSH-2.0-OpenSSH_9.2\r\n\r\nnot a web server\r\n");
            url = greeting.url(QStringLiteral("/image.dmg"));
        } else if (route == QLatin1String("tls")) {
            greeting.greetWith("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            url = greeting.url(QStringLiteral("/image.dmg")).replace(QStringLiteral("http://"), QStringLiteral("https://"));
        } else if (route == QLatin1String("folder")) {
            // Creating a file inside a folder with the image's name turns that name into a
            // directory, so saving the image there must fail.
            home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.dmg/inside.txt"), "kept");
        }

        // The 2000 ms limit bounds the routes that would otherwise wait.
        const DownloadResult result = runDownload(infoFor(url, StreamingServer::digestOf(size)), 2000);
        QVERIFY(!result.ok);
        QCOMPARE(result.text.value_or(QString()), message);
        // Any run of three Latin letters, such as text from the network library or the system,
        // fails the check, and the message is printed when it does.
        QVERIFY2(!result.text->contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))), qPrintable(*result.text));
        QVERIFY(m_desktop.calls.isEmpty());
        // Only the folder row leaves an entry, and it is that pre-made folder.
        const QStringList left = route == QLatin1String("folder") ? QStringList{QStringLiteral("Sweepbarrow_update.dmg")} : QStringList{};
        QCOMPARE(entries(downloads), left);
        QVERIFY(!UpdateManager::isDownloading());
    }

    // When the home has no Downloads folder, destinationFolder falls back to the home folder
    // itself, and the download must not create Downloads.
    void withoutDownloadsFolderTheImageGoesHome()
    {
        FixtureHome home;
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Downloads"))));
        QCOMPARE(UpdateManager::destinationFolder(), home.path());
        LoopbackServer server;
        // 1000 bytes are enough here, since this test is only about where the file lands.
        const QByteArray bytes = image(1000);
        server.serve(QStringLiteral("/image.dmg"), {.status = 200, .body = bytes, .headers = {}, .stallHalfway = false});
        const DownloadResult result = runDownload(infoFor(server.url(QStringLiteral("/image.dmg")), sha256Of(bytes)));
        QVERIFY(result.ok);
        QCOMPARE(result.text, std::optional(home.filePath(QStringLiteral("Sweepbarrow_update.dmg"))));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Downloads"))));
    }
};

// Runs on a QCoreApplication without a GUI; the thread compared in runCheck is that application's
// thread.
QTEST_GUILESS_MAIN(TstUpdateTransfer)
#include "tst_update_transfer.moc"
