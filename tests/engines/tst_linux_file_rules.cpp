// The file engines on a Linux desktop: the desktop's folders of home are
// never moved whole by the large-folder, large-file, installer and
// Downloads engines while the cache and leftover engines keep moving their
// single entries; large folders are keyed from the home folder's own
// depth; the Linux package and image formats are installers; the Downloads
// scan never offers the Trash or the folder that holds it.

#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/ResidualScanner.h"
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"
#include "support/MacLayout.h"

#include <QtTest>

namespace {

// Bytes in one mebibyte (1024 × 1024); the sparse fixture files below are sized as 2 or 3 of
// these.
constexpr qint64 MiB = 1048576;

// Turns a batch move into one string per result, in result order. A result with no error becomes
// "<ok>", so a whole batch can be checked against a single list with one QCOMPARE.
QStringList errorsOf(const BatchMoveResult& moved)
{
    QStringList errors;
    for (const ReportItem& line : moved.results)
        errors << line.error.value_or(QStringLiteral("<ok>"));
    return errors;
}

// Takes the list by value and returns it sorted, so a check does not depend on the order in which
// a scan reports its items.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// HOME (and the XDG base folders, left to their defaults) pointed at
// another folder while it lives.
class HomeAt {
public:
    // The first loop records every variable before any is changed, so the destructor puts back the
    // state from before construction. The three XDG base variables are then unset, so each falls
    // back to its default under the new HOME.
    explicit HomeAt(const QString& home)
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", QFile::encodeName(home));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
    }
    // A variable that was set gets its saved value back, even an empty one. A variable that was
    // unset is unset again, so an empty variable and an absent one stay distinct.
    ~HomeAt()
    {
        for (const auto& [name, value, was] : m_saved) {
            if (was)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    // Copies are forbidden: destroying a copy would restore the environment while the original
    // still relies on the changed HOME.
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    // qgetenv gives an empty array for an unset variable, so `was` is what tells "unset" from "set
    // to empty" when restoring.
    struct Saved {
        const char* name;
        QByteArray value;
        bool was;
    };
    QList<Saved> m_saved;
};

} // namespace

class TestLinuxFileRules : public QObject {
    Q_OBJECT

private slots:
    void desktopFoldersStayTheirEntriesMove();
    void largeFileScanOffersNothingProtected();
    void keyFolderFromHomeDepth_data();
    void keyFolderFromHomeDepth();
    void nestedHomeListsItsOwnFolders();
    void linuxPackagesAreInstallers();
    void downloadsNeverOffersTheTrash_data();
    void downloadsNeverOffersTheTrash();
};

void TestLinuxFileRules::desktopFoldersStayTheirEntriesMove()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // Gives the absolute path inside the fixture home of a relative name.
    const auto p = [&home](const char* rel) { return home.filePath(QString::fromUtf8(rel)); };
    // The layout is chosen for the checks below. The three org.example.Gone folders under .config,
    // .local/share and .var/app are what the leftover engine later moves. .cache/thumbnails is
    // what the cache engine moves.
    home.makeFile(QStringLiteral(".config/monitors.xml"), 10);
    home.makeFile(QStringLiteral(".config/big.bin"), 700000);
    home.makeFile(QStringLiteral(".config/org.example.Gone/settings.ini"), 40);
    home.makeFile(QStringLiteral(".local/share/org.example.Gone/db"), 25);
    home.makeFile(QStringLiteral(".local/share/tools.deb"), 30);
    home.makeFile(QStringLiteral(".var/app/org.example.Gone/data/blob"), 15);
    home.makeFile(QStringLiteral(".cache/thumbnails/large/a.png"), 20);
    home.makeFile(QStringLiteral(".mozilla/firefox/profile/places.sqlite"), 10);
    home.makeFile(QStringLiteral("snap/firefox/common/x"), 10);
    home.makeFile(QStringLiteral(".gnupg/pubring.kbx"), 10);

    // The large-folder move refuses the folders themselves and below them.
    const QStringList folders = {p(".config"), p(".local/share"), p(".local"), p(".cache"), p(".var/app"),
                                 p(".mozilla"), p("snap"), p(".gnupg"), p(".config/org.example.Gone")};
    // Expected errors are built in the same order as the folders, because errorsOf keeps result
    // order. For example, the last entry expects the refusal text followed by the full path of
    // .config/org.example.Gone.
    QStringList refusals;
    for (const QString& f : folders)
        refusals << QStringLiteral("路径位于受保护目录：") + f;
    QCOMPARE(errorsOf(LargeFolderScanner::moveToTrash(folders)), refusals);
    // So do the large-file and installer moves.
    QCOMPARE(errorsOf(LargeFileScanner::moveToTrash({p(".config/big.bin")})),
             QStringList{QStringLiteral("路径位于受保护目录：") + p(".config/big.bin")});
    QCOMPARE(errorsOf(InstallerScanner::moveToTrash({p(".local/share/tools.deb")})),
             QStringList{QStringLiteral("路径位于受保护目录：") + p(".local/share/tools.deb")});
    // Each listed file must still exist, showing that a refusal moved nothing. This includes files
    // under refused folders that were not passed directly, such as the profile under .mozilla.
    for (const char* kept : {".config/monitors.xml", ".config/big.bin", ".local/share/tools.deb",
                             ".mozilla/firefox/profile/places.sqlite", "snap/firefox/common/x"})
        QVERIFY2(QFileInfo::exists(p(kept)), kept);

    // The cache and leftover engines still move single entries by their
    // own rules.
    QCOMPARE(errorsOf(CacheScanner::moveToTrash({p(".cache/thumbnails")})), QStringList{QStringLiteral("<ok>")});
    // The three org.example.Gone folders sit under .var/app, .config and .local/share. Each is
    // moved on its own and gets one "<ok>", although the large-folder engine refused their parents
    // above.
    QCOMPARE(errorsOf(ResidualScanner::moveToTrash({p(".var/app/org.example.Gone"), p(".config/org.example.Gone"),
                                                    p(".local/share/org.example.Gone")})),
             QStringList(3, QStringLiteral("<ok>")));
    for (const char* gone : {".cache/thumbnails", ".var/app/org.example.Gone", ".config/org.example.Gone",
                             ".local/share/org.example.Gone"})
        QVERIFY2(!QFileInfo::exists(p(gone)), gone);
}

void TestLinuxFileRules::largeFileScanOffersNothingProtected()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeSparseFile(QStringLiteral("snap/firefox/common/cache.bin"), 2 * MiB);
    home.makeSparseFile(QStringLiteral("Sync/appdata/db.bin"), 2 * MiB);
    home.makeSparseFile(QStringLiteral("Videos/trip.mp4"), 2 * MiB);
    // XDG_DATA_HOME is set after the files exist and before the scan. The folder it names,
    // Sync/appdata, has an ordinary name, so skipping db.bin depends on the variable's value at
    // scan time.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("Sync/appdata"))));
    QStringList found;
    for (const LargeFile& f : LargeFileScanner::scan(1).items)
        found << f.path;
    QCOMPARE(found, QStringList{home.filePath(QStringLiteral("Videos/trip.mp4"))});
}

// Each of the four homes is crossed with each of the seven lines, giving 28 rows, plus three fixed
// rows. For example, home /var/home/me with Documents/Projects/a/b.mov expects the key
// /var/home/me/Documents.
void TestLinuxFileRules::keyFolderFromHomeDepth_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    const QList<std::pair<const char*, QString>> homes = {
        {"depth 1", QStringLiteral("/root")},
        {"depth 2", QStringLiteral("/home/me")},
        {"depth 3", QStringLiteral("/var/home/me")},
        {"depth 4", QStringLiteral("/srv/users/staff/me")},
    };
    // Relative to home: the line and the key folder it counts toward,
    // the same whatever the depth.
    const QList<std::pair<QString, QString>> lines = {
        {QStringLiteral("Documents/Projects/a/b.mov"), QStringLiteral("Documents")},
        {QStringLiteral(".cache/pip/wheels/x.whl"), QStringLiteral(".cache")},
        {QStringLiteral("big.iso"), QStringLiteral("big.iso")},
        {QStringLiteral("Videos/trip/"), QStringLiteral("Videos")},
        {QStringLiteral("Library/Caches/com.example/x/y"), QStringLiteral("Library/Caches/com.example")},
        {QStringLiteral("Library/Caches/a.bin"), QStringLiteral("Library/Caches/a.bin")},
        {QStringLiteral("Library/Developer/Xcode/DerivedData/p/q/r"), QStringLiteral("Library/Developer/Xcode")},
    };
    // Line and key are both joined onto the home, so the key sits at the same place relative to
    // home at every depth. Library/Caches and Library/Developer/Xcode keep one or two extra
    // levels, while a file directly in Library/Caches is its own key.
    for (const auto& [name, home] : homes) {
        for (const auto& [line, key] : lines)
            QTest::addRow("%s: %s", name, qPrintable(line)) << home << home + QLatin1Char('/') + line
                                                           << home + QLatin1Char('/') + key;
    }
    // A path outside home keeps the fixed rule.
    QTest::newRow("outside home") << QStringLiteral("/var/home/me") << QStringLiteral("/opt/big/tree/x.bin")
                                  << QStringLiteral("/opt/big");
    // /var/home/meg starts with the string /var/home/me but is not below it. It therefore falls to
    // the fixed rule and keys at /var/home, as the home folder itself does. Outside home,
    // /opt/big/tree/x.bin keys two levels from the root, at /opt/big.
    QTest::newRow("beside home") << QStringLiteral("/var/home/me") << QStringLiteral("/var/home/meg/a/b")
                                 << QStringLiteral("/var/home");
    QTest::newRow("home itself") << QStringLiteral("/var/home/me") << QStringLiteral("/var/home/me")
                                 << QStringLiteral("/var/home");
}

void TestLinuxFileRules::keyFolderFromHomeDepth()
{
    QFETCH(QString, home);
    QFETCH(QString, line);
    QFETCH(QString, key);
    QCOMPARE(LargeFolderScanner::keyFolderFor(line, home), key);
}

// The home is made three levels inside the fixture, at srv/users/me, and HomeAt points HOME at it
// until the function returns. The scan must therefore key folders from that deeper home.
void TestLinuxFileRules::nestedHomeListsItsOwnFolders()
{
    FixtureHome fixture;
    QVERIFY(fixture.isValid());
    const QString home = fixture.makeDir(QStringLiteral("srv/users/me"));
    const HomeAt at(home);
    fixture.makeSparseFile(QStringLiteral("srv/users/me/Projects/app/build/out.bin"), 3 * MiB);
    fixture.makeSparseFile(QStringLiteral("srv/users/me/Videos/trip/a.mp4"), 2 * MiB);
    fixture.makeSparseFile(QStringLiteral("srv/users/me/disk.img"), 2 * MiB);
    const LargeFolderScanResult r = LargeFolderScanner::scan(1, 30);
    QStringList found;
    for (const LargeFolder& f : r.items) {
        // Only entries with a positive size are kept. The expected keys are the home's direct
        // children: Projects (its file sits three folders further down), Videos, and disk.img as a
        // key of its own.
        if (f.size > 0)
            found << f.path;
    }
    QCOMPARE(sorted(found), sorted({home + QStringLiteral("/Projects"), home + QStringLiteral("/Videos"),
                                    home + QStringLiteral("/disk.img")}));
}

void TestLinuxFileRules::linuxPackagesAreInstallers()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // setup.RUN shows the extension match ignores case, and archive.zip counts too. notes.debx and
    // x.appimage.part, whose last extension is not one of these, are left out, as is readme.txt.
    for (const char* name : {"a.deb", "b.rpm", "Tool-x86_64.AppImage", "d.flatpak", "e.flatpakref", "f.snap",
                             "setup.RUN", "archive.zip", "notes.debx", "readme.txt", "x.appimage.part"})
        home.makeFile(QStringLiteral("Downloads/") + QString::fromUtf8(name), 100);
    // An AppImage directly in ~/Applications is an installed application
    // (unless hidden, as that engine has it); one deeper or elsewhere is an
    // installer.
    home.makeFile(QStringLiteral("Applications/Installed.AppImage"), 100);
    // Only Installed.AppImage is expected to be left out. The hidden one beside it,
    // Previous.AppImage one level deeper, and Other.AppImage under Software all count as
    // installers.
    home.makeFile(QStringLiteral("Applications/.hidden.AppImage"), 100);
    home.makeFile(QStringLiteral("Applications/old/Previous.AppImage"), 100);
    home.makeFile(QStringLiteral("Software/Other.AppImage"), 100);

    QStringList names;
    for (const InstallerFile& f : InstallerScanner::scan().items)
        names << f.name;
    QCOMPARE(sorted(names), sorted({QStringLiteral("a.deb"), QStringLiteral("b.rpm"),
                                    QStringLiteral("Tool-x86_64.AppImage"), QStringLiteral("d.flatpak"),
                                    QStringLiteral("e.flatpakref"), QStringLiteral("f.snap"), QStringLiteral("setup.RUN"),
                                    QStringLiteral("archive.zip"), QStringLiteral("Previous.AppImage"),
                                    QStringLiteral(".hidden.AppImage"),
                                    QStringLiteral("Other.AppImage")}));
    QVERIFY(InstallerScanner::scannedExtensions().contains(QStringLiteral("flatpakref")));

    // The macOS rules keep the common list.
    const SweepTest::MacLayout mac;
    // The same fixture files are scanned again while `mac` lives, and only archive.zip may remain.
    names.clear();
    for (const InstallerFile& f : InstallerScanner::scan().items)
        names << f.name;
    QCOMPARE(names, QStringList{QStringLiteral("archive.zip")});
}

// The Trash is made at Downloads/stuff/data/Trash. With XDG_DATA_HOME at Downloads/stuff/data or
// at Downloads/stuff, stuff holds the Trash and is left out. With .local/share, the folder under
// stuff is not the Trash, so stuff is listed.
void TestLinuxFileRules::downloadsNeverOffersTheTrash_data()
{
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("data folder two levels in") << QStringLiteral("Downloads/stuff/data")
                                               << QStringList{QStringLiteral("a.deb"), QStringLiteral("other")};
    QTest::newRow("data folder an entry") << QStringLiteral("Downloads/stuff")
                                          << QStringList{QStringLiteral("a.deb"), QStringLiteral("other")};
    QTest::newRow("data folder elsewhere") << QStringLiteral(".local/share")
                                           << QStringList{QStringLiteral("a.deb"), QStringLiteral("other"),
                                                          QStringLiteral("stuff")};
}

// Each row's listed names are already in sorted order, so only the scan's names need sorting
// before the comparison.
void TestLinuxFileRules::downloadsNeverOffersTheTrash()
{
    QFETCH(QString, dataHome);
    QFETCH(QStringList, listed);
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFile(QStringLiteral("Downloads/a.deb"), 10);
    home.makeFile(QStringLiteral("Downloads/other/x"), 10);
    home.makeFile(QStringLiteral("Downloads/stuff/data/Trash/files/old.txt"), 10);
    home.makeFile(QStringLiteral("Downloads/stuff/data/Trash/info/old.txt.trashinfo"), 10);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(dataHome)));

    QStringList names;
    for (const DownloadItem& item : DownloadScanner::scan().items)
        names << item.name;
    QCOMPARE(sorted(names), listed);
    // The move refuses what the scan leaves out.
    const QString stuff = home.filePath(QStringLiteral("Downloads/stuff"));
    const BatchMoveResult moved = DownloadScanner::moveToTrash({stuff});
    // The row's expectation decides the outcome. If stuff was listed, its move must succeed.
    // Otherwise it is refused by path, and the trashed file inside it must still exist.
    if (listed.contains(QStringLiteral("stuff"))) {
        QVERIFY(moved.results.first().ok);
    } else {
        QCOMPARE(errorsOf(moved), QStringList{QStringLiteral("路径位于受保护目录：") + stuff});
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Downloads/stuff/data/Trash/files/old.txt"))));
    }
}

// Builds a main with a non-GUI application object that runs each private slot in turn, feeding
// each test its rows from the matching _data slot.
QTEST_GUILESS_MAIN(TestLinuxFileRules)
#include "tst_linux_file_rules.moc"
