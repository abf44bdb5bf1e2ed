// The leftover engine: installed bundle identifiers from fixture
// application folders (XML and binary Info.plist), the suspect and
// protection rules, and the validated move to the Trash.

#include "engines/ResidualScanner.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "safety/WhiteListStore.h"

#include "support/FixtureHome.h"
#include "tst_sweep_support.h"
#include "platform/PlaceTexts.h"

#include <QFileInfo>
#include <QTest>

// Tests the leftover-folder engine against a throwaway home directory. Each test gets a new
// FixtureHome and SweepTest::Sandbox from init, lays out fixture application bundles and
// Application Support folders, then calls ResidualScanner's static functions and checks their
// results. makeApps supplies the installed-application side: the identifiers and lowercased bundle
// file names it produces decide which support folders count as suspect. Whitelist entries go
// through WhiteListStore before scan or moveToTrash runs, so they take effect in that call.
// cleanup releases the sandbox before the home, the reverse of the order init builds them.
class TestResidual : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureHome> home;
    // Optional so it can be emplaced once the home exists and reset before the home goes, since it
    // is built from the home.
    std::optional<SweepTest::Sandbox> sandbox;
    // Returns the fixture's Application Support folder, or a direct child of it when name is
    // given. For example, "Mine" gives <home>/Library/Application Support/Mine, which is the form
    // scan items report as path.
    QString support(const QString& name = QString()) const
    {
        const QString root = home->filePath(QStringLiteral("Library/Application Support"));
        return name.isEmpty() ? root : root + QLatin1Char('/') + name;
    }
    // Writes <folder>/<bundle>/Contents/Info.plist with an identifier and a CFBundleName. binary
    // picks the binary or XML plist form, so both readers are exercised.
    void makeApp(const QString& folder, const QString& bundle, const QByteArray& id, bool binary)
    {
        SweepTest::writePlist(folder + QLatin1Char('/') + bundle + QStringLiteral("/Contents/Info.plist"),
                              "<dict><key>CFBundleIdentifier</key><string>" + id
                                  + "</string><key>CFBundleName</key><string>x</string></dict>",
                              binary);
    }
    // Three readable bundles sit in sysroot Applications, home Applications and sysroot
    // System/Applications, with the suffixes .app, .APP and .bundle. Every other entry is a case
    // that installedBundleIDs must skip or only partly use.
    void makeApps()
    {
        const QString sys = home->filePath(QStringLiteral("sysroot"));
        makeApp(sys + QStringLiteral("/Applications"), QStringLiteral("Editor.app"), "com.example.Editor", false);
        makeApp(home->filePath(QStringLiteral("Applications")), QStringLiteral("Tool.APP"), "org.Tool", true);
        makeApp(sys + QStringLiteral("/System/Applications"), QStringLiteral("Plugin.bundle"), "net.plug", true);
        // Not read: inside a sub-folder, not a bundle name, no dictionary.
        makeApp(sys + QStringLiteral("/Applications/Utilities"), QStringLiteral("Inner.app"), "com.inner", false);
        makeApp(sys + QStringLiteral("/Applications"), QStringLiteral("Plain"), "com.plain", false);
        // The expected set in installedIdentifiers shows that Broken.app and Array.app add
        // nothing, not even their file names, unlike NoId.app below.
        SweepTest::writeFile(sys + QStringLiteral("/Applications/Broken.app/Contents/Info.plist"), "garbage");
        SweepTest::writePlist(sys + QStringLiteral("/Applications/Array.app/Contents/Info.plist"),
                              "<array><string>x</string></array>", false);
        // Identifier of another type: the name still counts.
        SweepTest::writePlist(sys + QStringLiteral("/Applications/NoId.app/Contents/Info.plist"),
                              "<dict><key>CFBundleIdentifier</key><integer>5</integer></dict>", true);
    }

private slots:
    // If the fixture home is invalid, QVERIFY returns before the sandbox is made, and the test
    // does not run.
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        sandbox.emplace(*home);
    }
    void cleanup()
    {
        sandbox.reset();
        home.reset();
    }

    // Identifiers and bundle file names both arrive lowercased: Tool.APP gives tool.app and
    // org.Tool gives org.tool. Inner.app, Plain, Broken.app and Array.app add nothing, and
    // NoId.app adds only its name.
    void installedIdentifiers()
    {
        makeApps();
        const QSet<QString> ids = ResidualScanner::installedBundleIDs();
        const QSet<QString> expected = {QStringLiteral("com.example.editor"), QStringLiteral("editor.app"), QStringLiteral("org.tool"), QStringLiteral("tool.app"),
                                        QStringLiteral("net.plug"), QStringLiteral("plugin.bundle"), QStringLiteral("noid.app")};
        QCOMPARE(ids, expected);
    }

    // A new home has no Application Support folder, and that is expected to give an empty result
    // rather than a permission fault.
    void missingFolderGivesEmptyResult()
    {
        const ResidualScanResult r = ResidualScanner::scan();
        QCOMPARE(r.count, 0);
        QCOMPARE(r.totalBytes, 0);
        QVERIFY(!r.permissionDenied);
        QCOMPARE(r.permissionErrors, 0);
        QCOMPARE(r.suspectCount, 0);
        QVERIFY(r.items.isEmpty());
    }

    void unlistableFolderIsDenied()
    {
        // A one-byte regular file stands where the folder should be, so listing fails, and the
        // scan reports it as exactly one permission error.
        home->makeFile(QStringLiteral("Library/Application Support"), 1);
        const ResidualScanResult r = ResidualScanner::scan();
        QVERIFY(r.permissionDenied);
        QCOMPARE(r.permissionErrors, 1);
        QVERIFY(r.items.isEmpty());
    }

    void scanMarksSuspectsAndProtected()
    {
        makeApps();
        home->makeFile(QStringLiteral("Library/Application Support/com.example.editor/db"), 900);
        // Editor matches only the CFBundleName, which is never collected, so this folder is
        // expected to be suspect.
        home->makeFile(QStringLiteral("Library/Application Support/Editor/db"), 800);      // display name only
        home->makeFile(QStringLiteral("Library/Application Support/TOOL.app/db"), 700);    // bundle file name
        home->makeFile(QStringLiteral("Library/Application Support/com.apple.sharedfilelist/x"), 600);
        home->makeFile(QStringLiteral("Library/Application Support/Tolvra-Cache/x"), 500);
        home->makeFile(QStringLiteral("Library/Application Support/Mine/x"), 400);        // whitelisted
        home->makeFile(QStringLiteral("Library/Application Support/Gone App/x"), 300);
        home->makeFile(QStringLiteral("Library/Application Support/Gone App/.hidden"), 5000);
        home->makeFile(QStringLiteral("Library/Application Support/loose.txt"), 10000);   // a file: not listed
        home->makeFile(QStringLiteral("Library/Application Support/.hidden/x"), 10000);
        SweepTest::symlink(QStringLiteral("nowhere"), support(QStringLiteral("dangling")));
        // The padding and leading tilde still match Mine, so the store or the scan must trim
        // entries and expand ~ to the home.
        WhiteListStore::add(QStringLiteral("  ~/Library/Application Support/Mine  "));

        // The loose file, the hidden folder and the dangling link are absent from expected, so
        // only visible directories become items. The expected order runs from largest size down.
        const ResidualScanResult r = ResidualScanner::scan();
        QStringList got;
        for (const ResidualItem& i : r.items) {
            // The booleans print as 0 or 1, giving strings like Editor|800|0|1.
            got << QStringLiteral("%1|%2|%3|%4").arg(i.name).arg(i.size).arg(i.isProtected).arg(i.isSuspect);
            QCOMPARE(i.path, support(i.name));
            // Every item's date must equal today's date in yyyy-MM-dd form, since the fixtures
            // were just made.
            QCOMPARE(i.date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        }
        const QStringList expected = {
            QStringLiteral("com.example.editor|900|0|0"),
            QStringLiteral("Editor|800|0|1"),
            QStringLiteral("TOOL.app|700|0|0"),
            QStringLiteral("com.apple.sharedfilelist|600|1|0"),
            QStringLiteral("Tolvra-Cache|500|1|0"),
            QStringLiteral("Mine|400|1|0"),
            QStringLiteral("Gone App|300|0|1"),
        };
        QCOMPARE(got, expected);
        QCOMPARE(r.count, 7);
        // Adds up to 4200. The 5000-byte hidden file inside Gone App and the top-level entries
        // that are not listed are left out.
        QCOMPARE(r.totalBytes, 900 + 800 + 700 + 600 + 500 + 400 + 300);
        // Only Editor and Gone App are suspect; the protected folders are not counted, even though
        // none of them matches an installed app.
        QCOMPARE(r.suspectCount, 2);
        QVERIFY(!r.permissionDenied);
    }

    void whitelistIsReadOncePerScan()
    {
        for (int i = 0; i < 40; ++i)
            home->makeFile(QStringLiteral("Library/Application Support/entry-%1/x").arg(i), 10);
        WhiteListStore::add(QStringLiteral("~/Library/Application Support/entry-7"));
        // This entry lies outside Application Support and must protect nothing.
        WhiteListStore::add(QStringLiteral("~/elsewhere"));
        // Written on the settings writer; the count starts once it is done.
        Platform::UserDefaults::waitForQueuedWrites();
        // Made after the queued writes finish, so opens caused by the two add calls are not
        // counted.
        SweepTest::OpenCounter store(Platform::UserDefaults::storePath());
        QVERIFY(store.isValid());

        const ResidualScanResult r = ResidualScanner::scan();
        // One open for 40 folders shows the whitelist is loaded once per scan rather than once per
        // entry.
        QCOMPARE(store.opens(), 1);
        QCOMPARE(r.count, 40);
        for (const ResidualItem& i : r.items)
            QCOMPARE(i.isProtected, i.name == QLatin1String("entry-7"));
    }

    void hostileInfoPlistDoesNotStopTheScan()
    {
        // An application whose Info.plist holds a NUL byte in its identifier.
        const QString apps = home->filePath(QStringLiteral("Applications"));
        // The explicit length of 75 covers the whole literal, so the embedded NUL is written
        // instead of ending the data early.
        SweepTest::writeFile(apps + QStringLiteral("/Odd.app/Contents/Info.plist"),
                             QByteArray("<plist><dict><key>CFBundleIdentifier</key><string>\0</string></dict></plist>",
                                        75));
        home->makeFile(QStringLiteral("Library/Application Support/Odd.app/x"), 10);
        home->makeFile(QStringLiteral("Library/Application Support/Gone/x"), 10);
        // Not a property list: the bundle counts as not installed.
        QVERIFY(!ResidualScanner::installedBundleIDs().contains(QStringLiteral("odd.app")));
        const ResidualScanResult r = ResidualScanner::scan();
        // Both folders are listed and both are suspect; the unreadable bundle contributes no name
        // that could match Odd.app.
        QCOMPARE(r.count, 2);
        QCOMPARE(r.suspectCount, 2);
    }

    // Eleven paths is one over the batch limit stated in the message, and an empty list gets the
    // missing-directory message.
    void batchFaults_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("eleven") << 11 << QStringLiteral("单批移入上限 10 个目录，当前 11 个");
        QTest::newRow("none") << 0 << QStringLiteral("目录不存在：空路径列表");
    }
    // These faults concern the whole batch, so moveToTrash throws ResidualServiceError instead of
    // returning per-path results. QFAIL flags a return without a throw.
    void batchFaults()
    {
        QFETCH(int, count);
        QFETCH(QString, message);
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << home->makeFile(QStringLiteral("Library/Application Support/d%1/x").arg(i), 1);
        try {
            ResidualScanner::moveToTrash(paths);
            QFAIL("no error thrown");
        } catch (const ResidualServiceError& e) {
            QCOMPARE(e.description(), message);
        }
    }

    // The paths cover one valid folder and eight rejections; results must come back in input
    // order, one for each path.
    void moveValidatesEachPath()
    {
        const QString good = home->makeFile(QStringLiteral("Library/Application Support/Old App/data"), 1234);
        home->makeFile(QStringLiteral("Library/Application Support/Old App/.prefs"), 66);
        home->makeFile(QStringLiteral("Library/Application Support/com.apple.sharedfilelist/x"), 1);
        home->makeFile(QStringLiteral("Library/Application Support/TOLVRA/x"), 1);
        home->makeFile(QStringLiteral("Library/Application Support/Mine/x"), 1);
        home->makeFile(QStringLiteral("Library/Caches/x"), 1);
        const QString outsideFile = home->makeFile(QStringLiteral("Documents/keep.txt"), 1);
        // The escape link points into Documents. Because escape/keep.txt resolves outside the
        // support folder, it must be refused, and keep.txt must survive.
        SweepTest::symlink(home->filePath(QStringLiteral("Documents")), support(QStringLiteral("escape")));
        // Unlike the scan test, this entry is an absolute path with no tilde.
        WhiteListStore::add(support(QStringLiteral("Mine")));

        const QStringList paths = {
            support(QStringLiteral("Old App")),
            support(),
            home->filePath(QStringLiteral("Library/Caches/x")),
            support(QStringLiteral("com.apple.sharedfilelist")),
            support(QStringLiteral("TOLVRA")),
            support(QStringLiteral("Mine")),
            support(QStringLiteral("Nothing Here")),
            support(QStringLiteral("escape/keep.txt")),
            QString(),
        };
        const ResidualScanner::MoveResult r = ResidualScanner::moveToTrash(paths);
        QCOMPARE(r.results.size(), paths.size());
        QVERIFY(r.results.at(0).ok);
        // 1234 bytes: the 66-byte .prefs file inside the folder is not added.
        QCOMPARE(r.results.at(0).size, 1234); // hidden files are not counted
        QCOMPARE(r.freed, 1234);
        // Index 0 succeeded, so it has no reason. The support root itself and the Caches file both
        // count as outside, and three paths are protected. The empty path gets the
        // missing-directory message with nothing appended. Only the outside-folder message passes
        // through Platform::placeText.
        const QStringList reasons = {
            QString(),
            Platform::placeText(QStringLiteral("路径不在应用支持目录内：")) + paths.at(1),
            Platform::placeText(QStringLiteral("路径不在应用支持目录内：")) + paths.at(2),
            QStringLiteral("路径位于受保护目录：") + paths.at(3),
            QStringLiteral("路径位于受保护目录：") + paths.at(4),
            QStringLiteral("路径位于受保护目录：") + paths.at(5),
            QStringLiteral("目录不存在：") + paths.at(6),
            Platform::placeText(QStringLiteral("路径不在应用支持目录内：")) + paths.at(7),
            QStringLiteral("目录不存在："),
        };
        for (int i = 1; i < paths.size(); ++i) {
            QVERIFY(!r.results.at(i).ok);
            QCOMPARE(r.results.at(i).size, 0);
            QCOMPARE(r.results.at(i).error, std::optional<QString>(reasons.at(i)));
            QCOMPARE(r.results.at(i).path, paths.at(i));
        }
        QVERIFY(!QFileInfo::exists(good));
        // The folder keeps its name under the trash files path, so its data file lands at Old
        // App/data there.
        QVERIFY(QFileInfo(Platform::trashFilesPath() + QStringLiteral("/Old App/data")).isFile());
        QVERIFY(QFileInfo::exists(outsideFile));
        QVERIFY(QFileInfo::exists(support(QStringLiteral("Mine/x"))));
    }

    // Matching ignores case and needs the prefix at the very start of the name. com.applesauce
    // fails because the prefix includes the dot, while the bare name tolvra passes.
    void protectedNames()
    {
        QVERIFY(ResidualScanner::isProtectedName(QStringLiteral("com.apple.something")));
        QVERIFY(ResidualScanner::isProtectedName(QStringLiteral("COM.APPLE.x")));
        QVERIFY(ResidualScanner::isProtectedName(QStringLiteral("Tolvra-anything")));
        QVERIFY(ResidualScanner::isProtectedName(QStringLiteral("tolvra")));
        QVERIFY(!ResidualScanner::isProtectedName(QStringLiteral("my.tolvra")));
        QVERIFY(!ResidualScanner::isProtectedName(QStringLiteral("com.applesauce")));
    }
};

QTEST_GUILESS_MAIN(TestResidual)
#include "tst_residual.moc"
