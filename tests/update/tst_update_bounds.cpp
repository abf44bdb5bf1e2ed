// The download's bounds, against real servers on 127.0.0.1: the body is
// held in memory a bounded piece at a time, an image over the cap or a
// transfer past the deadline ends with its own reason, and the temporary file is
// a named one that never outlives a failure (nor a crash: the next start
// removes it).

#include "update/UpdateManager.h"

#include "LoopbackServer.h"
#include "StreamingServer.h"
#include "platform/DesktopServices.h"
#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/RecordingDesktopServices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using UpdateManager::DownloadLimits;
using UpdateManager::UpdateInfo;

namespace {

constexpr qint64 mib = 1024 * 1024;

struct DownloadResult {
    int calls = 0;
    bool ok = false;
    std::optional<QString> text;
};

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

UpdateInfo infoFor(const QString& url, const QString& sha256)
{
    return UpdateInfo{.versionName = QStringLiteral("2.0"), .versionCode = 6, .downloadURL = url, .sha256 = sha256, .note = {}};
}

// The peak resident memory of this process is set back to what it holds
// now; peakGrowth() tells how far it rose since.
qint64 residentNow(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

class PeakMemory {
public:
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_start = residentNow("VmRSS:");
    }
    // Whether the figure means anything here (the sanitizers keep freed
    // memory in quarantine, so their peak grows with every buffer).
    bool measures() const { return m_reset && m_start > 0 && LimitedChild::limitsAddressSpace; }
    qint64 growth() const { return residentNow("VmHWM:") - m_start; }

private:
    bool m_reset = false;
    qint64 m_start = 0;
};

DownloadResult runDownload(const UpdateInfo& info, const DownloadLimits& limits, int waitMs)
{
    auto result = std::make_shared<DownloadResult>();
    UpdateManager::download(
        info,
        [result](bool ok, std::optional<QString> text) {
            ++result->calls;
            result->ok = ok;
            result->text = std::move(text);
        },
        limits);
    (void)QTest::qWaitFor([&result] { return result->calls != 0; }, waitMs);
    // The completion is posted once; with the posted events handled, a
    // second one would have arrived.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return *result;
}

} // namespace

class TstUpdateBounds : public QObject {
    Q_OBJECT

    Platform::RecordingDesktopServices m_desktop;

private slots:
    void initTestCase() { Platform::DesktopServices::setInstance(&m_desktop); }
    void cleanupTestCase() { Platform::DesktopServices::setInstance(nullptr); }
    void init() { m_desktop.calls.clear(); }

    void largeImageInBoundedMemory();
    void overTheCap_data();
    void overTheCap();
    void pastTheDeadline();
    void temporaryFileIsNamedAndGoesWithFailure();
    void leftoverTemporaryFilesGoAtStart();
    void runningDownloadOutlivesAnotherCopysStart();
};

// 256 MiB sent as fast as the loopback takes it: stored whole and
// verified, while the process never holds more than a few pieces of it.
void TstUpdateBounds::largeImageInBoundedMemory()
{
    FixtureHome home;
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));
    const qint64 size = 256 * mib;
    StreamingServer server({.bodyBytes = size, .announceLength = true, .announcedBytes = -1, .pieceBytes = 1 << 20, .pauseMs = 0});
    QVERIFY(server.isValid());
    const QString digest = StreamingServer::digestOf(size);
    const PeakMemory peak;
    const DownloadResult r = runDownload(infoFor(server.url(QStringLiteral("/image.dmg")), digest),
                                         DownloadLimits::built(), 120000);
    const qint64 grew = peak.growth();
    QCOMPARE(r.calls, 1);
    QVERIFY2(r.ok, qPrintable(r.text.value_or(QString())));
    const QString image = downloads + QStringLiteral("/Sweepbarrow_update.dmg");
    QCOMPARE(QFileInfo(image).size(), size);
    QCOMPARE(entries(downloads), QStringList{QStringLiteral("Sweepbarrow_update.dmg")});
    QFile::remove(image);
    if (peak.measures())
        QVERIFY2(grew < 64 * mib, qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(grew / mib)));
}

void TstUpdateBounds::overTheCap_data()
{
    QTest::addColumn<bool>("announce");
    QTest::addColumn<qint64>("bodyBytes");
    // The server stops at 1 GiB; the cap in force is 8 MiB.
    QTest::newRow("announced larger than the cap") << true << qint64(64 * mib);
    QTest::newRow("endless, no length announced") << false << qint64(1024 * mib);
}

// Either way: the cap is named, the older image kept, nothing else left in the
// folder, far less than the body fetched, memory bounded.
void TstUpdateBounds::overTheCap()
{
    QFETCH(bool, announce);
    QFETCH(qint64, bodyBytes);
    FixtureHome home;
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));
    home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.dmg"), "older image");
    StreamingServer server({.bodyBytes = bodyBytes, .announceLength = announce, .announcedBytes = -1,
                            .pieceBytes = 1 << 20, .pauseMs = 0});
    QVERIFY(server.isValid());
    DownloadLimits limits = DownloadLimits::built();
    limits.maxBytes = 8 * mib;
    const PeakMemory peak;
    const DownloadResult r = runDownload(infoFor(server.url(QStringLiteral("/image.dmg")), StreamingServer::digestOf(bodyBytes)),
                                         limits, 60000);
    const qint64 grew = peak.growth();
    QCOMPARE(r.calls, 1);
    QVERIFY(!r.ok);
    QCOMPARE(r.text, std::optional(UpdateManager::tooLargeMessage));
    QCOMPARE(*r.text, QStringLiteral("下载失败：安装包超过允许的大小上限"));
    QCOMPARE(entries(downloads), QStringList{QStringLiteral("Sweepbarrow_update.dmg")});
    QFile older(downloads + QStringLiteral("/Sweepbarrow_update.dmg"));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older image"));
    QVERIFY(!UpdateManager::isDownloading());
    QTRY_VERIFY_WITH_TIMEOUT(server.sentBytes() >= 0, 10000);
    QVERIFY2(server.sentBytes() < bodyBytes, qPrintable(QString::number(server.sentBytes())));
    if (peak.measures())
        QVERIFY2(grew < 64 * mib, qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(grew / mib)));
}

// A body that keeps trickling never stalls, but the whole transfer may
// take only so long.
void TstUpdateBounds::pastTheDeadline()
{
    FixtureHome home;
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));
    StreamingServer server({.bodyBytes = 64 * mib, .announceLength = true, .announcedBytes = -1, .pieceBytes = 4096,
                            .pauseMs = 20});
    QVERIFY(server.isValid());
    DownloadLimits limits = DownloadLimits::built(400);
    limits.deadlineMs = 1500;
    QElapsedTimer t;
    t.start();
    const DownloadResult r = runDownload(infoFor(server.url(QStringLiteral("/image.dmg")), StreamingServer::digestOf(64 * mib)),
                                         limits, 20000);
    QCOMPARE(r.calls, 1);
    QVERIFY(!r.ok);
    QCOMPARE(r.text, std::optional(UpdateManager::deadlineMessage));
    QCOMPARE(*r.text, QStringLiteral("下载超时：未能在限定时间内下载完成"));
    QVERIFY(t.elapsed() >= 1400);
    QVERIFY(entries(downloads).isEmpty());
}

// While the body is on its way the image is a file of its own name in the
// destination folder; when the transfer fails it is gone.
void TstUpdateBounds::temporaryFileIsNamedAndGoesWithFailure()
{
    FixtureHome home;
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));
    LoopbackServer server;
    QByteArray bytes(300 * 1024, 'x');
    server.serve(QStringLiteral("/image.dmg"), {.status = 200, .body = bytes, .headers = {}, .stallHalfway = true});
    auto result = std::make_shared<DownloadResult>();
    UpdateManager::download(
        infoFor(server.url(QStringLiteral("/image.dmg")), QStringLiteral("00")),
        [result](bool ok, std::optional<QString> text) {
            ++result->calls;
            result->ok = ok;
            result->text = std::move(text);
        },
        DownloadLimits::built(800));
    const QRegularExpression partName(QStringLiteral("^Sweepbarrow_update\\.[A-Za-z0-9]{6}\\.part$"));
    QTRY_COMPARE_WITH_TIMEOUT(entries(downloads).size(), 1, 5000);
    QVERIFY2(partName.match(entries(downloads).first()).hasMatch(), qPrintable(entries(downloads).first()));
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(downloads + QLatin1Char('/') + entries(downloads).first()).size(), qint64(150 * 1024), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(result->calls, 1, 10000);
    QCOMPARE(result->text, std::optional(UpdateManager::timeoutMessage));
    QVERIFY(entries(downloads).isEmpty());
}

// What a crash left behind goes at the next start (the check runs once
// per start, also in a build that never checks): only regular files of
// the temporary name, in the Downloads and the home folder.
void TstUpdateBounds::leftoverTemporaryFilesGoAtStart()
{
    FixtureHome home;
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));
    const QString outside = home.makeFileWithContent(QStringLiteral("Documents/keep.bin"), "mine");
    home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.a1B2c3.part"), "left");
    home.makeFileWithContent(QStringLiteral("Sweepbarrow_update.Zz9Yy8.part"), "left");
    home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.dmg"), "image");
    home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.toolong1.part"), "other");
    home.makeFileWithContent(QStringLiteral("Downloads/notes.part"), "other");
    home.makeDir(QStringLiteral("Downloads/Sweepbarrow_update.folder.part"));
    home.makeDir(QStringLiteral("Downloads/Sweepbarrow_update.dir123.part"));
    home.makeSymlink(outside, QStringLiteral("Downloads/Sweepbarrow_update.link12.part"));
    // A pipe of the name is no leftover, and opening it waits for no writer.
    QCOMPARE(::mkfifo(QFile::encodeName(downloads + QStringLiteral("/Sweepbarrow_update.fifo01.part")).constData(), 0600), 0);
    // Held the way a download of another running copy holds its file.
    const QString held = home.makeFileWithContent(QStringLiteral("Downloads/Sweepbarrow_update.Held00.part"), "busy");
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

    bool called = false;
    UpdateManager::check([&called](std::optional<UpdateInfo>) { called = true; }, UpdateManager::Settings{});
    QTRY_VERIFY(called);
    // The clean-up runs on a worker, the home folder last.
    QTRY_VERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Sweepbarrow_update.Zz9Yy8.part"))));
    ::close(holder);
    QCOMPARE(entries(downloads),
             (QStringList{QStringLiteral("Sweepbarrow_update.Held00.part"), QStringLiteral("Sweepbarrow_update.dir123.part"),
                          QStringLiteral("Sweepbarrow_update.dmg"), QStringLiteral("Sweepbarrow_update.fifo01.part"),
                          QStringLiteral("Sweepbarrow_update.folder.part"), QStringLiteral("Sweepbarrow_update.link12.part"),
                          QStringLiteral("Sweepbarrow_update.toolong1.part"), QStringLiteral("notes.part")}));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Sweepbarrow_update.Zz9Yy8.part"))));
    QFile kept(outside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
}

// Two copies of the program: this one downloads, and another one starts
// meanwhile (this test program run again, doing only what a start does
// with leftovers). The other copy leaves the running download's file
// alone, and the download ends with its image in place.
void TstUpdateBounds::runningDownloadOutlivesAnotherCopysStart()
{
    FixtureHome home;
    const QString downloads = home.makeDir(QStringLiteral("Downloads"));
    const qint64 size = 4 * mib;
    // The body stops after its first MiB until the other copy has run.
    StreamingServer server({.bodyBytes = size, .announceLength = true, .announcedBytes = -1, .pieceBytes = 64 * 1024,
                            .pauseMs = 0},
                           mib);
    QVERIFY(server.isValid());
    auto result = std::make_shared<DownloadResult>();
    UpdateManager::download(
        infoFor(server.url(QStringLiteral("/image.dmg")), StreamingServer::digestOf(size)),
        [result](bool ok, std::optional<QString> text) {
            ++result->calls;
            result->ok = ok;
            result->text = std::move(text);
        },
        DownloadLimits::built());
    QTRY_COMPARE_WITH_TIMEOUT(entries(downloads).size(), 1, 5000);
    const QString part = entries(downloads).first();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(downloads + QLatin1Char('/') + part).size() > 0, 5000);

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SWEEP_TEST_ANOTHER_COPY_STARTS"), QStringLiteral("1"));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {});
    QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, 10000);
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(result->calls, 0);
    QCOMPARE(entries(downloads), QStringList{part});

    server.release();
    QTRY_COMPARE_WITH_TIMEOUT(result->calls, 1, 60000);
    QVERIFY2(result->ok, qPrintable(result->text.value_or(QString())));
    QCOMPARE(entries(downloads), QStringList{QStringLiteral("Sweepbarrow_update.dmg")});
    QCOMPARE(QFileInfo(downloads + QStringLiteral("/Sweepbarrow_update.dmg")).size(), size);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Run again by runningDownloadOutlivesAnotherCopysStart() as the other copy.
    if (qEnvironmentVariableIsSet("SWEEP_TEST_ANOTHER_COPY_STARTS")) {
        UpdateManager::removeLeftoverDownloads();
        return 0;
    }
    TstUpdateBounds test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_update_bounds.moc"
