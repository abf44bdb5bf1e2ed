// Folder classification: the exact-name table, the ~/Library markers, the
// application hints, the fall-through rules, and the caches folder itself
// as the large folders list shows it.

#include "engines/FolderClassifier.h"
#include "engines/LargeFolderScanner.h"
#include "platform/PlaceTexts.h"
#include "platform/UserFolders.h"
#include "support/FixtureHome.h"

#include <QtTest>

#include <optional>

// Registers std::optional<QString> with Qt's meta-type system so that QTest::addColumn and QFETCH
// can carry the expected application hint; without it the appHint column does not compile.
Q_DECLARE_METATYPE(std::optional<QString>)

class FolderClassifierTest : public QObject {
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void tablesAreComplete();
    void appHintPrefersTheLongestFragment_data();
    void appHintPrefersTheLongestFragment();
    void cachesFolderPointsToTheDeepClean();
};

namespace {
// A fixed home path that is never touched on disk: classify takes home as an argument, so every
// row in classify_data depends only on strings. The "not under home" row relies on "/Users/meow"
// sharing this prefix.
const QString home = QStringLiteral("/Users/me");
// Expected value for rows where classify must report no application hint.
std::optional<QString> none() { return std::nullopt; }
std::optional<QString> hint(const char* text) { return QString::fromUtf8(text); }
}

void FolderClassifierTest::classify_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("advice");
    // Empty for every row except those whose name carries a fragment from the appHints table.
    QTest::addColumn<std::optional<QString>>("appHint");

    // The exact name wins over the ~/Library markers.
    QTest::newRow("~/Library/Caches by name")
        << home + QStringLiteral("/Library/Caches") << QStringLiteral("cache") << QStringLiteral("系统/应用缓存，通常可以安全清理") << QStringLiteral("safe") << none();
    // Path equals the exact-name entry "Library", so the name table decides and the ~/Library
    // markers are never consulted.
    QTest::newRow("~/Library itself") << home + QStringLiteral("/Library") << QStringLiteral("system") << QStringLiteral("系统库目录，请勿随意清理") << QStringLiteral("keep") << none();
    QTest::newRow("marker Library/Caches")
        << home + QStringLiteral("/Library/Caches/com.example.app") << QStringLiteral("cache") << QStringLiteral("应用缓存，通常可以安全清理") << QStringLiteral("safe") << none();
    // A marker also covers what lies below it, even with a hint in the name.
    QTest::newRow("marker covers deeper folders")
        << home + QStringLiteral("/Library/Application Support/com.spotify.client") << QStringLiteral("app") << QStringLiteral("应用支持数据，清理可能影响应用")
        << "caution" << none();
    // The path is the marker itself rather than something below it, and it still takes the
    // marker's own text.
    QTest::newRow("marker Library/Saved Application State")
        << home + QStringLiteral("/Library/Saved Application State") << QStringLiteral("app") << QStringLiteral("应用状态存档，可安全清理") << QStringLiteral("safe") << none();
    QTest::newRow("marker Library/HTTPStorages/x")
        << home + QStringLiteral("/Library/HTTPStorages/x") << QStringLiteral("cache") << QStringLiteral("HTTP 缓存，可安全清理") << QStringLiteral("safe") << none();
    // "Library/Mailbox" is not under the marker "Library/Mail".
    QTest::newRow("marker needs a whole component")
        << home + QStringLiteral("/Library/Mailbox") << QStringLiteral("app") << QStringLiteral("应用数据目录（Library 下）") << QStringLiteral("caution") << none();
    // Under ~/Library with no marker and no hint fragment: the generic Library fallback, advice
    // "caution".
    QTest::newRow("Library without marker or hint")
        << home + QStringLiteral("/Library/Fonts") << QStringLiteral("app") << QStringLiteral("应用数据目录（Library 下）") << QStringLiteral("caution") << none();
    // A hint fragment in the name switches purpose to "<app> 的应用数据" while category and advice stay
    // those of the Library fallback.
    QTest::newRow("Library with hint")
        << home + QStringLiteral("/Library/com.spotify.client") << QStringLiteral("app") << QStringLiteral("Spotify 的应用数据") << QStringLiteral("caution") << hint("Spotify");
    // The upper-case name still matches, so the name is lower-cased before it is compared with the
    // hint fragments.
    QTest::newRow("Library hint compared lower-cased")
        << home + QStringLiteral("/Library/COM.TENCENT.XINWECHAT") << QStringLiteral("app") << QStringLiteral("微信 的应用数据") << QStringLiteral("caution") << hint("微信");
    QTest::newRow("Applications bundle") << "/Applications/Xcode.app" << "app" << "应用程序目录" << "keep" << none();
    // The folder itself and a bundle inside it get the same purpose text and "keep".
    QTest::newRow("Applications itself by name") << "/Applications" << "app" << "应用程序目录" << "keep" << none();
    // A hint turns the purpose into "<app> 应用程序目录"; advice stays "keep".
    QTest::newRow("Applications with hint")
        << "/Applications/com.google.Chrome.app" << "app" << "Google Chrome 应用程序目录" << "keep"
        << hint("Google Chrome");
    // Nothing matched: no exact name, no marker, not under ~/Library or /Applications.
    QTest::newRow("unknown") << "/opt/homebrew" << "unknown" << "未识别的文件夹" << "caution" << none();
    // With a hint, an unmatched folder keeps category "unknown" and only appends "（可能为 <app>）" to
    // the purpose.
    QTest::newRow("unknown with hint")
        << home + QStringLiteral("/work/com.jetbrains.cache") << QStringLiteral("unknown") << QStringLiteral("未识别的文件夹（可能为 JetBrains）") << QStringLiteral("caution")
        << hint("JetBrains");
    // Exact names apply wherever the folder lies, not only under home.
    QTest::newRow("Caches anywhere") << "/Volumes/x/Caches" << "cache" << "系统/应用缓存，通常可以安全清理" << "safe"
                                     << none();
    QTest::newRow("exact names are case-sensitive")
        << home + QStringLiteral("/work/CACHES") << QStringLiteral("unknown") << QStringLiteral("未识别的文件夹") << QStringLiteral("caution") << none();
    // Hidden tool folders are matched as exact names, with their own advice, "safe" here and
    // "caution" for node_modules.
    QTest::newRow("hidden dev folder") << home + QStringLiteral("/.npm") << QStringLiteral("dev") << QStringLiteral("npm 缓存，可安全清理") << QStringLiteral("safe") << none();
    QTest::newRow("node_modules") << home + QStringLiteral("/p/node_modules") << QStringLiteral("dev") << QStringLiteral("Node.js 依赖包，可删除后重装") << QStringLiteral("caution")
                                  << none();
    QTest::newRow("fictional data folder") << home + QStringLiteral("/.quirmdale") << QStringLiteral("dev") << QStringLiteral("Quirmdale 数据目录") << QStringLiteral("caution") << none();
    QTest::newRow("personal") << home + QStringLiteral("/Documents") << QStringLiteral("personal") << QStringLiteral("个人文档，重要数据") << QStringLiteral("keep") << none();
    // The path is standardised first: the name is taken after "..", "/" and "//".
    QTest::newRow("standardised first")
        << home + QStringLiteral("/Documents/../Library//Caches/") << QStringLiteral("cache") << QStringLiteral("系统/应用缓存，通常可以安全清理") << QStringLiteral("safe") << none();
    // After standardising, "Movies/.." disappears and the path falls under the Library/Logs
    // marker; an unstandardised prefix check would miss it.
    QTest::newRow("dotdot into Library")
        << home + QStringLiteral("/Movies/../Library/Logs/x") << QStringLiteral("cache") << QStringLiteral("日志文件，可选择性清理") << QStringLiteral("caution") << none();
    // A folder beside home whose name begins with home's name is not under it.
    QTest::newRow("not under home")
        << "/Users/meow/Library/Fonts" << "unknown" << "未识别的文件夹" << "caution" << none();
}

// Runs once per classify_data row, checking all four fields of the returned Info.
void FolderClassifierTest::classify()
{
    QFETCH(QString, path);
    QFETCH(QString, category);
    QFETCH(QString, purpose);
    QFETCH(QString, advice);
    QFETCH(std::optional<QString>, appHint);

    const FolderClassifier::Info info = FolderClassifier::classify(path, home);
    QCOMPARE(info.category, category);
    QCOMPARE(info.purpose, purpose);
    QCOMPARE(info.advice, advice);
    // Presence is compared first so that the value is dereferenced only when both sides hold one.
    QCOMPARE(info.appHint.has_value(), appHint.has_value());
    if (appHint)
        QCOMPARE(*info.appHint, *appHint);
}

// The counts pin the table sizes: adding or removing a row means updating these numbers. Only the
// exact-name rows are checked against the category and advice vocabularies.
void FolderClassifierTest::tablesAreComplete()
{
    QCOMPARE(FolderClassifier::exactPatterns().size(), 31);
    QCOMPARE(FolderClassifier::subdirMarkers().size(), 17);
    QCOMPARE(FolderClassifier::appHints().size(), 21);
    // The markers keep their order (the first match wins).
    QCOMPARE(FolderClassifier::subdirMarkers().first().relativePath, QStringLiteral("Library/Caches"));
    QCOMPARE(FolderClassifier::subdirMarkers().last().relativePath, QStringLiteral("Library/Cookies"));
    const QStringList categories = {QStringLiteral("cache"), QStringLiteral("system"), QStringLiteral("dev"), QStringLiteral("personal"), QStringLiteral("app"), QStringLiteral("unknown")};
    const QStringList advices = {QStringLiteral("safe"), QStringLiteral("caution"), QStringLiteral("keep")};
    // Each row pairs a folder name (first) with its Info (second); the name labels a failure.
    for (const auto& row : FolderClassifier::exactPatterns()) {
        QVERIFY2(categories.contains(row.second.category), qPrintable(row.first));
        QVERIFY2(advices.contains(row.second.advice), qPrintable(row.first));
    }
}

// Each name holds two fragments from the hint table, for example "google" and "chrome"; the longer
// fragment must decide, and a name with only the shorter fragment falls back to it.
void FolderClassifierTest::appHintPrefersTheLongestFragment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("app");
    QTest::newRow("chrome over google") << "com.google.chrome.updates" << "Google Chrome";
    QTest::newRow("edge over office") << "com.microsoft.edgemac.Canary" << "Microsoft Edge";
    QTest::newRow("plain google") << "com.google.drive" << "Google";
    QTest::newRow("plain microsoft") << "com.microsoft.Word" << "Microsoft Office";
}

void FolderClassifierTest::appHintPrefersTheLongestFragment()
{
    QFETCH(QString, name);
    QFETCH(QString, app);
    // Built directly under ~/Library, where no marker applies, so the hint alone shapes the
    // purpose.
    const FolderClassifier::Info info = FolderClassifier::classify(home + QStringLiteral("/Library/") + name, home);
    QVERIFY(info.appHint.has_value());
    QCOMPARE(*info.appHint, app);
    QCOMPARE(info.purpose, app + QStringLiteral(" 的应用数据"));
}

// The caches folder is never moved whole: its card does not call it safe
// to clean but names where its entries are cleaned. Any other ".cache"
// folder is movable and keeps its table row.
void FolderClassifierTest::cachesFolderPointsToTheDeepClean()
{
    // Where this yields no text, the caches folder is classified by its ordinary ".cache" row and
    // the test does not apply.
    const std::optional<QString> pointer = Platform::PlaceTexts::cachesFolderPurpose();
    if (!pointer)
        QSKIP("the caches folder is shown by its table row here");
    FixtureHome fixture;
    QVERIFY(fixture.isValid());
    // One file deep inside the caches folder and one in an unrelated ".cache", 2 MiB each.
    fixture.makeFile(QStringLiteral(".cache/thumbnails/large/a.png"), 2 * 1024 * 1024);
    fixture.makeFile(QStringLiteral("project/.cache/b.bin"), 2 * 1024 * 1024);
    const QString caches = fixture.filePath(QStringLiteral(".cache"));
    // The classifier tells the caches folder apart by this path, so the fixture must be the home
    // it resolves against.
    QCOMPARE(Platform::userCachesFolder(), caches);
    QCOMPARE(*pointer, QStringLiteral("通用缓存目录，请在「深度清理」的「缓存」页中按项清理"));

    // Plain, trailing slash and a ".." detour all standardise to the caches folder and must all
    // get the pointer text with "keep" and no hint.
    for (const QString& form : {caches, caches + QStringLiteral("/"), fixture.filePath(QStringLiteral("project/../.cache"))}) {
        const FolderClassifier::Info info = FolderClassifier::classify(form, fixture.path());
        QCOMPARE(info.category, QStringLiteral("cache"));
        QCOMPARE(info.purpose, *pointer);
        QCOMPARE(info.advice, QStringLiteral("keep"));
        QVERIFY(!info.appHint);
    }
    // Same name ".cache" elsewhere: only the caches folder itself is special, so this one keeps
    // the table's "safe" row.
    const FolderClassifier::Info other = FolderClassifier::classify(fixture.filePath(QStringLiteral("project/.cache")), fixture.path());
    QCOMPARE(other.purpose, QStringLiteral("通用缓存目录，可安全清理"));
    QCOMPARE(other.advice, QStringLiteral("safe"));

    // As the large folders scan lists it, and protected (no move takes it).
    const LargeFolderScanResult result = LargeFolderScanner::scan(1);
    bool listed = false;
    for (const LargeFolder& folder : result.items) {
        if (folder.path != caches)
            continue;
        listed = true;
        QCOMPARE(folder.purpose, *pointer);
        QCOMPARE(folder.category, QStringLiteral("cache"));
    }
    QVERIFY(listed);
    QVERIFY(LargeFolderScanner::isProtectedFolder(caches));
}

// Runs the slots without a GUI application; the .moc include supplies the meta-object for the
// Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(FolderClassifierTest)
#include "tst_folder_classifier.moc"
