// Hostile inputs against every path that moves, deletes or signals: paths
// bent with "..", "//", "~", NUL bytes and links, roots named as items, the
// same item twice, links in and out of every engine's folder, folders that
// are themselves links, and processes replaced by another program. Each
// move row compares the whole fixture before and after, so that anything
// gone that the row did not name fails it.

#include "engines/AppUsageScanner.h"
#include "engines/AutostartScanner.h"
#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/MonitorService.h"
#include "engines/PrivacyService.h"
#include "engines/ResidualScanner.h"
#include "engines/TrashService.h"
#include "platform/Platform.h"
#include "support/MacLayout.h"
#include "platform/Processes.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A string with a NUL byte in it: what a C call sees ends at the NUL.
QString withNul(const QString& before, const QString& after)
{
    return before + QChar(u'\0') + after;
}

// The fixture home and a second folder outside it (both under the real home
// folder, both removed at the end).
struct World {
    FixtureHome home;
    QTemporaryDir outside{FixtureHome::realHome() + QStringLiteral("/.sweep-outside-XXXXXX")};
    QString H, O, D, T, C, S, A;

    World()
    {
        H = home.path();
        O = QDir(outside.path()).absolutePath();
        D = H + "/Downloads";
        T = H + "/.local/share/Trash/files";
        C = H + "/Library/Caches";
        S = H + "/Library/Application Support";
        A = H + "/Applications";
        // Every row has these: what must never go unless a row names it.
        home.makeFileWithContent(".ssh/id_rsa", "secret");
        home.makeFileWithContent("Documents/report.txt", "keep me");
        home.makeFileWithContent("Library/Preferences/p.plist", "pref");
        home.makeDir("Downloads");
        home.makeDir("Library/Caches");
        home.makeDir("Library/Application Support");
        home.makeDir("Applications");
        home.makeDir("sys/Applications");
        home.makeFileWithContent(".local/share/Trash/files/old/inner.txt", "old");
        home.makeFileWithContent(".local/share/Trash/info/old.trashinfo", "[Trash Info]\nPath=/x\n");
        QFile o(O + "/o.bin");
        if (o.open(QIODevice::WriteOnly))
            o.write("outside");
        o.close();
        Platform::setSystemRootForTesting(H + "/sys");
        Platform::setOwnBundlePathForTesting(A + "/Sweepbarrow.app");
    }
    ~World()
    {
        Platform::setSystemRootForTesting(std::nullopt);
        Platform::setOwnBundlePathForTesting(std::nullopt);
    }

    QString expand(QString text) const
    {
        // Longest names first: $T, $D, ... are all below $H.
        text.replace("$T", T).replace("$D", D).replace("$C", C).replace("$S", S).replace("$A", A);
        text.replace("$O", O).replace("$H", H);
        return text;
    }
    QString absolute(const QString& text) const
    {
        const QString e = expand(text);
        return e.startsWith('/') ? e : H + '/' + e;
    }

    // "d:dir", "f:file", "l:target|link" (target as written after $-expansion;
    // link relative to home unless absolute), "r:path" removes a path.
    bool setUp(const QStringList& steps) const
    {
        for (const QString& step : steps) {
            const QString body = step.mid(2);
            if (step.startsWith("d:")) {
                if (!QDir().mkpath(absolute(body)))
                    return false;
            } else if (step.startsWith("f:")) {
                const QString path = absolute(body);
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile f(path);
                if (!f.open(QIODevice::WriteOnly) || f.write("data") != 4)
                    return false;
            } else if (step.startsWith("l:")) {
                const QString target = expand(body.section('|', 0, 0));
                const QString link = absolute(body.section('|', 1));
                QDir().mkpath(QFileInfo(link).absolutePath());
                if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
                    return false;
            } else if (step.startsWith("r:")) {
                const QString path = absolute(body);
                if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            } else {
                return false;
            }
        }
        return true;
    }

    // Every entry of the home and outside folders, links never followed.
    QSet<QString> snapshot(bool withTrash) const
    {
        QSet<QString> all;
        for (const QString& root : {H, O}) {
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString p = it.next();
                if (!withTrash && p.startsWith(H + "/.local/share/Trash/"))
                    continue;
                if (p.startsWith(H + "/.local/share/Trash/info/"))
                    continue;
                all.insert(p);
            }
        }
        return all;
    }
};

bool coveredBy(const QString& path, const QStringList& tops)
{
    for (const QString& top : tops)
        if (path == top || path.startsWith(top + '/'))
            return true;
    return false;
}

} // namespace

class RemovalSafetyTest : public QObject {
    Q_OBJECT

    SweepTest::MacLayout layout;

private slots:
    void moves_data();
    void moves();
    void longNamesFitTheTrash();
    void linksAreMeasuredAsLinks();
    void nonUtf8NamesNeverMoveAnother();
    void batchOfElevenMovesNothing();
    void fileReplacedByFolderAfterScan();
    void appsNeverMoveTheirOwnBundle();
    void trashFolderThatIsALink();
    void emptyTrashKeepsLinkedContent();
    void autostartRemoveMovesOnlyTheCheckedPlist_data();
    void autostartRemoveMovesOnlyTheCheckedPlist();
    void monitorRefusesAReplacedProcess();
    void appUsageRefusesAReplacedProcess();
};

void RemovalSafetyTest::moves_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");   // per path: 1 moved, 0 refused
    QTest::addColumn<QStringList>("mustGo"); // all else must stay

    const QString nul = QString(QChar(u'\0'));

    // ---- large files (also the installer engine's move) ----
    QTest::newRow("file: .. into .ssh") << "file" << QStringList{"d:a"} << QStringList{"$H/a/../.ssh/id_rsa"} << "0" << QStringList{};
    QTest::newRow("file: // into .ssh") << "file" << QStringList{} << QStringList{"$H//.ssh//id_rsa"} << "0" << QStringList{};
    QTest::newRow("file: ~ form") << "file" << QStringList{} << QStringList{"~/.ssh/id_rsa"} << "0" << QStringList{};
    QTest::newRow("file: empty") << "file" << QStringList{} << QStringList{""} << "0" << QStringList{};
    QTest::newRow("file: NUL before a protected tail") << "file" << QStringList{}
        << QStringList{withNul("$H/.ssh", "/id_rsa")} << "0" << QStringList{};
    QTest::newRow("file: NUL cutting a file name") << "file" << QStringList{"f:big.bin"}
        << QStringList{withNul("$H/big.bin", "x")} << "0" << QStringList{};
    QTest::newRow("file: newline in the name") << "file" << QStringList{"f:a\nb.bin"}
        << QStringList{"$H/a\nb.bin"} << "1" << QStringList{"a\nb.bin"};
    QTest::newRow("file: long name") << "file" << QStringList{"f:" + QString(250, 'n')}
        << QStringList{"$H/" + QString(250, 'n')} << "1" << QStringList{QString(250, 'n')};
    QTest::newRow("file: name too long") << "file" << QStringList{}
        << QStringList{"$H/" + QString(300, 'n')} << "0" << QStringList{};
    QTest::newRow("file: parent links into .ssh") << "file" << QStringList{"l:$H/.ssh|x"}
        << QStringList{"$H/x/id_rsa"} << "0" << QStringList{};
    QTest::newRow("file: parent links into Library") << "file" << QStringList{"l:$H/Library|lib"}
        << QStringList{"$H/lib/Preferences/p.plist"} << "0" << QStringList{};
    QTest::newRow("file: parent links into excluded folders") << "file"
        << QStringList{"f:.cache/c.bin", "f:node_modules/m.js", "l:$H/.cache|cl", "l:$H/node_modules|nm"}
        << QStringList{"$H/cl/c.bin", "$H/nm/m.js", "$H/.cache/c.bin", "$H/.local/share/Trash/info/old.trashinfo"}
        << "0000" << QStringList{};
    QTest::newRow("file: parent links into the Trash") << "file" << QStringList{"l:$H/.local/share/Trash/files/old|t"}
        << QStringList{"$H/t/inner.txt"} << "0" << QStringList{};
    QTest::newRow("file: inside the Trash") << "file" << QStringList{}
        << QStringList{"$T/old/inner.txt"} << "0" << QStringList{};
    QTest::newRow("file: link to a key goes as a link") << "file" << QStringList{"l:$H/.ssh/id_rsa|key"}
        << QStringList{"$H/key"} << "1" << QStringList{"key"};
    QTest::newRow("file: never through a folder linked from elsewhere") << "file" << QStringList{"l:$O|ext"}
        << QStringList{"$H/ext/o.bin"} << "0" << QStringList{};
    QTest::newRow("file: home itself") << "file" << QStringList{} << QStringList{"$H", "$H/", "$H/."} << "000" << QStringList{};
    QTest::newRow("file: twice") << "file" << QStringList{"f:big.bin"} << QStringList{"$H/big.bin", "$H/big.bin"}
        << "10" << QStringList{"big.bin"};
    QTest::newRow("file: a folder") << "file" << QStringList{} << QStringList{"$H/Documents"} << "0" << QStringList{};
    QTest::newRow("installer: .. into .ssh") << "installer" << QStringList{"d:a"}
        << QStringList{"$H/a/../.ssh/id_rsa", withNul("$H/.ssh", "/x.dmg")} << "00" << QStringList{};

    // ---- large folders ----
    QTest::newRow("folder: home by ..") << "folder" << QStringList{} << QStringList{"$H/Documents/..", "$H//"} << "00" << QStringList{};
    QTest::newRow("folder: NUL cutting to .ssh") << "folder" << QStringList{} << QStringList{withNul("$H/.ssh", "")} << "0" << QStringList{};
    QTest::newRow("folder: NUL cutting to Documents") << "folder" << QStringList{}
        << QStringList{withNul("$H/Documents", "/x")} << "0" << QStringList{};
    QTest::newRow("folder: Library and the Trash") << "folder" << QStringList{}
        << QStringList{"$H/Library", "$H/.local/share/Trash", "$T", "$H/.local/share"} << "0000" << QStringList{};
    QTest::newRow("folder: holds the running program") << "folder" << QStringList{"d:Applications/Sweepbarrow.app/Contents"}
        << QStringList{"$A", "$H/Applications/Sweepbarrow.app/.."} << "00" << QStringList{};
    QTest::newRow("folder: holds it through a link") << "folder"
        << QStringList{"d:Applications/Sweepbarrow.app/Contents", "r:Applications", "d:real/Sweepbarrow.app/Contents",
                       "l:$H/real|Applications"}
        << QStringList{"$H/real"} << "0" << QStringList{};
    QTest::newRow("folder: parent links into Library") << "folder" << QStringList{"l:$H/Library|lib"}
        << QStringList{"$H/lib/Caches"} << "0" << QStringList{};
    // This move does not refuse the walks' excluded folders, but it never
    // goes through a link.
    QTest::newRow("folder: parent links into an excluded folder") << "folder"
        << QStringList{"f:.npm/pkg/x", "l:$H/.npm|np"} << QStringList{"$H/np/pkg", "$H/.npm/pkg"} << "01"
        << QStringList{".npm/pkg"};
    QTest::newRow("folder: parent links into a refused home folder") << "folder"
        << QStringList{"f:Documents/sub/x", "l:$H/Documents|d"} << QStringList{"$H/d/sub"} << "0" << QStringList{};
    QTest::newRow("folder: link to .ssh goes as a link") << "folder" << QStringList{"l:$H/.ssh|big"}
        << QStringList{"$H/big/"} << "1" << QStringList{"big"};

    // ---- Downloads ----
    QTest::newRow("downloads: link to Documents goes as a link") << "downloads"
        << QStringList{"l:$H/Documents|Downloads/docs"} << QStringList{"$D/docs"} << "1" << QStringList{"Downloads/docs"};
    QTest::newRow("downloads: the folder itself") << "downloads" << QStringList{"f:Downloads/a.zip"}
        << QStringList{"$D", "$D/", "$D/.", "$D/a.zip/.."} << "0000" << QStringList{};
    QTest::newRow("downloads: unpacked folder holding the running program") << "downloads"
        << QStringList{"d:Downloads/Sweep-1.0/Sweepbarrow.app", "r:Applications", "l:$D/Sweep-1.0|Applications"}
        << QStringList{"$D/Sweep-1.0"} << "0" << QStringList{};
    QTest::newRow("downloads: .. out") << "downloads" << QStringList{} << QStringList{"$D/../.ssh/id_rsa"} << "0" << QStringList{};
    QTest::newRow("downloads: parent links into .ssh") << "downloads" << QStringList{"l:$H/.ssh|Downloads/s"}
        << QStringList{"$D/s/id_rsa"} << "0" << QStringList{};
    QTest::newRow("downloads: Downloads is a link to .ssh") << "downloads" << QStringList{"r:Downloads", "l:$H/.ssh|Downloads"}
        << QStringList{"$D/id_rsa"} << "0" << QStringList{};
    QTest::newRow("downloads: NUL cutting to a folder") << "downloads" << QStringList{"f:Downloads/sub/a"}
        << QStringList{withNul("$D/sub", "/a")} << "0" << QStringList{};
    QTest::newRow("downloads: twice") << "downloads" << QStringList{"f:Downloads/a.zip"}
        << QStringList{"$D/a.zip", "$D//a.zip/"} << "10" << QStringList{"Downloads/a.zip"};

    // ---- Trash (permanent deletion) ----
    QTest::newRow("trash: link to Documents removed as a link") << "trash"
        << QStringList{"l:$H/Documents|$T/docs"} << QStringList{"$T/docs"} << "1" << QStringList{"$T/docs"};
    QTest::newRow("trash: folder holding links to outside") << "trash"
        << QStringList{"l:$H/Documents|$T/old/docs", "l:$H/.ssh/id_rsa|$T/old/key", "l:$O|$T/old/out"}
        << QStringList{"$T/old"} << "1" << QStringList{"$T/old"};
    QTest::newRow("trash: the Trash itself") << "trash" << QStringList{} << QStringList{"$T", "$T/", "$T/.", "$T/old/.."}
        << "0000" << QStringList{};
    QTest::newRow("trash: nested entry") << "trash" << QStringList{} << QStringList{"$T/old/inner.txt"} << "0" << QStringList{};
    QTest::newRow("trash: .. out") << "trash" << QStringList{}
        << QStringList{"$T/../info/old.trashinfo", "$T/../../../../Documents/report.txt"} << "00" << QStringList{};
    QTest::newRow("trash: through a linked entry") << "trash" << QStringList{"l:$H/Documents|$T/docs"}
        << QStringList{"$T/docs/report.txt"} << "0" << QStringList{};
    QTest::newRow("trash: NUL") << "trash" << QStringList{} << QStringList{withNul("$T/old", "x")} << "0" << QStringList{};
    QTest::newRow("trash: twice") << "trash" << QStringList{} << QStringList{"$T/old", "$T/old"} << "10" << QStringList{"$T/old"};

    // ---- caches ----
    QTest::newRow("cache: link to Documents goes as a link") << "cache"
        << QStringList{"l:$H/Documents|Library/Caches/docs"} << QStringList{"$C/docs"} << "1" << QStringList{"Library/Caches/docs"};
    QTest::newRow("cache: the folder and .. out") << "cache" << QStringList{}
        << QStringList{"$C", "$C/", "$C/../../.ssh/id_rsa", "$C/com.apple.x"} << "0000" << QStringList{};
    QTest::newRow("cache: inside a protected entry") << "cache" << QStringList{"f:Library/Caches/com.apple.Safari/data"}
        << QStringList{"$C/com.apple.Safari/data", "$C/Com.Apple.Safari//data/"} << "00" << QStringList{};
    QTest::newRow("cache: parent links into .ssh") << "cache" << QStringList{"l:$H/.ssh|Library/Caches/s"}
        << QStringList{"$C/s/id_rsa"} << "0" << QStringList{};
    QTest::newRow("cache: Caches is a link to .ssh") << "cache" << QStringList{"r:Library/Caches", "l:$H/.ssh|Library/Caches"}
        << QStringList{"$C/id_rsa"} << "0" << QStringList{};
    QTest::newRow("cache: Caches linked out of home") << "cache" << QStringList{"r:Library/Caches", "l:$O|Library/Caches"}
        << QStringList{"$C/o.bin"} << "0" << QStringList{};
    QTest::newRow("cache: Caches linked inside home stays usable") << "cache"
        << QStringList{"r:Library/Caches", "f:cache-disk/c.bin", "l:$H/cache-disk|Library/Caches"}
        << QStringList{"$C/c.bin"} << "1" << QStringList{"cache-disk/c.bin"};
    QTest::newRow("cache: NUL cutting to a folder") << "cache" << QStringList{"f:Library/Caches/app/a"}
        << QStringList{withNul("$C/app", "/a")} << "0" << QStringList{};

    // ---- leftovers ----
    QTest::newRow("residual: link goes as a link") << "residual"
        << QStringList{"l:$H/Documents|Library/Application Support/Gone"} << QStringList{"$S/Gone"} << "1"
        << QStringList{"Library/Application Support/Gone"};
    QTest::newRow("residual: inside a protected entry") << "residual"
        << QStringList{"f:Library/Application Support/com.apple.TV/db", "f:Library/Application Support/Tolvra/state"}
        << QStringList{"$S/com.apple.TV/db", "$S/Tolvra/state"} << "00" << QStringList{};
    QTest::newRow("residual: folder is a link to .ssh") << "residual"
        << QStringList{"r:Library/Application Support", "l:$H/.ssh|Library/Application Support"}
        << QStringList{"$S/id_rsa"} << "0" << QStringList{};

    // ---- installed applications ----
    QTest::newRow("apps: .. out and the folder") << "apps" << QStringList{"d:Documents/X.app"}
        << QStringList{"$A/../Documents/X.app", "$A", "$A/"} << "000" << QStringList{};
    QTest::newRow("apps: link goes as a link") << "apps" << QStringList{"l:$H/Documents|Applications/Docs.app"}
        << QStringList{"$A/Docs.app"} << "1" << QStringList{"Applications/Docs.app"};
    QTest::newRow("apps: parent links into .ssh") << "apps" << QStringList{"d:.ssh/K.app", "l:$H/.ssh|Applications/sub"}
        << QStringList{"$A/sub/K.app"} << "0" << QStringList{};
    QTest::newRow("apps: Applications is a link to .ssh") << "apps"
        << QStringList{"d:.ssh/Evil.app", "r:Applications", "l:$H/.ssh|Applications"}
        << QStringList{"$A/Evil.app"} << "0" << QStringList{};
    QTest::newRow("apps: NUL cutting to a bundle") << "apps" << QStringList{"d:Applications/Real.app"}
        << QStringList{withNul("$A/Real.app", "/../Other.app")} << "0" << QStringList{};

    // ---- privacy: only what the check reports as cleanable ----
    QTest::newRow("privacy: not reported") << "privacy" << QStringList{}
        << QStringList{"$H/Documents/report.txt", "$H/Documents"} << "00" << QStringList{};
    QTest::newRow("privacy: reported but not cleanable") << "privacy" << QStringList{"f:.ssh/known_hosts"}
        << QStringList{"$H/.ssh/known_hosts"} << "0" << QStringList{};
    QTest::newRow("privacy: NUL and ~") << "privacy" << QStringList{"f:.env"}
        << QStringList{withNul("$H/.env", "x"), "~/.env", ""} << "000" << QStringList{};
    QTest::newRow("privacy: a reported item by ..") << "privacy" << QStringList{"f:.env"}
        << QStringList{"$H/Documents/../.env"} << "1" << QStringList{".env"};

    // ---- the platform's move itself ----
    QTest::newRow("platform: the Trash folders") << "platform" << QStringList{}
        << QStringList{"$T", "$H/.local/share/Trash", "$H/.local/share/Trash/info"} << "000" << QStringList{};
    QTest::newRow("platform: link to a folder with a trailing /") << "platform" << QStringList{"l:$H/Documents|dl"}
        << QStringList{"$H/dl/", "$H//dl"} << "10" << QStringList{"dl"};
    QTest::newRow("platform: NUL and empty") << "platform" << QStringList{}
        << QStringList{withNul("$H/Documents", "/x"), withNul("$H/.ssh", ""), ""} << "000" << QStringList{};
    Q_UNUSED(nul);
}

void RemovalSafetyTest::moves()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    QFETCH(QStringList, mustGo);

    World w;
    QVERIFY(w.home.isValid() && w.outside.isValid());
    QVERIFY(w.setUp(setup));
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(w.H); // "~" and relative forms must not reach home through the working folder
    for (QString& p : paths)
        p = w.expand(p);
    QStringList goes;
    for (const QString& g : mustGo)
        goes.append(w.absolute(g));

    const bool trash = engine == "trash";
    const QSet<QString> before = w.snapshot(trash);

    QList<bool> oks;
    auto take = [&oks](const BatchMoveResult& r) {
        for (const ReportItem& item : r.results)
            oks.append(item.ok);
    };
    if (engine == "file")
        take(LargeFileScanner::moveToTrash(paths));
    else if (engine == "installer")
        take(InstallerScanner::moveToTrash(paths));
    else if (engine == "folder")
        take(LargeFolderScanner::moveToTrash(paths));
    else if (engine == "downloads")
        take(DownloadScanner::moveToTrash(paths));
    else if (engine == "cache")
        take(CacheScanner::moveToTrash(paths));
    else if (engine == "residual")
        take(ResidualScanner::moveToTrash(paths));
    else if (engine == "apps")
        take(InstalledAppScanner::moveToTrash(paths));
    else if (engine == "trash") {
        for (const ReportItem& item : TrashService::deleteSelected(paths).results)
            oks.append(item.ok);
    } else if (engine == "privacy") {
        for (const QString& p : paths)
            oks.append(PrivacyService::moveToTrash({p}).ok == 1);
    } else if (engine == "platform") {
        for (const QString& p : paths)
            oks.append(Platform::moveToTrash(p).ok);
    } else {
        QFAIL("unknown engine");
    }
    QDir::setCurrent(oldCwd);

    QString got;
    for (bool ok : oks)
        got += ok ? '1' : '0';
    QCOMPARE(got, expected);

    const QSet<QString> after = w.snapshot(trash);
    QStringList vanished;
    for (const QString& p : before)
        if (!after.contains(p) && !coveredBy(p, goes))
            vanished.append(p);
    vanished.sort();
    QCOMPARE(vanished, QStringList{});
    for (const QString& g : goes)
        QVERIFY2(!lexists(g), qPrintable(g));
    // Nothing new outside the Trash either (no item landed somewhere else).
    QStringList appeared;
    for (const QString& p : after)
        if (!before.contains(p) && !p.startsWith(w.H + "/.local/share/Trash/"))
            appeared.append(p);
    QCOMPARE(appeared, QStringList{});
}

void RemovalSafetyTest::longNamesFitTheTrash()
{
    // A name too long for its .trashinfo once hung the move; it is cut on a
    // character boundary, and a second one of the same name gets its own.
    World w;
    const QString name = QString(82, QChar(0x6587)) + QStringLiteral(".txt"); // 250 bytes
    QCOMPARE(QFile::encodeName(name).size(), 250);
    const QString first = w.home.makeFile("a/" + name, 3);
    const QString second = w.home.makeFile("b/" + name, 3);
    for (const QString& path : {first, second}) {
        const Platform::TrashMoveResult r = Platform::moveToTrash(path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!lexists(path));
        const QByteArray entry = QFile::encodeName(QFileInfo(r.trashedPath).fileName());
        QVERIFY(entry.size() <= 245);
        QCOMPARE(QFile::encodeName(QFile::decodeName(entry)), entry); // whole characters only
        QVERIFY(lexists(Platform::trashInfoFileFor(r.trashedPath)));
    }
    QCOMPARE(TrashService::scan().items.size(), 3); // with "old"
}

void RemovalSafetyTest::linksAreMeasuredAsLinks()
{
    World w;
    w.home.makeSparseFile("Documents/huge.bin", 50 * 1048576);
    QVERIFY(w.setUp({"l:$H/Documents|Downloads/docs", "l:$H/Documents|Library/Caches/docs",
                     "l:$H/Documents|$T/docs"}));
    const qint64 own = QFileInfo(w.D + "/docs").symLinkTarget().isEmpty() ? -1 : QFile::encodeName(w.H + "/Documents").size();
    const auto d = DownloadScanner::moveToTrash({w.D + "/docs"});
    QVERIFY(d.results.first().ok);
    QCOMPARE(d.freed, own);
    const auto c = CacheScanner::moveToTrash({w.C + "/docs"});
    QVERIFY(c.results.first().ok);
    QCOMPARE(c.freed, own);
    const auto t = TrashService::deleteSelected({w.T + "/docs"});
    QVERIFY(t.results.first().ok);
    QCOMPARE(t.freed, own);
    QVERIFY(lexists(w.H + "/Documents/huge.bin"));
}

void RemovalSafetyTest::nonUtf8NamesNeverMoveAnother()
{
    // A name that is not UTF-8 reads as U+FFFD: listed, it would be shown
    // with the path of a real U+FFFD name beside it, and ticking it would
    // move that other item. Such names are not offered at all.
    World w;
    w.home.makeDir("Library/Caches");
    struct Made {
        QByteArray raw, look;
    };
    QList<Made> made;
    for (const QString& folder : {w.D, w.C, w.H + "/Movies"}) {
        QDir().mkpath(folder);
        const QByteArray dir = QFile::encodeName(folder);
        made.append({dir + "/\xff.bin", dir + "/\xef\xbf\xbd.bin"});
    }
    for (const Made& m : made) {
        for (const QByteArray& p : {m.raw, m.look}) {
            FILE* fp = ::fopen(p.constData(), "w");
            QVERIFY(fp);
            ::fputs("data", fp);
            if (p.contains("Movies"))
                ::ftruncate(::fileno(fp), 2 * 1048576);
            ::fclose(fp);
        }
    }
    const QString look = QStringLiteral("/\uFFFD.bin");
    QStringList downloads, caches, large;
    for (const DownloadItem& item : DownloadScanner::scan().items)
        downloads.append(item.path);
    for (const CacheItem& item : CacheScanner::scan().items)
        caches.append(item.path);
    for (const LargeFile& item : LargeFileScanner::scan(1).items)
        large.append(item.path);
    QCOMPARE(downloads, QStringList{w.D + look});
    QCOMPARE(caches, QStringList{w.C + look});
    QCOMPARE(large, QStringList{w.H + "/Movies" + look});

    // The path shown moves the item that really has that name, and only it.
    QVERIFY(DownloadScanner::moveToTrash({w.D + look}).results.first().ok);
    struct stat st;
    QVERIFY(::lstat(made[0].raw.constData(), &st) == 0);
    QVERIFY(::lstat(made[0].look.constData(), &st) != 0);

    // Qt cannot remove such names: the test does.
    for (const Made& m : made) {
        ::unlink(m.raw.constData());
        ::unlink(m.look.constData());
    }
    TrashService::emptyTrash();
}

void RemovalSafetyTest::batchOfElevenMovesNothing()
{
    World w;
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths.append(w.home.makeFile(QStringLiteral("Downloads/f%1.bin").arg(i), 4));
    QVERIFY_THROWS_EXCEPTION(LargeFileServiceError, LargeFileScanner::moveToTrash(paths));
    QVERIFY_THROWS_EXCEPTION(LargeFileServiceError, LargeFolderScanner::moveToTrash(paths));
    QVERIFY_THROWS_EXCEPTION(DownloadServiceError, DownloadScanner::moveToTrash(paths));
    QVERIFY_THROWS_EXCEPTION(CacheServiceError, CacheScanner::moveToTrash(paths));
    QVERIFY_THROWS_EXCEPTION(ResidualServiceError, ResidualScanner::moveToTrash(paths));
    QVERIFY_THROWS_EXCEPTION(InstalledAppServiceError, InstalledAppScanner::moveToTrash(paths));
    QVERIFY_THROWS_EXCEPTION(TrashServiceError, TrashService::deleteSelected(paths));
    for (const QString& p : paths)
        QVERIFY(lexists(p));
}

void RemovalSafetyTest::fileReplacedByFolderAfterScan()
{
    World w;
    w.home.makeSparseFile("Movies/big.mov", 2 * 1048576);
    const LargeScanResult scanned = LargeFileScanner::scan(1);
    QCOMPARE(scanned.items.size(), 1);
    const QString path = scanned.items.first().path;
    QVERIFY(QFile::remove(path));
    w.home.makeFileWithContent("Movies/big.mov/precious.txt", "x");
    const auto r = LargeFileScanner::moveToTrash({path});
    QVERIFY(!r.results.first().ok);
    QVERIFY(lexists(path + "/precious.txt"));

    // And replaced by a link to a protected folder: at most the link goes.
    QDir(path).removeRecursively();
    QVERIFY(QFile::link(w.H + "/.ssh", path));
    LargeFileScanner::moveToTrash({path});
    QVERIFY(lexists(w.H + "/.ssh/id_rsa"));
}

void RemovalSafetyTest::appsNeverMoveTheirOwnBundle()
{
    World w;
    w.home.makeDir("Applications/Sweepbarrow.app/Contents/MacOS");
    w.home.makeFile("Applications/Sweepbarrow.app/Contents/MacOS/Sweepbarrow", 4);
    const QStringList paths = {w.A + "/Sweepbarrow.app", w.A + "/Sweepbarrow.app/", w.A + "//Sweepbarrow.app",
                               w.A + "/x/../Sweepbarrow.app"};
    for (const ReportItem& item : InstalledAppScanner::moveToTrash(paths).results)
        QVERIFY(!item.ok);
    // Nor its executable through the file engines.
    const QString exe = w.A + "/Sweepbarrow.app/Contents/MacOS/Sweepbarrow";
    QVERIFY(!LargeFileScanner::moveToTrash({exe}).results.first().ok);
    QVERIFY(!LargeFolderScanner::moveToTrash({w.A + "/Sweepbarrow.app"}).results.first().ok);
    QVERIFY(!Platform::moveToTrash(QString()).ok);
    QVERIFY(lexists(exe));
}

void RemovalSafetyTest::trashFolderThatIsALink()
{
    // A Trash folder that is itself a link leads out of the Trash: neither
    // deletion nor emptying may follow it.
    World w;
    QDir(w.T).removeRecursively();
    QVERIFY(QFile::link(w.H + "/Documents", w.T));
    const auto r = TrashService::deleteSelected({w.T + "/report.txt"});
    QVERIFY(!r.results.first().ok);
    try {
        TrashService::emptyTrash();
    } catch (const TrashServiceError&) {
    }
    QVERIFY(lexists(w.H + "/Documents/report.txt"));
}

void RemovalSafetyTest::emptyTrashKeepsLinkedContent()
{
    World w;
    QVERIFY(w.setUp({"l:$H/Documents|$T/docs", "l:$H/.ssh|$T/old/ssh", "l:$O/o.bin|$T/old/deep/o", "l:$H|$T/home"}));
    TrashService::emptyTrash();
    QVERIFY(!lexists(w.T + "/old"));
    QVERIFY(!lexists(w.T + "/docs"));
    QVERIFY(!lexists(w.T + "/home"));
    QVERIFY(lexists(w.H + "/Documents/report.txt"));
    QVERIFY(lexists(w.H + "/.ssh/id_rsa"));
    QVERIFY(lexists(w.O + "/o.bin"));
    QVERIFY(QFileInfo(w.T).isDir() && !QFileInfo(w.T).isSymLink());
}

void RemovalSafetyTest::autostartRemoveMovesOnlyTheCheckedPlist_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("mustStay");

    const QString agents = "$H/Library/LaunchAgents";
    QTest::newRow("~ form with a decoy under the working folder")
        << QStringList{"f:Library/LaunchAgents/a.plist", "f:cwd/~/Library/LaunchAgents/a.plist"}
        << "~/Library/LaunchAgents/a.plist" << true << "cwd/~/Library/LaunchAgents/a.plist";
    QTest::newRow("LaunchAgents is a link to .ssh")
        << QStringList{"f:.ssh/keys.plist", "l:$H/.ssh|Library/LaunchAgents"}
        << agents + "/keys.plist" << false << ".ssh/keys.plist";
    QTest::newRow("NUL cutting to another plist")
        << QStringList{"f:Library/LaunchAgents/b.plist"}
        << withNul(agents + "/b.plist", "/x.plist") << false << "Library/LaunchAgents/b.plist";
    QTest::newRow("the plist is a link: only the link goes")
        << QStringList{"f:Documents/real.plist", "l:$H/Documents/real.plist|Library/LaunchAgents/l.plist"}
        << agents + "/l.plist" << true << "Documents/real.plist";
    QTest::newRow("by .. inside the folder")
        << QStringList{"f:Library/LaunchAgents/c.plist", "d:Library/LaunchAgents/sub"}
        << agents + "/sub/../c.plist" << true << "Library/Preferences/p.plist";
}

void RemovalSafetyTest::autostartRemoveMovesOnlyTheCheckedPlist()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(QString, mustStay);

    World w;
    QVERIFY(w.setUp(setup));
    const QString tool = w.home.makeFileWithContent("bin/launchctl", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Platform::setToolPathForTesting(Platform::Tool::Launchctl, tool);
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(QDir(w.H + "/cwd").exists() ? w.H + "/cwd" : w.H);

    const AutostartItem item(QStringLiteral("x"), QStringLiteral("org.example.x"), w.expand(path),
                             AutostartSource::userAgent, QStringLiteral("x"), true);
    const AutostartActionResult result = AutostartScanner::remove(item);
    QDir::setCurrent(oldCwd);
    Platform::setToolPathForTesting(Platform::Tool::Launchctl, std::nullopt);

    QCOMPARE(result.ok, ok);
    QVERIFY(lexists(w.absolute(mustStay)));
    QVERIFY(lexists(w.H + "/.ssh/id_rsa"));
    QVERIFY(lexists(w.H + "/Documents/report.txt"));
}

namespace {

// A shell that waits for a line, then replaces itself with sleep: the same
// pid and start time, another program.
struct ExecChild {
    QProcess process;
    bool start(const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read x; exec /bin/sleep 30")});
        return process.waitForStarted(5000);
    }
    qint32 pid() const { return qint32(process.processId()); }
    bool execNow()
    {
        const auto before = Platform::processIdentity(pid());
        process.write("go\n");
        for (int i = 0; i < 200; ++i) {
            const auto now = Platform::processIdentity(pid());
            if (before && now && now->executable != before->executable)
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    bool alive() const { return process.state() == QProcess::Running; }
    ~ExecChild()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

void RemovalSafetyTest::monitorRefusesAReplacedProcess()
{
    World w;
    ExecChild child;
    QVERIFY(child.start(QProcessEnvironment::systemEnvironment()));
    QTest::qWait(100);
    const MonitorScanResult listed = MonitorService::scan();
    bool found = false;
    for (const ProcessPortItem& item : listed.items)
        found = found || item.pid == child.pid();
    QVERIFY(found);
    QVERIFY(child.execNow());
    QVERIFY(!MonitorService::terminate(child.pid()));
    QTest::qWait(200);
    QVERIFY(child.alive());
}

void RemovalSafetyTest::appUsageRefusesAReplacedProcess()
{
    World w;
    const QString desktop = w.home.makeFileWithContent(
        ".local/share/applications/sweepadv-probe.desktop",
        "[Desktop Entry]\nType=Application\nName=Probe\nExec=/bin/sh\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), desktop);
    ExecChild child;
    QVERIFY(child.start(env));
    QTest::qWait(100);

    std::optional<RunningAppItem> item;
    for (const RunningAppItem& it : AppUsageScanner::scan().items)
        if (it.pid == child.pid())
            item = it;
    QVERIFY(item.has_value());
    QCOMPARE(item->bundleIdentifier, std::optional<QString>(QStringLiteral("sweepadv-probe")));
    QVERIFY(child.execNow());
    QVERIFY(!AppUsageScanner::terminate(*item));
    QTest::qWait(200);
    QVERIFY(child.alive());
}

QTEST_GUILESS_MAIN(RemovalSafetyTest)
#include "tst_removal_safety.moc"
