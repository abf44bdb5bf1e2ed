// The privacy check on fixture homes: the catalogue, its order, the
// permission findings, the autostart entries of a freedesktop desktop
// (only those that start at login), and the move into a Trash folder that
// already holds entries of the same names.

#include "engines/AutostartScanner.h"
#include "engines/PrivacyService.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "platform/Trash.h"

#include "support/FixtureHome.h"
#include "support/ScopedEnv.h"
#include "tst_sweep_support.h"
#include "platform/PlaceTexts.h"

#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

// Runs the privacy scan and its move to the Trash against a throwaway home. Before each test, init
// builds the home and then a sandbox over it, and cleanup tears them down in the reverse order.
// Each test lays out files and folders and sets modes, then calls PrivacyService::scan or
// PrivacyService::moveToTrash and compares the findings, the texts, the counts or the Trash
// contents. The autostart test also asks AutostartScanner whether an entry is enabled, so the two
// engines are checked against each other.
class TestPrivacy : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureHome> home;
    // Held in an optional so a test can rebuild it with other options; init fills it only after
    // the home is known to be valid.
    std::optional<SweepTest::Sandbox> sandbox;
    // Builds a path directly inside the Trash's files folder.
    QString trash(const QString& name) const { return Platform::trashFilesPath() + QLatin1Char('/') + name; }
    // Fails the test when chmod does not return 0, so a mode the expected findings rely on cannot
    // go unset without notice.
    static void setMode(const QString& path, mode_t mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0); }

private slots:
    void init()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        sandbox.emplace(*home);
    }
    void cleanup()
    {
        // The sandbox is built from the home, so it is dropped before the home.
        sandbox.reset();
        home.reset();
    }

    void emptyHomeHasNoFindings()
    {
        // An empty user LaunchAgents folder, and a system one holding only a .txt file, must both
        // give no finding.
        home->makeDir(QStringLiteral("Library/LaunchAgents"));
        home->makeFile(QStringLiteral("sysroot/Library/LaunchAgents/readme.txt"), 1);
        QVERIFY(PrivacyService::scan().items.isEmpty());
    }

    void catalogueInLevelOrder()
    {
        // One file under .ollama/models gives two findings, one for .ollama and one for
        // .ollama/models.
        home->makeFile(QStringLiteral(".ollama/models/blob"), 1);
        home->makeDir(QStringLiteral(".cache/huggingface"));
        home->makeDir(QStringLiteral(".config/ollama"));
        home->makeFile(QStringLiteral(".ssh/id_ed25519"), 1);
        home->makeFile(QStringLiteral(".ssh/known_hosts"), 1);
        home->makeFile(QStringLiteral(".aws/config"), 1);
        home->makeFile(QStringLiteral(".env"), 1);
        home->makeFile(QStringLiteral(".chatgpt/x"), 1);
        home->makeFile(QStringLiteral("Library/LaunchAgents/b.plist"), 1);
        home->makeFile(QStringLiteral("Library/LaunchAgents/a.plist"), 1);
        // Per the expected list, neither notes.txt nor UPPER.PLIST becomes a finding; only a.plist
        // and b.plist do.
        home->makeFile(QStringLiteral("Library/LaunchAgents/notes.txt"), 1);
        home->makeFile(QStringLiteral("Library/LaunchAgents/UPPER.PLIST"), 1);
        // The .txt file is not counted, so the single system-level finding reports 3 programs.
        for (const char* n : {"one.plist", "two.plist", "three.plist", "other.txt"})
            home->makeFile(QStringLiteral("sysroot/Library/LaunchAgents/") + QLatin1String(n), 1);
        home->makeDir(QStringLiteral(".git"));
        // At 0700 .ssh gives no sensitive_dir finding. At 0750 .aws gives a medium one, and
        // .aws/config is then listed as not cleanable.
        setMode(home->filePath(QStringLiteral(".ssh")), 0700);
        setMode(home->filePath(QStringLiteral(".aws")), 0750);

        const QList<PrivacyRiskItem> items = PrivacyService::scan().items;
        QStringList got;
        for (const PrivacyRiskItem& i : items) {
            // Paths under the home are rewritten to start with "~", so the expected list does not
            // depend on where the temporary home lies.
            const QString path = i.path.startsWith(home->path()) ? QLatin1Char('~') + i.path.mid(home->path().size()) : i.path;
            // The bool goes through arg as an integer, which gives the 1 or 0 at the end of each
            // expected line.
            got << QStringLiteral("%1|%2|%3|%4").arg(rawValue(i.level), i.category, path).arg(i.cleanable);
        }
        // Sorted by level first. Within a level, the order is the one shown, not alphabetical by
        // path: the ai_residual findings come before credential, then autostart, then
        // sensitive_dir.
        const QStringList expected = {
            QStringLiteral("高|ai_residual|~/.ollama|1"),
            QStringLiteral("高|ai_residual|~/.ollama/models|1"),
            QStringLiteral("高|credential|~/.ssh/id_ed25519|1"),
            QStringLiteral("高|credential|~/.env|1"),
            QStringLiteral("中|ai_residual|~/.cache/huggingface|1"),
            QStringLiteral("中|ai_residual|~/.config/ollama|1"),
            QStringLiteral("中|credential|~/.aws/config|0"),
            QStringLiteral("中|credential|~/.chatgpt|1"),
            QStringLiteral("中|autostart|~/Library/LaunchAgents/a.plist|1"),
            QStringLiteral("中|autostart|~/Library/LaunchAgents/b.plist|1"),
            QStringLiteral("中|sensitive_dir|~/.aws|0"),
            QStringLiteral("低|credential|~/.ssh/known_hosts|0"),
            QStringLiteral("低|autostart|~/sysroot/Library/LaunchAgents|0"),
            QStringLiteral("低|sensitive_dir|~/.git|0"),
        };
        QCOMPARE(got, expected);

        // Returns the first finding whose path ends with the suffix. If there is none it returns a
        // default item, so a missing finding fails on the field compared next.
        auto find = [&](const QString& suffix) {
            for (const PrivacyRiskItem& i : items)
                if (i.path.endsWith(suffix))
                    return i;
            return PrivacyRiskItem();
        };
        const PrivacyRiskItem key = find(QStringLiteral("/.ssh/id_ed25519"));
        QCOMPARE(key.detail, QStringLiteral("SSH 私钥 id_ed25519 明文存在"));
        QCOMPARE(key.recommendation, QStringLiteral("确认已备份后移入回收站；否则建议先修改对应密钥或转移至密码管理器"));
        QCOMPARE(find(QStringLiteral("/.ssh/known_hosts")).recommendation, QStringLiteral("建议改为 600 权限并妥善保管"));
        QCOMPARE(find(QStringLiteral("/.ollama")).recommendation,
                 QStringLiteral("如不再使用对应 AI 工具，可移入回收站释放空间（不影响其它应用）"));
        QCOMPARE(find(QStringLiteral("/a.plist")).detail, QStringLiteral("开机自启常驻程序：a.plist"));
        QCOMPARE(find(QStringLiteral("/a.plist")).recommendation, QStringLiteral("如非必要可移入回收站；如需保留建议先确认其来源"));
        const PrivacyRiskItem sys = find(QStringLiteral("sysroot/Library/LaunchAgents"));
        QCOMPARE(sys.detail, QStringLiteral("系统级自启程序 3 个（多为厂商安装，需管理员权限）"));
        QCOMPARE(sys.recommendation, Platform::placeText(QStringLiteral("如确认不需要，请使用系统「登录项与扩展」管理，勿直接删除")));
        // The detail ends with the folder's current mode in four octal digits.
        QCOMPARE(find(QStringLiteral("/.aws")).detail, QStringLiteral(".aws 目录权限建议 700（含云凭据）（当前权限 0750）"));
        QCOMPARE(find(QStringLiteral("/.aws")).recommendation, QStringLiteral("可在终端执行 chmod 700 收紧权限"));
        QCOMPARE(find(QStringLiteral("/.git")).detail, QStringLiteral("主目录存在 .git 仓库（可能暴露历史配置与密钥）"));
    }

    void folderPermissions_data()
    {
        QTest::addColumn<int>("mode");
        // For 01770 the mode appears as "1770", so the sticky bit is kept in the text.
        QTest::addColumn<QString>("detail");   // empty: no finding
        QTest::newRow("0700") << 0700 << QString();
        QTest::newRow("0755") << 0755 << QStringLiteral(".ssh 目录权限建议 700（当前目录下存在私钥）（当前权限 0755）");
        QTest::newRow("0701") << 0701 << QStringLiteral(".ssh 目录权限建议 700（当前目录下存在私钥）（当前权限 0701）");
        QTest::newRow("sticky 01770") << 01770 << QStringLiteral(".ssh 目录权限建议 700（当前目录下存在私钥）（当前权限 1770）");
    }
    void folderPermissions()
    {
        QFETCH(int, mode);
        QFETCH(QString, detail);
        const QString ssh = home->makeDir(QStringLiteral(".ssh"));
        setMode(ssh, mode_t(mode));
        const QList<PrivacyRiskItem> items = PrivacyService::scan().items;
        if (detail.isEmpty()) {
            // A correct mode gives no finding at all, not one with an empty detail.
            QVERIFY(items.isEmpty());
            return;
        }
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).category, QStringLiteral("sensitive_dir"));
        QCOMPARE(items.at(0).level, RiskLevel::medium);
        QCOMPARE(items.at(0).path, ssh);
        QCOMPARE(items.at(0).detail, detail);
        // A permission finding is medium, is reported on the folder itself and can never be moved.
        QVERIFY(!items.at(0).cleanable);
    }

    void moveAvoidsNamesInTheTrash()
    {
        const QString key = home->makeFileWithContent(QStringLiteral(".ssh/id_rsa"), "secret");
        const QString agent = home->makeFileWithContent(QStringLiteral("Library/LaunchAgents/com.x.plist"), "agent");
        const QString env = home->makeFileWithContent(QStringLiteral(".env"), "API_KEY=1");
        setMode(home->filePath(QStringLiteral(".ssh")), 0700);
        QVERIFY(Platform::ensureTrashFolders());
        // Taken names, one of them a dangling link: nothing may be replaced.
        SweepTest::writeFile(trash(QStringLiteral("id_rsa")), "old key");
        // A dangling link counts as a taken name even though QFileInfo::exists would report it
        // missing, so "id_rsa 1." is skipped as well.
        SweepTest::symlink(QStringLiteral("missing-target"), trash(QStringLiteral("id_rsa 1.")));
        SweepTest::writeFile(trash(QStringLiteral("com.x.plist")), "old 0");
        SweepTest::writeFile(trash(QStringLiteral("com.x 1.plist")), "old 1");
        // A name whose only dot leads it has no extension.
        SweepTest::writeFile(trash(QStringLiteral(".env")), "old env");

        const PrivacyService::MoveResult r = PrivacyService::moveToTrash({key, agent, env});
        QCOMPARE(r.ok, 3);
        QCOMPARE(r.fail, 0);
        QVERIFY(r.failures.isEmpty());
        QVERIFY(!QFileInfo::exists(key));
        QVERIFY(!QFileInfo::exists(agent));

        auto content = [](const QString& p) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        // A name with no extension gets " N." with a trailing dot. The number counts up past every
        // taken name: "id_rsa" and "id_rsa 1." are taken, so the file lands at "id_rsa 2.".
        QCOMPARE(content(trash(QStringLiteral("id_rsa 2."))), QByteArray("secret"));
        QCOMPARE(content(trash(QStringLiteral("id_rsa"))), QByteArray("old key"));
        QVERIFY(QFileInfo(trash(QStringLiteral("id_rsa 1."))).isSymLink());
        // With an extension, the number goes before it: "com.x.plist" and "com.x 1.plist" are
        // taken, so the file lands at "com.x 2.plist".
        QCOMPARE(content(trash(QStringLiteral("com.x 2.plist"))), QByteArray("agent"));
        QCOMPARE(content(trash(QStringLiteral("com.x.plist"))), QByteArray("old 0"));
        QCOMPARE(content(trash(QStringLiteral(".env 1."))), QByteArray("API_KEY=1"));
        QCOMPARE(content(trash(QStringLiteral(".env"))), QByteArray("old env"));

        // The desktop can put the items back.
        const QString info = Platform::trashInfoPath() + QStringLiteral("/id_rsa 2..trashinfo");
        const QList<QByteArray> lines = content(info).split('\n');
        QCOMPARE(lines.value(0), QByteArray("[Trash Info]"));
        // Path= holds the original absolute path, percent-encoded except for "/".
        QCOMPARE(lines.value(1), QByteArray("Path=") + QUrl::toPercentEncoding(key, "/"));
        QVERIFY(lines.value(2).startsWith("DeletionDate="));
        // mid(13) skips the 13 characters of "DeletionDate=". The stamp is read as local time
        // without a zone and must lie within a minute of now.
        const QDateTime when = QDateTime::fromString(QString::fromUtf8(lines.value(2).mid(13)), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        QVERIFY(when.isValid());
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 60);
        QVERIFY(QFileInfo::exists(Platform::trashInfoPath() + QStringLiteral("/com.x 2.plist.trashinfo")));
    }

    void moveTakesOnlyCleanableFindings()
    {
        const QString hosts = home->makeFile(QStringLiteral(".ssh/known_hosts"), 3);      // a finding, not cleanable
        const QString doc = home->makeFile(QStringLiteral("Documents/report.pdf"), 3);    // no finding
        const QString env = home->makeFile(QStringLiteral(".env"), 3);
        // Never created, so it should fail as missing.
        const QString missing = home->filePath(QStringLiteral(".kube/config"));
        const QString parent = home->makeDir(QStringLiteral(".ollama"));
        const QString child = home->makeFile(QStringLiteral(".ollama/models/blob"), 3);
        const QString models = home->filePath(QStringLiteral(".ollama/models"));
        // The file is created only so that .ollama/models exists as a finding.
        Q_UNUSED(child);
        setMode(home->filePath(QStringLiteral(".ssh")), 0700);

        // Failures are reported in input order. models comes after parent on purpose: once .ollama
        // has been moved, models is already gone.
        const QStringList paths = {hosts, missing, doc, parent, models, env, QStringLiteral("/etc/hostname")};
        const PrivacyService::MoveResult r = PrivacyService::moveToTrash(paths);
        // Only .ollama and .env are moved. The known_hosts finding, a file with no finding, and a
        // file outside the home are all refused and left in place.
        QCOMPARE(r.ok, 2);
        QCOMPARE(r.fail, 5);
        QCOMPARE(r.failures.size(), 5);
        const QList<QPair<QString, QString>> expected = {
            {hosts, QStringLiteral("不是可清理的隐私项，未移动")},
            {missing, QStringLiteral("路径不存在")},
            {doc, QStringLiteral("不是可清理的隐私项，未移动")},
            {models, QStringLiteral("路径不存在")},   // went with its parent
            {QStringLiteral("/etc/hostname"), QStringLiteral("不是可清理的隐私项，未移动")},
        };
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(r.failures.at(i).path, expected.at(i).first);
            QCOMPARE(r.failures.at(i).reason, expected.at(i).second);
        }
        QVERIFY(QFileInfo::exists(hosts));
        QVERIFY(QFileInfo::exists(doc));
        QVERIFY(QFileInfo::exists(QStringLiteral("/etc/hostname")));
        // The folder moves as a whole, so the blob is found under its old relative path inside the
        // Trash.
        QVERIFY(QFileInfo(trash(QStringLiteral(".ollama/models/blob"))).isFile());
        QVERIFY(QFileInfo(trash(QStringLiteral(".env"))).isFile());
    }

    void desktopAutostart_data()
    {
        QTest::addColumn<QByteArray>("extra"); // main-group lines after Exec
        QTest::addColumn<bool>("starts");
        QTest::newRow("plain") << QByteArray() << true;
        QTest::newRow("Hidden=false") << QByteArray("Hidden=false\n") << true;
        QTest::newRow("Hidden=true") << QByteArray("Hidden=true\n") << false;
        // gnome-session reads Hidden as GLib reads a boolean: TRUE in
        // capitals is none, and the entry starts.
        QTest::newRow("Hidden=TRUE") << QByteArray("Hidden = TRUE\n") << true;
        // Hidden=1 stops the entry from starting, unlike "Hidden = TRUE" in capitals.
        QTest::newRow("Hidden=1") << QByteArray("Hidden=1\n") << false;
        QTest::newRow("GNOME switch off") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("GNOME switch on") << QByteArray("X-GNOME-Autostart-enabled=true\n") << true;
    }

    // On a freedesktop desktop an autostart entry is a resident program
    // exactly when the autostart engine lists it as enabled: a disabled
    // one (by the desktop, by hand, or just now by this program) is no
    // finding and its move is refused.
    void desktopAutostart()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, starts);
        // On GNOME, whose session reads X-GNOME-Autostart-enabled.
        const ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("GNOME"));
        // The sandbox is rebuilt only after XDG_CURRENT_DESKTOP is set, now with the KeepTmp and
        // Native options.
        sandbox.reset();
        sandbox.emplace(*home, SweepTest::Sandbox::KeepTmp, SweepTest::Sandbox::Native);
        if (Platform::autostartStyle() != Platform::AutostartStyle::freedesktop)
            QSKIP("no freedesktop autostart on this system");
        const QString entry = home->makeFileWithContent(
            QStringLiteral(".config/autostart/agent.desktop"),
            "[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/bin/agent\n" + extra);
        // A second, plain entry that must stay a finding in every row.
        const QString other = home->makeFileWithContent(QStringLiteral(".config/autostart/sync.desktop"),
                                                        "[Desktop Entry]\nType=Application\nName=Sync\nExec=sync\n");

        // The autostart findings, each as "path" when it is a medium,
        // cleanable one.
        const auto findings = [] {
            QStringList paths;
            for (const PrivacyRiskItem& item : PrivacyService::scan().items) {
                if (item.category == QLatin1String("autostart"))
                    paths << (item.level == RiskLevel::medium && item.cleanable ? item.path : QStringLiteral("?") + item.path);
            }
            return paths;
        };
        // Returns an empty optional when the engine does not list the path at all, which tells an
        // unlisted entry apart from a disabled one.
        const auto enabledInEngine = [](const QString& path) {
            for (const AutostartItem& item : AutostartScanner::scan().items) {
                if (item.path == path)
                    return std::optional<bool>(item.isEnabled);
            }
            return std::optional<bool>();
        };
        QCOMPARE(enabledInEngine(entry), std::optional<bool>(starts));
        // The list is compared in order, agent before sync.
        QCOMPARE(findings(), starts ? QStringList({entry, other}) : QStringList({other}));
        if (!starts) {
            // A disabled entry is not a cleanable finding, so moving it is refused and the file
            // stays in place.
            const PrivacyService::MoveResult refused = PrivacyService::moveToTrash({entry});
            QCOMPARE(refused.ok, 0);
            QCOMPARE(refused.failures.value(0).reason, QStringLiteral("不是可清理的隐私项，未移动"));
            QVERIFY(QFileInfo::exists(entry));
            return;
        }

        // Disabled through the autostart engine (as the one-click screen
        // does): it is no longer a finding, the other one still is.
        AutostartItem listed;
        // If the entry were not listed, disable would receive a default-constructed item;
        // enabledInEngine has already checked above that the entry is listed.
        for (const AutostartItem& item : AutostartScanner::scan().items) {
            if (item.path == entry)
                listed = item;
        }
        const AutostartActionResult off = AutostartScanner::disable(listed);
        QVERIFY2(off.ok, qPrintable(off.message));
        QCOMPARE(enabledInEngine(entry), std::optional<bool>(false));
        QCOMPARE(findings(), QStringList({other}));
        // The refusal for a just-disabled entry matches the one for an entry disabled from the
        // start.
        QCOMPARE(PrivacyService::moveToTrash({entry}).ok, 0);
        QVERIFY(QFileInfo::exists(entry));
    }

    void emptyMoveDoesNothing()
    {
        // An empty request counts nothing, either as moved or as failed.
        const PrivacyService::MoveResult r = PrivacyService::moveToTrash({});
        QCOMPARE(r.ok, 0);
        QCOMPARE(r.fail, 0);
        QVERIFY(r.failures.isEmpty());
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot as a test, using the _data
// slots for their rows.
QTEST_GUILESS_MAIN(TestPrivacy)
#include "tst_privacy.moc"
