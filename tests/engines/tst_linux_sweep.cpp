// Caches, leftovers and autostart items of a freedesktop home: the XDG
// folders, application ids against desktop entries and Flatpaks, autostart
// entries and systemd units through a fake systemctl.

#include "engines/AutostartScanner.h"
#include "engines/CacheScanner.h"
#include "engines/PrivacyService.h"
#include "engines/ResidualScanner.h"
#include "model/SweepRecords.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "safety/WhiteListStore.h"

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/ScopedEnv.h"
#include "tst_sweep_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Linear search by display name over the scan's items; the returned pointer points into r.items,
// so it is only valid while r lives. It gives the first match when names repeat and nullptr when
// none match.
const CacheItem* cacheItem(const CacheScanResult& r, const QString& name)
{
    for (const CacheItem& item : r.items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// Matches the full absolute path exactly, so callers pass path(relative) and not a bare name. A
// path written with a different spelling, such as a trailing slash, finds nothing.
const ResidualItem* leftover(const ResidualScanResult& r, const QString& path)
{
    for (const ResidualItem& item : r.items) {
        if (item.path == path)
            return &item;
    }
    return nullptr;
}

// Looks up an autostart item by label, which the tests expect to be the file's base name (for
// example "sync" or "mine.service"), not the shown name.
const AutostartItem* autostartItem(const AutostartScanResult& r, const QString& label)
{
    for (const AutostartItem& item : r.items) {
        if (item.label == label)
            return &item;
    }
    return nullptr;
}

// A file that cannot be opened reads as an empty array, so checks such as !contains("Hidden") also
// pass for a missing file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets a fresh fixture home, sandbox and XDG_DATA_DIRS through init() and cleanup(). No
// state carries over between tests except what the tests undo themselves, such as whitelist
// entries.
class TestLinuxSweep : public QObject {
    Q_OBJECT

private:
    // Owns the temporary home that every path in the tests is built on; the sandbox refers to it,
    // so it must outlive the sandbox.
    std::unique_ptr<FixtureHome> home;
    std::optional<SweepTest::Sandbox> sandbox;
    // Holds the XDG_DATA_DIRS override for the whole test; resetting it restores the variable's
    // previous value.
    std::optional<ScopedEnv> dataDirs;

    // Turns a path relative to the fixture home into an absolute one, which the scanners report
    // and compare against.
    QString path(const QString& relative) const { return home->filePath(relative); }

private slots:
    // The order is required: the sandbox is built on *home, so the home must exist and be valid
    // first.
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        sandbox.emplace(*home, SweepTest::Sandbox::OwnTmp, SweepTest::Sandbox::Native);
        // The machine's own applications play no part.
        dataDirs.emplace("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("share"))));
    }
    // Tears down in reverse order of init(): the environment first, then the sandbox, and only
    // then the home that the sandbox refers to.
    void cleanup()
    {
        dataDirs.reset();
        sandbox.reset();
        home.reset();
    }

    void cacheFolderFollowsXdg_data();
    void cacheFolderFollowsXdg();
    void cacheKeepsOwnFolderTrashAndWhitelist();
    void leftoversAreApplicationIdsWithoutApplication();
    void userFoldersStayInCachesAndLeftovers();
    void plainNamesAreNeverLeftovers_data();
    void plainNamesAreNeverLeftovers();
    void leftoverMoveChecksTheFolderItLiesIn();
    void unreadableLeftoverIsNotOffered();
    void unreadableCacheIsNotOffered();
    void autostartListsEntriesAndUnits();
    void autostartDisableKeepsTheFile();
    void autostartRemoveMovesOnlyUserFiles();
    void failingSystemctlIsReported();
    void hangingSystemctlIsEnded();
    void privacyListsDesktopAutostart();
};

// Each row gives an XDG_CACHE_HOME value and the caches root the scanner should pick; both are
// expanded from "~" in the test body. A null setting leaves the variable unset.
void TestLinuxSweep::cacheFolderFollowsXdg_data()
{
    QTest::addColumn<QString>("setting"); // "~" stands for the fixture home
    QTest::addColumn<QString>("expected");
    QTest::newRow("unset") << QString() << QStringLiteral("~/.cache");
    QTest::newRow("set") << QStringLiteral("~/xcache") << QStringLiteral("~/xcache");
    // The test expects the fallback ~/.cache for a relative value, so "xcache" is not resolved
    // against the current directory.
    QTest::newRow("relative ignored") << QStringLiteral("xcache") << QStringLiteral("~/.cache");
    // The home folder itself, with or without a trailing slash, and the root folder are rejected
    // as a caches root; every one of these rows falls back to ~/.cache.
    QTest::newRow("home itself") << QStringLiteral("~") << QStringLiteral("~/.cache");
    QTest::newRow("home with slash") << QStringLiteral("~/") << QStringLiteral("~/.cache");
    QTest::newRow("above home") << QStringLiteral("/") << QStringLiteral("~/.cache");
}

void TestLinuxSweep::cacheFolderFollowsXdg()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    // Replaces only a leading "~" with the fixture home path: "~/xcache" becomes "<home>/xcache"
    // and "~" becomes "<home>". Values without "~", such as "xcache" or "/", are passed through
    // unchanged.
    const auto expand = [this](QString s) { return s.startsWith(QLatin1Char('~')) ? home->path() + s.mid(1) : s; };
    // std::nullopt unsets the variable for the row instead of setting it to an empty value, which
    // is how the "unset" row differs from the others.
    ScopedEnv cache("XDG_CACHE_HOME",
                   setting.isNull() ? std::nullopt : std::optional<QByteArray>(QFile::encodeName(expand(setting))));
    QCOMPARE(CacheScanner::cachesRoot(), expand(expected));

    home->makeFile(QStringLiteral("Documents/report.txt"), 10);
    // expected.mid(2) drops the leading "~/", so "~/.cache" becomes ".cache" and the font cache is
    // created inside whichever root the row expects.
    home->makeFile(expected.mid(2) + QStringLiteral("/fontconfig/a.cache-8"), 300);
    const CacheScanResult r = CacheScanner::scan();
    // Only the single entry of the caches root is counted; Documents/report.txt lies outside that
    // root and adds nothing.
    QCOMPARE(r.count, 1);
    QCOMPARE(r.items[0].name, QStringLiteral("fontconfig"));
    QCOMPARE(r.items[0].size, 300);
    // Nothing of home is ever an entry of the cache folder.
    const auto moved = CacheScanner::moveToTrash({path(QStringLiteral("Documents"))});
    QVERIFY(!moved.results[0].ok);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Documents/report.txt"))));
}

void TestLinuxSweep::cacheKeepsOwnFolderTrashAndWhitelist()
{
    // The data folder (and with it the Trash) inside the caches folder.
    ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral(".cache/data"))));
    // The Trash folders must exist before the scan so that data/Trash/files is there to be listed
    // and refused.
    QVERIFY(Platform::ensureTrashFolders());
    home->makeFile(QStringLiteral(".cache/mesa_shader_cache/index"), 500);
    home->makeFile(QStringLiteral(".cache/fontconfig/x.cache-8"), 200);
    home->makeFile(QStringLiteral(".cache/Tolvra/Sweepbarrow/state"), 20);
    home->makeFile(QStringLiteral(".cache/pinned/blob"), 20);
    WhiteListStore::add(path(QStringLiteral(".cache/pinned")));

    const CacheScanResult r = CacheScanner::scan();
    QVERIFY(cacheItem(r, QStringLiteral("mesa_shader_cache")) && !cacheItem(r, QStringLiteral("mesa_shader_cache"))->isProtected);
    QVERIFY(cacheItem(r, QStringLiteral("fontconfig")) && !cacheItem(r, QStringLiteral("fontconfig"))->isProtected);
    // The test expects the Tolvra entry, the data folder holding the Trash, and the whitelisted
    // entry all to be shown as protected.
    QVERIFY(cacheItem(r, QStringLiteral("Tolvra"))->isProtected);
    QVERIFY(cacheItem(r, QStringLiteral("data"))->isProtected);
    QVERIFY(cacheItem(r, QStringLiteral("pinned"))->isProtected);

    // Results come back in the order of the input list. The first four paths are refused,
    // including data/Trash/files, which lies below an entry; only the fifth, fontconfig, moves.
    const auto moved = CacheScanner::moveToTrash(
        {path(QStringLiteral(".cache/Tolvra")), path(QStringLiteral(".cache/data")),
         path(QStringLiteral(".cache/data/Trash/files")), path(QStringLiteral(".cache/pinned")),
         path(QStringLiteral(".cache/fontconfig"))});
    // Each refusal carries the same fixed prefix followed by that result's own path, so the
    // message names the exact path that was asked for.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(moved.results[i].error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + moved.results[i].path));
    QVERIFY(moved.results[4].ok);
    // Only fontconfig's 200 bytes count as freed; refused entries add nothing.
    QCOMPARE(moved.freed, 200);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".cache/Tolvra/Sweepbarrow/state"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".cache/data/Trash/files"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral(".cache/fontconfig"))));
    // Undoes the whitelist entry so that the next part sees only the entry it adds itself.
    WhiteListStore::remove(path(QStringLiteral(".cache/pinned")));

    // A whitelisted path deeper inside an entry spares the entry: moving it
    // would take the whitelisted path along.
    home->makeFile(QStringLiteral(".cache/holder/keep/blob"), 30);
    home->makeFile(QStringLiteral(".cache/holder/junk"), 30);
    WhiteListStore::add(path(QStringLiteral(".cache/holder/keep")));
    // The whitelisted path is two levels inside "holder", yet the whole entry is shown as
    // protected and its move is refused.
    QVERIFY(cacheItem(CacheScanner::scan(), QStringLiteral("holder"))->isProtected);
    const auto holder = CacheScanner::moveToTrash({path(QStringLiteral(".cache/holder"))});
    QVERIFY(!holder.results[0].ok);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".cache/holder/keep/blob"))));
    WhiteListStore::remove(path(QStringLiteral(".cache/holder/keep")));
}

void TestLinuxSweep::leftoversAreApplicationIdsWithoutApplication()
{
    // Installed: a menu entry of the user, one of a system data folder (in a
    // sub-folder: its id joins the parts with "-"), a user and a system
    // Flatpak, and an autostart entry.
    home->makeFileWithContent(QStringLiteral(".local/share/applications/org.example.Editor.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    // The system data folder is the fixture's "share", because init() pointed XDG_DATA_DIRS there.
    // The entry sits in the "vendor" sub-folder, so its desktop id is "vendor-com.vendor.Tool".
    home->makeFileWithContent(QStringLiteral("share/applications/vendor/com.vendor.Tool.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n");
    home->makeDir(QStringLiteral(".local/share/flatpak/app/org.kept.Flat"));
    // A system-wide Flatpak under the fixture's sysroot; the test expects its id to count as
    // installed, which the result for io.system.Flat checks.
    home->makeDir(QStringLiteral("sysroot/var/lib/flatpak/app/io.system.Flat"));
    home->makeFileWithContent(QStringLiteral(".config/autostart/net.agent.Daemon.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Agent\nExec=agent\n");

    // Each folder below is named like an application id. Only the ids of org.gone.App and
    // ORG.EXAMPLE.GONE match no menu entry, Flatpak or autostart entry.
    home->makeFile(QStringLiteral(".var/app/org.gone.App/data/blob"), 700);
    home->makeFile(QStringLiteral(".var/app/org.kept.Flat/config/x"), 10);
    home->makeFile(QStringLiteral(".var/app/io.system.Flat/cache/x"), 10);
    home->makeFile(QStringLiteral(".config/org.example.Editor/settings.ini"), 30);
    home->makeFile(QStringLiteral(".config/ORG.EXAMPLE.GONE/settings.ini"), 40);
    home->makeFile(QStringLiteral(".config/net.agent.Daemon/state"), 5);
    home->makeFile(QStringLiteral(".local/share/vendor-com.vendor.Tool/db"), 60);
    home->makeFile(QStringLiteral(".local/share/com.vendor.Tool/db"), 50);
    // The test expects this id to be listed as not suspect but protected.
    home->makeFile(QStringLiteral(".local/share/tolvra.sweepbarrow.State/db"), 50);
    // Created as a plain file; only folders are leftovers, so it must not be listed at all.
    home->makeFile(QStringLiteral(".config/org.example.Notes"), 5); // a file, not a folder

    const ResidualScanResult r = ResidualScanner::scan();
    QCOMPARE(r.permissionDenied, false);
    QCOMPARE(r.permissionErrors, 0);
    // Returns nullopt when the path is not listed, so the comparisons below tell "not listed"
    // apart from "listed but not suspect".
    const auto suspect = [&](const QString& rel) {
        const ResidualItem* item = leftover(r, path(rel));
        return item ? std::optional<bool>(item->isSuspect) : std::nullopt;
    };
    QCOMPARE(suspect(QStringLiteral(".var/app/org.gone.App")), std::optional<bool>(true));
    QCOMPARE(suspect(QStringLiteral(".var/app/org.kept.Flat")), std::optional<bool>(false));
    QCOMPARE(suspect(QStringLiteral(".var/app/io.system.Flat")), std::optional<bool>(false));
    QCOMPARE(suspect(QStringLiteral(".config/org.example.Editor")), std::optional<bool>(false));
    QCOMPARE(suspect(QStringLiteral(".config/ORG.EXAMPLE.GONE")), std::optional<bool>(true));
    QCOMPARE(suspect(QStringLiteral(".config/net.agent.Daemon")), std::optional<bool>(false));
    QCOMPARE(suspect(QStringLiteral(".local/share/com.vendor.Tool")), std::optional<bool>(false));
    QCOMPARE(suspect(QStringLiteral(".local/share/tolvra.sweepbarrow.State")), std::optional<bool>(false));
    QVERIFY(leftover(r, path(QStringLiteral(".local/share/tolvra.sweepbarrow.State")))->isProtected);
    // An entry of a vendor sub-folder counts under its desktop id
    // ("vendor-com.vendor.Tool") and under its own file name.
    QCOMPARE(suspect(QStringLiteral(".local/share/vendor-com.vendor.Tool")), std::optional<bool>(false));
    QVERIFY(!leftover(r, path(QStringLiteral(".config/org.example.Notes"))));
    // Nine listed items: three under .var/app, three under .config (Editor, GONE, Daemon) and
    // three under .local/share. The file org.example.Notes is not among them. The two suspects are
    // org.gone.App and ORG.EXAMPLE.GONE.
    QCOMPARE(r.count, 9);
    QCOMPARE(r.suspectCount, 2);
    // The test expects org.gone.App, a suspect and at 700 bytes the largest item, to come first.
    QCOMPARE(r.items[0].path, path(QStringLiteral(".var/app/org.gone.App")));
}

// A user folder that a setting puts in the caches folder or in a leftover
// folder (or inside an entry there) is kept as the large-folder and the
// Downloads screens keep it: shown protected, refused by the move.
void TestLinuxSweep::userFoldersStayInCachesAndLeftovers()
{
    // The scanner itself is left to expand "$HOME". The music folder lands inside the caches root,
    // and the templates folder lands inside the Flatpak leftover org.gone.Old, one level below the
    // listed entry.
    home->makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"),
                              "XDG_MUSIC_DIR=\"$HOME/.cache/music\"\n"
                              "XDG_TEMPLATES_DIR=\"$HOME/.var/app/org.gone.Old/templates\"\n");
    home->makeFile(QStringLiteral(".cache/music/song.ogg"), 50);
    home->makeFile(QStringLiteral(".cache/junk/blob"), 60);
    home->makeFile(QStringLiteral(".var/app/org.gone.Old/templates/letter.odt"), 70);
    home->makeFile(QStringLiteral(".var/app/org.gone.App/data/blob"), 80);

    const CacheScanResult caches = CacheScanner::scan();
    // The protected flag is checked together with its reason, userFolder, so protection by a user
    // folder is told apart from the whitelist or the app's own folders.
    QVERIFY(cacheItem(caches, QStringLiteral("music"))->isProtected);
    QCOMPARE(cacheItem(caches, QStringLiteral("music"))->protectedBecause, ProtectedBecause::userFolder);
    QVERIFY(!cacheItem(caches, QStringLiteral("junk"))->isProtected);
    const ResidualScanResult leftovers = ResidualScanner::scan();
    QVERIFY(leftover(leftovers, path(QStringLiteral(".var/app/org.gone.Old")))->isProtected);
    QCOMPARE(leftover(leftovers, path(QStringLiteral(".var/app/org.gone.Old")))->protectedBecause,
             ProtectedBecause::userFolder);
    // A protected leftover is not a suspect, even though no application owns org.gone.Old.
    QVERIFY(!leftover(leftovers, path(QStringLiteral(".var/app/org.gone.Old")))->isSuspect);
    QVERIFY(leftover(leftovers, path(QStringLiteral(".var/app/org.gone.App")))->isSuspect);

    // Each move is refused or done per path. The user folder keeps its file, and the entry next to
    // it still moves.
    const auto cacheMove = CacheScanner::moveToTrash({path(QStringLiteral(".cache/music")), path(QStringLiteral(".cache/junk"))});
    QCOMPARE(cacheMove.results[0].error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + cacheMove.results[0].path));
    QVERIFY(cacheMove.results[1].ok);
    const auto leftoverMove = ResidualScanner::moveToTrash(
        {path(QStringLiteral(".var/app/org.gone.Old")), path(QStringLiteral(".var/app/org.gone.App"))});
    QVERIFY(!leftoverMove.results[0].ok);
    QVERIFY(leftoverMove.results[1].ok);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".cache/music/song.ogg"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".var/app/org.gone.Old/templates/letter.odt"))));
}

// Plain tool and system folder names, plus dotted names unlike the three-part ids used elsewhere:
// only two parts, only digits, an empty part, a leading or trailing dot, or a space. The test
// expects none of them to be listed.
void TestLinuxSweep::plainNamesAreNeverLeftovers_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"git", "dconf", "systemd", "pulse", "gtk-3.0", "gtk-4.0", "mozilla", "Trash",
                             "flatpak", "applications", "keyrings", "user-dirs.locale", "org.example",
                             "1.2.3", "org..example", ".org.example.Hidden", "org.example.", "kde.org-x.y z"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLinuxSweep::plainNamesAreNeverLeftovers()
{
    QFETCH(QString, name);
    // Each name is made both under .config and under .local/share, so both leftover roots are
    // checked.
    home->makeFile(QStringLiteral(".config/") + name + QStringLiteral("/f"), 10);
    home->makeFile(QStringLiteral(".local/share/") + name + QStringLiteral("/f"), 10);
    const ResidualScanResult r = ResidualScanner::scan();
    QCOMPARE(r.count, 0);
    // Both the folder itself and a file inside it are refused, so naming a deeper path does not
    // get round the name check.
    const auto moved = ResidualScanner::moveToTrash(
        {path(QStringLiteral(".config/") + name), path(QStringLiteral(".local/share/") + name + QStringLiteral("/f"))});
    QVERIFY(!moved.results[0].ok);
    QVERIFY(!moved.results[1].ok);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".config/") + name + QStringLiteral("/f"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".local/share/") + name + QStringLiteral("/f"))));
}

void TestLinuxSweep::leftoverMoveChecksTheFolderItLiesIn()
{
    // Only the first three paths are moved. The rest are refused: a plain tool folder, an id
    // folder outside the leftover roots, a leftover root itself, and a path that climbs out of an
    // id folder with "..".
    home->makeFile(QStringLiteral(".config/org.example.Gone/settings.ini"), 40);
    home->makeFile(QStringLiteral(".local/share/org.example.Gone/db/x"), 25);
    home->makeFile(QStringLiteral(".var/app/plainname/x"), 15);
    home->makeFile(QStringLiteral(".config/git/config"), 5);
    home->makeFile(QStringLiteral("Documents/org.example.Gone/x"), 5);
    const QString git = path(QStringLiteral(".config/git"));
    const QString outside = path(QStringLiteral("Documents/org.example.Gone"));
    const QString root = path(QStringLiteral(".config"));
    const auto moved = ResidualScanner::moveToTrash(
        {path(QStringLiteral(".config/org.example.Gone")), path(QStringLiteral(".local/share/org.example.Gone/db")),
         path(QStringLiteral(".var/app/plainname")), git, outside, root,
         path(QStringLiteral(".config/org.example.Gone/../git"))});
    QVERIFY(moved.results[0].ok);
    QVERIFY(moved.results[1].ok);
    QVERIFY(moved.results[2].ok); // every Flatpak folder belongs to an application
    QCOMPARE(moved.results[3].error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + git));
    QCOMPARE(moved.results[4].error, std::optional<QString>(QStringLiteral("路径不在应用数据目录内：") + outside));
    // A leftover root itself is refused with the same message as a path outside the roots.
    QCOMPARE(moved.results[5].error, std::optional<QString>(QStringLiteral("路径不在应用数据目录内：") + root));
    QVERIFY(!moved.results[6].ok);
    // Adds up the three moved trees: 40 for the config folder, 25 for db and 15 for the Flatpak
    // folder.
    QCOMPARE(moved.freed, 40 + 25 + 15);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".config/git/config"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Documents/org.example.Gone/x"))));
}

// A leftover folder that cannot be read has no size to show and would not
// move: it is listed as unreadable, never as a 0 B suspect leftover, and
// counted nowhere as one. Scanned without root's rights to read anything.
void TestLinuxSweep::unreadableLeftoverIsNotOffered()
{
    // makeDir returns the absolute path, which is later used both for chmod and for looking up the
    // item.
    const QString locked = home->makeDir(QStringLiteral(".config/org.locked.App"));
    home->makeFile(QStringLiteral(".config/org.locked.App/settings.ini"), 4096);
    const QString gone = path(QStringLiteral(".config/org.gone.Other"));
    home->makeFile(QStringLiteral(".config/org.gone.Other/settings.ini"), 100);
    // Searchable but not listable, and listable but not searchable, alike.
    const QString noList = home->makeDir(QStringLiteral(".var/app/org.nolist.App"));
    const QString noSearch = home->makeDir(QStringLiteral(".var/app/org.nosearch.App"));
    home->makeFile(QStringLiteral(".var/app/org.nosearch.App/blob"), 100);
    // Mode 0 allows nothing. 0300 allows writing and searching but not reading, so the folder
    // cannot be listed. 0600 allows reading but not searching, so names can be listed but not
    // opened or measured.
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    QCOMPARE(::chmod(QFile::encodeName(noList).constData(), 0300), 0);
    QCOMPARE(::chmod(QFile::encodeName(noSearch).constData(), 0600), 0);

    // The lambda's returned bytes come back as o.output, and every result is packed into one
    // compared string.
    const LimitedChild::Outcome o = LimitedChild::run(
        [&] {
            // Without dropping the override rights, a scan run as root could still read these
            // folders and the case would test nothing. "no-drop" makes the comparison fail with a
            // visible reason.
            if (!LimitedChild::dropOverrideRights())
                return QByteArray("no-drop");
            const ResidualScanResult r = ResidualScanner::scan();
            // Format: the suspect count, then for each path either "-" or three digits
            // (unreadable, suspect, protected).
            QByteArray out = QByteArray::number(r.suspectCount);
            for (const QString& p : {locked, noList, noSearch, gone}) {
                const ResidualItem* item = leftover(r, p);
                out += ' ';
                out += item ? QByteArray::number(int(item->isUnreadable)) + QByteArray::number(int(item->isSuspect))
                                  + QByteArray::number(int(item->isProtected))
                            : QByteArray("-");
            }
            return out;
        },
        0, 60000);
    // Modes are restored before QVERIFY, because a failed check returns early and would leave
    // folders that cleanup could not delete.
    for (const QString& p : {locked, noList, noSearch})
        ::chmod(QFile::encodeName(p).constData(), 0755);
    QVERIFY(o.exited);
    // Unreadable, not suspect, not protected; the readable one is a suspect.
    QCOMPARE(o.output, QByteArray("1 100 100 100 010"));
}

void TestLinuxSweep::unreadableCacheIsNotOffered()
{
    // A folder not listable, not searchable, or neither; a file nobody may
    // read (it still moves, by its name); a protected folder at 000; a
    // readable folder.
    struct Entry {
        const char* name;
        mode_t mode;
        bool folder;
    };
    // com.apple.x is expected to come out protected ("010"). sealed.bin is a file nobody may read,
    // yet it is still cleanable ("001").
    const Entry entries[] = {{"locked", 0, true},      {"nolist", 0300, true},     {"nosearch", 0600, true},
                             {"sealed.bin", 0, false}, {"com.apple.x", 0, true}, {"fontconfig", 0755, true}};
    for (const Entry& e : entries) {
        const QString name = QString::fromUtf8(e.name);
        if (e.folder)
            home->makeFile(QStringLiteral(".cache/") + name + QStringLiteral("/blob"), 4096);
        else
            home->makeFile(QStringLiteral(".cache/") + name, 4096);
    }
    // The modes are set only after every file is made, since creating blob inside a folder already
    // at mode 0 would fail.
    for (const Entry& e : entries)
        QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral(".cache/") + QString::fromUtf8(e.name))).constData(), e.mode), 0);

    const LimitedChild::Outcome o = LimitedChild::run(
        [&] {
            if (!LimitedChild::dropOverrideRights())
                return QByteArray("no-drop");
            const CacheScanResult r = CacheScanner::scan();
            QByteArray out;
            for (const Entry& e : entries) {
                const CacheItem* item = cacheItem(r, QString::fromUtf8(e.name));
                // Three digits per entry (unreadable, protected, cleanable), each followed by a
                // space, or "-" for an entry that is not listed.
                out += item ? QByteArray::number(int(item->isUnreadable)) + QByteArray::number(int(item->isProtected))
                                  + QByteArray::number(int(item->isCleanable()))
                            : QByteArray("-");
                out += ' ';
            }
            // The one-click scan's cache stage is this scan: what it offers
            // and counts as cleanable.
            OneClickScanResult oneClick;
            oneClick.cache = r;
            for (const CacheItem& item : oneClick.cleanableCacheItems())
                out += item.name.toUtf8() + ' ';
            return out + QByteArray::number(oneClick.cacheReclaimable());
        },
        0, 60000);
    for (const Entry& e : entries)
        ::chmod(QFile::encodeName(path(QStringLiteral(".cache/") + QString::fromUtf8(e.name))).constData(), 0755);
    // As above, the modes are restored before this check can end the test early.
    QVERIFY(o.exited);
    // Unreadable and not cleanable; the file and the readable folder are.
    QCOMPARE(o.output, QByteArray("100 100 100 001 010 001 fontconfig sealed.bin 8192"));
}

namespace {

// The fixture of the autostart tests: two user entries (one shown, one
// hidden, one switched off for GNOME), a system entry, a user unit whose
// file lies in the user's unit folder and one enabled from elsewhere, and a
// system unit.
void writeAutostartFixture(FixtureHome& home)
{
    // Hidden=false sits in a [Desktop Action New] group and must not be read as the entry's own
    // Hidden key. Name[zh_CN] gives a localized name.
    home.makeFileWithContent(QStringLiteral(".config/autostart/sync.desktop"),
                             "[Desktop Entry]\nType=Application\nName=Sync\nName[zh_CN]=同步\nExec=/usr/bin/sync-agent --quiet\n"
                             "[Desktop Action New]\nHidden=false\n");
    home.makeFileWithContent(QStringLiteral(".config/autostart/hidden.desktop"),
                             "[Desktop Entry]\nType=Application\nName=Hidden one\nExec=hid\nHidden=true\n");
    home.makeFileWithContent(QStringLiteral(".config/autostart/off.desktop"),
                             "[Desktop Entry]\nType=Application\nName=Off\nExec=off\nX-GNOME-Autostart-enabled=false\n");
    home.makeFileWithContent(QStringLiteral("sysroot/etc/xdg/autostart/tracker.desktop"),
                             "[Desktop Entry]\nType=Application\nName=Tracker\nExec=/usr/libexec/tracker\n");
    home.makeFileWithContent(QStringLiteral(".config/systemd/user/mine.service"),
                             "[Unit]\nDescription=Mine\n[Service]\nExecStart=-/usr/bin/mine --flag\n");
    // The unit is enabled by a link in default.target.wants that points back to the file in the
    // user's unit folder.
    home.makeSymlink(home.filePath(QStringLiteral(".config/systemd/user/mine.service")),
                     QStringLiteral(".config/systemd/user/default.target.wants/mine.service"));
    // This unit's file lies outside the user's unit folder and is enabled only by a link in
    // timers.target.wants.
    home.makeFileWithContent(QStringLiteral("share/systemd/user/shared.service"),
                             "[Service]\nExecStart=/usr/bin/shared\n");
    home.makeSymlink(home.filePath(QStringLiteral("share/systemd/user/shared.service")),
                     QStringLiteral(".config/systemd/user/timers.target.wants/shared.service"));
    // A system unit under the fixture's sysroot, enabled through multi-user.target.wants.
    home.makeFileWithContent(QStringLiteral("sysroot/lib/systemd/system/sshd.service"),
                             "[Service]\nExecStart=/usr/sbin/sshd -D\n");
    home.makeSymlink(home.filePath(QStringLiteral("sysroot/lib/systemd/system/sshd.service")),
                     QStringLiteral("sysroot/etc/systemd/system/multi-user.target.wants/sshd.service"));
}

} // namespace

void TestLinuxSweep::autostartListsEntriesAndUnits()
{
    // On GNOME, whose session reads X-GNOME-Autostart-enabled.
    const ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("GNOME"));
    writeAutostartFixture(*home);
    // The user's entry of a name takes the place of the system's.
    home->makeFileWithContent(QStringLiteral("sysroot/etc/xdg/autostart/sync.desktop"),
                              "[Desktop Entry]\nType=Application\nName=System sync\nExec=sync\n");
    // is-active answers one line per unit, in the order asked.
    const auto systemctl = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("systemctl"),
                                                    "active\ninactive\n");
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    // Also replaced by a fake that records its calls, to check it is never run on this desktop.
    const auto osascript = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("osascript"), "");
    Platform::setToolPathForTesting(Platform::Tool::Osascript, osascript.script);

    const AutostartScanResult r = AutostartScanner::scan();
    QVERIFY(!r.loginItemsUnreadable);
    QVERIFY(SweepTest::calls(osascript).isEmpty());
    // All user units go into a single is-active call, after "--", in the same order as the answer
    // lines.
    QCOMPARE(SweepTest::calls(systemctl),
             QList<QStringList>({{QStringLiteral("--user"), QStringLiteral("is-active"), QStringLiteral("--"),
                                  QStringLiteral("mine.service"), QStringLiteral("shared.service")}}));
    QStringList labels;
    for (const AutostartItem& item : r.items)
        labels.append(item.label);
    // User items first (by name: "同步" sorts after the Latin names), then
    // the system's entries, then its units.
    QCOMPARE(labels, QStringList({QStringLiteral("hidden"), QStringLiteral("mine.service"), QStringLiteral("off"),
                                  QStringLiteral("shared.service"), QStringLiteral("sync"), QStringLiteral("tracker"),
                                  QStringLiteral("sshd.service")}));

    const AutostartItem* sync = autostartItem(r, QStringLiteral("sync"));
    // The label stays the file's base name, while the shown name is taken from Name[zh_CN] instead
    // of Name.
    QCOMPARE(sync->name, QStringLiteral("同步"));
    QCOMPARE(sync->source, AutostartSource::userAgent);
    // Detail is the Exec line as written, arguments included.
    QCOMPARE(sync->detail, QStringLiteral("/usr/bin/sync-agent --quiet"));
    QVERIFY(sync->isEnabled);
    QVERIFY(!autostartItem(r, QStringLiteral("hidden"))->isEnabled);
    QVERIFY(!autostartItem(r, QStringLiteral("off"))->isEnabled);
    const AutostartItem* mine = autostartItem(r, QStringLiteral("mine.service"));
    QCOMPARE(mine->path, path(QStringLiteral(".config/systemd/user/mine.service")));
    // The leading "-" of ExecStart is dropped from the detail.
    QCOMPARE(mine->detail, QStringLiteral("/usr/bin/mine --flag"));
    QVERIFY(mine->isEnabled);
    const AutostartItem* shared = autostartItem(r, QStringLiteral("shared.service"));
    // The path of a unit enabled from elsewhere is the link in the wants folder, not the file it
    // points to.
    QCOMPARE(shared->path, path(QStringLiteral(".config/systemd/user/timers.target.wants/shared.service")));
    QVERIFY(!shared->isEnabled);
    QCOMPARE(autostartItem(r, QStringLiteral("tracker"))->source, AutostartSource::systemAgent);
    QCOMPARE(autostartItem(r, QStringLiteral("sshd.service"))->source, AutostartSource::systemDaemon);
    QCOMPARE(autostartItem(r, QStringLiteral("sshd.service"))->detail, QStringLiteral("/usr/sbin/sshd -D"));
}

void TestLinuxSweep::autostartDisableKeepsTheFile()
{
    writeAutostartFixture(*home);
    const auto systemctl = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("systemctl"), "");
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    // An entry linked from the system's folder: hiding it never writes there.
    const QString shared = path(QStringLiteral("share/applications/linked.desktop"));
    SweepTest::writeFile(shared, "[Desktop Entry]\nType=Application\nName=Linked\nExec=linked\n");
    home->makeSymlink(shared, QStringLiteral(".config/autostart/linked.desktop"));

    const AutostartScanResult r = AutostartScanner::scan();
    const AutostartActionResult sync = AutostartScanner::disable(*autostartItem(r, QStringLiteral("sync")));
    QVERIFY(sync.ok);
    QCOMPARE(sync.message, QStringLiteral("已禁用 同步（自启文件保留，可随时恢复）"));
    const QByteArray content = readAll(path(QStringLiteral(".config/autostart/sync.desktop")));
    // Hidden=true is inserted right after the [Desktop Entry] header. The other group, including
    // its Hidden=false, stays as it was.
    QVERIFY(content.startsWith("[Desktop Entry]\nHidden=true\nType=Application\n"));
    QVERIFY(content.contains("[Desktop Action New]\nHidden=false\n"));
    // A fresh scan reads the written key back and shows the item as disabled.
    QVERIFY(!autostartItem(AutostartScanner::scan(), QStringLiteral("sync"))->isEnabled);

    QVERIFY(AutostartScanner::disable(*autostartItem(r, QStringLiteral("linked"))).ok);
    // Disabling a linked entry replaces the link with a real file of its own that carries
    // Hidden=true, so the shared target is never written.
    QVERIFY(!QFileInfo(path(QStringLiteral(".config/autostart/linked.desktop"))).isSymLink());
    QVERIFY(readAll(path(QStringLiteral(".config/autostart/linked.desktop"))).contains("Hidden=true"));
    QVERIFY(!readAll(shared).contains("Hidden"));

    const AutostartActionResult unit = AutostartScanner::disable(*autostartItem(r, QStringLiteral("mine.service")));
    QVERIFY(unit.ok);
    // A unit is disabled through systemctl "--user disable --now --" with its name, and its unit
    // file stays on disk.
    QCOMPARE(SweepTest::calls(systemctl).constLast(),
             QStringList({QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now"),
                          QStringLiteral("--"), QStringLiteral("mine.service")}));
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".config/systemd/user/mine.service"))));

    // System items are refused and nothing runs.
    const qsizetype before = SweepTest::calls(systemctl).size();
    QVERIFY(!AutostartScanner::disable(*autostartItem(r, QStringLiteral("sshd.service"))).ok);
    QVERIFY(!AutostartScanner::disable(*autostartItem(r, QStringLiteral("tracker"))).ok);
    QCOMPARE(SweepTest::calls(systemctl).size(), before);
    QVERIFY(!readAll(path(QStringLiteral("sysroot/etc/xdg/autostart/tracker.desktop"))).contains("Hidden"));
}

void TestLinuxSweep::autostartRemoveMovesOnlyUserFiles()
{
    writeAutostartFixture(*home);
    const auto systemctl = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("systemctl"), "");
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    const AutostartScanResult r = AutostartScanner::scan();

    const AutostartActionResult entry = AutostartScanner::remove(*autostartItem(r, QStringLiteral("off")));
    QVERIFY(entry.ok);
    QCOMPARE(entry.message, QStringLiteral("已将 Off 的自启文件移入回收站（可恢复）"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral(".config/autostart/off.desktop"))));
    // The entry file itself lands in the Trash under its own name, where it can be restored.
    QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/off.desktop")));

    // A unit is disabled first, then its file goes to the Trash; the file a
    // link enables from elsewhere stays where it is.
    QVERIFY(AutostartScanner::remove(*autostartItem(r, QStringLiteral("mine.service"))).ok);
    // Only the first three arguments are checked, which is enough to show a disable ran before the
    // file moved.
    QCOMPARE(SweepTest::calls(systemctl).constLast().mid(0, 3),
             QStringList({QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now")}));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral(".config/systemd/user/mine.service"))));
    QVERIFY(AutostartScanner::remove(*autostartItem(r, QStringLiteral("shared.service"))).ok);
    // Removing shared.service removes only the link in timers.target.wants; the unit file it
    // pointed to stays in share.
    QVERIFY(!QFileInfo(path(QStringLiteral(".config/systemd/user/timers.target.wants/shared.service"))).isSymLink());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("share/systemd/user/shared.service"))));

    // Forged items: a path outside the user's folders, a label that is not
    // the unit's file name, a system entry.
    home->makeFile(QStringLiteral(".ssh/id.desktop"), 5);
    // Built by hand and not taken from a scan, so remove() must check the path and label itself
    // rather than trust the item.
    const AutostartItem forged(QStringLiteral("x"), QStringLiteral("x"), path(QStringLiteral(".ssh/id.desktop")),
                               AutostartSource::userAgent, QStringLiteral("x"), true);
    const AutostartItem relabelled(QStringLiteral("x"), QStringLiteral("other.service"),
                                   path(QStringLiteral(".config/systemd/user/default.target.wants/mine.service")),
                                   AutostartSource::userAgent, QStringLiteral("x"), true);
    const AutostartItem climbing(QStringLiteral("x"), QStringLiteral("x"),
                                 path(QStringLiteral(".config/autostart/../../Documents/a.desktop")),
                                 AutostartSource::userAgent, QStringLiteral("x"), true);
    // The file exists, so the climbing path is refused because of where it leads, not because
    // nothing is there.
    home->makeFile(QStringLiteral("Documents/a.desktop"), 5);
    for (const AutostartItem& item : {forged, relabelled, climbing}) {
        const AutostartActionResult refused = AutostartScanner::remove(item);
        QVERIFY(!refused.ok);
        // All three forged items get the same refusal prefix, and none of the files is touched.
        QVERIFY(refused.message.startsWith(QStringLiteral("操作失败：路径不在用户自启目录内：")));
    }
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".ssh/id.desktop"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Documents/a.desktop"))));
    QVERIFY(!AutostartScanner::remove(*autostartItem(r, QStringLiteral("tracker"))).ok);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("sysroot/etc/xdg/autostart/tracker.desktop"))));
}

void TestLinuxSweep::failingSystemctlIsReported()
{
    writeAutostartFixture(*home);
    // The fake writes a line to stderr and exits with status 1 on every call, is-active included.
    const auto systemctl = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("systemctl"), "",
                                                    "Failed to connect to bus\n", 1);
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    const AutostartScanResult r = AutostartScanner::scan();
    // Units whose state cannot be asked show as not running.
    QVERIFY(!autostartItem(r, QStringLiteral("mine.service"))->isEnabled);

    const AutostartActionResult disabled = AutostartScanner::disable(*autostartItem(r, QStringLiteral("mine.service")));
    QVERIFY(!disabled.ok);
    // The message carries the exit status and the stderr text without its trailing newline.
    QCOMPARE(disabled.message,
             QStringLiteral("禁用 mine.service 失败：systemctl 返回状态 1（Failed to connect to bus）"));
    // Removing stops at the failed disable: the file stays.
    QVERIFY(!AutostartScanner::remove(*autostartItem(r, QStringLiteral("mine.service"))).ok);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".config/systemd/user/mine.service"))));

    // A path with no tool at all gives a separate message for a process that cannot be started.
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, path(QStringLiteral("tools/missing")));
    const AutostartActionResult missing = AutostartScanner::disable(*autostartItem(r, QStringLiteral("mine.service")));
    QCOMPARE(missing.message, QStringLiteral("禁用 mine.service 失败：无法启动 systemctl"));
}

void TestLinuxSweep::hangingSystemctlIsEnded()
{
    writeAutostartFixture(*home);
    // The fake hangs and ignores the terminate signal, so only a kill can end it.
    const auto systemctl = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("systemctl"), "",
                                                    "", 0, SweepTest::Hang::IgnoreTerm);
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    // Built by hand without a scan, so the only call to the hanging tool is the disable below.
    const AutostartItem unit(QStringLiteral("mine.service"), QStringLiteral("mine.service"),
                             path(QStringLiteral(".config/systemd/user/mine.service")), AutostartSource::userAgent,
                             QStringLiteral("x"), true);
    QElapsedTimer timer;
    timer.start();
    // Timed from just before the call; disable() returns only after the tool has been killed.
    const AutostartActionResult r = AutostartScanner::disable(unit);
    // Ten seconds, then terminate (ignored) and the kill 200 ms later.
    QVERIFY(timer.elapsed() >= 10000 && timer.elapsed() < 14000);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("禁用 mine.service 失败：systemctl 超时未响应"));
}

// Generates main() for this test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestLinuxSweep)
// The privacy check's autostart findings on a freedesktop desktop: each
// entry of the user's autostart folder that starts at login (cleanable;
// disabled ones are no resident programs), one summary of the system's
// entries (not cleanable); units are not privacy findings. Only a finding
// the check offers is moved.
void TestLinuxSweep::privacyListsDesktopAutostart()
{
    // On GNOME, whose session reads X-GNOME-Autostart-enabled.
    const ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("GNOME"));
    // Same fixture as the autostart tests: sync is enabled, hidden and off are not, and the user
    // units are also present.
    writeAutostartFixture(*home);
    // A file without the .desktop suffix in the autostart folder; it does not appear among the
    // findings.
    home->makeFile(QStringLiteral(".config/autostart/notes.txt"), 1);
    const QList<PrivacyRiskItem> items = PrivacyService::scan().items;
    QStringList got;
    for (const PrivacyRiskItem& i : items)
        if (i.category == QStringLiteral("autostart"))
            got << QStringLiteral("%1|%2|%3").arg(rawValue(i.level), i.path.mid(home->path().size())).arg(i.cleanable);
    // One finding for the enabled user entry and one summary for the system's autostart folder.
    // There is nothing for hidden, off, notes.txt or the units.
    QCOMPARE(got, QStringList({
                      QStringLiteral("中|/.config/autostart/sync.desktop|1"),
                      QStringLiteral("低|/sysroot/etc/xdg/autostart|0"),
                  }));
    for (const PrivacyRiskItem& i : items)
        if (i.path.endsWith(QStringLiteral("/sync.desktop")))
            QCOMPARE(i.detail, QStringLiteral("开机自启常驻程序：sync.desktop"));

    // Only sync.desktop is an offered, cleanable finding. The system folder, the unit file and the
    // disabled entry are each refused, which gives 1 moved and 3 failed.
    const PrivacyService::MoveResult moved = PrivacyService::moveToTrash(
        {path(QStringLiteral(".config/autostart/sync.desktop")), path(QStringLiteral("sysroot/etc/xdg/autostart")),
         path(QStringLiteral(".config/systemd/user/mine.service")), path(QStringLiteral(".config/autostart/hidden.desktop"))});
    QCOMPARE(moved.ok, 1);
    QCOMPARE(moved.fail, 3);
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".config/autostart/hidden.desktop"))));
    QVERIFY(QFileInfo::exists(Platform::trashFilesPath() + QStringLiteral("/sync.desktop")));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("sysroot/etc/xdg/autostart/tracker.desktop"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".config/systemd/user/mine.service"))));
}

#include "tst_linux_sweep.moc"
