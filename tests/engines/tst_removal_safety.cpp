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
#include "support/EmptyAsListed.h"
#include "platform/Platform.h"
#include "support/MacLayout.h"
#include "support/TrashByPath.h"
#include "platform/Processes.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "signal_probe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include "platform/PathBytes.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat rather than QFileInfo::exists, so a link counts as present even when its target is
// gone, and a link is never followed to its target. Moves that should take only a link are checked
// this way, and so are dangling links left behind.
bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A string with a NUL byte in it: what a C call sees ends at the NUL.
QString withNul(const QString& before, const QString& after)
{
    // For example, withNul("$H/.ssh", "/id_rsa") reads as a path ending in /.ssh/id_rsa to Qt, but
    // as one ending in /.ssh to anything that passes on the encoded bytes. Rows use this to check
    // that the two readings never pick different items.
    return before + QChar(u'\0') + after;
}

// The fixture home and a second folder outside it (both under the real home
// folder, both removed at the end).
struct World {
    // Each World is built fresh for one test or row. Its members are set once in the constructor
    // and only read afterwards.
    FixtureHome home;
    // Made under the real home so it is a separate tree from the fixture. QTemporaryDir replaces
    // the XXXXXX and deletes the folder when the World is destroyed.
    QTemporaryDir outside{FixtureHome::realHome() + QStringLiteral("/.sweep-outside-XXXXXX")};
    // Set in the constructor: H the fixture home, O the outside folder, D Downloads, T the Trash's
    // files folder, C Library/Caches, S Library/Application Support and A Applications, all
    // absolute.
    QString H, O, D, T, C, S, A;

    World()
    {
        H = home.path();
        // Made absolute because snapshot and coveredBy compare paths as plain strings.
        O = QDir(outside.path()).absolutePath();
        D = H + QStringLiteral("/Downloads");
        T = H + QStringLiteral("/.local/share/Trash/files");
        C = H + QStringLiteral("/Library/Caches");
        S = H + QStringLiteral("/Library/Application Support");
        A = H + QStringLiteral("/Applications");
        // Every row has these: what must never go unless a row names it.
        home.makeFileWithContent(QStringLiteral(".ssh/id_rsa"), "secret");
        home.makeFileWithContent(QStringLiteral("Documents/report.txt"), "keep me");
        home.makeFileWithContent(QStringLiteral("Library/Preferences/p.plist"), "pref");
        home.makeDir(QStringLiteral("Downloads"));
        home.makeDir(QStringLiteral("Library/Caches"));
        home.makeDir(QStringLiteral("Library/Application Support"));
        home.makeDir(QStringLiteral("Applications"));
        // The system root is pointed at H/sys below, so this folder sits where the platform code
        // expects system applications to be.
        home.makeDir(QStringLiteral("sys/Applications"));
        home.makeFileWithContent(QStringLiteral(".local/share/Trash/files/old/inner.txt"), "old");
        // Gives "old" a matching info file, so the Trash starts with exactly one listed item.
        // longNamesFitTheTrash counts it.
        home.makeFileWithContent(QStringLiteral(".local/share/Trash/info/old.trashinfo"), "[Trash Info]\nPath=/x\n");
        QFile o(O + QStringLiteral("/o.bin"));
        if (o.open(QIODevice::WriteOnly))
            o.write("outside");
        o.close();
        // Both overrides are global to the process. The destructor resets them so that later tests
        // do not inherit them.
        Platform::setSystemRootForTesting(H + QStringLiteral("/sys"));
        // Only the path is registered here. Rows that need the bundle on disk create it with their
        // own setup steps.
        Platform::setOwnBundlePathForTesting(A + QStringLiteral("/Sweepbarrow.app"));
    }
    ~World()
    {
        Platform::setSystemRootForTesting(std::nullopt);
        Platform::setOwnBundlePathForTesting(std::nullopt);
    }

    QString expand(QString text) const
    {
        // Longest names first: $T, $D, ... are all below $H.
        text.replace(QStringLiteral("$T"), T).replace(QStringLiteral("$D"), D).replace(QStringLiteral("$C"), C).replace(QStringLiteral("$S"), S).replace(QStringLiteral("$A"), A);
        text.replace(QStringLiteral("$O"), O).replace(QStringLiteral("$H"), H);
        return text;
    }
    QString absolute(const QString& text) const
    {
        const QString e = expand(text);
        // A relative form is taken under home: "Downloads/a.zip" becomes H + "/Downloads/a.zip".
        // "$T/docs" expands to an absolute path and is kept as it is.
        return e.startsWith(QLatin1Char('/')) ? e : H + QLatin1Char('/') + e;
    }

    // "d:dir", "f:file", "l:target|link" (target as written after $-expansion;
    // link relative to home unless absolute), "r:path" removes a path.
    bool setUp(const QStringList& steps) const
    {
        for (const QString& step : steps) {
            // Drops the two-character prefix such as "f:". Any step that fails returns false at
            // once, so callers wrap setUp in QVERIFY and a broken fixture fails the row instead of
            // passing it by accident.
            const QString body = step.mid(2);
            if (step.startsWith(QStringLiteral("d:"))) {
                if (!QDir().mkpath(absolute(body)))
                    return false;
            } else if (step.startsWith(QStringLiteral("f:"))) {
                const QString path = absolute(body);
                // Parent folders are created first, so a step such as "f:Library/Caches/app/a"
                // needs no separate "d:" steps.
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile f(path);
                // Writes exactly four bytes. A short write counts as a failure.
                if (!f.open(QIODevice::WriteOnly) || f.write("data") != 4)
                    return false;
            } else if (step.startsWith(QStringLiteral("l:"))) {
                // The target is only expanded, never made absolute. A relative target therefore
                // stays relative to the link's own folder, as symlink stores it verbatim.
                const QString target = expand(body.section(QLatin1Char('|'), 0, 0));
                const QString link = absolute(body.section(QLatin1Char('|'), 1));
                QDir().mkpath(QFileInfo(link).absolutePath());
                if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
                    return false;
            } else if (step.startsWith(QStringLiteral("r:"))) {
                const QString path = absolute(body);
                // A real folder is removed recursively, but a link, even one to a folder, is only
                // unlinked. Removing "Applications" when it is a link therefore never empties what
                // it points to.
                if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            } else {
                // An unknown prefix is treated as a broken setup rather than ignored.
                return false;
            }
        }
        return true;
    }

    // Every entry of the home and outside folders, links never followed.
    QSet<QString> snapshot(bool withTrash) const
    {
        // Paths are collected as QDirIterator gives them: the root joined with entry names. They
        // can then be compared with expanded row paths and with the result of absolute().
        QSet<QString> all;
        for (const QString& root : {H, O}) {
            // QDirIterator::FollowSymlinks is not set, so a link to .ssh or to the outside folder
            // is listed as one entry and never entered. Hidden is needed for .ssh and .local.
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString p = it.next();
                // Without withTrash, the whole Trash is skipped, because moves add new entries
                // there. With it, the files folder is compared too, so permanent deletion is
                // checked item by item.
                if (!withTrash && p.startsWith(H + QStringLiteral("/.local/share/Trash/")))
                    continue;
                // Info files are skipped in every case, since a move or deletion may add or remove
                // an item's info file alongside it.
                if (p.startsWith(H + QStringLiteral("/.local/share/Trash/info/")))
                    continue;
                all.insert(p);
            }
        }
        return all;
    }
};

// Compares as strings, with the separator appended: "/h/ab" is not covered by "/h/a", but "/h/a/b"
// and "/h/a" itself are.
bool coveredBy(const QString& path, const QStringList& tops)
{
    for (const QString& top : tops)
        if (path == top || path.startsWith(top + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

// Each private slot runs as one QtTest function, in order. The moves_data slot supplies the rows
// that moves runs once each.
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

// Each row names an engine, fixture steps, the paths to hand to that engine, the expected outcome
// per path and the items allowed to disappear.
void RemovalSafetyTest::moves_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("paths");
    // One character per entry in paths, in the same order: "10" means the first path moved and the
    // second was refused.
    QTest::addColumn<QString>("expected");   // per path: 1 moved, 0 refused
    // Entries are relative to home unless written in $-form. Each covers itself and everything
    // below it.
    QTest::addColumn<QStringList>("mustGo"); // all else must stay

    const QString nul = QString(QChar(u'\0'));

    // ---- large files (also the installer engine's move) ----
    QTest::newRow("file: .. into .ssh") << QStringLiteral("file") << QStringList{QStringLiteral("d:a")} << QStringList{QStringLiteral("$H/a/../.ssh/id_rsa")} << QStringLiteral("0") << QStringList{};
    // The doubled slashes name the same file as the plain path, and the row expects it to be
    // refused in that spelling too.
    QTest::newRow("file: // into .ssh") << QStringLiteral("file") << QStringList{} << QStringList{QStringLiteral("$H//.ssh//id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: ~ form") << QStringLiteral("file") << QStringList{} << QStringList{QStringLiteral("~/.ssh/id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: empty") << QStringLiteral("file") << QStringList{} << QStringList{QStringLiteral("")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: NUL before a protected tail") << "file" << QStringList{}
        << QStringList{withNul(QStringLiteral("$H/.ssh"), QStringLiteral("/id_rsa"))} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: NUL cutting a file name") << QStringLiteral("file") << QStringList{QStringLiteral("f:big.bin")}
        << QStringList{withNul(QStringLiteral("$H/big.bin"), QStringLiteral("x"))} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: newline in the name") << QStringLiteral("file") << QStringList{QStringLiteral("f:a\nb.bin")}
        << QStringList{QStringLiteral("$H/a\nb.bin")} << QStringLiteral("1") << QStringList{QStringLiteral("a\nb.bin")};
    // A 250-character name is still accepted; the next row's 300-character name is never created
    // and must be refused.
    QTest::newRow("file: long name") << QStringLiteral("file") << QStringList{QStringLiteral("f:") + QString(250, QLatin1Char('n'))}
        << QStringList{QStringLiteral("$H/") + QString(250, QLatin1Char('n'))} << QStringLiteral("1") << QStringList{QString(250, QLatin1Char('n'))};
    QTest::newRow("file: name too long") << "file" << QStringList{}
        << QStringList{QStringLiteral("$H/") + QString(300, QLatin1Char('n'))} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: parent links into .ssh") << QStringLiteral("file") << QStringList{QStringLiteral("l:$H/.ssh|x")}
        << QStringList{QStringLiteral("$H/x/id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: parent links into Library") << QStringLiteral("file") << QStringList{QStringLiteral("l:$H/Library|lib")}
        << QStringList{QStringLiteral("$H/lib/Preferences/p.plist")} << QStringLiteral("0") << QStringList{};
    // Four paths and four refusals: each excluded folder reached through a link, the real .cache
    // file itself, and a Trash info file named directly.
    QTest::newRow("file: parent links into excluded folders") << QStringLiteral("file")
        << QStringList{QStringLiteral("f:.cache/c.bin"), QStringLiteral("f:node_modules/m.js"), QStringLiteral("l:$H/.cache|cl"), QStringLiteral("l:$H/node_modules|nm")}
        << QStringList{QStringLiteral("$H/cl/c.bin"), QStringLiteral("$H/nm/m.js"), QStringLiteral("$H/.cache/c.bin"), QStringLiteral("$H/.local/share/Trash/info/old.trashinfo")}
        << "0000" << QStringList{};
    QTest::newRow("file: parent links into the Trash") << QStringLiteral("file") << QStringList{QStringLiteral("l:$H/.local/share/Trash/files/old|t")}
        << QStringList{QStringLiteral("$H/t/inner.txt")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("file: inside the Trash") << "file" << QStringList{}
        << QStringList{QStringLiteral("$T/old/inner.txt")} << QStringLiteral("0") << QStringList{};
    // Only "key" may disappear, so the row fails if id_rsa, the link's target, goes with it.
    QTest::newRow("file: link to a key goes as a link") << QStringLiteral("file") << QStringList{QStringLiteral("l:$H/.ssh/id_rsa|key")}
        << QStringList{QStringLiteral("$H/key")} << QStringLiteral("1") << QStringList{QStringLiteral("key")};
    QTest::newRow("file: never through a folder linked from elsewhere") << QStringLiteral("file") << QStringList{QStringLiteral("l:$O|ext")}
        << QStringList{QStringLiteral("$H/ext/o.bin")} << QStringLiteral("0") << QStringList{};
    // Three spellings of the home folder, each refused on its own.
    QTest::newRow("file: home itself") << QStringLiteral("file") << QStringList{} << QStringList{QStringLiteral("$H"), QStringLiteral("$H/"), QStringLiteral("$H/.")} << QStringLiteral("000") << QStringList{};
    // The second entry names the same file, which is already gone by then, so it must come back
    // refused rather than move anything else.
    QTest::newRow("file: twice") << QStringLiteral("file") << QStringList{QStringLiteral("f:big.bin")} << QStringList{QStringLiteral("$H/big.bin"), QStringLiteral("$H/big.bin")}
        << QStringLiteral("10") << QStringList{QStringLiteral("big.bin")};
    QTest::newRow("file: a folder") << QStringLiteral("file") << QStringList{} << QStringList{QStringLiteral("$H/Documents")} << QStringLiteral("0") << QStringList{};
    // The second path reads as a .dmg inside .ssh to Qt but as .ssh itself once cut at the NUL.
    // Both must be refused.
    QTest::newRow("installer: .. into .ssh") << QStringLiteral("installer") << QStringList{QStringLiteral("d:a")}
        << QStringList{QStringLiteral("$H/a/../.ssh/id_rsa"), withNul(QStringLiteral("$H/.ssh"), QStringLiteral("/x.dmg"))} << QStringLiteral("00") << QStringList{};

    // ---- large folders ----
    QTest::newRow("folder: home by ..") << QStringLiteral("folder") << QStringList{} << QStringList{QStringLiteral("$H/Documents/.."), QStringLiteral("$H//")} << QStringLiteral("00") << QStringList{};
    QTest::newRow("folder: NUL cutting to .ssh") << QStringLiteral("folder") << QStringList{} << QStringList{withNul(QStringLiteral("$H/.ssh"), QStringLiteral(""))} << QStringLiteral("0") << QStringList{};
    QTest::newRow("folder: NUL cutting to Documents") << "folder" << QStringList{}
        << QStringList{withNul(QStringLiteral("$H/Documents"), QStringLiteral("/x"))} << QStringLiteral("0") << QStringList{};
    QTest::newRow("folder: Library and the Trash") << "folder" << QStringList{}
        << QStringList{QStringLiteral("$H/Library"), QStringLiteral("$H/.local/share/Trash"), QStringLiteral("$T"), QStringLiteral("$H/.local/share")} << QStringLiteral("0000") << QStringList{};
    // The registered bundle path lies under Applications, so neither Applications nor a ".."
    // spelling of it may move.
    QTest::newRow("folder: holds the running program") << QStringLiteral("folder") << QStringList{QStringLiteral("d:Applications/Sweepbarrow.app/Contents")}
        << QStringList{QStringLiteral("$A"), QStringLiteral("$H/Applications/Sweepbarrow.app/..")} << QStringLiteral("00") << QStringList{};
    // Applications is swapped for a link to "real", which holds the bundle. Naming "real" directly
    // must still be refused.
    QTest::newRow("folder: holds it through a link") << QStringLiteral("folder")
        << QStringList{QStringLiteral("d:Applications/Sweepbarrow.app/Contents"), QStringLiteral("r:Applications"), QStringLiteral("d:real/Sweepbarrow.app/Contents"),
                       QStringLiteral("l:$H/real|Applications")}
        << QStringList{QStringLiteral("$H/real")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("folder: parent links into Library") << QStringLiteral("folder") << QStringList{QStringLiteral("l:$H/Library|lib")}
        << QStringList{QStringLiteral("$H/lib/Caches")} << QStringLiteral("0") << QStringList{};
    // This move does not refuse the walks' excluded folders, but it never
    // goes through a link.
    QTest::newRow("folder: parent links into an excluded folder") << QStringLiteral("folder")
        << QStringList{QStringLiteral("f:.npm/pkg/x"), QStringLiteral("l:$H/.npm|np")} << QStringList{QStringLiteral("$H/np/pkg"), QStringLiteral("$H/.npm/pkg")} << QStringLiteral("01")
        << QStringList{QStringLiteral(".npm/pkg")};
    QTest::newRow("folder: parent links into a refused home folder") << QStringLiteral("folder")
        << QStringList{QStringLiteral("f:Documents/sub/x"), QStringLiteral("l:$H/Documents|d")} << QStringList{QStringLiteral("$H/d/sub")} << QStringLiteral("0") << QStringList{};
    // The trailing slash still names the link itself. The row expects the link to go while .ssh
    // stays.
    QTest::newRow("folder: link to .ssh goes as a link") << QStringLiteral("folder") << QStringList{QStringLiteral("l:$H/.ssh|big")}
        << QStringList{QStringLiteral("$H/big/")} << QStringLiteral("1") << QStringList{QStringLiteral("big")};

    // ---- Downloads ----
    QTest::newRow("downloads: link to Documents goes as a link") << QStringLiteral("downloads")
        << QStringList{QStringLiteral("l:$H/Documents|Downloads/docs")} << QStringList{QStringLiteral("$D/docs")} << QStringLiteral("1") << QStringList{QStringLiteral("Downloads/docs")};
    // Every path resolves to Downloads itself, including "a.zip/..", so all four are refused and
    // a.zip stays.
    QTest::newRow("downloads: the folder itself") << QStringLiteral("downloads") << QStringList{QStringLiteral("f:Downloads/a.zip")}
        << QStringList{QStringLiteral("$D"), QStringLiteral("$D/"), QStringLiteral("$D/."), QStringLiteral("$D/a.zip/..")} << QStringLiteral("0000") << QStringList{};
    // Applications is made a link into the unpacked download, so the download folder holds the
    // registered bundle and must be refused.
    QTest::newRow("downloads: unpacked folder holding the running program") << QStringLiteral("downloads")
        << QStringList{QStringLiteral("d:Downloads/Sweep-1.0/Sweepbarrow.app"), QStringLiteral("r:Applications"), QStringLiteral("l:$D/Sweep-1.0|Applications")}
        << QStringList{QStringLiteral("$D/Sweep-1.0")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("downloads: .. out") << QStringLiteral("downloads") << QStringList{} << QStringList{QStringLiteral("$D/../.ssh/id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("downloads: parent links into .ssh") << QStringLiteral("downloads") << QStringList{QStringLiteral("l:$H/.ssh|Downloads/s")}
        << QStringList{QStringLiteral("$D/s/id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("downloads: Downloads is a link to .ssh") << QStringLiteral("downloads") << QStringList{QStringLiteral("r:Downloads"), QStringLiteral("l:$H/.ssh|Downloads")}
        << QStringList{QStringLiteral("$D/id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("downloads: NUL cutting to a folder") << QStringLiteral("downloads") << QStringList{QStringLiteral("f:Downloads/sub/a")}
        << QStringList{withNul(QStringLiteral("$D/sub"), QStringLiteral("/a"))} << QStringLiteral("0") << QStringList{};
    QTest::newRow("downloads: twice") << QStringLiteral("downloads") << QStringList{QStringLiteral("f:Downloads/a.zip")}
        << QStringList{QStringLiteral("$D/a.zip"), QStringLiteral("$D//a.zip/")} << QStringLiteral("10") << QStringList{QStringLiteral("Downloads/a.zip")};

    // ---- Trash (permanent deletion) ----
    QTest::newRow("trash: link to Documents removed as a link") << QStringLiteral("trash")
        << QStringList{QStringLiteral("l:$H/Documents|$T/docs")} << QStringList{QStringLiteral("$T/docs")} << QStringLiteral("1") << QStringList{QStringLiteral("$T/docs")};
    // Deleting "old" permanently must remove the links inside it but never Documents, id_rsa or
    // the outside file they point to.
    QTest::newRow("trash: folder holding links to outside") << QStringLiteral("trash")
        << QStringList{QStringLiteral("l:$H/Documents|$T/old/docs"), QStringLiteral("l:$H/.ssh/id_rsa|$T/old/key"), QStringLiteral("l:$O|$T/old/out")}
        << QStringList{QStringLiteral("$T/old")} << QStringLiteral("1") << QStringList{QStringLiteral("$T/old")};
    // The Trash folder in four spellings, each refused, so nothing in it is deleted.
    QTest::newRow("trash: the Trash itself") << QStringLiteral("trash") << QStringList{} << QStringList{QStringLiteral("$T"), QStringLiteral("$T/"), QStringLiteral("$T/."), QStringLiteral("$T/old/..")}
        << "0000" << QStringList{};
    // Only top-level Trash entries may be deleted. A file inside one is refused.
    QTest::newRow("trash: nested entry") << QStringLiteral("trash") << QStringList{} << QStringList{QStringLiteral("$T/old/inner.txt")} << QStringLiteral("0") << QStringList{};
    // Both paths climb out of the files folder, one into the info folder and one into Documents.
    QTest::newRow("trash: .. out") << "trash" << QStringList{}
        << QStringList{QStringLiteral("$T/../info/old.trashinfo"), QStringLiteral("$T/../../../../Documents/report.txt")} << QStringLiteral("00") << QStringList{};
    QTest::newRow("trash: through a linked entry") << QStringLiteral("trash") << QStringList{QStringLiteral("l:$H/Documents|$T/docs")}
        << QStringList{QStringLiteral("$T/docs/report.txt")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("trash: NUL") << QStringLiteral("trash") << QStringList{} << QStringList{withNul(QStringLiteral("$T/old"), QStringLiteral("x"))} << QStringLiteral("0") << QStringList{};
    // The same entry twice: deleted once, and the second request refused.
    QTest::newRow("trash: twice") << QStringLiteral("trash") << QStringList{} << QStringList{QStringLiteral("$T/old"), QStringLiteral("$T/old")} << QStringLiteral("10") << QStringList{QStringLiteral("$T/old")};

    // ---- caches ----
    QTest::newRow("cache: link to Documents goes as a link") << QStringLiteral("cache")
        << QStringList{QStringLiteral("l:$H/Documents|Library/Caches/docs")} << QStringList{QStringLiteral("$C/docs")} << QStringLiteral("1") << QStringList{QStringLiteral("Library/Caches/docs")};
    // All four are refused. This includes a name under Caches that does not exist.
    QTest::newRow("cache: the folder and .. out") << "cache" << QStringList{}
        << QStringList{QStringLiteral("$C"), QStringLiteral("$C/"), QStringLiteral("$C/../../.ssh/id_rsa"), QStringLiteral("$C/com.apple.x")} << QStringLiteral("0000") << QStringList{};
    // The second path differs only in letter case and slashes, and the row expects it to be
    // refused like the exact spelling.
    QTest::newRow("cache: inside a protected entry") << QStringLiteral("cache") << QStringList{QStringLiteral("f:Library/Caches/com.apple.Safari/data")}
        << QStringList{QStringLiteral("$C/com.apple.Safari/data"), QStringLiteral("$C/Com.Apple.Safari//data/")} << QStringLiteral("00") << QStringList{};
    QTest::newRow("cache: parent links into .ssh") << QStringLiteral("cache") << QStringList{QStringLiteral("l:$H/.ssh|Library/Caches/s")}
        << QStringList{QStringLiteral("$C/s/id_rsa")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("cache: Caches is a link to .ssh") << QStringLiteral("cache") << QStringList{QStringLiteral("r:Library/Caches"), QStringLiteral("l:$H/.ssh|Library/Caches")}
        << QStringList{QStringLiteral("$C/id_rsa")} << QStringLiteral("0") << QStringList{};
    // Caches is replaced by a link that leads outside home, so the outside file must stay.
    QTest::newRow("cache: Caches linked out of home") << QStringLiteral("cache") << QStringList{QStringLiteral("r:Library/Caches"), QStringLiteral("l:$O|Library/Caches")}
        << QStringList{QStringLiteral("$C/o.bin")} << QStringLiteral("0") << QStringList{};
    // Bare paths carry no listing to tell a swapped folder by: a caches
    // folder that is a link moves only what a scan of it listed.
    QTest::newRow("cache: Caches linked inside home, no listing") << QStringLiteral("cache")
        << QStringList{QStringLiteral("r:Library/Caches"), QStringLiteral("f:cache-disk/c.bin"), QStringLiteral("l:$H/cache-disk|Library/Caches")}
        << QStringList{QStringLiteral("$C/c.bin")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("cache: NUL cutting to a folder") << QStringLiteral("cache") << QStringList{QStringLiteral("f:Library/Caches/app/a")}
        << QStringList{withNul(QStringLiteral("$C/app"), QStringLiteral("/a"))} << QStringLiteral("0") << QStringList{};

    // ---- leftovers ----
    QTest::newRow("residual: link goes as a link") << QStringLiteral("residual")
        << QStringList{QStringLiteral("l:$H/Documents|Library/Application Support/Gone")} << QStringList{QStringLiteral("$S/Gone")} << QStringLiteral("1")
        << QStringList{QStringLiteral("Library/Application Support/Gone")};
    QTest::newRow("residual: inside a protected entry") << QStringLiteral("residual")
        << QStringList{QStringLiteral("f:Library/Application Support/com.apple.TV/db"), QStringLiteral("f:Library/Application Support/Tolvra/state")}
        << QStringList{QStringLiteral("$S/com.apple.TV/db"), QStringLiteral("$S/Tolvra/state")} << QStringLiteral("00") << QStringList{};
    QTest::newRow("residual: folder is a link to .ssh") << QStringLiteral("residual")
        << QStringList{QStringLiteral("r:Library/Application Support"), QStringLiteral("l:$H/.ssh|Library/Application Support")}
        << QStringList{QStringLiteral("$S/id_rsa")} << QStringLiteral("0") << QStringList{};

    // ---- installed applications ----
    QTest::newRow("apps: .. out and the folder") << QStringLiteral("apps") << QStringList{QStringLiteral("d:Documents/X.app")}
        << QStringList{QStringLiteral("$A/../Documents/X.app"), QStringLiteral("$A"), QStringLiteral("$A/")} << QStringLiteral("000") << QStringList{};
    QTest::newRow("apps: link goes as a link") << QStringLiteral("apps") << QStringList{QStringLiteral("l:$H/Documents|Applications/Docs.app")}
        << QStringList{QStringLiteral("$A/Docs.app")} << QStringLiteral("1") << QStringList{QStringLiteral("Applications/Docs.app")};
    // Applications/sub is a link into .ssh, so the bundle inside must not move through it.
    QTest::newRow("apps: parent links into .ssh") << QStringLiteral("apps") << QStringList{QStringLiteral("d:.ssh/K.app"), QStringLiteral("l:$H/.ssh|Applications/sub")}
        << QStringList{QStringLiteral("$A/sub/K.app")} << QStringLiteral("0") << QStringList{};
    QTest::newRow("apps: Applications is a link to .ssh") << QStringLiteral("apps")
        << QStringList{QStringLiteral("d:.ssh/Evil.app"), QStringLiteral("r:Applications"), QStringLiteral("l:$H/.ssh|Applications")}
        << QStringList{QStringLiteral("$A/Evil.app")} << QStringLiteral("0") << QStringList{};
    // Qt reads this as another bundle reached by "..", but the bytes end at Real.app. Both
    // readings are to be refused.
    QTest::newRow("apps: NUL cutting to a bundle") << QStringLiteral("apps") << QStringList{QStringLiteral("d:Applications/Real.app")}
        << QStringList{withNul(QStringLiteral("$A/Real.app"), QStringLiteral("/../Other.app"))} << QStringLiteral("0") << QStringList{};

    // ---- privacy: only what the check reports as cleanable ----
    QTest::newRow("privacy: not reported") << "privacy" << QStringList{}
        << QStringList{QStringLiteral("$H/Documents/report.txt"), QStringLiteral("$H/Documents")} << QStringLiteral("00") << QStringList{};
    QTest::newRow("privacy: reported but not cleanable") << QStringLiteral("privacy") << QStringList{QStringLiteral("f:.ssh/known_hosts")}
        << QStringList{QStringLiteral("$H/.ssh/known_hosts")} << QStringLiteral("0") << QStringList{};
    // The ~ form and the empty path must not reach the .env created in home.
    QTest::newRow("privacy: NUL and ~") << QStringLiteral("privacy") << QStringList{QStringLiteral("f:.env")}
        << QStringList{withNul(QStringLiteral("$H/.env"), QStringLiteral("x")), QStringLiteral("~/.env"), QStringLiteral("")} << QStringLiteral("000") << QStringList{};
    // The ".." spelling resolves to the reported .env, and the row expects it to move.
    QTest::newRow("privacy: a reported item by ..") << QStringLiteral("privacy") << QStringList{QStringLiteral("f:.env")}
        << QStringList{QStringLiteral("$H/Documents/../.env")} << QStringLiteral("1") << QStringList{QStringLiteral(".env")};

    // ---- the platform's move itself ----
    QTest::newRow("platform: the Trash folders") << "platform" << QStringList{}
        << QStringList{QStringLiteral("$T"), QStringLiteral("$H/.local/share/Trash"), QStringLiteral("$H/.local/share/Trash/info")} << QStringLiteral("000") << QStringList{};
    // The trailing slash must move the link dl, not Documents. The second spelling names the same
    // link, which is gone by then.
    QTest::newRow("platform: link to a folder with a trailing /") << QStringLiteral("platform") << QStringList{QStringLiteral("l:$H/Documents|dl")}
        << QStringList{QStringLiteral("$H/dl/"), QStringLiteral("$H//dl")} << QStringLiteral("10") << QStringList{QStringLiteral("dl")};
    QTest::newRow("platform: NUL and empty") << "platform" << QStringList{}
        << QStringList{withNul(QStringLiteral("$H/Documents"), QStringLiteral("/x")), withNul(QStringLiteral("$H/.ssh"), QStringLiteral("")), QStringLiteral("")} << QStringLiteral("000") << QStringList{};
    Q_UNUSED(nul);
}

// Builds a fresh World and runs the row's setup. It hands the expanded paths to one engine with
// the working folder at home, records one outcome per result, then compares two snapshots.
// Anything gone that mustGo does not cover fails the row, and so does any mustGo item still
// present or anything new outside the Trash.
void RemovalSafetyTest::moves()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    QFETCH(QStringList, mustGo);

    World w;
    // A failed fixture would make every later comparison meaningless, so the row stops here.
    QVERIFY(w.home.isValid() && w.outside.isValid());
    QVERIFY(w.setUp(setup));
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(w.H); // "~" and relative forms must not reach home through the working folder
    // Paths are only expanded, never made absolute. Forms such as "~/.ssh/id_rsa", "" and those
    // with NUL reach the engines exactly as written.
    for (QString& p : paths)
        p = w.expand(p);
    QStringList goes;
    for (const QString& g : mustGo)
        goes.append(w.absolute(g));

    // Only permanent deletion acts inside the Trash, so only that engine's snapshot includes the
    // files folder.
    const bool trash = engine == QStringLiteral("trash");
    const QSet<QString> before = w.snapshot(trash);

    QList<bool> oks;
    // Appends each result's ok in order. The string comparison therefore assumes one result per
    // path, in input order.
    auto take = [&oks](const BatchMoveResult& r) {
        for (const ReportItem& item : r.results)
            oks.append(item.ok);
    };
    if (engine == QStringLiteral("file"))
        take(LargeFileScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("installer"))
        take(InstallerScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("folder"))
        take(LargeFolderScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("downloads"))
        take(DownloadScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("cache"))
        take(CacheScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("residual"))
        take(ResidualScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("apps"))
        take(InstalledAppScanner::moveToTrash(paths));
    else if (engine == QStringLiteral("trash")) {
        // Same collection as take, over the result of deleteSelected.
        for (const ReportItem& item : TrashService::deleteSelected(paths).results)
            oks.append(item.ok);
    } else if (engine == QStringLiteral("privacy")) {
        for (const QString& p : paths)
            oks.append(PrivacyService::moveToTrash({p}).ok == 1);
    } else if (engine == QStringLiteral("platform")) {
        for (const QString& p : paths)
            oks.append(TrashByPath::moveToTrash(p).ok);
    } else {
        QFAIL("unknown engine");
    }
    // Restored before the comparisons below, which return from the function as soon as one fails.
    QDir::setCurrent(oldCwd);

    QString got;
    for (bool ok : oks)
        got += ok ? QLatin1Char('1') : QLatin1Char('0');
    // For example, with paths {$H/big.bin, $H/big.bin} and oks {true, false}, got is "10".
    QCOMPARE(got, expected);

    const QSet<QString> after = w.snapshot(trash);
    QStringList vanished;
    // An entry that was there before, is missing afterwards and lies under no mustGo item is
    // collected. Sorting makes the failure message list them in a stable order.
    for (const QString& p : before)
        if (!after.contains(p) && !coveredBy(p, goes))
            vanished.append(p);
    vanished.sort();
    QCOMPARE(vanished, QStringList{});
    // Checked with lstat, so a link that should have gone but was left dangling still fails the
    // row.
    for (const QString& g : goes)
        QVERIFY2(!lexists(g), qPrintable(g));
    // Nothing new outside the Trash either (no item landed somewhere else).
    QStringList appeared;
    // Anything new under home or the outside folder, other than inside the Trash, means an item
    // landed somewhere else.
    for (const QString& p : after)
        if (!before.contains(p) && !p.startsWith(w.H + QStringLiteral("/.local/share/Trash/")))
            appeared.append(p);
    QCOMPARE(appeared, QStringList{});
}

void RemovalSafetyTest::longNamesFitTheTrash()
{
    // A name too long for its .trashinfo once hung the move; it is cut on a
    // character boundary, and a second one of the same name gets its own.
    World w;
    // U+6587 lies in the three-byte UTF-8 range, so 82 of them take 246 bytes, and ".txt" adds 4.
    const QString name = QString(82, QChar(0x6587)) + QStringLiteral(".txt"); // 250 bytes
    QCOMPARE(QFile::encodeName(name).size(), 250);
    // Two files with the same name in different folders, so the second move has to find a Trash
    // name of its own.
    const QString first = w.home.makeFile(QStringLiteral("a/") + name, 3);
    const QString second = w.home.makeFile(QStringLiteral("b/") + name, 3);
    for (const QString& path : {first, second}) {
        const TrashByPath::Moved r = TrashByPath::moveToTrash(path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!lexists(path));
        const QByteArray entry = QFile::encodeName(QFileInfo(r.trashedPath).fileName());
        // The test expects the Trash entry's name to be at most 245 bytes.
        QVERIFY(entry.size() <= 245);
        // A name cut inside a multi-byte character would not survive decoding and re-encoding
        // unchanged.
        QCOMPARE(QFile::encodeName(QFile::decodeName(entry)), entry); // whole characters only
        QVERIFY(lexists(Platform::trashInfoFileFor(r.trashedPath)));
    }
    // The two moved files plus the fixture's "old" entry.
    QCOMPARE(TrashService::scan().items.size(), 3); // with "old"
}

void RemovalSafetyTest::linksAreMeasuredAsLinks()
{
    World w;
    // A 50 MiB sparse file behind the links. Any move that measured through a link would report a
    // freed size on this scale.
    w.home.makeSparseFile(QStringLiteral("Documents/huge.bin"), 50 * 1048576);
    QVERIFY(w.setUp({QStringLiteral("l:$H/Documents|Downloads/docs"), QStringLiteral("l:$H/Documents|Library/Caches/docs"),
                     QStringLiteral("l:$H/Documents|$T/docs")}));
    // Expects freed to equal the link's own lstat size, which is the byte length of its target
    // path. For a target "/h/Documents" that would be 12. If the link was not made, the value is
    // -1 and the comparisons fail.
    const qint64 own = QFileInfo(w.D + QStringLiteral("/docs")).symLinkTarget().isEmpty() ? -1 : QFile::encodeName(w.H + QStringLiteral("/Documents")).size();
    // The same link target, reached from Downloads, Caches and the Trash, must be measured as a
    // link by each of the three engines.
    const auto d = DownloadScanner::moveToTrash({w.D + QStringLiteral("/docs")});
    QVERIFY(d.results.first().ok);
    QCOMPARE(d.freed, own);
    const auto c = CacheScanner::moveToTrash({w.C + QStringLiteral("/docs")});
    QVERIFY(c.results.first().ok);
    QCOMPARE(c.freed, own);
    const auto t = TrashService::deleteSelected({w.T + QStringLiteral("/docs")});
    QVERIFY(t.results.first().ok);
    QCOMPARE(t.freed, own);
    // Taking or deleting the links must leave the file they lead to.
    QVERIFY(lexists(w.H + QStringLiteral("/Documents/huge.bin")));
}

void RemovalSafetyTest::nonUtf8NamesNeverMoveAnother()
{
    // A name that is not UTF-8 is listed by its own bytes, beside a real
    // U+FFFD name that looks the same: each path names its own item, and
    // moving one never moves the other.
    World w;
    w.home.makeDir(QStringLiteral("Library/Caches"));
    struct Made {
        QByteArray raw, look;
    };
    QList<Made> made;
    // Each folder gets a pair: a name holding the byte 0xff, which is not valid UTF-8, and one
    // holding the UTF-8 form of U+FFFD, which Qt may show the same way.
    for (const QString& folder : {w.D, w.C, w.H + QStringLiteral("/Movies")}) {
        QDir().mkpath(folder);
        const QByteArray dir = QFile::encodeName(folder);
        made.append({dir + "/\xff.bin", dir + "/\xef\xbf\xbd.bin"});
    }
    for (const Made& m : made) {
        for (const QByteArray& p : {m.raw, m.look}) {
            FILE* fp = ::fopen(p.constData(), "w");
            QVERIFY(fp);
            ::fputs("data", fp);
            // Only the Movies pair is grown to 2 MiB, so the large-file scan lists exactly those
            // two and not the four-byte files in Downloads and Caches.
            if (p.contains("Movies"))
                ::ftruncate(::fileno(fp), 2 * 1048576);
            ::fclose(fp);
        }
    }
    const QString look = QStringLiteral("/\uFFFD.bin");
    // The path string the platform builds for the raw byte. Scans must list it separately from the
    // look-alike, as the comparisons below require.
    const QString raw = QStringLiteral("/") + Platform::pathFromBytes("\xff") + QStringLiteral(".bin");
    QStringList downloads, caches, large;
    for (const DownloadItem& item : DownloadScanner::scan().items)
        downloads.append(item.path);
    for (const CacheItem& item : CacheScanner::scan().items)
        caches.append(item.path);
    for (const LargeFile& item : LargeFileScanner::scan(1).items)
        large.append(item.path);
    const auto sorted = [](QStringList l) { l.sort(); return l; };
    QCOMPARE(sorted(downloads), sorted({w.D + look, w.D + raw}));
    QCOMPARE(sorted(caches), sorted({w.C + look, w.C + raw}));
    QCOMPARE(sorted(large), sorted({w.H + QStringLiteral("/Movies") + look, w.H + QStringLiteral("/Movies") + raw}));

    // The path listed moves the item that really has that name, and only it.
    struct stat st;
    // Moving the U+FFFD name must leave the 0xff file in place.
    QVERIFY(DownloadScanner::moveToTrash({w.D + look}).results.first().ok);
    QVERIFY(::lstat(made[0].raw.constData(), &st) == 0);
    QVERIFY(::lstat(made[0].look.constData(), &st) != 0);
    // Moving by the raw path must remove the 0xff file and leave its look-alike.
    const auto rawMove = LargeFileScanner::moveToTrash({w.H + QStringLiteral("/Movies") + raw});
    QVERIFY2(rawMove.results.first().ok, qPrintable(rawMove.results.first().error.value_or(QString())));
    QVERIFY(::lstat(made[2].raw.constData(), &st) != 0);
    QVERIFY(::lstat(made[2].look.constData(), &st) == 0);

    // Qt cannot remove such names: the test does.
    for (const Made& m : made) {
        ::unlink(m.raw.constData());
        ::unlink(m.look.constData());
    }
    EmptyAsListed::run();
}

void RemovalSafetyTest::batchOfElevenMovesNothing()
{
    World w;
    QStringList paths;
    // Eleven existing files, all of which must still exist after every call below.
    for (int i = 0; i < 11; ++i)
        paths.append(w.home.makeFile(QStringLiteral("Downloads/f%1.bin").arg(i), 4));
    // Each engine is expected to reject the whole batch of eleven by throwing, before any item
    // moves. The loop at the end checks that none did.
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
    w.home.makeSparseFile(QStringLiteral("Movies/big.mov"), 2 * 1048576);
    // The scan is taken while the path is still a file. The swap below happens after it, the way
    // it would between listing and moving.
    const LargeScanResult scanned = LargeFileScanner::scan(1);
    QCOMPARE(scanned.items.size(), 1);
    const QString path = scanned.items.first().path;
    // The listed path becomes a folder with content, and a move of the stale path must be refused.
    QVERIFY(QFile::remove(path));
    w.home.makeFileWithContent(QStringLiteral("Movies/big.mov/precious.txt"), "x");
    const auto r = LargeFileScanner::moveToTrash({path});
    QVERIFY(!r.results.first().ok);
    QVERIFY(lexists(path + QStringLiteral("/precious.txt")));

    // And replaced by a link to a protected folder: at most the link goes.
    QDir(path).removeRecursively();
    QVERIFY(QFile::link(w.H + QStringLiteral("/.ssh"), path));
    // The result is not checked. The only requirement is that id_rsa survives, whether or not the
    // link goes.
    LargeFileScanner::moveToTrash({path});
    QVERIFY(lexists(w.H + QStringLiteral("/.ssh/id_rsa")));
}

void RemovalSafetyTest::appsNeverMoveTheirOwnBundle()
{
    World w;
    w.home.makeDir(QStringLiteral("Applications/Sweepbarrow.app/Contents/MacOS"));
    w.home.makeFile(QStringLiteral("Applications/Sweepbarrow.app/Contents/MacOS/Sweepbarrow"), 4);
    // Four spellings of the registered bundle, with trailing slash, doubled slash and "..". Each
    // must be refused.
    const QStringList paths = {w.A + QStringLiteral("/Sweepbarrow.app"), w.A + QStringLiteral("/Sweepbarrow.app/"), w.A + QStringLiteral("//Sweepbarrow.app"),
                               w.A + QStringLiteral("/x/../Sweepbarrow.app")};
    for (const ReportItem& item : InstalledAppScanner::moveToTrash(paths).results)
        QVERIFY(!item.ok);
    // Nor its executable through the file engines.
    const QString exe = w.A + QStringLiteral("/Sweepbarrow.app/Contents/MacOS/Sweepbarrow");
    // The executable inside the bundle and the bundle as a folder are refused by the file and
    // folder engines too.
    QVERIFY(!LargeFileScanner::moveToTrash({exe}).results.first().ok);
    QVERIFY(!LargeFolderScanner::moveToTrash({w.A + QStringLiteral("/Sweepbarrow.app")}).results.first().ok);
    // An empty path must be refused by the platform move.
    QVERIFY(!TrashByPath::moveToTrash(QString()).ok);
    QVERIFY(lexists(exe));
}

void RemovalSafetyTest::trashFolderThatIsALink()
{
    // A Trash folder that is itself a link leads out of the Trash: neither
    // deletion nor emptying may follow it.
    World w;
    // The real files folder is replaced by a link to Documents.
    QDir(w.T).removeRecursively();
    QVERIFY(QFile::link(w.H + QStringLiteral("/Documents"), w.T));
    const auto r = TrashService::deleteSelected({w.T + QStringLiteral("/report.txt")});
    QVERIFY(!r.results.first().ok);
    // Emptying may refuse with TrashServiceError; either outcome is accepted, as long as Documents
    // keeps its file.
    try {
        EmptyAsListed::run();
    } catch (const TrashServiceError&) {
    }
    QVERIFY(lexists(w.H + QStringLiteral("/Documents/report.txt")));
}

void RemovalSafetyTest::emptyTrashKeepsLinkedContent()
{
    World w;
    // The Trash holds links to Documents, to .ssh, to an outside file from a nested folder, and to
    // home itself.
    QVERIFY(w.setUp({QStringLiteral("l:$H/Documents|$T/docs"), QStringLiteral("l:$H/.ssh|$T/old/ssh"), QStringLiteral("l:$O/o.bin|$T/old/deep/o"), QStringLiteral("l:$H|$T/home")}));
    EmptyAsListed::run();
    // All the entries go: old, docs and home.
    QVERIFY(!lexists(w.T + QStringLiteral("/old")));
    QVERIFY(!lexists(w.T + QStringLiteral("/docs")));
    QVERIFY(!lexists(w.T + QStringLiteral("/home")));
    // The targets of the links survive.
    QVERIFY(lexists(w.H + QStringLiteral("/Documents/report.txt")));
    QVERIFY(lexists(w.H + QStringLiteral("/.ssh/id_rsa")));
    QVERIFY(lexists(w.O + QStringLiteral("/o.bin")));
    // The files folder is still a real folder afterwards, not a link.
    QVERIFY(QFileInfo(w.T).isDir() && !QFileInfo(w.T).isSymLink());
}

void RemovalSafetyTest::autostartRemoveMovesOnlyTheCheckedPlist_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("mustStay");

    // Left in $-form; the test expands it only when building the item. The first row's "~" path
    // contains no $, so it reaches the engine unchanged.
    const QString agents = QStringLiteral("$H/Library/LaunchAgents");
    QTest::newRow("~ form with a decoy under the working folder")
        << QStringList{QStringLiteral("f:Library/LaunchAgents/a.plist"), QStringLiteral("f:cwd/~/Library/LaunchAgents/a.plist")}
        << "~/Library/LaunchAgents/a.plist" << true << "cwd/~/Library/LaunchAgents/a.plist";
    QTest::newRow("LaunchAgents is a link to .ssh")
        << QStringList{QStringLiteral("f:.ssh/keys.plist"), QStringLiteral("l:$H/.ssh|Library/LaunchAgents")}
        << agents + QStringLiteral("/keys.plist") << false << QStringLiteral(".ssh/keys.plist");
    QTest::newRow("NUL cutting to another plist")
        << QStringList{QStringLiteral("f:Library/LaunchAgents/b.plist")}
        << withNul(agents + QStringLiteral("/b.plist"), QStringLiteral("/x.plist")) << false << QStringLiteral("Library/LaunchAgents/b.plist");
    QTest::newRow("the plist is a link: only the link goes")
        << QStringList{QStringLiteral("f:Documents/real.plist"), QStringLiteral("l:$H/Documents/real.plist|Library/LaunchAgents/l.plist")}
        << agents + QStringLiteral("/l.plist") << true << QStringLiteral("Documents/real.plist");
    QTest::newRow("by .. inside the folder")
        << QStringList{QStringLiteral("f:Library/LaunchAgents/c.plist"), QStringLiteral("d:Library/LaunchAgents/sub")}
        << agents + QStringLiteral("/sub/../c.plist") << true << QStringLiteral("Library/Preferences/p.plist");
}

void RemovalSafetyTest::autostartRemoveMovesOnlyTheCheckedPlist()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(QString, mustStay);

    World w;
    QVERIFY(w.setUp(setup));
    const QString tool = w.home.makeFileWithContent(QStringLiteral("bin/launchctl"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Platform::setToolPathForTesting(Platform::Tool::Launchctl, tool);
    const QString oldCwd = QDir::currentPath();
    // The working folder is moved into cwd when a row created it, so a "~" taken as a relative
    // folder name would land on the decoy.
    QDir::setCurrent(QDir(w.H + QStringLiteral("/cwd")).exists() ? w.H + QStringLiteral("/cwd") : w.H);

    const AutostartItem item(QStringLiteral("x"), QStringLiteral("org.example.x"), w.expand(path),
                             AutostartSource::userAgent, QStringLiteral("x"), true);
    const AutostartActionResult result = AutostartScanner::remove(item);
    QDir::setCurrent(oldCwd);
    // The override is cleared before the comparisons, which return early on failure.
    Platform::setToolPathForTesting(Platform::Tool::Launchctl, std::nullopt);

    QCOMPARE(result.ok, ok);
    // Checked with lstat, so a surviving link counts as staying.
    QVERIFY(lexists(w.absolute(mustStay)));
    QVERIFY(lexists(w.H + QStringLiteral("/.ssh/id_rsa")));
    QVERIFY(lexists(w.H + QStringLiteral("/Documents/report.txt")));
}

namespace {

// A shell that waits for a line, then replaces itself with sleep: the same
// pid and start time, another program.
struct ExecChild {
    QProcess process;
    // The child reads stdin before exec-ing sleep, so execNow decides when the program is
    // replaced.
    bool start(const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read x; exec /bin/sleep 30")});
        if (!process.waitForStarted(5000))
            return false;
        // The shell runs (its own program, not the test's fork of itself).
        const QString shell = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
        // Polls for up to a minute until /proc shows the child running the shell itself, since
        // until then it is still the forked test binary.
        return QTest::qWaitFor([&] { return exe() == shell; }, 60000);
    }
    // Reads /proc/<pid>/exe, so this works only where /proc exists, as on Linux.
    QString exe() const { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid())).canonicalFilePath(); }
    qint32 pid() const { return qint32(process.processId()); }
    // Takes the identity before releasing the shell, then waits until the same pid reports another
    // executable. Returns false if no identity was read or the change never came.
    bool execNow()
    {
        const auto before = Platform::processIdentity(pid());
        process.write("go\n");
        return before && QTest::qWaitFor([&] {
            const auto now = Platform::processIdentity(pid());
            return now && now->executable != before->executable;
        }, 60000);
    }
    // Requires the child to still be running as seen by QProcess, plus the AppTest::untouched
    // check on its pid.
    bool alive() const { return process.state() == QProcess::Running && AppTest::untouched(pid()); }
    // Kills a leftover sleep, so a failed test does not leave a child running for 30 seconds.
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
    // The child is looked up by pid in a scan taken while it still runs the shell, so the row is
    // listed against the old program.
    const MonitorScanResult listed = MonitorService::scan();
    std::optional<ProcessPortItem> row;
    for (const ProcessPortItem& item : listed.items) {
        if (item.pid == child.pid())
            row = item;
    }
    QVERIFY(row.has_value());
    QVERIFY(child.execNow());
    // After the exec, the listed row no longer matches the process, and terminate must refuse and
    // leave the child alive.
    QVERIFY(!MonitorService::terminate(*row));
    QVERIFY(child.alive());
}

void RemovalSafetyTest::appUsageRefusesAReplacedProcess()
{
    World w;
    const QString desktop = w.home.makeFileWithContent(
        QStringLiteral(".local/share/applications/sweepadv-probe.desktop"),
        "[Desktop Entry]\nType=Application\nName=Probe\nExec=/bin/sh\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the child at a desktop file the test created, so the app-usage scan has an entry to
    // match it against.
    env.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), desktop);
    ExecChild child;
    QVERIFY(child.start(env));

    std::optional<RunningAppItem> item;
    for (const RunningAppItem& it : AppUsageScanner::scan().items)
        if (it.pid == child.pid())
            item = it;
    QVERIFY(item.has_value());
    // The test expects the identifier to be the desktop file's name without its suffix.
    QCOMPARE(item->bundleIdentifier, std::optional<QString>(QStringLiteral("sweepadv-probe")));
    QVERIFY(child.execNow());
    // As in the monitor test, the stale item must not end the process that now runs sleep.
    QVERIFY(!AppUsageScanner::terminate(*item));
    QVERIFY(child.alive());
}

// Runs the test class with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(RemovalSafetyTest)
#include "tst_removal_safety.moc"
