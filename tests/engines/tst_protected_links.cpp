// A protected folder of home that is a link to another folder (of home, of
// Downloads, of the caches or the leftovers): every road that moves to the
// Trash keeps the real folder as it keeps the link, through the one answer
// of ProtectedPaths with the places resolved.

#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/DuplicateScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/PrivacyService.h"
#include "engines/ResidualScanner.h"
#include "platform/PathBytes.h"
#include "safety/ProtectedPaths.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QElapsedTimer>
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

enum class Road { largeFolders, downloads, caches, leftovers, largeFiles, installers, installedApps, duplicates };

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
    case Road::duplicates:
        return DuplicateScanner::moveToTrash({path}, {});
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
    case Road::duplicates:
        for (const DuplicateItem& item : DuplicateScanner::scan().items) {
            if (item.path == folder)
                return Shown::cleanable;
            for (const ListedEntry& copy : item.copies) {
                if (copy.path == folder)
                    return Shown::cleanable;
            }
        }
        return Shown::absent;
    case Road::installers:
        for (const InstallerFile& item : InstallerScanner::scan(100).items) {
            if (item.path == folder)
                return Shown::cleanable;
        }
        return Shown::absent;
    case Road::largeFiles:
        for (const LargeFile& item : LargeFileScanner::scan(1, 100).items) {
            if (item.path == folder)
                return Shown::cleanable;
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

// The note a road's scan gives for a key folder that leads to the root
// folder or to home (empty for none).
QString keysNoticeOf(Road road)
{
    switch (road) {
    case Road::largeFolders:
        return LargeFolderScanner::scan(1).keysNotice;
    case Road::downloads:
        return DownloadScanner::scan().keysNotice;
    case Road::caches:
        return CacheScanner::scan().keysNotice;
    case Road::leftovers:
        return ResidualScanner::scan().keysNotice;
    case Road::largeFiles:
        return LargeFileScanner::scan(1, 100).keysNotice;
    case Road::installers:
        return InstallerScanner::scan(100).keysNotice;
    case Road::installedApps:
        return InstalledAppScanner::scan().keysNotice;
    case Road::duplicates:
        return DuplicateScanner::scan().keysNotice;
    }
    return QString();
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

// Runs the current row again in a child without the rights to search any
// folder, as an ordinary user runs the program.
void rerunWithoutDac(const char* function)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString rights = QStringLiteral("-dac_override,-dac_read_search,-fowner");
    child.start(QStringLiteral("/usr/bin/setpriv"),
                {QStringLiteral("--inh-caps=") + rights, QStringLiteral("--bounding-set=") + rights,
                 QCoreApplication::applicationFilePath(),
                 QLatin1String(function) + QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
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

    // A key folder that is a real folder (it holds known_hosts) with a link
    // in it, as GNU stow lays out each file, or a key folder that leads
    // through a link and ".." into a barred folder, or to the root folder or
    // home itself: each road's scan does not offer the folder (or file)
    // that holds the key, its move is refused, the checked move refuses it
    // with no check of the caller, and the Trash stays empty.
    void aKeyReachedThroughALinkIsKept_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("link");     // below home
        QTest::addColumn<QString>("target");   // as written; "~" for the fixture home
        QTest::addColumn<QString>("key");      // below home: where the key really lies; empty for none
        QTest::addColumn<QString>("offered");  // below home: what the road offers
        QTest::addColumn<QString>("barred");   // below home, set to 000; empty for none
        QTest::addColumn<Shown>("shown");      // how its scan shows what is offered
        QTest::addColumn<QString>("refusal");  // the road's line, before the path
        QTest::addColumn<QString>("notice");   // the scan's note; empty for none
        const QString engine = QStringLiteral("路径位于受保护目录：");
        const QString rootNotice = QStringLiteral("受保护目录 ~/.ssh 指向 /，其下的内容均不会列出或移动");
        const QString homeNotice = QStringLiteral("受保护目录 ~/.ssh 指向 ~，其下的内容均不会列出或移动");
        QTest::newRow("large folders: ~/.ssh/id_ed25519 to ../dotfiles/ssh/.ssh/id_ed25519")
            << Road::largeFolders << ".ssh/id_ed25519" << "../dotfiles/ssh/.ssh/id_ed25519"
            << "dotfiles/ssh/.ssh/id_ed25519" << "dotfiles" << "" << Shown::protectedPlace << engine << "";
        QTest::newRow("downloads: ~/.ssh/keys to ../Downloads/stuff/keys")
            << Road::downloads << ".ssh/keys" << "../Downloads/stuff/keys" << "Downloads/stuff/keys/id_ed25519"
            << "Downloads/stuff" << "" << Shown::absent << engine << "";
        QTest::newRow("caches: ~/.gnupg/private-keys-v1.d to ../.cache/app/gnupg")
            << Road::caches << ".gnupg/private-keys-v1.d" << "../.cache/app/gnupg" << ".cache/app/gnupg/key.key"
            << ".cache/app" << "" << Shown::protectedPlace << engine << "";
        QTest::newRow("leftovers: ~/.aws/credentials to ../.var/app/tool/aws/credentials")
            << Road::leftovers << ".aws/credentials" << "../.var/app/tool/aws/credentials"
            << ".var/app/tool/aws/credentials" << ".var/app/tool" << "" << Shown::protectedPlace << engine << "";
        QTest::newRow("large folders: ~/.password-store/site.gpg to ../proj/pass/site.gpg")
            << Road::largeFolders << ".password-store/site.gpg" << "../proj/pass/site.gpg" << "proj/pass/site.gpg"
            << "proj" << "" << Shown::protectedPlace << engine << "";
        QTest::newRow("downloads: ~/.ssh/a to b, b to ../Downloads/stuff/keys, a chain in the key folder")
            << Road::downloads << ".ssh/a" << "b" << "Downloads/stuff/keys/id_ed25519" << "Downloads/stuff" << ""
            << Shown::absent << engine << "";
        QTest::newRow("downloads: ~/.ssh to mnt/../locked/keys, ~/mnt to ~/Downloads/stuff/inner, locked at 000")
            << Road::downloads << ".ssh" << "mnt/../locked/keys" << "Downloads/stuff/locked/keys/id_ed25519"
            << "Downloads/stuff" << "Downloads/stuff/locked" << Shown::absent << engine << "";
        QTest::newRow("large files: ~/.ssh/sub/id to a file of ~/proj, a link one folder down")
            << Road::largeFiles << ".ssh/sub/id" << "../../proj/id.bin" << "proj/id.bin" << "proj/id.bin" << ""
            << Shown::absent << engine << "";
        QTest::newRow("installers: ~/.ssh/dl to ../stuff, a folder holding an installer")
            << Road::installers << ".ssh/dl" << "../stuff" << "stuff/id_ed25519" << "stuff/tool.deb" << ""
            << Shown::absent << engine << "";
        QTest::newRow("duplicates: ~/.ssh/a to ../dup/a, a folder holding one copy")
            << Road::duplicates << ".ssh/a" << "../dup/a" << "dup/a/id_ed25519" << "dup/a/copy.bin" << ""
            << Shown::absent << engine << "";
        QTest::newRow("installed apps: ~/.ssh/keys to ../Applications/Tool.app/keys")
            << Road::installedApps << ".ssh/keys" << "../Applications/Tool.app/keys"
            << "Applications/Tool.app/keys/id_ed25519" << "Applications/Tool.app" << "" << Shown::protectedPlace
            << QStringLiteral("其中有受保护的文件夹，不能移入回收站：") << "";
        // A link to a file three folders down climbing four times, a link
        // through another key folder, a key folder that is a link and
        // holds links.
        QTest::newRow("downloads: ~/.ssh/a/b/c/id to ../../../../Downloads/stuff/keys/id_ed25519")
            << Road::downloads << ".ssh/a/b/c/id" << "../../../../Downloads/stuff/keys/id_ed25519"
            << "Downloads/stuff/keys/id_ed25519" << "Downloads/stuff" << "" << Shown::absent << engine << "";
        QTest::newRow("downloads: ~/.ssh/k to ../.gnupg/next, ~/.gnupg/next to ../Downloads/stuff/keys")
            << Road::downloads << ".ssh/k" << "../.gnupg/next" << "Downloads/stuff/keys/id_ed25519"
            << "Downloads/stuff" << "" << Shown::absent << engine << "";
        QTest::newRow("large folders: ~/.aws to dotfiles/aws, its credentials to ../../proj/aws/credentials")
            << Road::largeFolders << ".aws" << "dotfiles/aws" << "proj/aws/credentials" << "proj" << ""
            << Shown::protectedPlace << engine << "";
        // A link inside the key folder into a folder at 000, read without
        // the rights to search any folder.
        QTest::newRow("downloads: ~/.ssh/keys to ../Downloads/stuff/locked/keys, locked at 000")
            << Road::downloads << ".ssh/keys" << "../Downloads/stuff/locked/keys"
            << "Downloads/stuff/locked/keys/id_ed25519" << "Downloads/stuff" << "Downloads/stuff/locked"
            << Shown::absent << engine << "";
        QTest::newRow("caches: ~/.gnupg/d/private-keys-v1.d to ../../.cache/app/locked/gnupg, locked at 000")
            << Road::caches << ".gnupg/d/private-keys-v1.d" << "../../.cache/app/locked/gnupg"
            << ".cache/app/locked/gnupg/key.key" << ".cache/app" << ".cache/app/locked" << Shown::protectedPlace
            << engine << "";
        // Names that are not UTF-8 lead there as well.
        QTest::newRow("downloads: a GBK-named link in ~/.ssh to a GBK-named folder of Downloads")
            << Road::downloads << QStringLiteral(".ssh/") + Platform::pathFromBytes("\xC3\xDC")
            << QStringLiteral("../Downloads/") + Platform::pathFromBytes("\xD7\xCA\xC1\xCF") + QStringLiteral("/keys")
            << QStringLiteral("Downloads/") + Platform::pathFromBytes("\xD7\xCA\xC1\xCF") + QStringLiteral("/keys/id")
            << QStringLiteral("Downloads/") + Platform::pathFromBytes("\xD7\xCA\xC1\xCF") << "" << Shown::absent << engine
            << "";
        // A link inside a key folder that leads to home is the same as the
        // folder leading there.
        QTest::newRow("caches: ~/.ssh/up to .., home itself")
            << Road::caches << ".ssh/up" << ".." << "" << ".cache/app" << "" << Shown::absent << engine << homeNotice;
        for (const auto& [what, target, notice] :
             {std::tuple{"/", QStringLiteral("/"), rootNotice}, std::tuple{"home", QStringLiteral("~"), homeNotice}}) {
            const QString tag = QStringLiteral(": ~/.ssh to ") + QLatin1String(what);
            QTest::newRow(qPrintable(QStringLiteral("large files") + tag))
                << Road::largeFiles << ".ssh" << target << "" << "proj/b.bin" << "" << Shown::absent << engine << notice;
            QTest::newRow(qPrintable(QStringLiteral("large folders") + tag))
                << Road::largeFolders << ".ssh" << target << "" << "proj" << "" << Shown::absent << engine << notice;
            QTest::newRow(qPrintable(QStringLiteral("downloads") + tag))
                << Road::downloads << ".ssh" << target << "" << "Downloads/stuff" << "" << Shown::absent << engine
                << notice;
            QTest::newRow(qPrintable(QStringLiteral("caches") + tag))
                << Road::caches << ".ssh" << target << "" << ".cache/app" << "" << Shown::absent << engine << notice;
            QTest::newRow(qPrintable(QStringLiteral("installers") + tag))
                << Road::installers << ".ssh" << target << "" << "stuff/tool.deb" << "" << Shown::absent << engine
                << notice;
            QTest::newRow(qPrintable(QStringLiteral("duplicates") + tag))
                << Road::duplicates << ".ssh" << target << "" << "dup/a/copy.bin" << "" << Shown::absent << engine
                << notice;
            QTest::newRow(qPrintable(QStringLiteral("installed apps") + tag))
                << Road::installedApps << ".ssh" << target << "" << "Applications/Tool.app" << "" << Shown::absent
                << QStringLiteral("其中有受保护的文件夹，不能移入回收站：") << notice;
            QTest::newRow(qPrintable(QStringLiteral("leftovers") + tag))
                << Road::leftovers << ".ssh" << target << "" << ".var/app/tool" << "" << Shown::absent << engine
                << notice;
        }
    }
    void aKeyReachedThroughALinkIsKept()
    {
        QFETCH(Road, road);
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, key);
        QFETCH(QString, offered);
        QFETCH(QString, barred);
        QFETCH(Shown, shown);
        QFETCH(QString, refusal);
        QFETCH(QString, notice);
        if (!barred.isEmpty() && searchesAnyFolder()) {
            rerunWithoutDac("aKeyReachedThroughALinkIsKept");
            return;
        }
        FixtureHome home;
        QVERIFY(home.isValid());
        const QByteArray secret = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
        // The key folders are real folders that hold files of their own.
        for (const QString& folder : {QStringLiteral(".ssh"), QStringLiteral(".gnupg"), QStringLiteral(".aws"),
                                      QStringLiteral(".password-store")}) {
            if (link != folder)
                QVERIFY(makeFileByBytes(home.filePath(folder + QStringLiteral("/known_hosts")), "host\n"));
        }
        if (!key.isEmpty())
            QVERIFY(makeFileByBytes(home.filePath(key), secret));
        // The road's item, real data beside the key, and a sibling.
        const bool isFile = road == Road::largeFiles || road == Road::installers || road == Road::duplicates;
        const QString item = home.filePath(offered);
        const QString parent = item.left(item.lastIndexOf(QLatin1Char('/')));
        const QString sibling = road == Road::duplicates    ? home.filePath(QStringLiteral("dup/b/copy.bin"))
            : road == Road::installers                      ? home.filePath(QStringLiteral("else/other.deb"))
            : road == Road::installedApps                   ? parent + QStringLiteral("/Other.app")
            : isFile                                        ? parent + QStringLiteral("/other.bin")
                                                            : parent + QStringLiteral("/other");
        const QByteArray data(2 * 1024 * 1024, 'x');
        if (isFile) {
            if (key != offered)
                QVERIFY(makeFileByBytes(item, data));
            else
                QVERIFY(::truncate(Platform::pathBytes(item).constData(), data.size()) == 0);
            QVERIFY(makeFileByBytes(sibling, data));
            // A third copy: the sibling stays one of a group.
            if (road == Road::duplicates)
                QVERIFY(makeFileByBytes(home.filePath(QStringLiteral("dup/c/copy.bin")), data));
        } else {
            for (const QString& f : {item, sibling})
                QVERIFY(makeFileByBytes(f + QStringLiteral("/big.bin"), data));
        }
        if (target == QLatin1String("mnt/../locked/keys"))
            QVERIFY(QFile::link(home.filePath(QStringLiteral("Downloads/stuff/inner")), home.filePath(QStringLiteral("mnt"))));
        if (link == QLatin1String(".ssh/a"))
            QVERIFY(QFile::link(QStringLiteral("../Downloads/stuff/keys"), home.filePath(QStringLiteral(".ssh/b"))));
        if (target == QLatin1String("../.gnupg/next"))
            QVERIFY(QFile::link(QStringLiteral("../Downloads/stuff/keys"), home.filePath(QStringLiteral(".gnupg/next"))));
        if (target == QLatin1String("dotfiles/aws")) {
            QVERIFY(QDir().mkpath(home.filePath(target)));
            QVERIFY(QFile::link(QStringLiteral("../../proj/aws/credentials"),
                                home.filePath(QStringLiteral("dotfiles/aws/credentials"))));
        }
        QDir().mkpath(home.filePath(QStringLiteral("Downloads/stuff/inner")));
        QDir().mkpath(QFileInfo(home.filePath(link)).path());
        const QString written = target == QLatin1String("~") ? home.path() : target;
        QVERIFY(::symlink(Platform::pathBytes(written).constData(), Platform::pathBytes(home.filePath(link)).constData())
                == 0);
        const QString keyThroughLink = key.isEmpty() ? QString() : home.filePath(QStringLiteral(".ssh/keys/id_ed25519"));
        const QByteArray barredBytes = Platform::pathBytes(home.filePath(barred));
        if (!barred.isEmpty())
            QVERIFY(::chmod(barredBytes.constData(), 0) == 0);
        const auto reopen = qScopeGuard([&] {
            if (!barred.isEmpty())
                ::chmod(barredBytes.constData(), 0755);
        });

        QCOMPARE(shownBy(road, item), shown);
        QCOMPARE(shownBy(road, sibling), notice.isEmpty() ? Shown::cleanable : Shown::absent);
        QCOMPARE(keysNoticeOf(road), notice);

        const BatchMoveResult r = moveBy(road, item);
        QCOMPARE(r.results.size(), 1);
        QCOMPARE(r.results.at(0).error.value_or(QString()), refusal + item);
        QCOMPARE(r.freed, 0);

        // The checked move itself, with no check of the caller.
        Platform::TrashMoveRequest request;
        request.root = home.path();
        request.path = item;
        QCOMPARE(int(Platform::moveToTrashBelow(request).status), int(Platform::TrashMoveStatus::refused));

        struct stat st {};
        QCOMPARE(::stat(Platform::pathBytes(isFile ? item : item + QStringLiteral("/big.bin")).constData(), &st), 0);
        if (!key.isEmpty() && barred.isEmpty()) {
            const int fd = ::open(Platform::pathBytes(home.filePath(key)).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QByteArray head(secret.size(), '\0');
            const ssize_t n = ::read(fd, head.data(), size_t(head.size()));
            ::close(fd);
            QCOMPARE(n, ssize_t(secret.size()));
            QCOMPARE(head, secret);
        }
        QCOMPARE(trashed(), QStringList());
    }

    // The privacy check offers an AI tool's folder for cleaning: not one
    // that holds where a link of a key folder leads (nor anything while a
    // key folder leads to home), while its own key rows stay its own.
    void thePrivacyCheckKeepsAKeyReachedThroughALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("notice");
        QTest::newRow("~/.gnupg/private-keys-v1.d to ../.ollama/gnupg")
            << ".gnupg/private-keys-v1.d" << "../.ollama/gnupg" << "";
        QTest::newRow("~/.ssh to home")
            << ".ssh" << "~" << QStringLiteral("受保护目录 ~/.ssh 指向 ~，其下的内容均不会列出或移动");
    }
    void thePrivacyCheckKeepsAKeyReachedThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, notice);
        FixtureHome home;
        QVERIFY(home.isValid());
        QVERIFY(makeFileByBytes(home.filePath(QStringLiteral(".ollama/gnupg/key.key")), "secret\n"));
        QVERIFY(makeFileByBytes(home.filePath(QStringLiteral(".gnupg/pubring.kbx")), "ring\n"));
        QVERIFY(makeFileByBytes(home.filePath(QStringLiteral(".comfyui/flow.json")), "{}\n"));
        QVERIFY(QFile::link(target == QLatin1String("~") ? home.path() : target, home.filePath(link)));
        const QString ollama = home.filePath(QStringLiteral(".ollama"));
        const PrivacyScanResult r = PrivacyService::scan();
        QCOMPARE(r.keysNotice, notice);
        bool listed = false;
        for (const PrivacyRiskItem& item : r.items) {
            if (item.path == ollama) {
                listed = true;
                QVERIFY(!item.cleanable);
            }
            if (item.path == home.filePath(QStringLiteral(".comfyui")))
                QCOMPARE(item.cleanable, notice.isEmpty());
        }
        QVERIFY(listed);
        const PrivacyService::MoveResult moved = PrivacyService::moveToTrash({ollama});
        QCOMPARE(moved.ok, 0);
        Platform::TrashMoveRequest request;
        request.root = home.path();
        request.path = ollama;
        QCOMPARE(int(Platform::moveToTrashBelow(request).status), int(Platform::TrashMoveStatus::refused));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".ollama/gnupg/key.key"))));
        QCOMPARE(trashed(), QStringList());
    }

    // The links of a key folder are read within bounds: a pipe is never
    // opened, loops end, a link to a device is a place like any other, and
    // a tree deeper than the bound is not read to its end.
    void theLinksOfAKeyFolderAreReadWithinBounds()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString ssh = home.filePath(QStringLiteral(".ssh"));
        QVERIFY(QDir().mkpath(ssh));
        QCOMPARE(::mkfifo(Platform::pathBytes(ssh + QStringLiteral("/agent")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ssh + QStringLiteral("/zero")));
        QVERIFY(QFile::link(QStringLiteral("."), ssh + QStringLiteral("/self")));
        QVERIFY(QFile::link(QStringLiteral("b"), ssh + QStringLiteral("/a")));
        QVERIFY(QFile::link(QStringLiteral("a"), ssh + QStringLiteral("/b")));
        QVERIFY(QFile::link(ssh + QStringLiteral("/agent"), ssh + QStringLiteral("/pipe")));
        // A link twelve folders down, below the bound of the reading.
        QString deep = ssh;
        for (int i = 0; i < 12; ++i)
            deep += QStringLiteral("/d");
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("far")), deep + QStringLiteral("/far")));
        // Many entries of a folder it leads to.
        const QString many = home.filePath(QStringLiteral("many"));
        QVERIFY(QDir().mkpath(many));
        for (int i = 0; i < 6000; ++i)
            QVERIFY(QFile::link(QStringLiteral("/nonexistent/%1").arg(i), many + QStringLiteral("/l%1").arg(i)));
        QVERIFY(QFile::link(many, ssh + QStringLiteral("/many")));
        // Plain files beside a link cost the reading nothing: a password
        // store's git history does not hide its links.
        const QString store = home.filePath(QStringLiteral(".password-store"));
        for (int i = 0; i < 3000; ++i)
            QVERIFY(makeFileByBytes(store + QStringLiteral("/.git/objects/f%1").arg(i), "obj\n"));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("pass-work")), store + QStringLiteral("/.git/objects/work")));

        QElapsedTimer timer;
        timer.start();
        const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(places.keyPlaces.contains(QStringLiteral("/dev/zero")));
        QVERIFY(places.keyPlaces.contains(ssh + QStringLiteral("/agent")));
        QVERIFY(places.keyPlaces.contains(many));
        QVERIFY(places.keyPlaces.contains(home.filePath(QStringLiteral("pass-work"))));
        QVERIFY(!places.keyPlaces.contains(home.filePath(QStringLiteral("far"))));
        QVERIFY(places.keyPlaces.size() < 1100);
        QVERIFY(ProtectedPaths::holdsProtected(many, places));
        // The links left unread may lead anywhere (~/far): nothing is
        // offered, and the note says why.
        QCOMPARE(ProtectedPaths::leadsWideText(places),
                 QStringLiteral("受保护目录 ~/.ssh 中的项目过多，其中的链接未能读完，任何内容均不会列出或移动"));
        QVERIFY(ProtectedPaths::holdsProtected(home.filePath(QStringLiteral("far")), places));
        QVERIFY(ProtectedPaths::holdsProtected(home.filePath(QStringLiteral("other")), places));
    }

    // An AppImage a link in a key folder leads to (an askpass program kept
    // with the keys) is a key place: listed as protected, its move refused
    // on the road and with no check of the caller.
    void anAppImageAKeyLinkLeadsToIsKept()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString folder = Platform::appImagesFolder();
        const QString image = folder + QStringLiteral("/askpass.AppImage");
        const QString other = folder + QStringLiteral("/other.AppImage");
        for (const QString& f : {image, other}) {
            QVERIFY(makeFileByBytes(f, QByteArray("\x7f" "ELF") + QByteArray(64 * 1024, 'x')));
            QVERIFY(QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QVERIFY(makeFileByBytes(home.filePath(QStringLiteral(".ssh/known_hosts")), "host\n"));
        QVERIFY(QFile::link(image, home.filePath(QStringLiteral(".ssh/askpass"))));
        bool listed = false;
        for (const InstalledApp& app : InstalledAppScanner::scan().items) {
            if (app.path == image) {
                listed = true;
                QVERIFY(app.isProtected);
            }
            if (app.path == other)
                QVERIFY(!app.isProtected);
        }
        QVERIFY(listed);
        const BatchMoveResult r = InstalledAppScanner::moveToTrash({image});
        QCOMPARE(r.results.size(), 1);
        QVERIFY(r.results.at(0).error.has_value());
        Platform::TrashMoveRequest request;
        request.root = home.path();
        request.path = image;
        QCOMPARE(int(Platform::moveToTrashBelow(request).status), int(Platform::TrashMoveStatus::refused));
        QVERIFY(QFileInfo::exists(image));
        QCOMPARE(trashed(), QStringList());
    }

    // A key folder that leads to a folder holding home, whose name is not
    // text (or holds a newline): the note names it as the rows would, on
    // one line, and nothing below it is offered.
    void theNoteNamesAFolderAboveHomeAsShown()
    {
        FixtureHome fixture;
        QVERIFY(fixture.isValid());
        const QByteArray above = Platform::pathBytes(fixture.path()) + "/\xD7\xCA\nx";
        const QByteArray home = above + "/me";
        QVERIFY(makeFileByBytes(Platform::pathFromBytes(home + "/proj/b.bin"), QByteArray(2 * 1024 * 1024, 'x')));
        QCOMPARE(::symlink(above.constData(), (home + "/.ssh").constData()), 0);
        qputenv("HOME", home);
        const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
        QCOMPARE(ProtectedPaths::leadsWideText(places),
                 QStringLiteral("受保护目录 ~/.ssh 指向 ") + fixture.path()
                     + QStringLiteral("/\\xD7\\xCA\\nx，其下的内容均不会列出或移动"));
        QVERIFY(ProtectedPaths::holdsProtected(Platform::pathFromBytes(home + "/proj"), places));
    }

    // A key folder holding more than its links are read for (a stow
    // package deeper than the bound, thousands of folders):
    // a link left unread may lead to any folder, so every road errs to
    // keep it. Here each of two folders fills the bound before its own
    // subfolder with the link is reached, whichever is read first.
    void aKeyFolderReadOnlyInPartKeepsEverything_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("deep"); // past the depth bound, else past the entries bound
        for (const Road road : {Road::downloads, Road::largeFolders, Road::caches, Road::leftovers}) {
            const QByteArray name = QByteArray::number(int(road));
            QTest::newRow(("entries, road " + name).constData()) << road << false;
            QTest::newRow(("depth, road " + name).constData()) << road << true;
        }
    }
    void aKeyFolderReadOnlyInPartKeepsEverything()
    {
        QFETCH(Road, road);
        QFETCH(bool, deep);
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString root = rootOf(road, home);
        const QString folder = root + QStringLiteral("/stuff");
        QVERIFY(makeFileByBytes(folder + QStringLiteral("/keys/id_ed25519"), QByteArray(2 * 1024 * 1024, 'k')));
        const QString store = home.filePath(QStringLiteral(".password-store"));
        QString linkFolder;
        if (deep) {
            linkFolder = store;
            for (int i = 0; i < 10; ++i)
                linkFolder += QStringLiteral("/d");
            QVERIFY(QDir().mkpath(linkFolder));
        } else {
            // Plain files cost the reading nothing; folders and links do.
            for (const QString& sub : {QStringLiteral("/x"), QStringLiteral("/y")}) {
                QVERIFY(QDir().mkpath(store + sub + QStringLiteral("/k")));
                for (int i = 0; i < 1500; ++i)
                    QVERIFY(QDir().mkpath(store + sub + QStringLiteral("/f%1").arg(i)));
            }
            linkFolder = store + QStringLiteral("/y/k");
        }
        QVERIFY(QFile::link(folder + QStringLiteral("/keys"), linkFolder + QStringLiteral("/work")));

        QCOMPARE(keysNoticeOf(road),
                 QStringLiteral("受保护目录 ~/.password-store 中的项目过多，其中的链接未能读完，任何内容均不会列出或移动"));
        const Shown shown = shownBy(road, folder);
        QVERIFY(shown == Shown::absent || shown == Shown::protectedPlace);
        const BatchMoveResult r = moveBy(road, folder);
        QCOMPARE(r.results.size(), 1);
        QVERIFY(r.results.at(0).error.has_value());
        Platform::TrashMoveRequest request;
        request.root = home.path();
        request.path = folder;
        QCOMPARE(int(Platform::moveToTrashBelow(request).status), int(Platform::TrashMoveStatus::refused));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/keys/id_ed25519")));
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
            rerunWithoutDac("aFolderHoldingAPlaceNotReachedIsKept");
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
