// The installer engine: which files and bundles are found, bundle sizes,
// the limit and order, and its move to the Trash.

#include "engines/InstallerScanner.h"
#include "platform/FileWalker.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "walk_test_support.h"

#include <QtTest>

namespace {
QStringList namesOf(const QList<InstallerFile>& items)
{
    QStringList names;
    for (const InstallerFile& f : items)
        names.append(f.name);
    return names;
}
const InstallerFile* find(const QList<InstallerFile>& items, const QString& name)
{
    for (const InstallerFile& f : items) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}
} // namespace

class TestInstallerScanner : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        Platform::FileWalker::setListingFailureForTesting({});
        Platform::setOwnBundlePathForTesting(std::nullopt);
    }

    void constantsAndBundleNames()
    {
        QCOMPARE(InstallerScanner::maxBatch, 10);
        QCOMPARE(InstallerScanner::defaultLimit, 500);
        QCOMPARE(InstallerScanner::installerExtensions().size(), 19);
        QVERIFY(InstallerScanner::installerExtensions().contains(QStringLiteral("tbz2")));
        QVERIFY(InstallerScanner::isInstallerDirectory(QStringLiteral("Tool.APP")));
        QVERIFY(InstallerScanner::isInstallerDirectory(QStringLiteral("x.bundle")));
        QVERIFY(InstallerScanner::isInstallerDirectory(QStringLiteral("Thing.prefPane")));
        QVERIFY(!InstallerScanner::isInstallerDirectory(QStringLiteral("Thing.pkg")));
        QVERIFY(!InstallerScanner::isInstallerDirectory(QStringLiteral("app")));
    }

    void findsInstallersAndBundles()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("Downloads/Setup.DMG"), 900);
        home.makeFile(QStringLiteral("Downloads/notes.txt"), 5000);
        home.makeFile(QStringLiteral("Downloads/a.tar.gz"), 800);
        home.makeFile(QStringLiteral("Downloads/noext"), 700);
        home.makeFile(QStringLiteral("work/.hidden.zip"), 600);
        home.makeFile(QStringLiteral(".secret/in-hidden.zip"), 5000);
        home.makeFile(QStringLiteral("node_modules/pkg.tgz"), 5000);
        home.makeFile(QStringLiteral("work/node_modules/deep.tgz"), 50);
        // A bundle: sized by its visible contents, never entered.
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/MacOS/tool"), 1000);
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/Resources/inner.zip"), 234);
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/.hidden"), 99999);
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/PlugIns/Nested.bundle/x"), 99999);
        home.makeFile(QStringLiteral("Applications/Kept.app/Contents/x"), 5000);
        home.makeFile(QStringLiteral("misc/Applications/Other.app/Contents/x"), 5000);
        home.makeFile(QStringLiteral("misc/Thing.prefpane/x"), 300);
        home.makeFile(QStringLiteral("misc/.Dot.app/x"), 10);
        home.makeFile(QStringLiteral("misc/Thing.pkg/inside.xip"), 40);
        home.makeFile(QStringLiteral("misc/Thing.pkg/readme"), 4000);
        home.makeSymlink(home.filePath(QStringLiteral("Downloads/Tool.app")), QStringLiteral("misc/Link.app"));
        home.makeSymlink(home.filePath(QStringLiteral("Downloads")), QStringLiteral("misc/downloads-link"));

        const InstallerScanResult r = InstallerScanner::scan(InstallerScanner::defaultLimit);
        QVERIFY(!r.permissionDenied);
        QCOMPARE(r.permissionErrors, 0);
        QStringList names = namesOf(r.items);
        QCOMPARE(names, QStringList({QStringLiteral("Tool.app"), QStringLiteral("Setup.DMG"), QStringLiteral("a.tar.gz"), QStringLiteral(".hidden.zip"), QStringLiteral("Thing.prefpane"),
                                     QStringLiteral("deep.tgz"), QStringLiteral("inside.xip"), QStringLiteral(".Dot.app")}));
        QCOMPARE(r.count, 8);
        QCOMPARE(r.totalBytes, 1234 + 900 + 800 + 600 + 300 + 50 + 40 + 10);

        const InstallerFile* tool = find(r.items, QStringLiteral("Tool.app"));
        QCOMPARE(tool->size, 1234);
        QVERIFY(tool->safe);
        QCOMPARE(tool->display, QStringLiteral("~/Downloads/Tool.app"));
        QCOMPARE(tool->date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(find(r.items, QStringLiteral("Setup.DMG"))->safe);
        QCOMPARE(find(r.items, QStringLiteral("inside.xip"))->path, home.filePath(QStringLiteral("misc/Thing.pkg/inside.xip")));
        QVERIFY(!find(r.items, QStringLiteral("inside.xip"))->safe);
    }

    void protectedPathsAreLeftOut()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("Downloads/own.dmg"), 10);
        home.makeFile(QStringLiteral("Downloads/other.dmg"), 10);
        home.makeFile(QStringLiteral("Builds/Own.app/Contents/x"), 10);
        Platform::setOwnBundlePathForTesting(home.filePath(QStringLiteral("Downloads/own.dmg")));
        QStringList names = namesOf(InstallerScanner::scan().items);
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Own.app"), QStringLiteral("other.dmg")}));
        Platform::setOwnBundlePathForTesting(home.filePath(QStringLiteral("Builds/Own.app")));
        names = namesOf(InstallerScanner::scan().items);
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("other.dmg"), QStringLiteral("own.dmg")}));
        // A protected folder that looks like any other folder is not entered.
        home.makeFile(QStringLiteral("Builds/sweep/inside.zip"), 10);
        home.makeFile(QStringLiteral("Builds/sweep2/inside2.zip"), 10);
        Platform::setOwnBundlePathForTesting(home.filePath(QStringLiteral("Builds/sweep")));
        names = namesOf(InstallerScanner::scan().items);
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Own.app"), QStringLiteral("inside2.zip"), QStringLiteral("other.dmg"), QStringLiteral("own.dmg")}));
    }

    void limitKeepsTheLargest()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        for (int i = 1; i <= 600; ++i)
            home.makeFile(QStringLiteral("d%1/i%2.zip").arg(i % 7).arg(i), i);
        const InstallerScanResult r = InstallerScanner::scan();
        QCOMPARE(r.count, 500);
        QCOMPARE(r.items.size(), 500);
        QCOMPARE(r.items.first().size, 600);
        QCOMPARE(r.items.last().size, 101);
        QCOMPARE(r.totalBytes, qint64(600 * 601 / 2 - 100 * 101 / 2));
        QCOMPARE(InstallerScanner::scan(3).count, 3);
        QCOMPARE(InstallerScanner::scan(-1).count, 0);
        QCOMPARE(InstallerScanner::scan(-1).totalBytes, 0);
    }

    void equalSizesKeepWalkOrder()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        for (int i = 0; i < 40; ++i)
            home.makeFile(QStringLiteral("d%1/e%2/same%3.zip").arg(i % 5).arg(i % 3).arg(i), 100);
        WalkTest::RefOptions ro;
        QCOMPARE(InstallerScanner::scan().items.size(), 40);
        QStringList paths;
        for (const InstallerFile& f : InstallerScanner::scan().items)
            paths.append(f.path);
        QCOMPARE(paths, WalkTest::pathsOf(WalkTest::referenceWalk(home.path(), ro)));
    }

    void unreadableFolders()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        home.makeFile(QStringLiteral("open/a.zip"), 10);
        home.makeFile(QStringLiteral("shut/b.zip"), 10);
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("shut")), QFileDevice::Permissions()));
        const QJsonObject r = WalkTest::runProbe({QStringLiteral("installers")});
        QVERIFY2(!r.isEmpty(), "the probe did not run");
        QCOMPARE(r.value(QStringLiteral("permissionErrors")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("paths")).toArray().size(), 1);

        const QString root = home.path();
        Platform::FileWalker::setListingFailureForTesting([root](const QString& p) { return p == root; });
        const InstallerScanResult denied = InstallerScanner::scan();
        QVERIFY(denied.permissionDenied);
        QCOMPARE(denied.permissionErrors, 1);
        QCOMPARE(denied.count, 0);
    }

    void wholeBatchRefusals()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven.append(home.makeFile(QStringLiteral("f%1.zip").arg(i), 1));
        try {
            InstallerScanner::moveToTrash(eleven);
            QFAIL("no error for 11 paths");
        } catch (const LargeFileServiceError& e) {
            QCOMPARE(e.description(), QStringLiteral("单批移入上限 10 个文件，当前 11 个"));
        }
        QVERIFY(QFile::exists(eleven.first()));
        try {
            InstallerScanner::moveToTrash({});
            QFAIL("no error for no paths");
        } catch (const LargeFileServiceError& e) {
            QCOMPARE(e.description(), QStringLiteral("文件不存在：空路径列表"));
        }
    }

    void movesFilesAndBundles()
    {
        FixtureHome home;
        QVERIFY(home.isValid());
        const QString dmg = home.makeFile(QStringLiteral("Downloads/Setup.dmg"), 4321);
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/MacOS/tool"), 1000);
        home.makeFile(QStringLiteral("Downloads/Tool.app/Contents/.hidden"), 5);
        const QString tool = home.filePath(QStringLiteral("Downloads/Tool.app"));
        const QString excluded = home.makeFile(QStringLiteral("node_modules/x.zip"), 1);
        const QString lib = home.makeFile(QStringLiteral("Library/y.zip"), 1);
        home.makeSymlink(home.filePath(QStringLiteral("node_modules")), QStringLiteral("Downloads/nm"));
        const QString viaLink = home.filePath(QStringLiteral("Downloads/nm/x.zip"));
        const QString climbs = home.path() + QStringLiteral("/../outside.zip");

        const InstallerScanner::MoveResult r =
            InstallerScanner::moveToTrash({dmg, tool, excluded, home.filePath(QStringLiteral("node_modules")), lib, viaLink, climbs, dmg, QStringLiteral("")});
        QCOMPARE(r.results.size(), 9);
        QVERIFY(r.results.at(0).ok);
        QCOMPARE(r.results.at(0).size, 4321);
        QVERIFY(r.results.at(1).ok);
        QCOMPARE(r.results.at(1).size, 1000);
        QCOMPARE(r.results.at(2).error.value_or(QString()), QStringLiteral("路径位于受保护目录：") + excluded);
        QCOMPARE(r.results.at(3).error.value_or(QString()), QStringLiteral("路径位于受保护目录：") + home.filePath(QStringLiteral("node_modules")));
        QCOMPARE(r.results.at(4).error.value_or(QString()), QStringLiteral("路径位于受保护目录：") + lib);
        QCOMPARE(r.results.at(5).error.value_or(QString()), QStringLiteral("路径位于受保护目录：") + viaLink);
        QCOMPARE(r.results.at(6).error.value_or(QString()), QStringLiteral("路径不在主目录内：") + climbs);
        QCOMPARE(r.results.at(7).error.value_or(QString()), QStringLiteral("文件不存在：") + dmg);
        QCOMPARE(r.results.at(8).error.value_or(QString()), QStringLiteral("文件不存在："));
        QCOMPARE(r.freed, 4321 + 1000);
        QVERIFY(!QFileInfo::exists(tool));
        QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/Tool.app/Contents/MacOS/tool")));
        QVERIFY(QFileInfo::exists(excluded));
        QVERIFY(QFileInfo::exists(lib));
    }
};

QTEST_GUILESS_MAIN(TestInstallerScanner)
#include "tst_installer_scanner.moc"
