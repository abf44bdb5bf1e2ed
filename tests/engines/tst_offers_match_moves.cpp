// A scan offers only what its move accepts: nothing the move would refuse
// or could not reach (pipes and devices named like installers, paths
// longer than the system takes, links that loop).

#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/PrivacyService.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QStringList installerPaths()
{
    QStringList paths;
    for (const InstallerFile& item : InstallerScanner::scan(1000).items)
        paths.append(item.path);
    return paths;
}

// A chain of folders below home/top whose path passes the system's path
// limit, made one level at a time, with the file `leaf` at the bottom.
// Returns the bottom file's path.
QString makeOverlongPath(const QString& home, const QByteArray& leaf)
{
    const QByteArray level(60, 'd');
    QString path = home + QStringLiteral("/top");
    int fd = ::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY);
    QByteArray name = "top";
    while (fd >= 0 && QFile::encodeName(path).size() < PATH_MAX + 200) {
        ::mkdirat(fd, name.constData(), 0700);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        name = level;
        path += QStringLiteral("/") + QString::fromLatin1(level);
    }
    if (fd < 0)
        return QString();
    const int file = ::openat(fd, leaf.constData(), O_WRONLY | O_CREAT, 0600);
    ::close(fd);
    if (file < 0)
        return QString();
    ::close(file);
    return path.left(path.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/") + QString::fromLatin1(leaf);
}

// Removes what makeOverlongPath made (Qt cannot reach that deep).
void removeChain(const QString& home)
{
    const QByteArray level(60, 'd');
    int fd = ::open(QFile::encodeName(home + QStringLiteral("/top")).constData(), O_RDONLY | O_DIRECTORY);
    QList<int> fds;
    while (fd >= 0) {
        fds.append(fd);
        ::unlinkat(fd, "setup.dmg", 0);
        fd = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
    }
    for (qsizetype i = fds.size() - 1; i >= 0; --i) {
        ::unlinkat(fds.at(i), level.constData(), AT_REMOVEDIR);
        ::close(fds.at(i));
    }
    QDir(home + QStringLiteral("/top")).removeRecursively();
}

} // namespace

class OffersMatchMovesTest : public QObject {
    Q_OBJECT

private slots:
    void pipesAndDevicesAreNoInstallers();
    void pathsPastTheLimitAreNotOffered();
    void loopingLinksAreNoPrivacyItems();
};

void OffersMatchMovesTest::pipesAndDevicesAreNoInstallers()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString real = home.makeFile(QStringLiteral("Downloads/real.dmg"), 10);
    const QString fifo = home.filePath(QStringLiteral("Downloads/pipe.dmg"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString device = home.filePath(QStringLiteral("Downloads/device.pkg"));
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    QCOMPARE(installerPaths(), QStringList{real});
    // And the move refuses them by name.
    QStringList odd = {fifo};
    if (haveDevice)
        odd.append(device);
    for (const ReportItem& line : InstallerScanner::moveToTrash(odd).results) {
        QVERIFY(!line.ok);
        QCOMPARE(line.error, std::optional<QString>(QStringLiteral("不是普通文件：") + line.path));
    }
    for (const ReportItem& line : LargeFileScanner::moveToTrash(odd).results)
        QVERIFY(!line.ok);
    QVERIFY(lexists(fifo));
    QVERIFY(!haveDevice || lexists(device));
}

void OffersMatchMovesTest::pathsPastTheLimitAreNotOffered()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString near = home.makeFile(QStringLiteral("near/setup.dmg"), 10);
    const QString deep = makeOverlongPath(home.path(), "setup.dmg");
    QVERIFY(!deep.isEmpty());
    const QStringList found = installerPaths();
    removeChain(home.path());
    QCOMPARE(found, QStringList{near});
}

void OffersMatchMovesTest::loopingLinksAreNoPrivacyItems()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeSymlink(home.filePath(QStringLiteral(".env")), QStringLiteral(".env"));
    home.makeDir(QStringLiteral(".aws"));
    home.makeSymlink(home.filePath(QStringLiteral(".aws/loop-b")), QStringLiteral(".aws/credentials"));
    home.makeSymlink(home.filePath(QStringLiteral(".aws/credentials")), QStringLiteral(".aws/loop-b"));
    for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
        QVERIFY2(item.path != home.filePath(QStringLiteral(".env")), qPrintable(item.path));
        QVERIFY2(item.path != home.filePath(QStringLiteral(".aws/credentials")), qPrintable(item.path));
    }
}

QTEST_GUILESS_MAIN(OffersMatchMovesTest)
#include "tst_offers_match_moves.moc"
