// The protected places of a Linux desktop: the system folders, "/home" and
// "/root" as the home folder's place decides, the desktop's folders of the
// home folder, and the base folders and the Trash wherever the XDG
// settings put them in home.

#include "support/FixtureHome.h"

#include "platform/ProtectedPlaces.h"
#include "safety/ProtectedPaths.h"

#include <QtTest>

namespace {

// The four XDG base variables that Settings clears and later restores along with HOME.
const char* const kBaseVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};

// HOME and the XDG base variables as one table row sets them; everything
// put back when it goes.
class Settings {
public:
    // Saves HOME and each base variable together with whether it was set, so an unset variable is
    // unset again rather than left empty. It then sets HOME and clears every base variable, so
    // only the row's own settings apply. Each "NAME=value" assignment has a leading "~" replaced
    // by home: "XDG_CONFIG_HOME=~/cfg" with home "/home/alice" becomes "/home/alice/cfg".
    Settings(const QString& home, const QStringList& assignments)
    {
        m_old.append({"HOME", qEnvironmentVariableIsSet("HOME"), qgetenv("HOME")});
        for (const char* name : kBaseVariables)
            m_old.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("HOME", QFile::encodeName(home));
        for (const char* name : kBaseVariables)
            qunsetenv(name);
        for (const QString& a : assignments) {
            // section with only a start index keeps everything after the first '=', so a value may
            // itself hold '='.
            const QString value = a.section(QLatin1Char('='), 1);
            qputenv(a.section(QLatin1Char('='), 0, 0).toLatin1().constData(),
                    QFile::encodeName(value.startsWith(QLatin1Char('~')) ? home + value.mid(1) : value));
        }
    }
    // Restores HOME and the four base variables only, each to its value or to unset.
    ~Settings()
    {
        for (const Saved& s : m_old) {
            if (s.was)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    struct Saved {
        // Points at a string literal, "HOME" or an entry of kBaseVariables, so it outlives every
        // Settings object.
        const char* name;
        bool was;
        QByteArray value;
    };
    QList<Saved> m_old;
};

// Turns UTF-8 literals into a QStringList for expected values and row settings.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

// The expected prefix list is these entries, then the Linux ones, then sometimes "/root". The list
// is compared as a whole, so the order is checked too.
const QStringList kMacPrefixes = list({"/System", "/Library", "/Applications", "/bin", "/sbin", "/usr", "/private",
                                       "/dev", "/Volumes", "/cores", "/opt", "/etc", "/var", "/tmp"});
const QStringList kLinuxPrefixes = list({"/boot", "/lib", "/lib32", "/lib64", "/libx32", "/proc",
                                         "/sys", "/run", "/srv", "/snap", "/mnt", "/media"});

} // namespace

class TestLinuxProtectedPaths : public QObject {
    Q_OBJECT

private slots:
    // Per home folder: the expected prefixes, whose whole subtree is protected, and the expected
    // folders, which are protected themselves only. "/root" is a prefix unless home is "/root" or
    // lies below it. With home below "/root", "/root" becomes a folder entry instead.
    void lists_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("prefixes");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("home below /home") << QStringLiteral("/home/alice") << kMacPrefixes + kLinuxPrefixes + list({"/root"})
                                          << list({"/home"});
        QTest::newRow("home is /root") << QStringLiteral("/root") << kMacPrefixes + kLinuxPrefixes << list({"/home"});
        QTest::newRow("home below /root") << QStringLiteral("/root/work/me") << kMacPrefixes + kLinuxPrefixes
                                          << list({"/home", "/root"});
    }
    void lists()
    {
        QFETCH(QString, home);
        QFETCH(QStringList, prefixes);
        QFETCH(QStringList, folders);
        // No XDG settings are made, so homeProtectedSubpaths holds only its fixed entries.
        const Settings settings(home, {});
        QCOMPARE(ProtectedPaths::protectedPrefixes(), prefixes);
        QCOMPARE(ProtectedPaths::protectedFolders(), folders);
        // The base folders and the Trash in their usual places are covered
        // by ".config", ".local" and ".cache".
        QCOMPARE(ProtectedPaths::homeProtectedSubpaths(),
                 list({".ssh", ".aws", ".kube", ".git", ".svn", ".config", ".local", ".cache", ".var", ".gnupg",
                       ".pki", ".mozilla", ".thunderbird", "snap", ".password-store"}));
    }

    // mid(15) skips the fifteen fixed entries checked in lists, leaving the ones the settings add
    // as paths relative to home. XDG_DATA_HOME adds its Trash and the data folder, and
    // XDG_CONFIG_HOME adds "cfg". The state folder lies below ".local", already listed, and the
    // cache folder lies outside home, so neither adds an entry.
    void movedBaseFoldersAreListed()
    {
        const Settings settings(QStringLiteral("/home/alice"),
                                list({"XDG_DATA_HOME=~/Downloads/data", "XDG_CONFIG_HOME=~/cfg",
                                      "XDG_STATE_HOME=~/.local/st", "XDG_CACHE_HOME=/data/cache"}));
        QCOMPARE(ProtectedPaths::homeProtectedSubpaths().mid(15), list({"Downloads/data/Trash", "cfg", "Downloads/data"}));
    }

    // home: the HOME of the row ("" for a real fixture folder); settings:
    // XDG assignments, "~" standing for that home; path: "~" likewise.
    void isProtected_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("protectedPath");
        // Adds one row; paths starting with "~" are expanded against the row's home in
        // isProtected.
        const auto row = [](const char* name, const char* home, const QStringList& settings, const char* path,
                            bool expected) {
            QTest::newRow(name) << QString::fromUtf8(home) << settings << QString::fromUtf8(path) << expected;
        };
        const char* const fx = ""; // the fixture home
        const QStringList none;

        // The desktop's own folders of home, with everything below them.
        row("~/.config", fx, none, "~/.config", true);
        row("~/.config/monitors.xml", fx, none, "~/.config/monitors.xml", true);
        row("~/.local", fx, none, "~/.local", true);
        row("~/.local/share/applications", fx, none, "~/.local/share/applications/x.desktop", true);
        row("~/.local/state", fx, none, "~/.local/state/wireplumber", true);
        row("~/.cache", fx, none, "~/.cache", true);
        row("~/.cache/thumbnails", fx, none, "~/.cache/thumbnails/large", true);
        row("~/.var/app", fx, none, "~/.var/app/org.example.App", true);
        row("~/.gnupg", fx, none, "~/.gnupg/pubring.kbx", true);
        row("~/.pki", fx, none, "~/.pki/nssdb", true);
        row("~/.mozilla", fx, none, "~/.mozilla/firefox", true);
        row("~/.thunderbird", fx, none, "~/.thunderbird", true);
        row("~/snap", fx, none, "~/snap/firefox/common", true);
        row("~/.ssh", fx, none, "~/.ssh/id_ed25519", true);
        row("~/.kube", fx, none, "~/.kube/config", true);
        row("~/.git", fx, none, "~/.git", true);
        row("the Trash", fx, none, "~/.local/share/Trash/files/a", true);
        // The macOS folders of home are ordinary folders here.
        row("~/Library", fx, none, "~/Library", false);
        row("~/Library/Caches", fx, none, "~/Library/Caches/x", false);
        row("~/.Trash", fx, none, "~/.Trash/x", false);
        // Whole components, from home only.
        row("~/.configs", fx, none, "~/.configs", false);
        row("~/.localized", fx, none, "~/.localized", false);
        row("~/snapshots", fx, none, "~/snapshots/a", false);
        row("nested .config", fx, none, "~/Documents/.config/x", false);
        row("nested snap", fx, none, "~/Projects/snap", false);
        row("home itself", fx, none, "~", false);
        // The ".." is resolved before the check, so the path lands in "~/.config" and is
        // protected, unlike the nested ".config" above.
        row("dot-dot into .config", fx, none, "~/Documents/../.config/x", true);

        // The system folders.
        for (const char* p : {"/boot/vmlinuz", "/lib/x86_64-linux-gnu", "/lib32", "/lib64/ld.so", "/libx32/x",
                              "/proc/1/cgroup", "/sys/kernel", "/run/user/1000", "/srv/data", "/snap/bin",
                              "/mnt/usb", "/media/usb/photo.jpg", "/usr/bin/du", "/var/lib", "/etc", "/Library"})
            row(p, fx, none, p, true);
        // Prefixes match whole components only: "/libfoo" is not below "/lib", and "/" itself is
        // not protected.
        for (const char* p : {"/libfoo", "/mntx", "/runs", "/bootstrap", "/data/x", "/"})
            row(p, fx, none, p, false);
        // "/home" itself, not what lies below it.
        row("/home", fx, none, "/home", true);
        row("/home/", fx, none, "/home/", true);
        row("/home/other", fx, none, "/home/other", false);
        // Folders of other users below "/home" are not protected; only "/home" itself is, with or
        // without the trailing slash.
        row("/home/other/x", fx, none, "/home/other/Videos/x", false);
        row("/homework", fx, none, "/homework", false);

        // "/root" unless it is (or holds) the home folder.
        const char* const alice = "/home/alice";
        row("/root, home elsewhere", alice, none, "/root", true);
        row("/root/x, home elsewhere", alice, none, "/root/Documents/x", true);
        row("home /root: a home folder", "/root", none, "/root/Documents/x", false);
        row("home /root: its .config", "/root", none, "/root/.config", true);
        // With home below "/root", "/root" itself stays protected, but places beside home there
        // are not.
        row("home below /root: /root", "/root/work/me", none, "/root", true);
        row("home below /root: beside", "/root/work/me", none, "/root/work/other", false);
        row("home below /root: inside", "/root/work/me", none, "/root/work/me/Documents", false);
        row("home /home/alice: Documents", alice, none, "/home/alice/Documents", false);
        // A home folder deeper below a system folder is the user's own.
        const char* const silverblue = "/var/home/me";
        row("home /var/home/me: Documents", silverblue, none, "/var/home/me/Documents/x", false);
        row("home /var/home/me: itself", silverblue, none, "/var/home/me", false);
        row("home /var/home/me: .config", silverblue, none, "/var/home/me/.config", true);
        row("home /var/home/me: beside", silverblue, none, "/var/home/other/x", true);
        row("home /var/home/me: above", silverblue, none, "/var/home", true);
        row("home /var/home/me: /var/lib", silverblue, none, "/var/lib/x", true);
        row("home /srv/users/me: inside", "/srv/users/me", none, "/srv/users/me/Projects/a", false);
        row("home one level below /var", "/var/me", none, "/var/me/a", true);
        row("home /home/alice: .cache", alice, none, "/home/alice/.cache/x", true);

        // The base folders and the Trash wherever the settings put them.
        const QStringList inDownloads = list({"XDG_DATA_HOME=~/Downloads/data"});
        row("data folder in Downloads", fx, inDownloads, "~/Downloads/data", true);
        row("Trash in Downloads", fx, inDownloads, "~/Downloads/data/Trash", true);
        row("Trash files in Downloads", fx, inDownloads, "~/Downloads/data/Trash/files/a.deb", true);
        row("beside the data folder", fx, inDownloads, "~/Downloads/a.deb", false);
        row("config moved", fx, list({"XDG_CONFIG_HOME=~/cfg"}), "~/cfg/app.conf", true);
        row("config moved, sibling", fx, list({"XDG_CONFIG_HOME=~/cfg"}), "~/cfgx", false);
        row("state moved", fx, list({"XDG_STATE_HOME=~/state"}), "~/state/log", true);
        row("cache moved", fx, list({"XDG_CACHE_HOME=~/Caches"}), "~/Caches/x", true);
        row("cache moved with dot-dot", fx, list({"XDG_CACHE_HOME=~/a/../Caches"}), "~/Caches/x", true);
        // A relative value is not taken as a folder, so "~/Caches" stays unprotected.
        row("relative setting ignored", fx, list({"XDG_CACHE_HOME=Caches"}), "~/Caches/x", false);
        // A setting that names home itself does not protect all of home.
        row("setting naming home", fx, list({"XDG_CACHE_HOME=~"}), "~/Documents/x", false);
        // A setting outside home adds nothing; only base folders inside home are covered.
        row("setting outside home", fx, list({"XDG_CONFIG_HOME=/data/cfg"}), "/data/cfg/x", false);
    }
    void isProtected()
    {
        QFETCH(QString, home);
        QFETCH(QStringList, settings);
        QFETCH(QString, path);
        QFETCH(bool, protectedPath);
        // A fresh fixture home for every row. Rows with an empty home use its path, and the others
        // use a path given in the row that need not exist.
        const FixtureHome fixture;
        QVERIFY(fixture.isValid());
        const QString h = home.isEmpty() ? fixture.path() : home;
        // Settings lives to the end of the function, so HOME and the base variables are restored
        // after the compare, also when it fails.
        const Settings set(h, settings);
        const QString full = path.startsWith(QLatin1Char('~')) ? h + path.mid(1) : path;
        QCOMPARE(ProtectedPaths::isProtected(full), protectedPath);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLinuxProtectedPaths)
#include "tst_linux_protected_paths.moc"
