// Folder classification: the exact-name table, the ~/Library markers, the
// application hints and the fall-through rules.

#include "engines/FolderClassifier.h"

#include <QtTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

class FolderClassifierTest : public QObject {
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void tablesAreComplete();
    void appHintPrefersTheLongestFragment_data();
    void appHintPrefersTheLongestFragment();
};

namespace {
const QString home = QStringLiteral("/Users/me");
std::optional<QString> none() { return std::nullopt; }
std::optional<QString> hint(const char* text) { return QString::fromUtf8(text); }
}

void FolderClassifierTest::classify_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<std::optional<QString>>("appHint");

    // The exact name wins over the ~/Library markers.
    QTest::newRow("~/Library/Caches by name")
        << home + "/Library/Caches" << "cache" << "系统/应用缓存，通常可以安全清理" << "safe" << none();
    QTest::newRow("~/Library itself") << home + "/Library" << "system" << "系统库目录，请勿随意清理" << "keep" << none();
    QTest::newRow("marker Library/Caches")
        << home + "/Library/Caches/com.example.app" << "cache" << "应用缓存，通常可以安全清理" << "safe" << none();
    // A marker also covers what lies below it, even with a hint in the name.
    QTest::newRow("marker covers deeper folders")
        << home + "/Library/Application Support/com.spotify.client" << "app" << "应用支持数据，清理可能影响应用"
        << "caution" << none();
    QTest::newRow("marker Library/Saved Application State")
        << home + "/Library/Saved Application State" << "app" << "应用状态存档，可安全清理" << "safe" << none();
    QTest::newRow("marker Library/HTTPStorages/x")
        << home + "/Library/HTTPStorages/x" << "cache" << "HTTP 缓存，可安全清理" << "safe" << none();
    // "Library/Mailbox" is not under the marker "Library/Mail".
    QTest::newRow("marker needs a whole component")
        << home + "/Library/Mailbox" << "app" << "应用数据目录（Library 下）" << "caution" << none();
    QTest::newRow("Library without marker or hint")
        << home + "/Library/Fonts" << "app" << "应用数据目录（Library 下）" << "caution" << none();
    QTest::newRow("Library with hint")
        << home + "/Library/com.spotify.client" << "app" << "Spotify 的应用数据" << "caution" << hint("Spotify");
    QTest::newRow("Library hint compared lower-cased")
        << home + "/Library/COM.TENCENT.XINWECHAT" << "app" << "微信 的应用数据" << "caution" << hint("微信");
    QTest::newRow("Applications bundle") << "/Applications/Xcode.app" << "app" << "应用程序目录" << "keep" << none();
    QTest::newRow("Applications itself by name") << "/Applications" << "app" << "应用程序目录" << "keep" << none();
    QTest::newRow("Applications with hint")
        << "/Applications/com.google.Chrome.app" << "app" << "Google Chrome 应用程序目录" << "keep"
        << hint("Google Chrome");
    QTest::newRow("unknown") << "/opt/homebrew" << "unknown" << "未识别的文件夹" << "caution" << none();
    QTest::newRow("unknown with hint")
        << home + "/work/com.jetbrains.cache" << "unknown" << "未识别的文件夹（可能为 JetBrains）" << "caution"
        << hint("JetBrains");
    QTest::newRow("Caches anywhere") << "/Volumes/x/Caches" << "cache" << "系统/应用缓存，通常可以安全清理" << "safe"
                                     << none();
    QTest::newRow("exact names are case-sensitive")
        << home + "/work/CACHES" << "unknown" << "未识别的文件夹" << "caution" << none();
    QTest::newRow("hidden dev folder") << home + "/.npm" << "dev" << "npm 缓存，可安全清理" << "safe" << none();
    QTest::newRow("node_modules") << home + "/p/node_modules" << "dev" << "Node.js 依赖包，可删除后重装" << "caution"
                                  << none();
    QTest::newRow("fictional data folder") << home + "/.quirmdale" << "dev" << "Quirmdale 数据目录" << "caution" << none();
    QTest::newRow("personal") << home + "/Documents" << "personal" << "个人文档，重要数据" << "keep" << none();
    // The path is standardised first: the name is taken after "..", "/" and "//".
    QTest::newRow("standardised first")
        << home + "/Documents/../Library//Caches/" << "cache" << "系统/应用缓存，通常可以安全清理" << "safe" << none();
    QTest::newRow("dotdot into Library")
        << home + "/Movies/../Library/Logs/x" << "cache" << "日志文件，可选择性清理" << "caution" << none();
    // A folder beside home whose name begins with home's name is not under it.
    QTest::newRow("not under home")
        << "/Users/meow/Library/Fonts" << "unknown" << "未识别的文件夹" << "caution" << none();
}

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
    QCOMPARE(info.appHint.has_value(), appHint.has_value());
    if (appHint)
        QCOMPARE(*info.appHint, *appHint);
}

void FolderClassifierTest::tablesAreComplete()
{
    QCOMPARE(FolderClassifier::exactPatterns().size(), 31);
    QCOMPARE(FolderClassifier::subdirMarkers().size(), 17);
    QCOMPARE(FolderClassifier::appHints().size(), 21);
    // The markers keep their order (the first match wins).
    QCOMPARE(FolderClassifier::subdirMarkers().first().relativePath, QStringLiteral("Library/Caches"));
    QCOMPARE(FolderClassifier::subdirMarkers().last().relativePath, QStringLiteral("Library/Cookies"));
    const QStringList categories = {"cache", "system", "dev", "personal", "app", "unknown"};
    const QStringList advices = {"safe", "caution", "keep"};
    for (const auto& row : FolderClassifier::exactPatterns()) {
        QVERIFY2(categories.contains(row.second.category), qPrintable(row.first));
        QVERIFY2(advices.contains(row.second.advice), qPrintable(row.first));
    }
}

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
    const FolderClassifier::Info info = FolderClassifier::classify(home + "/Library/" + name, home);
    QVERIFY(info.appHint.has_value());
    QCOMPARE(*info.appHint, app);
    QCOMPARE(info.purpose, app + QStringLiteral(" 的应用数据"));
}

QTEST_GUILESS_MAIN(FolderClassifierTest)
#include "tst_folder_classifier.moc"
