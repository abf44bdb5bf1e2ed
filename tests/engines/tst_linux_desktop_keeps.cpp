// What a Linux desktop keeps for the user, as the engines see it: the user
// folders that user-dirs.dirs names (in any language) and their English
// defaults are never moved whole by the large-folder move and are
// classified as their English twins, while the files inside stay movable;
// the caches the desktop cannot rebuild are listed protected and refused;
// re-downloadable packages are safe, an AppImage is not.

#include "engines/CacheScanner.h"
#include "engines/FolderClassifier.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/OneClickScanner.h"
#include "engines/PrivacyService.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "safety/SafetyClassifier.h"
#include "support/FixtureHome.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QByteArray chineseDirs = "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
                               "XDG_TEMPLATES_DIR=\"$HOME/模板\"\nXDG_PUBLICSHARE_DIR=\"$HOME/公共\"\n"
                               "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\nXDG_MUSIC_DIR=\"$HOME/音乐\"\n"
                               "XDG_PICTURES_DIR=\"$HOME/图片\"\nXDG_VIDEOS_DIR=\"$HOME/视频\"\n";
const QByteArray englishDirs = "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                               "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\nXDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
                               "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
                               "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
// A desktop folder set to home itself (as many users without one have it)
// and a music folder one level deeper.
const QByteArray unusualDirs = "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"$HOME/媒体/音乐\"\n";

void writeUserDirs(const FixtureHome& home, const QByteArray& content)
{
    if (content.isEmpty())
        return;
    QVERIFY(!home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"), content).isEmpty());
}

QString folderMoveError(const QString& path)
{
    const auto outcome = LargeFolderScanner::moveToTrash({path});
    if (outcome.results.size() != 1)
        return QStringLiteral("<no line>");
    return outcome.results.first().error.value_or(QStringLiteral("<ok>"));
}

const QString downloads = QStringLiteral("下载文件，可选择性清理");
const QString desktop = QStringLiteral("桌面文件，重要数据");
const QString documents = QStringLiteral("个人文档，重要数据");
const QString music = QStringLiteral("音乐资料，重要个人数据");
const QString pictures = QStringLiteral("照片图库，重要个人数据");
const QString videos = QStringLiteral("影片资料，重要个人数据");
const QString unknown = QStringLiteral("未识别的文件夹");

} // namespace

class TestLinuxDesktopKeeps : public QObject {
    Q_OBJECT

private slots:
    void userFoldersAreNeverMovedWhole_data();
    void userFoldersAreNeverMovedWhole();
    void otherFoldersStayMovable_data();
    void otherFoldersStayMovable();
    void keptCachesAreProtected();
    void packageSafeFlags_data();
    void packageSafeFlags();
};

void TestLinuxDesktopKeeps::userFoldersAreNeverMovedWhole_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // empty: no user-dirs.dirs
    QTest::addColumn<QString>("folder");      // relative to home
    QTest::addColumn<QString>("purpose");     // as the folder classification gives it
    QTest::addColumn<bool>("holds");          // true: a folder holding a user folder
    const QList<QPair<QString, QString>> chinese = {
        {QStringLiteral("桌面"), desktop},   {QStringLiteral("下载"), downloads}, {QStringLiteral("文档"), documents},
        {QStringLiteral("音乐"), music},     {QStringLiteral("图片"), pictures},  {QStringLiteral("视频"), videos},
        {QStringLiteral("模板"), unknown},   {QStringLiteral("公共"), unknown},
        // The English defaults stay kept beside the named ones.
        {QStringLiteral("Downloads"), downloads}, {QStringLiteral("Videos"), videos}};
    for (const auto& [folder, purpose] : chinese)
        QTest::newRow(qPrintable(QStringLiteral("chinese ") + folder)) << chineseDirs << folder << purpose << false;
    const QList<QPair<QString, QString>> english = {
        {QStringLiteral("Desktop"), desktop}, {QStringLiteral("Downloads"), downloads},
        {QStringLiteral("Documents"), documents}, {QStringLiteral("Music"), music},
        {QStringLiteral("Pictures"), pictures}, {QStringLiteral("Videos"), videos},
        {QStringLiteral("Templates"), unknown}, {QStringLiteral("Public"), unknown}};
    for (const auto& [folder, purpose] : english)
        QTest::newRow(qPrintable(QStringLiteral("english ") + folder)) << englishDirs << folder << purpose << false;
    for (const auto& [folder, purpose] : english.mid(0, 6))
        QTest::newRow(qPrintable(QStringLiteral("none ") + folder)) << QByteArray() << folder << purpose << false;
    QTest::newRow("deeper music folder") << unusualDirs << QStringLiteral("媒体/音乐") << music << false;
    QTest::newRow("folder holding it") << unusualDirs << QStringLiteral("媒体") << unknown << true;
}

void TestLinuxDesktopKeeps::userFoldersAreNeverMovedWhole()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, folder);
    QFETCH(QString, purpose);
    QFETCH(bool, holds);
    FixtureHome home;
    QVERIFY(home.isValid());
    writeUserDirs(home, userDirs);
    const QString path = home.filePath(folder);
    const QString inside = home.makeFile(folder + QStringLiteral("/old/take.bin"), 4096);
    const QString kept = home.makeFile(folder + QStringLiteral("/old/keep.bin"), 4096);

    // Refused whole and below (a folder holding one only whole), and
    // shown so.
    QVERIFY(LargeFolderScanner::isProtectedFolder(path));
    const QString refused = QStringLiteral("路径位于受保护目录：");
    QCOMPARE(folderMoveError(path), refused + path);
    if (!holds)
        QCOMPARE(folderMoveError(path + QStringLiteral("/old")), refused + path + QStringLiteral("/old"));
    QCOMPARE(FolderClassifier::classify(path, home.path()).purpose, purpose);

    // A file inside is the user's to move with the file engines.
    const auto moved = LargeFileScanner::moveToTrash({inside});
    QCOMPARE(moved.results.size(), 1);
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(!QFileInfo::exists(inside));
    QVERIFY(QFileInfo::exists(kept));
}

void TestLinuxDesktopKeeps::otherFoldersStayMovable_data()
{
    QTest::addColumn<QByteArray>("userDirs");
    QTest::newRow("chinese") << chineseDirs;
    QTest::newRow("english") << englishDirs;
    QTest::newRow("none") << QByteArray();
    QTest::newRow("desktop at home") << unusualDirs;
}

void TestLinuxDesktopKeeps::otherFoldersStayMovable()
{
    QFETCH(QByteArray, userDirs);
    FixtureHome home;
    QVERIFY(home.isValid());
    writeUserDirs(home, userDirs);
    // Names near the user folders' are ordinary folders.
    for (const QString& name : {QStringLiteral("Projects"), QStringLiteral("下载备份"), QStringLiteral("Downloads-old"),
                                QStringLiteral("Videos2")}) {
        const QString path = home.filePath(name);
        home.makeFile(name + QStringLiteral("/a.bin"), 100);
        QVERIFY2(!LargeFolderScanner::isProtectedFolder(path), qPrintable(name));
        QCOMPARE(folderMoveError(path), QStringLiteral("<ok>"));
        QVERIFY(!QFileInfo::exists(path));
    }
    // Home itself never is, whatever the settings say.
    QVERIFY(LargeFolderScanner::isProtectedFolder(home.path()));
    QCOMPARE(folderMoveError(home.path()), QStringLiteral("路径不在主目录内：") + home.path());
}

void TestLinuxDesktopKeeps::keptCachesAreProtected()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString caches = Platform::userCachesFolder();
    QCOMPARE(caches, home.filePath(QStringLiteral(".cache")));
    // What the desktop keeps, beside an ordinary cache and a name that
    // only begins like a kept one.
    home.makeFile(QStringLiteral(".cache/ibus/libpinyin/user_bigram.db"), 2048);
    home.makeFile(QStringLiteral(".cache/obexd/photo.jpg"), 4096);
    home.makeDir(QStringLiteral(".cache/doc"));
    home.makeFile(QStringLiteral(".cache/wallpaper/a1b2c3/cinnamon.jpg"), 16384);
    home.makeFile(QStringLiteral(".cache/gnome-control-center/backgrounds/x.png"), 8192);
    home.makeFile(QStringLiteral(".cache/evolution/mail/imap/folders.db"), 32768);
    home.makeFile(QStringLiteral(".cache/thumbnails/large/a.png"), 8192);
    home.makeFile(QStringLiteral(".cache/ibus-old/x"), 10);
    const QStringList kept = {QStringLiteral("ibus"), QStringLiteral("obexd"), QStringLiteral("doc"),
                              QStringLiteral("wallpaper"), QStringLiteral("gnome-control-center"),
                              QStringLiteral("evolution")};
    QHash<QString, bool> expected = {{QStringLiteral("thumbnails"), false}, {QStringLiteral("ibus-old"), false}};
    for (const QString& name : kept)
        expected.insert(name, true);
    const auto protectedByName = [](const QList<CacheItem>& items) {
        QHash<QString, bool> out;
        for (const CacheItem& item : items)
            out.insert(item.name, item.isProtected);
        return out;
    };

    // The deep clean's cache pane and the one-click cache stage list them
    // protected (shown, never tickable).
    const CacheScanResult result = CacheScanner::scan();
    QCOMPARE(protectedByName(result.items), expected);
    QFutureWatcher<OneClickScanResult> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcher<OneClickScanResult>::finished);
    watcher.setFuture(OneClickScanner::scan(nullptr));
    QVERIFY(watcher.isFinished() || finished.wait(120000));
    QCOMPARE(protectedByName(watcher.result().cache.items), expected);

    // Their moves (the pane's and the one-click clean's, one engine)
    // refuse them whole and below; the ordinary cache goes.
    QStringList paths;
    for (const QString& name : kept)
        paths << caches + QLatin1Char('/') + name;
    paths << caches + QStringLiteral("/evolution/mail") << caches + QStringLiteral("/thumbnails");
    const auto moved = CacheScanner::moveToTrash(paths, AsListed::of(result.roots, result.items));
    QCOMPARE(moved.results.size(), paths.size());
    for (int i = 0; i < paths.size() - 1; ++i) {
        QCOMPARE(moved.results.at(i).error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + paths.at(i)));
        QVERIFY(QFileInfo::exists(paths.at(i)));
    }
    QVERIFY(moved.results.last().ok);
    QVERIFY(!QFileInfo::exists(paths.last()));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".cache/ibus/libpinyin/user_bigram.db"))));

    // The large folders and large files roads refuse them too.
    for (const QString& name : {QStringLiteral("wallpaper"), QStringLiteral("gnome-control-center"),
                                QStringLiteral("evolution")}) {
        const QString path = caches + QLatin1Char('/') + name;
        QVERIFY2(LargeFolderScanner::isProtectedFolder(path), qPrintable(name));
        QCOMPARE(folderMoveError(path), QStringLiteral("路径位于受保护目录：") + path);
    }
    const QString mail = home.filePath(QStringLiteral(".cache/evolution/mail/imap/folders.db"));
    const auto fileMove = LargeFileScanner::moveToTrash({mail});
    QCOMPARE(fileMove.results.size(), 1);
    QVERIFY(!fileMove.results.first().ok);
    QVERIFY(QFileInfo::exists(mail));

    // The privacy check offers none of them, and its move refuses them.
    for (const PrivacyRiskItem& item : PrivacyService::scan().items)
        QVERIFY2(!item.path.startsWith(caches + QLatin1Char('/')), qPrintable(item.path));
    const PrivacyService::MoveResult privacyMove = PrivacyService::moveToTrash({caches + QStringLiteral("/evolution")});
    QCOMPARE(privacyMove.ok, 0);
    QCOMPARE(privacyMove.fail, 1);
    QVERIFY(QFileInfo::exists(caches + QStringLiteral("/evolution")));
}

void TestLinuxDesktopKeeps::packageSafeFlags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    for (const char* name : {"tool_1.0_amd64.deb", "tool-1.0.x86_64.rpm", "app.flatpak", "app.flatpakref",
                             "app_1.snap", "setup.run", "SETUP.DEB", "setup.dmg", "setup.pkg"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // The program itself, and files that are no package.
    for (const char* name : {"Tool.AppImage", "tool.appimage", "notes.txt", "debian", "run"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestLinuxDesktopKeeps::packageSafeFlags()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString path = home.makeFile(QStringLiteral("Downloads/") + name, 600 * 1024);
    QCOMPARE(SafetyClassifier::isSafeFile(path, name), safe);
    // As the installer scan marks it, where it lists it.
    const InstallerScanResult result = InstallerScanner::scan();
    for (const InstallerFile& file : result.items) {
        if (file.path == path)
            QCOMPARE(file.safe, safe);
    }
}

QTEST_GUILESS_MAIN(TestLinuxDesktopKeeps)
#include "tst_linux_desktop_keeps.moc"
