// Protected paths, the whitelist against its own store, the safe-file
// rules and the Full Disk Access link.

#include "support/FixtureHome.h"

#include "platform/DesktopServices.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/UserDefaults.h"
#include "safety/ProtectedPaths.h"
#include "safety/SafetyClassifier.h"
#include "safety/TCCService.h"
#include "safety/WhiteListStore.h"
#include "support/RecordingDesktopServices.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace Platform;

namespace {

// The macOS protected places while it lives.
struct MacPlaces {
    MacPlaces() { setMacProtectedPlacesForTesting(true); }
    ~MacPlaces() { setMacProtectedPlacesForTesting(false); }
    MacPlaces(const MacPlaces&) = delete;
    MacPlaces& operator=(const MacPlaces&) = delete;
};

} // namespace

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
        const QString store = home->filePath(QStringLiteral("store/%1.json").arg(QLatin1String(QTest::currentTestFunction())));
        QFile::remove(store);
        UserDefaults::setStorePathForTesting(store);
    }

    // The macOS places; the Linux ones are tested in tst_linux_protected_paths.
    void protectedLists()
    {
        const MacPlaces mac;
        QCOMPARE(ProtectedPaths::protectedPrefixes(),
                 QStringList({QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/Applications"), QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/usr"), QStringLiteral("/private"), QStringLiteral("/dev"),
                              QStringLiteral("/Volumes"), QStringLiteral("/cores"), QStringLiteral("/opt"), QStringLiteral("/etc"), QStringLiteral("/var"), QStringLiteral("/tmp")}));
        QCOMPARE(ProtectedPaths::homeProtectedSubpaths(),
                 QStringList({QStringLiteral("Library"), QStringLiteral(".Trash"), QStringLiteral(".ssh"), QStringLiteral(".aws"), QStringLiteral(".kube"), QStringLiteral(".git"), QStringLiteral(".svn")}));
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
        QTest::newRow("home Documents") << h + QStringLiteral("/Documents/a.txt") << false;
        QTest::newRow("home Library") << h + QStringLiteral("/Library") << true;
        QTest::newRow("home Library/Caches/a") << h + QStringLiteral("/Library/Caches/a") << true;
        QTest::newRow("home .Trash/x") << h + QStringLiteral("/.Trash/x") << true;
        QTest::newRow("home .ssh/id") << h + QStringLiteral("/.ssh/id") << true;
        QTest::newRow("home .aws") << h + QStringLiteral("/.aws") << true;
        QTest::newRow("home .kube/config") << h + QStringLiteral("/.kube/config") << true;
        QTest::newRow("home .git") << h + QStringLiteral("/.git") << true;
        QTest::newRow("home .svn/x") << h + QStringLiteral("/.svn/x") << true;
        QTest::newRow("home .sshkeys") << h + QStringLiteral("/.sshkeys") << false;
        QTest::newRow("home Libraryx") << h + QStringLiteral("/LibraryOld/x") << false;
        QTest::newRow("nested .git not protected") << h + QStringLiteral("/Documents/.git/config") << false;
        QTest::newRow("home dot-dot into Library") << h + QStringLiteral("/Movies/../Library/x") << true;
        QTest::newRow("tilde Library") << "~/Library/Preferences" << true;
        QTest::newRow("tilde Downloads") << "~/Downloads/a.dmg" << false;
        QTest::newRow("own bundle") << bundle << true;
        QTest::newRow("inside own bundle") << bundle + QStringLiteral("/Contents/MacOS/x") << true;
        QTest::newRow("own bundle trailing slash") << bundle + QStringLiteral("/") << true;
        QTest::newRow("sibling of own bundle") << bundle + QStringLiteral("x") << false;
        QTest::newRow("relative path") << "Documents/a.txt" << true;
        QTest::newRow("desktop Trash files") << h + QStringLiteral("/.local/share/Trash/files/a") << true;
        QTest::newRow("desktop Trash info") << h + QStringLiteral("/.local/share/Trash/info/a.trashinfo") << true;
        QTest::newRow("beside desktop Trash") << h + QStringLiteral("/.local/share/Trashy/a") << false;
    }
    void isProtected()
    {
        const MacPlaces mac;
        QFETCH(QString, path);
        QFETCH(bool, protectedPath);
        QCOMPARE(ProtectedPaths::isProtected(path), protectedPath);
    }

    void isProtectedFollowsHome()
    {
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
        QTest::newRow("empty list") << QStringList() << h + QStringLiteral("/Projects") << false;
        QTest::newRow("entry itself") << projects << h + QStringLiteral("/Projects") << true;
        QTest::newRow("below entry") << projects << h + QStringLiteral("/Projects/a/b") << true;
        QTest::newRow("prefix is not a component") << projects << h + QStringLiteral("/ProjectsOld") << false;
        QTest::newRow("path with tilde") << projects << "~/Projects/x" << true;
        QTest::newRow("path with dot-dot") << projects << h + QStringLiteral("/Music/../Projects/x") << true;
        QTest::newRow("case matters") << projects << h + QStringLiteral("/projects/x") << false;
        QTest::newRow("trailing slash entry") << QStringList{h + QStringLiteral("/Keep/")} << h + QStringLiteral("/Keep/x") << true;
        QTest::newRow("dot-dot entry") << QStringList{h + QStringLiteral("/A/../Keep")} << h + QStringLiteral("/Keep") << true;
        QTest::newRow("dot-dot entry not the original") << QStringList{h + QStringLiteral("/A/../Keep")} << h + QStringLiteral("/A/x") << false;
        QTest::newRow("root covers all") << QStringList{QStringLiteral("/")} << "/srv/x" << true;
        QTest::newRow("root via dot-dot covers all") << QStringList{QStringLiteral("/a/..")} << h + QStringLiteral("/x") << true;
        QTest::newRow("later entry matches") << QStringList{QStringLiteral("/nope"), QStringLiteral("~/Music")}
                                             << h + QStringLiteral("/Music/a.mp3") << true;
        QTest::newRow("empty path") << QStringList{QStringLiteral("/")} << "" << false;
        // A folder holding a whitelisted path would take it along when moved.
        const QStringList keep{QStringLiteral("~/.cache/foo/keep")};
        QTest::newRow("holds an entry") << keep << h + QStringLiteral("/.cache/foo") << true;
        QTest::newRow("holds an entry deeper") << keep << h + QStringLiteral("/.cache") << true;
        QTest::newRow("prefix of a holder is not one") << keep << h + QStringLiteral("/.cache/fo") << false;
        QTest::newRow("beside an entry") << keep << h + QStringLiteral("/.cache/foo/other") << false;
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
        QTest::newRow("dmg upper case") << h + QStringLiteral("/Downloads/Setup.DMG") << true;
        QTest::newRow("pdf") << h + QStringLiteral("/Documents/report.pdf") << false;
        QTest::newRow("cache path beats unsafe extension") << h + QStringLiteral("/Library/Caches/com.example/data.db") << true;
        QTest::newRow("no extension") << h + QStringLiteral("/Documents/notes") << false;
        QTest::newRow("no extension under logs") << h + QStringLiteral("/app/Logs/notes") << true;
        QTest::newRow("unknown extension") << h + QStringLiteral("/Movies/clip.mov") << false;
        QTest::newRow("tar.gz") << h + QStringLiteral("/Downloads/src.tar.gz") << true;
        QTest::newRow("crdownload") << h + QStringLiteral("/Downloads/x.crdownload") << true;
        QTest::newRow("DS_Store") << h + QStringLiteral("/Documents/.DS_Store") << true;
        QTest::newRow("node_modules anywhere") << h + QStringLiteral("/p/node_modules/lib/index.js") << true;
        QTest::newRow("pycache") << h + QStringLiteral("/p/__pycache__/m.pyc") << true;
        QTest::newRow("DerivedData") << h + QStringLiteral("/Library/Developer/Xcode/DerivedData/x") << true;
        QTest::newRow("temp needs trailing slash") << h + QStringLiteral("/temp") << false;
        QTest::newRow("temp folder") << h + QStringLiteral("/Temp/file.bin") << true;
        QTest::newRow("fragment as plain text") << h + QStringLiteral("/mycaches/x.bin") << false;
        QTest::newRow("fragment mid-name") << h + QStringLiteral("/x/cachesold/file.pdf") << true;
        QTest::newRow("trailing dot") << h + QStringLiteral("/x/name.") << false;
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
        QTest::newRow("node_modules dev") << h + QStringLiteral("/projects/app/node_modules") << QStringLiteral("dev") << QStringLiteral("caution") << true;
        QTest::newRow("node_modules_backup dev") << h + QStringLiteral("/projects/app/node_modules_backup") << QStringLiteral("dev") << QStringLiteral("keep") << true;
        QTest::newRow("Pods dev") << h + QStringLiteral("/projects/app/Pods") << QStringLiteral("dev") << QStringLiteral("caution") << true;
        QTest::newRow("dev other name") << h + QStringLiteral("/projects/app/src") << QStringLiteral("dev") << QStringLiteral("safe") << false;
        QTest::newRow("cache safe") << h + QStringLiteral("/Something") << QStringLiteral("cache") << QStringLiteral("safe") << true;
        QTest::newRow("cache caution falls to file rule") << h + QStringLiteral("/Something") << QStringLiteral("cache") << QStringLiteral("caution") << false;
        QTest::newRow("cache caution under caches") << h + QStringLiteral("/Library/Caches/x") << QStringLiteral("cache") << QStringLiteral("caution") << true;
        QTest::newRow("system prefix first") << "/Library/Caches/x" << "cache" << "safe" << false;
        QTest::newRow("system prefix plain text") << "/Libraryfoo/x" << "cache" << "safe" << false;
        QTest::newRow("System lower-cased") << "/system/x" << "cache" << "safe" << false;
        QTest::newRow("Applications") << "/Applications/x.app" << "app" << "safe" << false;
        QTest::newRow("Volumes") << "/Volumes/Ext/Caches" << "cache" << "safe" << false;
        QTest::newRow("other user") << "/Users/someone/Library/Caches" << "cache" << "safe" << false;
        QTest::newRow("folder named like archive") << h + QStringLiteral("/old.zip") << QStringLiteral("unknown") << QStringLiteral("caution") << true;
        QTest::newRow("personal") << h + QStringLiteral("/Documents") << QStringLiteral("personal") << QStringLiteral("keep") << false;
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
