// The one bounded file reader: it never waits on a FIFO, never reads a
// device, never hands back more than its cap (whatever the size the
// system reports, and also from a file that grows while it is read).

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"

#include "platform/BoundedRead.h"

#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Platform::BoundedReadOptions;
using Platform::FileRead;
using Platform::FileReadStatus;

Q_DECLARE_METATYPE(Platform::FileReadStatus)

namespace {

BoundedReadOptions options(qint64 cap, bool truncate = false, bool followLinks = true)
{
    BoundedReadOptions o;
    o.cap = cap;
    o.truncate = truncate;
    o.followLinks = followLinks;
    return o;
}

constexpr qint64 mib = 1024 * 1024;

// What `work` answers in a child held to a little address space and a few
// seconds: "hang" or "died" when it did not come back by itself.
template <typename Work>
QByteArray inChild(Work work)
{
    const LimitedChild::Outcome out = LimitedChild::run(work, 16 * mib, 5000);
    if (out.timedOut)
        return "hang";
    return out.exited ? out.output : QByteArray("died");
}

// The status of a read run in such a child.
QByteArray statusInChild(const QString& path, const BoundedReadOptions& o)
{
    return inChild([&] {
        const FileRead read = Platform::readBoundedFile(path, o);
        return QByteArray::number(int(read.status)) + ' ' + QByteArray::number(read.data.size());
    });
}

QByteArray expected(FileReadStatus status, qint64 size = 0)
{
    return QByteArray::number(int(status)) + ' ' + QByteArray::number(size);
}

} // namespace

class TestBoundedRead : public QObject {
    Q_OBJECT

private slots:
    void regularFiles_data();
    void regularFiles();
    void specialFilesAreRefusedAtOnce();
    void streamingOpenTakesRegularFilesOnly();
    void fifoWithAWriterIsNeverOpened();
    void procFilesReportNoSize();
    void growingFileStaysWithinTheCap();
    void readsRelativeToAFolder();
};

void TestBoundedRead::regularFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("truncate");
    QTest::addColumn<FileReadStatus>("status");
    QTest::addColumn<QByteArray>("data");

    const QByteArray text("0123456789");
    QTest::newRow("under the cap") << text << qint64(64) << false << FileReadStatus::ok << text;
    QTest::newRow("exactly the cap") << text << qint64(10) << false << FileReadStatus::ok << text;
    QTest::newRow("over the cap, refused") << text << qint64(9) << false << FileReadStatus::tooLarge << QByteArray();
    QTest::newRow("over the cap, first bytes") << text << qint64(4) << true << FileReadStatus::ok << QByteArray("0123");
    QTest::newRow("empty file") << QByteArray() << qint64(64) << false << FileReadStatus::ok << QByteArray();
    QTest::newRow("zero cap") << text << qint64(0) << true << FileReadStatus::ok << QByteArray();
    const QByteArray big(3 * mib + 17, 'b');
    QTest::newRow("larger than the first buffer") << big << 4 * mib << false << FileReadStatus::ok << big;
    QTest::newRow("larger than the first buffer, first bytes")
        << big << 2 * mib << true << FileReadStatus::ok << big.left(2 * mib);
}

void TestBoundedRead::regularFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, cap);
    QFETCH(bool, truncate);
    QFETCH(FileReadStatus, status);
    QFETCH(QByteArray, data);
    FixtureHome home;
    const QString path = home.makeFileWithContent(QStringLiteral("f.txt"), content);
    const FileRead read = Platform::readBoundedFile(path, options(cap, truncate));
    QCOMPARE(read.status, status);
    QCOMPARE(read.data, data);
    QVERIFY(read.data.size() <= cap);
}

// A FIFO no one writes to, a device through a link, a folder, a link not
// to be followed, and paths that lead nowhere: each answers at once, in a
// child that has 16 MiB to spare (/dev/zero read to a 1 GiB cap would
// run it out).
void TestBoundedRead::specialFilesAreRefusedAtOnce()
{
    FixtureHome home;
    const QString fifo = home.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = home.makeSymlink(QStringLiteral("/dev/zero"), QStringLiteral("zero"));
    const QString file = home.makeFileWithContent(QStringLiteral("plain.txt"), "abc");
    const QString link = home.makeSymlink(file, QStringLiteral("link.txt"));
    const QString folder = home.makeDir(QStringLiteral("folder"));
    const auto huge = options(1024 * mib, true);

    QCOMPARE(statusInChild(fifo, huge), expected(FileReadStatus::notRegular));
    QCOMPARE(statusInChild(zero, huge), expected(FileReadStatus::notRegular));
    QCOMPARE(statusInChild(zero, options(1024 * mib)), expected(FileReadStatus::notRegular));
    QCOMPARE(statusInChild(folder, huge), expected(FileReadStatus::notRegular));
    QCOMPARE(statusInChild(link, options(64, false, false)), expected(FileReadStatus::notRegular));
    QCOMPARE(statusInChild(link, options(64)), expected(FileReadStatus::ok, 3));
    QCOMPARE(statusInChild(home.filePath(QStringLiteral("missing")), huge), expected(FileReadStatus::missing));
    QCOMPARE(statusInChild(file + QStringLiteral("/below"), huge), expected(FileReadStatus::missing));
    QCOMPARE(Platform::readBoundedFile(QString(), huge).status, FileReadStatus::missing);
}

// The open for decoders that stream a file (images, PDF pages): a FIFO, a
// device behind a link or a folder is refused at once, a plain file (also
// through a link) is handed over open at its start.
void TestBoundedRead::streamingOpenTakesRegularFilesOnly()
{
    FixtureHome home;
    const QString fifo = home.filePath(QStringLiteral("fifo.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = home.makeSymlink(QStringLiteral("/dev/zero"), QStringLiteral("zero.pdf"));
    const QString file = home.makeFileWithContent(QStringLiteral("plain.png"), "abc");
    const QString link = home.makeSymlink(file, QStringLiteral("link.png"));
    const QString folder = home.makeDir(QStringLiteral("folder.pdf"));

    const QByteArray answers = inChild([&] {
        QByteArray answers;
        for (const QString& path : {fifo, zero, folder, home.filePath(QStringLiteral("missing.png")), file, link}) {
            const int fd = Platform::openRegularFd(path);
            QByteArray read("-");
            if (fd >= 0) {
                char buffer[64];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                read = n >= 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray("!");
                ::close(fd);
            }
            answers += read;
            answers += ';';
        }
        return answers;
    });
    QCOMPARE(answers, QByteArray("-;-;-;-;abc;abc;"));
}

// A FIFO a program of the user's writes to (waiting, in its open, for a
// reader): no road opens it, for the writer would be let through and then
// ended by SIGPIPE at its next write once the reader closed. The writer
// is still waiting afterwards.
void TestBoundedRead::fifoWithAWriterIsNeverOpened()
{
    FixtureHome home;
    const QString folder = home.makeDir(QStringLiteral("pipes"));
    const QString fifo = folder + QStringLiteral("/feed.png");
    const QByteArray native = QFile::encodeName(fifo);
    QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    std::atomic<bool> through{false};
    std::thread writer([&] {
        const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
        through = true;
        if (fd >= 0)
            ::close(fd);
    });
    // The writer waits in its open.
    QTest::qWait(150);
    QVERIFY(!through);

    QCOMPARE(Platform::readBoundedFile(fifo, options(64, true)).status, FileReadStatus::notRegular);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(dir >= 0);
    QCOMPARE(Platform::readBoundedFileAt(dir, "feed.png", options(64, true)).status, FileReadStatus::notRegular);
    ::close(dir);
    QCOMPARE(Platform::openRegularFd(fifo), -1);
    QTest::qWait(100);
    const bool letThrough = through;

    // The writer goes on its way.
    const int reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0)
        ::close(reader);
    QVERIFY2(!letThrough, "the FIFO was opened: its writer was let through");
}

// Files of /proc say they hold nothing; they are read to their end, and a
// cap below their true length still holds.
void TestBoundedRead::procFilesReportNoSize()
{
    struct stat st {};
    QCOMPARE(::stat("/proc/self/status", &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(0));
    const FileRead whole = Platform::readBoundedFile(QByteArray("/proc/self/status"), options(mib));
    QVERIFY(whole.ok());
    QVERIFY(whole.data.contains("\nPid:"));
    QVERIFY(whole.data.size() > 100);

    QCOMPARE(Platform::readBoundedFile(QByteArray("/proc/self/status"), options(100)).status,
             FileReadStatus::tooLarge);
    const FileRead head = Platform::readBoundedFile(QByteArray("/proc/self/status"), options(100, true));
    QVERIFY(head.ok());
    QCOMPARE(head.data, whole.data.left(100));
}

// A file appended to while it is read: whatever the race, the reader
// comes back with at most the cap (refused, or the first bytes).
void TestBoundedRead::growingFileStaysWithinTheCap()
{
    FixtureHome home;
    const QString path = home.makeFileWithContent(QStringLiteral("log.txt"), QByteArray(64 * 1024, 'a'));
    const int out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(out >= 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const QByteArray chunk(64 * 1024, 'b');
        for (int i = 0; i < 512 && (i < 64 || !stop); ++i) {
            if (::write(out, chunk.constData(), size_t(chunk.size())) < 0)
                break;
        }
    });
    const qint64 cap = 2 * mib;
    for (int i = 0; i < 50; ++i) {
        const FileRead refused = Platform::readBoundedFile(path, options(cap));
        QVERIFY(refused.status == FileReadStatus::ok || refused.status == FileReadStatus::tooLarge);
        QVERIFY(refused.data.size() <= cap);
        const FileRead head = Platform::readBoundedFile(path, options(cap, true));
        QVERIFY(head.ok());
        QVERIFY(head.data.size() <= cap);
        QVERIFY(head.data.startsWith(QByteArray(64 * 1024, 'a')));
    }
    stop = true;
    writer.join();
    ::close(out);
    QCOMPARE(Platform::readBoundedFile(path, options(cap)).status, FileReadStatus::tooLarge);
}

void TestBoundedRead::readsRelativeToAFolder()
{
    FixtureHome home;
    home.makeFileWithContent(QStringLiteral("d/name.txt"), "inside");
    home.makeSymlink(home.filePath(QStringLiteral("d/name.txt")), QStringLiteral("d/link.txt"));
    const int dir = ::open(QFile::encodeName(home.filePath(QStringLiteral("d"))).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(dir >= 0);
    const FileRead read = Platform::readBoundedFileAt(dir, "name.txt", options(64));
    QVERIFY(read.ok());
    QCOMPARE(read.data, QByteArray("inside"));
    QCOMPARE(Platform::readBoundedFileAt(dir, "link.txt", options(64, false, false)).status,
             FileReadStatus::notRegular);
    QCOMPARE(Platform::readBoundedFileAt(dir, "gone.txt", options(64)).status, FileReadStatus::missing);
    QCOMPARE(Platform::readBoundedFileAt(dir, QByteArray(), options(64)).status, FileReadStatus::missing);
    ::close(dir);
}

QTEST_GUILESS_MAIN(TestBoundedRead)
#include "tst_bounded_read.moc"
