// A protected folder of home that is a link to another folder (of home, of
// Downloads, of the caches or the leftovers): every road that moves to the
// Trash keeps the real folder as it keeps the link, through the one answer
// of ProtectedPaths with the places resolved.

#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/ResidualScanner.h"
#include "platform/PathBytes.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Road { largeFolders, downloads, caches, leftovers, largeFiles, installers, installedApps };

// The folder each road's root is, in the fixture home.
QString rootOf(Road road, const FixtureHome& home)
{
    switch (road) {
    case Road::downloads:
        return DownloadScanner::downloadsRoot();
    case Road::caches:
        return CacheScanner::cachesRoot();
    case Road::leftovers:
        return Platform::leftoverFolders().value(0).path;
    case Road::installedApps:
        return Platform::appImagesFolder();
    default:
        return home.path();
    }
}

BatchMoveResult moveBy(Road road, const QString& path)
{
    switch (road) {
    case Road::largeFolders:
        return LargeFolderScanner::moveToTrash({path});
    case Road::downloads:
        return DownloadScanner::moveToTrash({path});
    case Road::caches:
        return CacheScanner::moveToTrash({path});
    case Road::leftovers:
        return ResidualScanner::moveToTrash({path});
    case Road::largeFiles:
        return LargeFileScanner::moveToTrash({path});
    case Road::installers:
        return InstallerScanner::moveToTrash({path});
    case Road::installedApps:
        return InstalledAppScanner::moveToTrash({path});
    }
    return {};
}

// A file with its folders, made by the path's own bytes (a name need not
// be UTF-8).
bool makeFileByBytes(const QString& path, const QByteArray& content)
{
    const QByteArray bytes = Platform::pathBytes(path);
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1)) {
        if (::mkdir(bytes.left(slash).constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    ::close(fd);
    return written;
}

// What lies in the Trash's folder of entries (nothing when it is missing).
QStringList trashed()
{
    return QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const CacheItem* cacheItemAt(const CacheScanResult& r, const QString& path)
{
    for (const CacheItem& item : r.items) {
        if (item.path == path)
            return &item;
    }
    return nullptr;
}

const ResidualItem* leftoverAt(const ResidualScanResult& r, const QString& path)
{
    for (const ResidualItem& item : r.items) {
        if (item.path == path)
            return &item;
    }
    return nullptr;
}

// How a road's scan shows a folder it lists (notJudged: a road whose scan
// this table does not read).
// realPlace: shown as the very place a protected folder of home really
// lies in, with that folder named.
enum class Shown { absent, cleanable, protectedPlace, realPlace, notJudged };


// The protected folder the caches or leftovers scan names for the folder
// it lists as that folder's real place.
QString protectedFolderNamedFor(Road road, const QString& folder)
{
    if (road == Road::caches) {
        const CacheScanResult r = CacheScanner::scan();
        const CacheItem* item = cacheItemAt(r, folder);
        return item ? item->protectedFolder : QStringLiteral("(not listed)");
    }
    const ResidualScanResult r = ResidualScanner::scan();
    const ResidualItem* item = leftoverAt(r, folder);
    return item ? item->protectedFolder : QStringLiteral("(not listed)");
}

Shown shownBy(Road road, const QString& folder)
{
    switch (road) {
    case Road::downloads:
        for (const DownloadItem& item : DownloadScanner::scan().items) {
            if (item.path == folder)
                return Shown::cleanable;
        }
        return Shown::absent;
    case Road::caches: {
        const CacheScanResult r = CacheScanner::scan();
        const CacheItem* item = cacheItemAt(r, folder);
        if (!item)
            return Shown::absent;
        if (!item->isProtected)
            return Shown::cleanable;
        if (item->protectedBecause == ProtectedBecause::realPlace)
            return Shown::realPlace;
        return item->protectedBecause == ProtectedBecause::protectedPlace ? Shown::protectedPlace : Shown::absent;
    }
    case Road::leftovers: {
        const ResidualScanResult r = ResidualScanner::scan();
        const ResidualItem* item = leftoverAt(r, folder);
        if (!item)
            return Shown::absent;
        if (!item->isProtected)
            return Shown::cleanable;
        if (!item->isSuspect && item->protectedBecause == ProtectedBecause::realPlace)
            return Shown::realPlace;
        return !item->isSuspect && item->protectedBecause == ProtectedBecause::protectedPlace ? Shown::protectedPlace
                                                                                                : Shown::absent;
    }
    case Road::installedApps:
        for (const InstalledApp& item : InstalledAppScanner::scan().items) {
            if (item.path == folder)
                return !item.isProtected ? Shown::cleanable
                    : item.holdsProtectedPlace ? Shown::protectedPlace
                                               : Shown::absent;
        }
        return Shown::absent;
    case Road::largeFolders:
        for (const LargeFolder& item : LargeFolderScanner::scan(1).items) {
            if (item.path == folder)
                return LargeFolderScanner::isProtectedFolder(folder) ? Shown::protectedPlace : Shown::cleanable;
        }
        return Shown::absent;
    default:
        break;
    }
    return Shown::notJudged;
}

// Root searches a folder at 000 all the same: a test of such a folder
// runs again in a child without those rights, as an ordinary user runs
// the program. True when this process has them.
bool searchesAnyFolder()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const qulonglong caps = line.mid(7).trimmed().toULongLong(&ok, 16);
            // CAP_DAC_OVERRIDE (1) and CAP_DAC_READ_SEARCH (2).
            return ok && (caps & 0x6) != 0;
        }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Shown)

class TestProtectedLinks : public QObject {
    Q_OBJECT
private slots:
    void theRealPlaceOfAProtectedFolderIsKept_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("protectedLink"); // below home
        QTest::addColumn<QString>("moved");         // below the road's root: moved, and the folder kept
        QTest::newRow("large folders: ~/.ssh to ~/secrets") << Road::largeFolders << ".ssh" << "secrets";
        QTest::newRow("large folders: ~/.ssh to ~/Downloads/keys") << Road::largeFolders << ".ssh" << "Downloads/keys";
        QTest::newRow("large folders: ~/.gnupg to ~/secrets") << Road::largeFolders << ".gnupg" << "secrets";
        QTest::newRow("downloads: ~/.ssh to ~/Downloads/keys") << Road::downloads << ".ssh" << "keys";
        QTest::newRow("caches: ~/.ssh to a cache entry") << Road::caches << ".ssh" << "keys";
        QTest::newRow("leftovers: ~/.aws to a leftover entry") << Road::leftovers << ".aws" << "org.example.Keys";
        QTest::newRow("large files: ~/.ssh to ~/secrets") << Road::largeFiles << ".ssh" << "secrets/id.bin";
        QTest::newRow("installers: ~/.ssh to ~/secrets") << Road::installers << ".ssh" << "secrets/tool.deb";
        QTest::newRow("installed apps: ~/.ssh to the AppImages folder")
            << Road::installedApps << ".ssh" << "Tool.AppImage";
    }
    void theRealPlaceOfAProtectedFolderIsKept()
    {
        QFETCH(Road, road);
        QFETCH(QString, protectedLink);
        QFETCH(QString, moved);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString root = rootOf(road, home);
        QVERIFY(root.startsWith(home.path() + QLatin1Char('/')) || root == home.path());
        const QString item = root + QLatin1Char('/') + moved;
        const bool isFile = road == Road::largeFiles || road == Road::installers || road == Road::installedApps;
        // The protected folder really is the folder the item is (or lies in).
        const QString real = isFile ? QFileInfo(item).path() : item;
        QVERIFY(QDir().mkpath(real));
        {
            QFile f(isFile ? item : real + QStringLiteral("/id"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Large enough to be listed by the large-file walk.
            QVERIFY(f.resize(2 * 1024 * 1024));
        }
        QVERIFY(QFile::link(real, home.filePath(protectedLink)));

        const BatchMoveResult r = moveBy(road, item);
        QCOMPARE(r.results.size(), 1);
        QVERIFY2(!r.results.at(0).ok, qPrintable(item));
        QCOMPARE(r.freed, 0);
        QVERIFY(QFileInfo::exists(item));
        QVERIFY(QFileInfo::exists(home.filePath(protectedLink) + (isFile ? QString() : QStringLiteral("/id"))));

        // The roads that offer folders do not offer it either.
        if (road == Road::largeFolders)
            QVERIFY(LargeFolderScanner::isProtectedFolder(item));
        if (road == Road::largeFiles) {
            for (const LargeFile& listed : LargeFileScanner::scan(1, 100).items)
                QVERIFY2(listed.path != item, qPrintable(listed.path));
        }
        if (road == Road::downloads) {
            for (const DownloadItem& listed : DownloadScanner::scan().items)
                QVERIFY2(listed.path != item, qPrintable(listed.path));
        }
    }

    // A folder a road offers that is, or holds at any depth, the real place
    // of a protected folder (a dotfile manager's link): the scan never
    // offers it as cleanable, the engine's move refuses it, the checked
    // move refuses it without any check of the caller, and the key never
    // reaches the Trash. A sibling without a key is offered as usual.
    void aFolderHoldingTheRealPlaceIsKept_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("protectedLink"); // below home
        QTest::addColumn<QString>("target");        // the link as written; "~/" for the fixture home
        QTest::addColumn<QString>("offered");       // below home: the folder the road offers
        QTest::addColumn<Shown>("shown");           // how its scan shows it
        QTest::addColumn<QString>("refusal");       // the move's line, before the path
        const QString engine = QStringLiteral("路径位于受保护目录：");
        QTest::newRow("downloads: ~/.ssh to ~/Downloads/stuff/keys")
            << Road::downloads << ".ssh" << "~/Downloads/stuff/keys" << "Downloads/stuff" << Shown::absent << engine;
        QTest::newRow("caches: ~/.gnupg to ~/.cache/app/gnupg")
            << Road::caches << ".gnupg" << "~/.cache/app/gnupg" << ".cache/app" << Shown::protectedPlace << engine;
        QTest::newRow("caches: ~/.gnupg to ~/.cache/gpgcache, the real place itself")
            << Road::caches << ".gnupg" << "~/.cache/gpgcache" << ".cache/gpgcache" << Shown::realPlace << engine;
        QTest::newRow("leftovers: ~/.aws to ~/.var/app/tool/aws")
            << Road::leftovers << ".aws" << "~/.var/app/tool/aws" << ".var/app/tool" << Shown::protectedPlace << engine;
        QTest::newRow("leftovers: ~/.aws to ~/.var/app/awsdata, the real place itself")
            << Road::leftovers << ".aws" << "~/.var/app/awsdata" << ".var/app/awsdata" << Shown::realPlace << engine;
        QTest::newRow("large folders: ~/.ssh to ~/proj/deploy/keys")
            << Road::largeFolders << ".ssh" << "~/proj/deploy/keys" << "proj" << Shown::protectedPlace << engine;
        QTest::newRow("large folders: ~/.ssh to dotfiles/ssh/.ssh, a relative link")
            << Road::largeFolders << ".ssh" << "dotfiles/ssh/.ssh" << "dotfiles" << Shown::protectedPlace << engine;
        // Names that are not UTF-8 (GBK, Latin-1) hold the place as well.
        QTest::newRow("downloads: ~/.ssh to a GBK-named folder of Downloads")
            << Road::downloads << ".ssh" << QStringLiteral("~/Downloads/") + Platform::pathFromBytes("\xD7\xCA\xC1\xCF") + QStringLiteral("/keys")
            << QStringLiteral("Downloads/") + Platform::pathFromBytes("\xD7\xCA\xC1\xCF") << Shown::absent << engine;
        QTest::newRow("caches: ~/.gnupg to a Latin-1-named cache entry")
            << Road::caches << ".gnupg" << QStringLiteral("~/.cache/") + Platform::pathFromBytes("caf\xE9") + QStringLiteral("/gnupg")
            << QStringLiteral(".cache/") + Platform::pathFromBytes("caf\xE9") << Shown::protectedPlace << engine;
        QTest::newRow("installed apps: ~/.ssh to ~/Applications/Tool.app/keys")
            << Road::installedApps << ".ssh" << "~/Applications/Tool.app/keys" << "Applications/Tool.app"
            << Shown::protectedPlace << QStringLiteral("其中有受保护的文件夹，不能移入回收站：");
    }
    void aFolderHoldingTheRealPlaceIsKept()
    {
        QFETCH(Road, road);
        QFETCH(QString, protectedLink);
        QFETCH(QString, target);
        QFETCH(QString, offered);
        QFETCH(Shown, shown);
        QFETCH(QString, refusal);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString real = target.startsWith(QLatin1String("~/")) ? home.filePath(target.mid(2)) : home.filePath(target);
        const QByteArray secret = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
        QVERIFY(makeFileByBytes(real + QStringLiteral("/id_ed25519"), secret));
        QVERIFY(::symlink(Platform::pathBytes(target.startsWith(QLatin1String("~/")) ? real : target).constData(),
                          QFile::encodeName(home.filePath(protectedLink)).constData())
                == 0);
        const QString keyThroughLink = home.filePath(protectedLink) + QStringLiteral("/id_ed25519");
        QCOMPARE(QFileInfo(keyThroughLink).size(), secret.size());
        const QString folder = home.filePath(offered);
        // (An application road lists bundles only.)
        const QString sibling = folder.left(folder.lastIndexOf(QLatin1Char('/')))
            + (road == Road::installedApps ? QStringLiteral("/Other.app") : QStringLiteral("/other"));
        // Real data (the large-folder walk counts allocated blocks), in the
        // folder offered and in its sibling.
        for (const QString& f : {folder, sibling})
            QVERIFY(makeFileByBytes(f + QStringLiteral("/big.bin"), QByteArray(2 * 1024 * 1024, 'x')));
        if (road == Road::downloads)
            QCOMPARE(folder.left(folder.lastIndexOf(QLatin1Char('/'))), DownloadScanner::downloadsRoot());

        QCOMPARE(shownBy(road, folder), shown);
        if (shown == Shown::realPlace)
            QCOMPARE(protectedFolderNamedFor(road, folder), home.filePath(protectedLink));
        if (shown != Shown::notJudged)
            QCOMPARE(shownBy(road, sibling), Shown::cleanable);

        const BatchMoveResult r = moveBy(road, folder);
        QCOMPARE(r.results.size(), 1);
        QCOMPARE(r.results.at(0).error, std::optional<QString>(refusal + folder));
        QCOMPARE(r.freed, 0);

        // The checked move itself, with no check of the caller.
        Platform::TrashMoveRequest request;
        request.root = home.path();
        request.path = folder;
        const Platform::CheckedTrashMove moved = Platform::moveToTrashBelow(request);
        QCOMPARE(int(moved.status), int(Platform::TrashMoveStatus::refused));

        struct stat st;
        QCOMPARE(::stat(Platform::pathBytes(folder + QStringLiteral("/big.bin")).constData(), &st), 0);
        QCOMPARE(QFileInfo(keyThroughLink).size(), secret.size());
        QCOMPARE(trashed(), QStringList());
    }

    // A protected folder that is a link whose place cannot be resolved
    // whole (a folder on its way at 000, or the place not made yet) still
    // protects where it leads as far as its links can be read: a folder
    // holding that place is not offered as cleanable and its move is
    // refused, so the keys behind the barred folder never reach the Trash.
    void aFolderHoldingAPlaceNotReachedIsKept_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("protectedLink"); // below home
        QTest::addColumn<QString>("target");        // below home
        QTest::addColumn<QString>("barred");        // below home, set to 000; empty for none
        QTest::addColumn<QString>("offered");       // below home
        QTest::newRow("downloads: ~/.ssh behind a folder of Downloads/stuff at 000")
            << Road::downloads << ".ssh" << "Downloads/stuff/locked/keys" << "Downloads/stuff/locked" << "Downloads/stuff";
        QTest::newRow("downloads: ~/.ssh to a folder of Downloads/stuff not made yet")
            << Road::downloads << ".ssh" << "Downloads/stuff/keys" << "" << "Downloads/stuff";
        QTest::newRow("large folders: ~/.ssh behind a folder of ~/proj at 000")
            << Road::largeFolders << ".ssh" << "proj/deploy/keys" << "proj/deploy" << "proj";
        QTest::newRow("caches: ~/.gnupg behind a folder of a cache entry at 000")
            << Road::caches << ".gnupg" << ".cache/app/locked/gnupg" << ".cache/app/locked" << ".cache/app";
        QTest::newRow("leftovers: ~/.aws through a link to a folder at 000")
            << Road::leftovers << ".aws" << "awslink/aws" << ".var/app/tool/locked" << ".var/app/tool";
    }
    void aFolderHoldingAPlaceNotReachedIsKept()
    {
        QFETCH(Road, road);
        QFETCH(QString, protectedLink);
        QFETCH(QString, target);
        QFETCH(QString, barred);
        QFETCH(QString, offered);
        if (!barred.isEmpty() && searchesAnyFolder()) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            const QString rights = QStringLiteral("-dac_override,-dac_read_search,-fowner");
            child.start(QStringLiteral("/usr/bin/setpriv"),
                        {QStringLiteral("--inh-caps=") + rights, QStringLiteral("--bounding-set=") + rights,
                         QCoreApplication::applicationFilePath(),
                         QStringLiteral("aFolderHoldingAPlaceNotReachedIsKept:") + QString::fromUtf8(QTest::currentDataTag())});
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString folder = home.filePath(offered);
        const QString sibling = folder.left(folder.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/other");
        for (const QString& f : {folder, sibling})
            QVERIFY(makeFileByBytes(f + QStringLiteral("/big.bin"), QByteArray(2 * 1024 * 1024, 'x')));
        QString linkTarget = home.filePath(target);
        if (target.startsWith(QLatin1String("awslink/"))) {
            // The protected link leads through a second link into the barred folder.
            QVERIFY(QFile::link(home.filePath(barred), home.filePath(QStringLiteral("awslink"))));
        }
        if (!barred.isEmpty()) {
            QVERIFY(makeFileByBytes(home.filePath(barred) + (target.startsWith(QLatin1String("awslink/"))
                                                                  ? QStringLiteral("/aws/credentials")
                                                                  : target.mid(barred.size()) + QStringLiteral("/id_ed25519")),
                                    "secret\n"));
        }
        QVERIFY(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(home.filePath(protectedLink)).constData())
                == 0);
        const QByteArray barredBytes = QFile::encodeName(home.filePath(barred));
        if (!barred.isEmpty())
            QVERIFY(::chmod(barredBytes.constData(), 0) == 0);
        const auto reopen = qScopeGuard([&] {
            if (!barred.isEmpty())
                ::chmod(barredBytes.constData(), 0755);
        });

        const Shown shown = shownBy(road, folder);
        QVERIFY2(shown == Shown::absent || shown == Shown::protectedPlace || shown == Shown::realPlace, qPrintable(offered));
        QCOMPARE(shownBy(road, sibling), Shown::cleanable);
        const BatchMoveResult r = moveBy(road, folder);
        QCOMPARE(r.results.size(), 1);
        QCOMPARE(r.results.at(0).error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + folder));
        Platform::TrashMoveRequest request;
        request.root = home.path();
        request.path = folder;
        QCOMPARE(int(Platform::moveToTrashBelow(request).status), int(Platform::TrashMoveStatus::refused));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/big.bin")));
        QCOMPARE(trashed(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestProtectedLinks)
#include "tst_protected_links.moc"
