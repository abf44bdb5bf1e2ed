// Protected paths, the whitelist against its own store, the safe-file
// rules and the Full Disk Access link.

#include "support/FixtureHome.h"

#include "platform/DesktopServices.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "safety/ProtectedPaths.h"
#include "safety/SafetyClassifier.h"
#include "safety/TCCService.h"
#include "safety/WhiteListStore.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace Platform;

class TestSafetyRules : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureHome> home;
    QString bundle;

    QByteArray storeBytes()
    {
        QFile f(UserDefaults::storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        bundle = home->makeDir(QStringLiteral("Apps/Sweepbarrow.app"));
        setOwnBundlePathForTesting(bundle);
    }
    void cleanupTestCase()
    {
        setOwnBundlePathForTesting(std::nullopt);
        UserDefaults::setStorePathForTesting(std::nullopt);
        home.reset();
    }
    void init()
    {
        // A fresh store for every test.
        const QString store = home->filePath(QStringLiteral("store/%1.json").arg(QTest::currentTestFunction()));
        QFile::remove(store);
        UserDefaults::setStorePathForTesting(store);
    }

    void protectedLists()
    {
        QCOMPARE(ProtectedPaths::protectedPrefixes(),
                 QStringList({"/System", "/Library", "/Applications", "/bin", "/sbin", "/usr", "/private", "/dev",
                              "/Volumes", "/cores", "/opt", "/etc", "/var", "/tmp"}));
        QCOMPARE(ProtectedPaths::homeProtectedSubpaths(),
                 QStringList({"Library", ".Trash", ".ssh", ".aws", ".kube", ".git", ".svn"}));
    }

    void isProtected_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("protectedPath");
        const QString h = home->path();
        QTest::newRow("empty") << "" << true;
        QTest::newRow("root") << "/" << false;
        QTest::newRow("/Library") << "/Library" << true;
        QTest::newRow("/Library/Caches/x") << "/Library/Caches/x" << true;
        QTest::newRow("/Library/ trailing slash") << "/Library/" << true;
        QTest::newRow("/Libraryx") << "/Libraryx" << false;
        QTest::newRow("/library lower case") << "/library" << false;
        QTest::newRow("/private/var/folders/x") << "/private/var/folders/x" << true;
        QTest::newRow("/tmp/x") << "/tmp/x" << true;
        QTest::newRow("/tmpx") << "/tmpx" << false;
        QTest::newRow("/usr via dot-dot") << "/home/../usr/bin" << true;
        QTest::newRow("/etc via duplicate slash") << "//etc/passwd" << true;
        QTest::newRow("outside everything") << "/srv/data" << false;
        QTest::newRow("home itself") << h << false;
        QTest::newRow("home Documents") << h + "/Documents/a.txt" << false;
        QTest::newRow("home Library") << h + "/Library" << true;
        QTest::newRow("home Library/Caches/a") << h + "/Library/Caches/a" << true;
        QTest::newRow("home .Trash/x") << h + "/.Trash/x" << true;
        QTest::newRow("home .ssh/id") << h + "/.ssh/id" << true;
        QTest::newRow("home .aws") << h + "/.aws" << true;
        QTest::newRow("home .kube/config") << h + "/.kube/config" << true;
        QTest::newRow("home .git") << h + "/.git" << true;
        QTest::newRow("home .svn/x") << h + "/.svn/x" << true;
        QTest::newRow("home .sshkeys") << h + "/.sshkeys" << false;
        QTest::newRow("home Libraryx") << h + "/LibraryOld/x" << false;
        QTest::newRow("nested .git not protected") << h + "/Documents/.git/config" << false;
        QTest::newRow("home dot-dot into Library") << h + "/Movies/../Library/x" << true;
        QTest::newRow("tilde Library") << "~/Library/Preferences" << true;
        QTest::newRow("tilde Downloads") << "~/Downloads/a.dmg" << false;
        QTest::newRow("own bundle") << bundle << true;
        QTest::newRow("inside own bundle") << bundle + "/Contents/MacOS/x" << true;
        QTest::newRow("own bundle trailing slash") << bundle + "/" << true;
        QTest::newRow("sibling of own bundle") << bundle + "x" << false;
        QTest::newRow("relative path") << "Documents/a.txt" << true;
        QTest::newRow("desktop Trash files") << h + "/.local/share/Trash/files/a" << true;
        QTest::newRow("desktop Trash info") << h + "/.local/share/Trash/info/a.trashinfo" << true;
        QTest::newRow("beside desktop Trash") << h + "/.local/share/Trashy/a" << false;
    }
    void isProtected()
    {
        QFETCH(QString, path);
        QFETCH(bool, protectedPath);
        QCOMPARE(ProtectedPaths::isProtected(path), protectedPath);
    }

    void isProtectedUrlAndFollowsHome()
    {
        QVERIFY(ProtectedPaths::isProtected(QUrl::fromLocalFile(QStringLiteral("/usr/bin/du"))));
        QVERIFY(!ProtectedPaths::isProtected(QUrl::fromLocalFile(home->filePath(QStringLiteral("Documents/x")))));
        QVERIFY(ProtectedPaths::isProtected(QUrl(QStringLiteral("https://example.org/x"))));
        // The home folder is read on every call.
        const QString sshHere = home->filePath(QStringLiteral(".ssh/id"));
        QVERIFY(ProtectedPaths::isProtected(sshHere));
        FixtureHome other;
        QVERIFY(other.isValid());
        QVERIFY(!ProtectedPaths::isProtected(sshHere));
        QVERIFY(ProtectedPaths::isProtected(other.filePath(QStringLiteral(".ssh/id"))));
    }

    void whitelistAdd()
    {
        QVERIFY(WhiteListStore::list().isEmpty());
        WhiteListStore::add(QStringLiteral("   "));
        WhiteListStore::add(QString());
        WhiteListStore::add(QStringLiteral("\n\t"));
        // Nothing was written for blank texts.
        QVERIFY(!QFile::exists(UserDefaults::storePath()));

        WhiteListStore::add(QStringLiteral(" ~/Projects \n"));
        QCOMPARE(WhiteListStore::list(), QStringList({QStringLiteral("~/Projects")}));
        const QByteArray before = storeBytes();
        WhiteListStore::add(QStringLiteral("~/Projects"));
        QCOMPARE(storeBytes(), before);
        WhiteListStore::add(QStringLiteral("/srv/keep/../keep/"));
        WhiteListStore::add(QStringLiteral("项目"));
        QCOMPARE(WhiteListStore::list(),
                 QStringList({QStringLiteral("~/Projects"), QStringLiteral("/srv/keep/../keep/"), QStringLiteral("项目")}));
        // Kept as a list of strings in the shared store.
        QCOMPARE(UserDefaults::stringList(WhiteListStore::storageKey), WhiteListStore::list());
    }

    void whitelistRemoveIsExact()
    {
        WhiteListStore::add(QStringLiteral("~/Projects"));
        WhiteListStore::add(QStringLiteral("~/Music"));
        WhiteListStore::remove(QStringLiteral(" ~/Projects"));
        QCOMPARE(WhiteListStore::list(), QStringList({QStringLiteral("~/Projects"), QStringLiteral("~/Music")}));
        WhiteListStore::remove(QStringLiteral("~/Projects"));
        QCOMPARE(WhiteListStore::list(), QStringList({QStringLiteral("~/Music")}));
        WhiteListStore::remove(QStringLiteral("~/Music"));
        QVERIFY(WhiteListStore::list().isEmpty());
        // An empty list is stored as an empty list, not as nothing.
        QVERIFY(UserDefaults::stringList(WhiteListStore::storageKey).has_value());
    }

    void whitelistIsProtected_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("whitelisted");
        const QString h = home->path();
        const QStringList projects{QStringLiteral("~/Projects")};
        QTest::newRow("empty list") << QStringList() << h + "/Projects" << false;
        QTest::newRow("entry itself") << projects << h + "/Projects" << true;
        QTest::newRow("below entry") << projects << h + "/Projects/a/b" << true;
        QTest::newRow("prefix is not a component") << projects << h + "/ProjectsOld" << false;
        QTest::newRow("path with tilde") << projects << "~/Projects/x" << true;
        QTest::newRow("path with dot-dot") << projects << h + "/Music/../Projects/x" << true;
        QTest::newRow("case matters") << projects << h + "/projects/x" << false;
        QTest::newRow("trailing slash entry") << QStringList{h + "/Keep/"} << h + "/Keep/x" << true;
        QTest::newRow("dot-dot entry") << QStringList{h + "/A/../Keep"} << h + "/Keep" << true;
        QTest::newRow("dot-dot entry not the original") << QStringList{h + "/A/../Keep"} << h + "/A/x" << false;
        QTest::newRow("root covers all") << QStringList{QStringLiteral("/")} << "/srv/x" << true;
        QTest::newRow("root via dot-dot covers all") << QStringList{QStringLiteral("/a/..")} << h + "/x" << true;
        QTest::newRow("later entry matches") << QStringList{QStringLiteral("/nope"), QStringLiteral("~/Music")}
                                             << h + "/Music/a.mp3" << true;
        QTest::newRow("empty path") << QStringList{QStringLiteral("/")} << "" << false;
    }
    void whitelistIsProtected()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, path);
        QFETCH(bool, whitelisted);
        for (const QString& e : entries)
            WhiteListStore::add(e);
        QCOMPARE(WhiteListStore::isProtected(path), whitelisted);
    }

    void whitelistMalformedStoreReadsEmpty()
    {
        UserDefaults::setValue(WhiteListStore::storageKey, QStringLiteral("~/Projects"));
        QVERIFY(WhiteListStore::list().isEmpty());
        QVERIFY(!WhiteListStore::isProtected(home->filePath(QStringLiteral("Projects"))));
        UserDefaults::setValue(WhiteListStore::storageKey, QJsonArray{QStringLiteral("~/Projects"), 1});
        QVERIFY(WhiteListStore::list().isEmpty());
        // Adding replaces the malformed value with a proper list.
        WhiteListStore::add(QStringLiteral("~/Music"));
        QCOMPARE(WhiteListStore::list(), QStringList({QStringLiteral("~/Music")}));
    }

    void safeExtensionSets()
    {
        QCOMPARE(SafetyClassifier::safeExtensions().size(), 19);
        QCOMPARE(SafetyClassifier::unsafeExtensions().size(), 38);
        QVERIFY(!SafetyClassifier::safeExtensions().intersects(SafetyClassifier::unsafeExtensions()));
    }

    void isSafeFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        const QString h = home->path();
        QTest::newRow("dmg upper case") << h + "/Downloads/Setup.DMG" << true;
        QTest::newRow("pdf") << h + "/Documents/report.pdf" << false;
        QTest::newRow("cache path beats unsafe extension") << h + "/Library/Caches/com.example/data.db" << true;
        QTest::newRow("no extension") << h + "/Documents/notes" << false;
        QTest::newRow("no extension under logs") << h + "/app/Logs/notes" << true;
        QTest::newRow("unknown extension") << h + "/Movies/clip.mov" << false;
        QTest::newRow("tar.gz") << h + "/Downloads/src.tar.gz" << true;
        QTest::newRow("crdownload") << h + "/Downloads/x.crdownload" << true;
        QTest::newRow("DS_Store") << h + "/Documents/.DS_Store" << true;
        QTest::newRow("node_modules anywhere") << h + "/p/node_modules/lib/index.js" << true;
        QTest::newRow("pycache") << h + "/p/__pycache__/m.pyc" << true;
        QTest::newRow("DerivedData") << h + "/Library/Developer/Xcode/DerivedData/x" << true;
        QTest::newRow("temp needs trailing slash") << h + "/temp" << false;
        QTest::newRow("temp folder") << h + "/Temp/file.bin" << true;
        QTest::newRow("fragment as plain text") << h + "/mycaches/x.bin" << false;
        QTest::newRow("fragment mid-name") << h + "/x/cachesold/file.pdf" << true;
        QTest::newRow("trailing dot") << h + "/x/name." << false;
    }
    void isSafeFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        QCOMPARE(SafetyClassifier::isSafeFile(path, name), safe);
    }

    void isSafeFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<bool>("safe");
        const QString h = home->path();
        QTest::newRow("node_modules dev") << h + "/projects/app/node_modules" << "dev" << "caution" << true;
        QTest::newRow("node_modules_backup dev") << h + "/projects/app/node_modules_backup" << "dev" << "keep" << true;
        QTest::newRow("Pods dev") << h + "/projects/app/Pods" << "dev" << "caution" << true;
        QTest::newRow("dev other name") << h + "/projects/app/src" << "dev" << "safe" << false;
        QTest::newRow("cache safe") << h + "/Something" << "cache" << "safe" << true;
        QTest::newRow("cache caution falls to file rule") << h + "/Something" << "cache" << "caution" << false;
        QTest::newRow("cache caution under caches") << h + "/Library/Caches/x" << "cache" << "caution" << true;
        QTest::newRow("system prefix first") << "/Library/Caches/x" << "cache" << "safe" << false;
        QTest::newRow("system prefix plain text") << "/Libraryfoo/x" << "cache" << "safe" << false;
        QTest::newRow("System lower-cased") << "/system/x" << "cache" << "safe" << false;
        QTest::newRow("Applications") << "/Applications/x.app" << "app" << "safe" << false;
        QTest::newRow("Volumes") << "/Volumes/Ext/Caches" << "cache" << "safe" << false;
        QTest::newRow("other user") << "/Users/someone/Library/Caches" << "cache" << "safe" << false;
        QTest::newRow("folder named like archive") << h + "/old.zip" << "unknown" << "caution" << true;
        QTest::newRow("personal") << h + "/Documents" << "personal" << "keep" << false;
    }
    void isSafeFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, category);
        QFETCH(QString, advice);
        QFETCH(bool, safe);
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        QCOMPARE(SafetyClassifier::isSafeFolder(path, name, category, advice), safe);
    }

    void ownUsersFolderIsNotAnotherUsers()
    {
        // A home under /Users is the user's own, compared without case.
        const QByteArray saved = qgetenv("HOME");
        qputenv("HOME", "/Users/Me");
        QVERIFY(SafetyClassifier::isSafeFolder(QStringLiteral("/users/me/Library/Caches/x"), QStringLiteral("x"),
                                               QStringLiteral("cache"), QStringLiteral("safe")));
        QVERIFY(!SafetyClassifier::isSafeFolder(QStringLiteral("/Users/Meg/Library/Caches/x"), QStringLiteral("x"),
                                                QStringLiteral("cache"), QStringLiteral("safe")));
        qputenv("HOME", saved);
    }

    void openSettingsOpensTheFullDiskAccessPane()
    {
        RecordingDesktopServices recorder;
        DesktopServices::setInstance(&recorder);
        TCCService::openSettings();
        DesktopServices::setInstance(nullptr);
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls.at(0).kind, QStringLiteral("openUrl"));
        QCOMPARE(recorder.calls.at(0).value,
                 QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
    }
};

QTEST_GUILESS_MAIN(TestSafetyRules)
#include "tst_safety_rules.moc"
