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
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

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

} // namespace

Q_DECLARE_METATYPE(Road)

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
};

QTEST_GUILESS_MAIN(TestProtectedLinks)
#include "tst_protected_links.moc"
