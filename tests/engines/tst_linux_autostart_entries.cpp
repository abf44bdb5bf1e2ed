// Autostart entries of a freedesktop home as the privacy check and the
// autostart engine read and act on them: what a scan offers its move
// accepts (links that lead nowhere included), no launchd folder is read,
// a value ends at a NUL byte, an entry with a name near the file-name
// limit can be disabled, and a pipe or an oversized file in place of an
// entry is not read. Disabling acts only on the entry the scan listed,
// keeps it as private as it was, and a file without a "[Desktop Entry]"
// group is no entry at all. A FIFO or a device in place of a systemd unit
// neither hangs the scan nor fills the memory.

#include "engines/AutostartScanner.h"
#include "engines/PrivacyService.h"
#include "platform/DesktopEntries.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/ScopedEnv.h"
#include "tst_sweep_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool existsNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0);
}

// Saves content at path the way editors do: a new file renamed over it.
void saveAnew(const QString& path, const QByteArray& content)
{
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QCOMPARE(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()), 0);
}

const AutostartItem* itemAt(const AutostartScanResult& r, const QString& path)
{
    return SweepTest::itemAtPath(r, path);
}

} // namespace

class TestLinuxAutostartEntries : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureHome> home;
    std::optional<SweepTest::Sandbox> sandbox;
    QString path(const QString& relative) const { return home->filePath(relative); }
    QString autostart(const QString& name) const { return path(QStringLiteral(".config/autostart/") + name); }

    // One entry of ~/.config/autostart named NAME of the given kind: a
    // file, a link to a file, a dangling link, a link to itself, or a pair
    // of links that lead to each other.
    void makeEntry(const QString& kind, const QString& name)
    {
        const QString rel = QStringLiteral(".config/autostart/") + name;
        const QByteArray content = "[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/bin/agent\n";
        if (kind == QLatin1String("file")) {
            home->makeFileWithContent(rel, content);
        } else if (kind == QLatin1String("link")) {
            home->makeFileWithContent(QStringLiteral("apps/agent.desktop"), content);
            home->makeSymlink(path(QStringLiteral("apps/agent.desktop")), rel);
        } else if (kind == QLatin1String("dangling")) {
            home->makeSymlink(path(QStringLiteral("apps/gone.desktop")), rel);
        } else if (kind == QLatin1String("self loop")) {
            home->makeSymlink(autostart(name), rel);
        } else if (kind == QLatin1String("pair loop")) {
            home->makeSymlink(autostart(QStringLiteral("other.lnk")), rel);
            home->makeSymlink(autostart(name), QStringLiteral(".config/autostart/other.lnk"));
        }
    }

private slots:
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        sandbox.emplace(*home, SweepTest::Sandbox::OwnTmp, SweepTest::Sandbox::Native);
        // No real systemctl is ever asked.
        const auto systemctl = SweepTest::writeFakeTool(path(QStringLiteral("tools")), QStringLiteral("systemctl"), "");
        Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    }
    void cleanup()
    {
        sandbox.reset();
        home.reset();
    }

    void privacyOffersOnlyWhatItMoves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("offered");
        QTest::newRow("file") << QStringLiteral("file") << true;
        QTest::newRow("link to a file") << QStringLiteral("link") << true;
        QTest::newRow("dangling link") << QStringLiteral("dangling") << false;
        QTest::newRow("link to itself") << QStringLiteral("self loop") << false;
        QTest::newRow("links to each other") << QStringLiteral("pair loop") << false;
    }

    // Every cleanable autostart finding is moved when the user ticks it;
    // an entry that leads nowhere is not offered at all.
    void privacyOffersOnlyWhatItMoves()
    {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        makeEntry(kind, QStringLiteral("agent.desktop"));
        const QString entry = autostart(QStringLiteral("agent.desktop"));

        QStringList cleanable;
        for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
            if (item.category == QLatin1String("autostart") && item.cleanable)
                cleanable << item.path;
        }
        QCOMPARE(cleanable, offered ? QStringList{entry} : QStringList{});
        if (!offered)
            return;

        const PrivacyService::MoveResult moved = PrivacyService::moveToTrash(cleanable);
        QCOMPARE(moved.fail, 0);
        QCOMPARE(moved.ok, 1);
        QVERIFY(!existsNoFollow(entry));
        QVERIFY(existsNoFollow(Platform::trashFilesPath() + QStringLiteral("/agent.desktop")));
        // A link is moved as the link: what it leads to stays.
        if (kind == QLatin1String("link"))
            QVERIFY(QFileInfo::exists(path(QStringLiteral("apps/agent.desktop"))));
    }

    void privacyFindsWhatStartsHere_data()
    {
        // The entry's file name, its main-group lines after Exec, the
        // user's rc file ~/.config/testrc ("" for none), and whether it is
        // a finding. The desktop is GNOME, or the one the entry names with
        // X-Test-Desktop=NAME.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QByteArray>("rc");
        QTest::addColumn<bool>("finding");
        const QString agent = QStringLiteral("agent.desktop");
        QTest::newRow("for every desktop") << agent << QByteArray() << QByteArray() << true;
        QTest::newRow("only on GNOME") << agent << QByteArray("OnlyShowIn=GNOME;\n") << QByteArray() << true;
        QTest::newRow("only on KDE") << agent << QByteArray("OnlyShowIn=KDE;\n") << QByteArray() << false;
        QTest::newRow("not on GNOME") << agent << QByteArray("NotShowIn=GNOME;\n") << QByteArray() << false;
        QTest::newRow("its TryExec missing") << agent << QByteArray("TryExec=/nonexistent/agent\n") << QByteArray()
                                             << false;
        QTest::newRow("its TryExec there") << agent << QByteArray("TryExec=/bin/sh\n") << QByteArray() << true;
        // The KDE condition is Plasma's alone: GNOME starts the entry.
        QTest::newRow("a KDE condition that fails, on GNOME")
            << agent << QByteArray("X-KDE-autostart-condition=testrc:General:Start:false\n") << QByteArray() << true;
        QTest::newRow("a KDE condition that fails, on KDE")
            << agent << QByteArray("X-KDE-autostart-condition=testrc:General:Start:false\nX-Test-Desktop=KDE\n")
            << QByteArray() << false;
        QTest::newRow("a KDE condition that holds, on KDE")
            << agent << QByteArray("X-KDE-autostart-condition=testrc:General:Start:false\nX-Test-Desktop=KDE\n")
            << QByteArray("[General]\nStart=true\n") << true;
        QTest::newRow("turned off as GLib reads 0")
            << agent << QByteArray("X-GNOME-Autostart-enabled=0\n") << QByteArray() << false;
        QTest::newRow("turned on as GLib reads 1")
            << agent << QByteArray("X-GNOME-Autostart-enabled=1\n") << QByteArray() << true;
        QTest::newRow("a GSettings condition")
            << agent << QByteArray("AutostartCondition=GSettings org.example start\n") << QByteArray() << true;
        // GNOME's key is read by gnome-session alone: Plasma's systemd
        // generator, xfce4-session, lxqt-session and sway's starters start
        // the entry, and the list shows it on there.
        for (const char* d : {"KDE", "XFCE", "LXQt", "sway"}) {
            QTest::addRow("turned off by GNOME's key, on %s", d)
                << agent << QByteArray("X-GNOME-Autostart-enabled=false\nX-Test-Desktop=") + d + '\n' << QByteArray()
                << true;
        }
        QTest::newRow("turned off by GNOME's key, on Cinnamon")
            << agent << QByteArray("X-GNOME-Autostart-enabled=false\nX-Test-Desktop=X-Cinnamon\n") << QByteArray()
            << false;
        // xfce4-session starts an entry for another desktop when the
        // override is set; no other session reads it.
        QTest::newRow("for KDE, overridden, on XFCE")
            << agent << QByteArray("OnlyShowIn=KDE;\nX-XFCE-Autostart-Override=true\nX-Test-Desktop=XFCE\n")
            << QByteArray() << true;
        QTest::newRow("for KDE, overridden, on GNOME")
            << agent << QByteArray("OnlyShowIn=KDE;\nX-XFCE-Autostart-Override=true\n") << QByteArray() << false;
        QTest::newRow("for KDE, on XFCE")
            << agent << QByteArray("OnlyShowIn=KDE;\nX-Test-Desktop=XFCE\n") << QByteArray() << false;
        QTest::newRow("dot-named") << QStringLiteral(".agent.desktop") << QByteArray() << QByteArray() << true;
        QTest::newRow("dot-named, hidden") << QStringLiteral(".agent.desktop") << QByteArray("Hidden=true\n")
                                           << QByteArray() << false;
        QTest::newRow("not a desktop entry's name") << QStringLiteral("agent.desktop.bak") << QByteArray()
                                                    << QByteArray() << false;
    }

    // A user's autostart entry is a resident program exactly where it
    // would start in this session; only a finding is moved.
    void privacyFindsWhatStartsHere()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, extra);
        QFETCH(QByteArray, rc);
        QFETCH(bool, finding);
        QByteArray named = "GNOME";
        if (const qsizetype at = extra.indexOf("X-Test-Desktop="); at >= 0)
            named = extra.mid(at + 15, extra.indexOf('\n', at) - at - 15);
        const ScopedEnv desktop("XDG_CURRENT_DESKTOP", named);
        const QString entry = home->makeFileWithContent(
            QStringLiteral(".config/autostart/") + name,
            "[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/bin/agent\n" + extra);
        if (!rc.isEmpty())
            home->makeFileWithContent(QStringLiteral(".config/testrc"), rc);
        QStringList found;
        for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
            if (item.category == QLatin1String("autostart") && item.level == RiskLevel::medium) {
                found << item.path;
                QCOMPARE(item.detail, QStringLiteral("开机自启常驻程序：") + name);
            }
        }
        QCOMPARE(found, finding ? QStringList{entry} : QStringList{});
        // The autostart list gives the same answer for an entry it lists.
        if (name.endsWith(QLatin1String(".desktop"))) {
            const AutostartScanResult listing = AutostartScanner::scan();
            const AutostartItem* listed = itemAt(listing, entry);
            QVERIFY(listed);
            QCOMPARE(listed->isEnabled, finding);
        }
        const PrivacyService::MoveResult moved = PrivacyService::moveToTrash({entry});
        QCOMPARE(moved.ok, finding ? 1 : 0);
        QCOMPARE(existsNoFollow(entry), !finding);
    }

    void autostartRemovesWhatItLists_data() { privacyOffersOnlyWhatItMoves_data(); }

    // The autostart engine lists every entry of the user's folder, one that
    // leads nowhere included (as off), and its removal moves exactly that
    // entry.
    void autostartRemovesWhatItLists()
    {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        makeEntry(kind, QStringLiteral("agent.desktop"));
        const QString entry = autostart(QStringLiteral("agent.desktop"));

        const AutostartScanResult r = AutostartScanner::scan();
        const AutostartItem* listed = nullptr;
        for (const AutostartItem& item : r.items) {
            if (item.path == entry)
                listed = &item;
        }
        QVERIFY(listed);
        QVERIFY(listed->isOperable());
        // Listed as on only when it leads to an entry that can start.
        QCOMPARE(listed->isEnabled, offered);
        const AutostartActionResult removed = AutostartScanner::remove(*listed);
        QVERIFY2(removed.ok, qPrintable(removed.message));
        QVERIFY(!existsNoFollow(entry));
        QVERIFY(existsNoFollow(Platform::trashFilesPath() + QStringLiteral("/agent.desktop")));
        if (kind == QLatin1String("link"))
            QVERIFY(QFileInfo::exists(path(QStringLiteral("apps/agent.desktop"))));
    }

    // The launchd folders are macOS places: on a freedesktop desktop the
    // privacy check reads neither the user's nor the system's.
    void privacyReadsNoLaunchdFolders()
    {
        home->makeFile(QStringLiteral("Library/LaunchAgents/com.example.agent.plist"), 1);
        home->makeFile(QStringLiteral("sysroot/Library/LaunchAgents/com.example.system.plist"), 1);
        home->makeFile(QStringLiteral("sysroot/Library/LaunchAgents/com.example.other.plist"), 1);
        makeEntry(QStringLiteral("file"), QStringLiteral("agent.desktop"));

        QStringList autostartPaths;
        for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
            QVERIFY2(!item.path.contains(QLatin1String("Library")), qPrintable(item.path));
            if (item.category == QLatin1String("autostart"))
                autostartPaths << item.path;
        }
        QCOMPARE(autostartPaths, QStringList{autostart(QStringLiteral("agent.desktop"))});
        // Nor is the user's launch agent moved when asked for.
        const QString agent = path(QStringLiteral("Library/LaunchAgents/com.example.agent.plist"));
        const PrivacyService::MoveResult moved = PrivacyService::moveToTrash({agent});
        QCOMPARE(moved.ok, 0);
        QVERIFY(QFileInfo::exists(agent));
    }

    void valueEndsAtNul_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("name") << QByteArrayLiteral("Name=Sync\0Evil\nExec=/usr/bin/sync\n")
                              << QStringLiteral("Sync") << QStringLiteral("/usr/bin/sync") << true;
        QTest::newRow("command") << QByteArrayLiteral("Name=Sync\nExec=/usr/bin/sync\0 --all /home\n")
                                 << QStringLiteral("Sync") << QStringLiteral("/usr/bin/sync") << true;
        QTest::newRow("hidden") << QByteArrayLiteral("Name=Sync\nExec=/usr/bin/sync\nHidden=true\0false\n")
                                << QStringLiteral("Sync") << QStringLiteral("/usr/bin/sync") << false;
        QTest::newRow("localized name, then key") << QByteArrayLiteral("Name[zh_CN]=同步\0x\nName=Sync\nExec=a\0\nb\n")
                                                  << QStringLiteral("同步") << QStringLiteral("a") << true;
    }

    // A value of a .desktop entry ends at its first NUL byte, in what the
    // reader returns and in what the autostart list shows.
    void valueEndsAtNul()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        QFETCH(bool, enabled);
        const QString entry =
            home->makeFileWithContent(QStringLiteral(".config/autostart/sync.desktop"),
                                      QByteArray("[Desktop Entry]\nType=Application\n") + lines);
        QVERIFY(readAll(entry).contains('\0'));

        const auto values = Platform::DesktopEntries::readMainGroup(entry);
        QVERIFY(values);
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            QVERIFY(!it.key().contains(QChar(u'\0')));
            QVERIFY2(!it.value().contains(QChar(u'\0')), qPrintable(it.key()));
        }

        const AutostartScanResult r = AutostartScanner::scan();
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(r.items.first().name, name);
        QCOMPARE(r.items.first().detail, detail);
        QCOMPARE(r.items.first().isEnabled, enabled);
    }

    void disableNameNearTheLimit_data()
    {
        QTest::addColumn<QString>("name");
        // Lengths in bytes; a file name may have 255.
        QTest::newRow("230 bytes") << QString(222, QLatin1Char('a')) + QStringLiteral(".desktop");
        QTest::newRow("240 bytes") << QString(232, QLatin1Char('b')) + QStringLiteral(".desktop");
        QTest::newRow("255 bytes") << QString(247, QLatin1Char('c')) + QStringLiteral(".desktop");
        // 82 three-byte characters and ".desktop": 254 bytes.
        QTest::newRow("254 bytes, Chinese") << QString(82, QChar(u'启')) + QStringLiteral(".desktop");
        // The desktop starts a dot-named entry too: it is listed, and can
        // be disabled.
        QTest::newRow("dot-named") << QStringLiteral(".agent.desktop");
    }

    // Disabling writes Hidden=true through a temporary file of its own
    // beside the entry, whose name does not grow with the entry's.
    void disableNameNearTheLimit()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        makeEntry(QStringLiteral("file"), name);
        const QString entry = autostart(name);
        QVERIFY(QFileInfo::exists(entry));

        const AutostartScanResult r = AutostartScanner::scan();
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(r.items.first().path, entry);
        const AutostartActionResult disabled = AutostartScanner::disable(r.items.first());
        QVERIFY2(disabled.ok, qPrintable(disabled.message));
        QVERIFY(readAll(entry).contains("\nHidden=true\n"));
        QVERIFY(readAll(entry).contains("Exec=/usr/bin/agent\n"));
        // Nothing else is left in the folder.
        QCOMPARE(QDir(path(QStringLiteral(".config/autostart"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                             | QDir::NoDotAndDotDot),
                 QStringList{name});
        QVERIFY(!AutostartScanner::scan().items.first().isEnabled);
    }

    void disableRefusesWhatWasNotListed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("entry saved anew") << QStringLiteral("saved anew");
        QTest::newRow("entry grown in place") << QStringLiteral("grown");
        QTest::newRow("folder replaced") << QStringLiteral("folder");
    }

    // An entry (or its folder) that changed after the scan is not the one
    // the user saw: disabling it is refused and it stays as it is.
    void disableRefusesWhatWasNotListed()
    {
        QFETCH(QString, change);
        const QString entry =
            home->makeFileWithContent(QStringLiteral(".config/autostart/a.desktop"),
                                      "[Desktop Entry]\nType=Application\nName=Listed A\nExec=/usr/bin/a\n");
        const AutostartScanResult r = AutostartScanner::scan();
        const AutostartItem* listed = itemAt(r, entry);
        QVERIFY(listed);
        QVERIFY(listed->isOperable());

        const QByteArray unseen = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other --all\n";
        if (change == QLatin1String("saved anew")) {
            saveAnew(entry, unseen);
        } else if (change == QLatin1String("grown")) {
            QFile f(entry);
            QVERIFY(f.open(QIODevice::Append));
            f.write("X-Extra=1\n");
        } else {
            const QString folder = path(QStringLiteral(".config/autostart"));
            QVERIFY(QDir().rename(folder, path(QStringLiteral(".config/autostart-old"))));
            home->makeFileWithContent(QStringLiteral(".config/autostart/a.desktop"), unseen);
        }
        const QByteArray before = readAll(entry);

        const AutostartActionResult disabled = AutostartScanner::disable(*listed);
        QVERIFY2(!disabled.ok, qPrintable(disabled.message));
        QVERIFY2(disabled.message.startsWith(QStringLiteral("禁用 Listed A 失败：")), qPrintable(disabled.message));
        QCOMPARE(readAll(entry), before);
        QCOMPARE(QDir(path(QStringLiteral(".config/autostart"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                             | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a.desktop")});
    }

    void disableKeepsTheEntryPrivate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("private file") << QStringLiteral("file") << 0600 << 0600;
        QTest::newRow("group-readable file") << QStringLiteral("file") << 0640 << 0640;
        QTest::newRow("ordinary file") << QStringLiteral("file") << 0644 << 0644;
        // What a link leads to may lie where nobody else can look.
        QTest::newRow("link to an entry in a private folder") << QStringLiteral("link") << 0644 << 0600;
        QTest::newRow("link to a private entry") << QStringLiteral("link") << 0600 << 0600;
    }

    // Disabling never makes the entry readable by more users than before.
    void disableKeepsTheEntryPrivate()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(int, expectedMode);
        const QByteArray content = "[Desktop Entry]\nType=Application\nName=Sync\nExec=/usr/bin/sync --token=s3cr3t\n";
        const QString entry = autostart(QStringLiteral("sync.desktop"));
        if (kind == QLatin1String("file")) {
            home->makeFileWithContent(QStringLiteral(".config/autostart/sync.desktop"), content);
            QCOMPARE(::chmod(QFile::encodeName(entry).constData(), mode_t(mode)), 0);
        } else {
            const QString target = home->makeFileWithContent(QStringLiteral("private/sync.desktop"), content);
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
            QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("private"))).constData(), 0700), 0);
            home->makeSymlink(target, QStringLiteral(".config/autostart/sync.desktop"));
        }
        const AutostartScanResult r = AutostartScanner::scan();
        const AutostartItem* listed = itemAt(r, entry);
        QVERIFY(listed);
        const AutostartActionResult disabled = AutostartScanner::disable(*listed);
        QVERIFY2(disabled.ok, qPrintable(disabled.message));
        QVERIFY(readAll(entry).contains("\nHidden=true\n"));
        QVERIFY(readAll(entry).contains("--token=s3cr3t"));
        QCOMPARE(int(modeOf(entry)), expectedMode);
        if (kind == QLatin1String("link"))
            QCOMPARE(readAll(path(QStringLiteral("private/sync.desktop"))), content);
    }

    // An entry that is a link, listed while it led to a real entry, now
    // leads to a FIFO whose writer waits for a reader: disabling it never
    // opens the FIFO, so the writer (a program of the user's) is neither
    // let through nor ended by SIGPIPE once the reader goes.
    void disableNeverOpensAFifoBehindALink()
    {
        const QByteArray content = "[Desktop Entry]\nType=Application\nName=Sync\nExec=/usr/bin/sync\n";
        const QString target = home->makeFileWithContent(QStringLiteral("dotfiles/sync.desktop"), content);
        const QString entry = autostart(QStringLiteral("sync.desktop"));
        home->makeSymlink(target, QStringLiteral(".config/autostart/sync.desktop"));
        const AutostartScanResult r = AutostartScanner::scan();
        const AutostartItem* listed = itemAt(r, entry);
        QVERIFY(listed);

        QVERIFY(QFile::remove(target));
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        QProcess writer;
        writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 3>\"$0\"; echo hello >&3"), target});
        QVERIFY(writer.waitForStarted());
        QTest::qWait(100); // the writer waits in its open

        const AutostartActionResult disabled = AutostartScanner::disable(*listed);
        QVERIFY(!disabled.ok);
        QVERIFY2(!writer.waitForFinished(300), "the FIFO was opened: its writer was let through");
        QVERIFY(QFileInfo(entry).isSymLink());

        // Let the writer go.
        const int reader = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        QVERIFY(writer.waitForFinished(5000));
        ::close(reader);
    }

    void fileWithoutMainGroupIsNoEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a private key") << QStringLiteral("key link");
        QTest::newRow("plain file") << QStringLiteral("plain");
    }

    // A file without a "[Desktop Entry]" group is not listed, and a
    // disable asked for it anyway writes nothing: the private key a link
    // leads to never lands in a file of the autostart folder.
    void fileWithoutMainGroupIsNoEntry()
    {
        QFETCH(QString, kind);
        const QByteArray key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"
                               "-----END OPENSSH PRIVATE KEY-----\n";
        const QString entry = autostart(QStringLiteral("c.desktop"));
        if (kind == QLatin1String("key link")) {
            const QString idTest = home->makeFileWithContent(QStringLiteral(".ssh/id_test"), key);
            QCOMPARE(::chmod(QFile::encodeName(idTest).constData(), 0600), 0);
            home->makeSymlink(idTest, QStringLiteral(".config/autostart/c.desktop"));
        } else {
            home->makeFileWithContent(QStringLiteral(".config/autostart/c.desktop"), key);
        }
        makeEntry(QStringLiteral("file"), QStringLiteral("agent.desktop"));
        const mode_t modeBefore = modeOf(entry);

        const AutostartScanResult r = AutostartScanner::scan();
        QVERIFY(!itemAt(r, entry));
        QVERIFY(itemAt(r, autostart(QStringLiteral("agent.desktop"))));

        const AutostartItem asked(QStringLiteral("c"), QStringLiteral("c"), entry, AutostartSource::userAgent,
                                  QString(), true);
        const AutostartActionResult disabled = AutostartScanner::disable(asked);
        QVERIFY(!disabled.ok);
        QCOMPARE(modeOf(entry), modeBefore);
        QCOMPARE(readAll(entry), key);
        QCOMPARE(QDir(path(QStringLiteral(".config/autostart"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                             | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("agent.desktop"), QStringLiteral("c.desktop")}));
        if (kind == QLatin1String("key link"))
            QVERIFY(QFileInfo(entry).isSymLink());
    }

    void unitThatIsNoFileIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("link to /dev/urandom") << QStringLiteral("/dev/urandom");
    }

    // The scan runs in a child under an address-space limit and a time
    // limit, so that a reader that waits for a writer or reads a device to
    // its (missing) end fails the test instead of hanging or swamping it.
    void unitThatIsNoFileIsNotRead()
    {
        QFETCH(QString, kind);
        const QString wants = home->makeDir(QStringLiteral(".config/systemd/user/default.target.wants"));
        const QString unit = wants + QStringLiteral("/evil.service");
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(unit).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(kind, unit));
        home->makeFileWithContent(QStringLiteral(".config/systemd/user/good.service"),
                                  "[Service]\nExecStart=/usr/bin/good\n");
        home->makeSymlink(path(QStringLiteral(".config/systemd/user/good.service")),
                          QStringLiteral(".config/systemd/user/default.target.wants/good.service"));

        const LimitedChild::Outcome outcome = LimitedChild::run(
            [] {
                QStringList lines;
                for (const AutostartItem& item : AutostartScanner::scan().items)
                    lines << item.name + QLatin1Char('|') + item.detail;
                return lines.join(QLatin1Char('\n')).toUtf8();
            },
            qint64(512) * 1024 * 1024, 20000);
        QVERIFY2(!outcome.timedOut, "the scan hung");
        QVERIFY2(outcome.exited, qPrintable(QString::number(outcome.status)));
        const QStringList lines = QString::fromUtf8(outcome.output).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("evil.service|systemd 单元")), outcome.output.constData());
        QVERIFY2(lines.contains(QStringLiteral("good.service|/usr/bin/good")), outcome.output.constData());
    }

    void pipeOrHugeEntryIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("link to a pipe") << QStringLiteral("link to a pipe");
        QTest::newRow("huge file") << QStringLiteral("huge file");
    }
    // Nobody writes to the pipe: a reader that opened it blocking, or read
    // it at all, would wait forever. The huge file is never taken whole.
    void pipeOrHugeEntryIsNotRead()
    {
        QFETCH(QString, kind);
        const QString entry = autostart(QStringLiteral("agent.desktop"));
        QVERIFY(QDir().mkpath(path(QStringLiteral(".config/autostart"))));
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        } else if (kind == QLatin1String("link to a pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
            home->makeSymlink(path(QStringLiteral("pipe")), QStringLiteral(".config/autostart/agent.desktop"));
        } else {
            QByteArray content = "[Desktop Entry]\nType=Application\nName=Huge\nExec=/usr/bin/agent\n";
            content.append(QByteArray(8 * 1024 * 1024, '#'));
            home->makeFileWithContent(QStringLiteral(".config/autostart/agent.desktop"), content);
        }

        QElapsedTimer timer;
        timer.start();
        QVERIFY(!Platform::DesktopEntries::readMainGroup(entry).has_value());
        const AutostartScanResult r = AutostartScanner::scan();
        for (const AutostartItem& item : r.items)
            QVERIFY(item.name != QLatin1String("Huge"));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestLinuxAutostartEntries)
#include "tst_linux_autostart_entries.moc"
