// File systems mounted inside what the user removes: a tmpfs, and a bind
// mount of a home folder (same device as the folder it shows). Emptying
// the Trash must never delete through them, and no move may put a folder
// holding one into the Trash. The test runs in a private mount namespace
// of its own (root only); without one it skips.

#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/PrivacyService.h"
#include "engines/ResidualScanner.h"
#include "engines/TrashService.h"
#include "support/EmptyAsListed.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "app_test_support.h"
#include "support/FixtureHome.h"
#include "support/TrashByPath.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::lexists;
using TestFiles::writeFile;

bool g_isolated = false;

// Mounts made by one test, undone (lazily) before its fixture is removed.
class Mounts {
public:
    ~Mounts()
    {
        for (auto it = m_points.crbegin(); it != m_points.crend(); ++it)
            ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
    }
    bool tmpfs(const QString& at)
    {
        QDir().mkpath(at);
        if (::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, "size=1m") != 0)
            return false;
        m_points.append(at);
        return writeFile(at + QStringLiteral("/on-tmpfs.txt"), "mounted");
    }
    bool bind(const QString& from, const QString& at)
    {
        QDir().mkpath(at);
        if (::mount(QFile::encodeName(from).constData(), QFile::encodeName(at).constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            return false;
        m_points.append(at);
        return true;
    }

private:
    QStringList m_points;
};

// "tmpfs" or "bind" at `at`; for a bind mount the home's Documents folder
// is shown there. The file that must survive is returned.
QString mountKind(Mounts& mounts, const QString& kind, const QString& at, const QString& home)
{
    if (kind == QStringLiteral("tmpfs"))
        return mounts.tmpfs(at) ? at + QStringLiteral("/on-tmpfs.txt") : QString();
    return mounts.bind(home + QStringLiteral("/Documents"), at) ? home + QStringLiteral("/Documents/report.txt") : QString();
}

} // namespace

class TrashMountsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void emptyingNeverEntersAMount_data();
    void emptyingNeverEntersAMount();
    void deletingAnEntryNeverEntersAMount();
    void movesRefuseAFolderHoldingAMount_data();
    void movesRefuseAFolderHoldingAMount();
    void walksListNothingFromAnotherMount();
    void runningAppHoldingAMountIsNotQuit();
};

void TrashMountsTest::init()
{
    if (!g_isolated)
        QSKIP("no private mount namespace here (needs root)");
}

void TrashMountsTest::emptyingNeverEntersAMount_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("at"); // below the Trash folder
    QTest::newRow("tmpfs deep in an entry") << "tmpfs" << "old/deep/mnt";
    QTest::newRow("bind mount of a home folder deep in an entry") << "bind" << "old/deep/docs";
    QTest::newRow("an entry that is a mount point") << "bind" << "docs";
}

void TrashMountsTest::emptyingNeverEntersAMount()
{
    QFETCH(QString, kind);
    QFETCH(QString, at);
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFileWithContent(QStringLiteral("Documents/report.txt"), "keep me");
    QVERIFY(Platform::ensureTrashFolders());
    const QString trash = Platform::trashFilesPath();
    QVERIFY(writeFile(trash + QStringLiteral("/old/deep/a.txt"), "old"));
    QVERIFY(writeFile(trash + QStringLiteral("/plain.txt"), "plain"));
    QVERIFY(writeFile(Platform::trashInfoPath() + QStringLiteral("/plain.txt.trashinfo"), "[Trash Info]\n"));
    Mounts mounts;
    const QString survivor = mountKind(mounts, kind, trash + QStringLiteral("/") + at, home.path());
    QVERIFY(!survivor.isEmpty());

    const TrashService::EmptyResult r = EmptyAsListed::run();
    QVERIFY(lexists(survivor));
    QVERIFY(!lexists(trash + QStringLiteral("/plain.txt")));
    QVERIFY(!lexists(Platform::trashInfoPath() + QStringLiteral("/plain.txt.trashinfo")));
    QVERIFY(!lexists(trash + QStringLiteral("/old/deep/a.txt")));
    // Not a success: the entry holding the mount is reported.
    QVERIFY(!r.complete());
    QCOMPARE(r.failures.size(), 1);
    const QString entry = trash + QStringLiteral("/") + at.section(QLatin1Char('/'), 0, 0);
    QCOMPARE(r.failures.first().path, entry);
    QVERIFY(r.failures.first().error.value_or(QString()).contains(QStringLiteral("挂载")));
}

void TrashMountsTest::deletingAnEntryNeverEntersAMount()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFileWithContent(QStringLiteral("Documents/report.txt"), "keep me");
    QVERIFY(Platform::ensureTrashFolders());
    const QString trash = Platform::trashFilesPath();
    QVERIFY(writeFile(trash + QStringLiteral("/a/x.txt"), "x"));
    QVERIFY(writeFile(trash + QStringLiteral("/b/x.txt"), "x"));
    Mounts mounts;
    QVERIFY(mounts.bind(home.path() + QStringLiteral("/Documents"), trash + QStringLiteral("/a/docs")));
    QVERIFY(mounts.tmpfs(trash + QStringLiteral("/b/t")));
    QVERIFY(mounts.tmpfs(trash + QStringLiteral("/c")));

    const TrashService::DeleteResult r = TrashService::deleteSelected(
        {trash + QStringLiteral("/a"), trash + QStringLiteral("/b"), trash + QStringLiteral("/c")});
    QCOMPARE(r.results.size(), 3);
    for (const ReportItem& line : r.results) {
        QVERIFY(!line.ok);
        QVERIFY(line.error.value_or(QString()).contains(QStringLiteral("挂载")));
    }
    // What stays is back under its own name, nothing under another.
    QCOMPARE(QDir(trash).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QVERIFY(lexists(trash + QStringLiteral("/c/on-tmpfs.txt")));
    QCOMPARE(r.freed, 0);
    QVERIFY(r.removed.isEmpty());
    QVERIFY(lexists(home.path() + QStringLiteral("/Documents/report.txt")));
    QVERIFY(lexists(trash + QStringLiteral("/b/t/on-tmpfs.txt")));
    // What lay beside the mounts on the Trash's own disk is gone.
    QVERIFY(!lexists(trash + QStringLiteral("/a/x.txt")));
    QVERIFY(!lexists(trash + QStringLiteral("/b/x.txt")));
}

void TrashMountsTest::movesRefuseAFolderHoldingAMount_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"tmpfs", "bind"}) {
        for (const char* engine : {"installer", "folder", "downloads", "cache", "residual", "apps", "privacy", "platform"})
            QTest::addRow("%s: %s", engine, kind) << QString::fromLatin1(engine) << QString::fromLatin1(kind);
    }
}

void TrashMountsTest::movesRefuseAFolderHoldingAMount()
{
    QFETCH(QString, engine);
    QFETCH(QString, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    home.makeFileWithContent(QStringLiteral("Documents/report.txt"), "keep me");
    Platform::setSystemRootForTesting(h + QStringLiteral("/sys"));

    QString item;
    if (engine == QStringLiteral("installer") || engine == QStringLiteral("folder") || engine == QStringLiteral("platform"))
        item = h + QStringLiteral("/Projects/Tool.app");
    else if (engine == QStringLiteral("downloads"))
        item = DownloadScanner::downloadsRoot() + QStringLiteral("/unpacked");
    else if (engine == QStringLiteral("cache"))
        item = CacheScanner::cachesRoot() + QStringLiteral("/org.example.cache");
    else if (engine == QStringLiteral("residual"))
        item = ResidualScanner::supportRoot() + QStringLiteral("/org.example.Gone");
    else if (engine == QStringLiteral("apps"))
        item = h + QStringLiteral("/Applications/Tool.app");
    else if (engine == QStringLiteral("privacy"))
        item = h + QStringLiteral("/.ollama");
    QVERIFY(writeFile(item + QStringLiteral("/own.txt"), "own"));
    Mounts mounts;
    const QString survivor = mountKind(mounts, kind, item + QStringLiteral("/sub/m"), h);
    QVERIFY(!survivor.isEmpty());

    bool ok = true;
    QString error;
    const auto take = [&](const BatchMoveResult& r) {
        ok = r.results.first().ok;
        error = r.results.first().error.value_or(QString());
    };
    if (engine == QStringLiteral("installer"))
        take(InstallerScanner::moveToTrash({item}));
    else if (engine == QStringLiteral("folder"))
        take(LargeFolderScanner::moveToTrash({item}));
    else if (engine == QStringLiteral("downloads"))
        take(DownloadScanner::moveToTrash({item}));
    else if (engine == QStringLiteral("cache"))
        take(CacheScanner::moveToTrash({item}));
    else if (engine == QStringLiteral("residual"))
        take(ResidualScanner::moveToTrash({item}));
    else if (engine == QStringLiteral("apps"))
        take(InstalledAppScanner::moveToTrash({item}));
    else if (engine == QStringLiteral("privacy")) {
        const PrivacyService::MoveResult r = PrivacyService::moveToTrash({item});
        ok = r.ok == 1;
        error = r.failures.isEmpty() ? QString() : r.failures.first().reason;
    } else {
        const TrashByPath::Moved r = TrashByPath::moveToTrash(item);
        ok = r.ok;
        error = r.error;
    }
    Platform::setSystemRootForTesting(std::nullopt);

    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("其中挂载了其他磁盘或分区，不能移入回收站：") + item);
    QVERIFY(lexists(item + QStringLiteral("/own.txt")));
    QVERIFY(lexists(survivor));
    QVERIFY(TrashService::scan().items.isEmpty());
}

// The move would refuse an application holding a mount: it is not quit
// first either, so the user is not left with a closed application that
// is still installed.
void TrashMountsTest::runningAppHoldingAMountIsNotQuit()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString item = home.path() + QStringLiteral("/Applications/Tool.app");
    const QString exe = item + QStringLiteral("/Contents/MacOS/app");
    QVERIFY(AppTest::copySleep(exe));
    AppTest::Child running;
    QVERIFY(running.start(exe, {QStringLiteral("60")}));
    Mounts mounts;
    QVERIFY(mounts.tmpfs(item + QStringLiteral("/Contents/Resources/m")));

    const BatchMoveResult r = InstalledAppScanner::moveToTrash({item});
    QCOMPARE(r.results.size(), 1);
    QVERIFY(!r.results.first().ok);
    QCOMPARE(r.results.first().error.value_or(QString()), QStringLiteral("其中挂载了其他磁盘或分区，不能移入回收站：") + item);
    // Still running: the wait for its end runs out.
    QVERIFY(!running.waitEnded(200));
    QVERIFY(lexists(exe));
}

void TrashMountsTest::walksListNothingFromAnotherMount()
{
    // Files seen only through a mount cannot go to the home Trash (nor be
    // told apart from their other path): the home walks do not offer them.
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    home.makeSparseFile(QStringLiteral("Movies/own.mov"), 2 * 1048576);
    home.makeFile(QStringLiteral("Movies/own.dmg"), 10);
    QTemporaryDir outside(FixtureHome::realHome() + QStringLiteral("/.sweep-outside-XXXXXX"));
    QVERIFY(outside.isValid());
    QVERIFY(writeFile(outside.path() + QStringLiteral("/elsewhere.dmg"), "x"));
    QVERIFY(::truncate(QFile::encodeName(outside.path() + QStringLiteral("/elsewhere.dmg")).constData(), 10) == 0);
    QVERIFY(writeFile(outside.path() + QStringLiteral("/elsewhere.mov"), "x"));
    QVERIFY(::truncate(QFile::encodeName(outside.path() + QStringLiteral("/elsewhere.mov")).constData(), 2 * 1048576) == 0);
    Mounts mounts;
    QVERIFY(mounts.bind(outside.path(), h + QStringLiteral("/Videos/bound")));
    QVERIFY(mounts.tmpfs(h + QStringLiteral("/stick")));
    QVERIFY(writeFile(h + QStringLiteral("/stick/setup.dmg"), "x"));
    QVERIFY(::truncate(QFile::encodeName(h + QStringLiteral("/stick/on-tmpfs.txt")).constData(), 2 * 1048576) == 0);
    QVERIFY(lexists(h + QStringLiteral("/Videos/bound/elsewhere.mov")));

    QStringList large, installers;
    for (const LargeFile& item : LargeFileScanner::scan(1).items)
        large.append(item.path);
    for (const InstallerFile& item : InstallerScanner::scan(100).items)
        installers.append(item.path);
    QCOMPARE(large, QStringList{h + QStringLiteral("/Movies/own.mov")});
    // A large file elsewhere on the home's own disk, bound into it: only
    // its own place would do, and that is outside home.
    QCOMPARE(installers, QStringList{h + QStringLiteral("/Movies/own.dmg")});
}

int main(int argc, char** argv)
{
    // Before any thread exists: every thread of the test shares the
    // namespace, and nothing mounted here is seen outside it.
    g_isolated = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication app(argc, argv);
    TrashMountsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trash_mounts.moc"
