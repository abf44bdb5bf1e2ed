// The desktop's user folders file, read by the program's own bounded
// reader: each kind of line as xdg-user-dirs writes it (and the lines it
// never writes), the one answer Downloads and the protected user folders
// share, and a FIFO, a link to /dev/zero or a 4 GiB sparse file in its
// place, each read in a child held to a little memory and a few seconds.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"

#include "platform/PathBytes.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/UserFoldersFile.h"

#include <QtTest>

#include <sys/stat.h>

using Platform::UserFolderKind;
using Platform::UserFolderSetting;

// QTest data columns need registered metatypes, so the two enums can then be used as row values.
Q_DECLARE_METATYPE(Platform::UserFolderKind)
Q_DECLARE_METATYPE(Platform::UserFolderSetting::State)

namespace {

constexpr qint64 mib = 1024 * 1024;

// Always the path below the fixture's .config, whatever XDG_CONFIG_HOME says.
QString settingsFile(const FixtureHome& home)
{
    return home.filePath(QStringLiteral(".config/user-dirs.dirs"));
}

// Collects each home user folder's path relative to home, so folders outside home can never appear
// in the list.
QStringList userFolderPaths()
{
    QStringList paths;
    for (const Platform::UserFolder& f : Platform::homeUserFolders())
        paths.append(f.relativePath);
    return paths;
}

} // namespace

class TestUserFoldersFile : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void downloadsAndUserFoldersShareTheAnswer();
    void settingsFollowXdgConfigHome();
    void answerIsKeptUntilTheFileChanges();
    void specialFilesReadAsNoFile_data();
    void specialFilesReadAsNoFile();
};

// Each row gives the raw file text, the folder kind to look up, and the expected state and path. A
// leading "~" in the path is replaced in lines().
void TestUserFoldersFile::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<UserFolderKind>("kind");
    QTest::addColumn<UserFolderSetting::State>("state");
    QTest::addColumn<QString>("path"); // "~" stands for home

    using S = UserFolderSetting::State;
    // Wraps newRow so that every row fills all four columns in the same order.
    const auto row = [](const char* name, const QByteArray& content, UserFolderKind kind, S state, const QString& path) {
        QTest::newRow(name) << content << kind << state << path;
    };
    row("below home", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", UserFolderKind::Download, S::folder,
        QStringLiteral("~/Downloads"));
    // "\$" becomes a plain dollar sign and is not expanded, while blanks and "&" pass through
    // unchanged.
    row("escaped dollar and blanks", "XDG_PICTURES_DIR=\"$HOME/Bilder & \\$Fotos\"\n", UserFolderKind::Pictures,
        S::folder, QStringLiteral("~/Bilder & $Fotos"));
    row("escaped dollar in the name", "XDG_DOWNLOAD_DIR=\"$HOME/Down\\$loads\"\n", UserFolderKind::Download, S::folder,
        QStringLiteral("~/Down$loads"));
    // Undoes the escapes for quote, backslash and backtick, giving a "b" in quotes, a single
    // backslash before c, and a bare backtick.
    row("escaped quote, backslash, backtick", "XDG_MUSIC_DIR=\"$HOME/a \\\"b\\\" \\\\c \\`d\"\n",
        UserFolderKind::Music, S::folder, QStringLiteral("~/a \"b\" \\c `d"));
    row("in Chinese", QStringLiteral("XDG_VIDEOS_DIR=\"$HOME/视频\"\n").toUtf8(), UserFolderKind::Videos, S::folder,
        QStringLiteral("~/视频"));
    // A trailing slash is dropped, so the path ends at the last folder name.
    row("deeper, trailing slash", "XDG_DOCUMENTS_DIR=\"$HOME/媒体/文档/\"\n", UserFolderKind::Documents, S::folder,
        QString::fromUtf8("~/媒体/文档"));
    row("absolute", "XDG_MUSIC_DIR=\"/srv/music/\"\n", UserFolderKind::Music, S::folder, QStringLiteral("/srv/music"));
    // $HOME alone, with or without a slash, means the folder is turned off: the state is disabled
    // and the path is empty, not home.
    row("home alone with slash: disabled", "XDG_DESKTOP_DIR=\"$HOME/\"\n", UserFolderKind::Desktop, S::disabled,
        QString());
    row("home alone: disabled", "XDG_DESKTOP_DIR=\"$HOME\"\n", UserFolderKind::Desktop, S::disabled, QString());
    // Blanks around the key and the sign, and a CR before the LF, are accepted.
    row("blanks around the sign, CRLF", "  XDG_TEMPLATES_DIR = \"$HOME/Vorlagen\"\r\n", UserFolderKind::Templates,
        S::folder, QStringLiteral("~/Vorlagen"));
    // When a key appears twice, the later line sets the answer.
    row("a later line wins", "XDG_DOWNLOAD_DIR=\"$HOME/A\"\nXDG_DOWNLOAD_DIR=\"$HOME/B\"\n", UserFolderKind::Download,
        S::folder, QStringLiteral("~/B"));
    // A line starting with "#" is ignored, even after leading blanks, so the kind stays unset.
    row("comment", "# XDG_DOWNLOAD_DIR=\"$HOME/Nope\"\n", UserFolderKind::Download, S::unset, QString());
    row("indented comment", "   # XDG_DOWNLOAD_DIR=\"$HOME/Nope\"\n", UserFolderKind::Download, S::unset, QString());
    row("missing", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", UserFolderKind::Download, S::unset, QString());
    row("empty file", "", UserFolderKind::Download, S::unset, QString());
    // Each of the following lines is rejected and leaves Download unset: a relative path, a
    // missing or single quote, an unclosed quote, or a variable that only starts with HOME.
    row("relative path", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", UserFolderKind::Download, S::unset, QString());
    row("unquoted", "XDG_DOWNLOAD_DIR=$HOME/Downloads\n", UserFolderKind::Download, S::unset, QString());
    row("quote never closed", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\n", UserFolderKind::Download, S::unset, QString());
    row("single quotes", "XDG_DOWNLOAD_DIR='$HOME/Downloads'\n", UserFolderKind::Download, S::unset, QString());
    row("another variable", "XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n", UserFolderKind::Download, S::unset, QString());
    // The explicit length of 36 keeps the embedded NUL and the bytes after it. Without it, the
    // array would stop at the NUL.
    row("NUL in the value", QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Down\0loads\"\n", 36), UserFolderKind::Download,
        S::unset, QString());
    // Raw Latin-1 bytes, as xdg-user-dirs writes them under such a locale:
    // the path keeps them.
    row("bytes that are no UTF-8", "XDG_DOWNLOAD_DIR=\"$HOME/T\xe9l\xe9" "chargements\"\n", UserFolderKind::Download,
        S::folder, QStringLiteral("~/") + Platform::pathFromBytes("T\xe9l\xe9" "chargements"));
    // A near-miss key matches no folder kind, so Download stays unset.
    row("a key of no folder", "XDG_DOWNLOADS_DIR=\"$HOME/x\"\n", UserFolderKind::Download, S::unset, QString());
    row("public share", "XDG_PUBLICSHARE_DIR=\"$HOME/Öffentlich\"\n", UserFolderKind::PublicShare, S::folder,
        QString::fromUtf8("~/Öffentlich"));
}

// Parses the text directly with a fixed home string, with no file involved.
void TestUserFoldersFile::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(UserFolderKind, kind);
    QFETCH(UserFolderSetting::State, state);
    QFETCH(QString, path);
    const QString home = QStringLiteral("/home/anna");
    // Expands "~" so that the expected path matches what the parser produces with that home.
    if (path.startsWith(QLatin1Char('~')))
        path = home + path.mid(1);
    // Looks up the one kind under test among the settings parsed from the content.
    const UserFolderSetting setting = Platform::parseUserFolderSettings(content, home)[kind];
    QCOMPARE(setting.state, state);
    QCOMPARE(setting.path, path);
}

// The Downloads folder and the protected user folders come from the one
// reading of the file, with its escapes undone: the real "~/Bilder &
// $Fotos" is a protected user folder, "~/Down$loads" is Downloads.
void TestUserFoldersFile::downloadsAndUserFoldersShareTheAnswer()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"),
                             "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                             "XDG_DOWNLOAD_DIR=\"$HOME/Down\\$loads\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder & \\$Fotos\"\n"
                             "XDG_MUSIC_DIR=\"/srv/music\"\n");
    // Both the Downloads path and the root that is scanned use the unescaped name from the file.
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("Down$loads")));
    QCOMPARE(Platform::downloadsScanRoot(), home.filePath(QStringLiteral("Down$loads")));
    const QStringList folders = userFolderPaths();
    QVERIFY2(folders.contains(QStringLiteral("Bilder & $Fotos")), qPrintable(folders.join(QLatin1Char('|'))));
    QVERIFY(folders.contains(QStringLiteral("Down$loads")));
    // The English defaults stay; a disabled desktop and a folder outside
    // home add nothing.
    QVERIFY(folders.contains(QStringLiteral("Desktop")));
    // The disabled desktop would give an empty relative path, and it must not be added.
    QVERIFY(!folders.contains(QString()));
    QVERIFY(!folders.contains(QStringLiteral("/srv/music")));

    // A disabled Downloads folder is home itself; the scan lists
    // ~/Downloads instead.
    home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    // A disabled Downloads folder resolves to home itself, but scanning it is sent to ~/Downloads
    // so that home is never scanned whole.
    QCOMPARE(Platform::downloadsPath(), home.path());
    QCOMPARE(Platform::downloadsScanRoot(), home.filePath(QStringLiteral("Downloads")));
}

void TestUserFoldersFile::settingsFollowXdgConfigHome()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Wrong\"\n");
    home.makeFileWithContent(QStringLiteral("elsewhere/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Right\"\n");
    // With XDG_CONFIG_HOME set, the file under ~/.config is no longer read, even though it exists.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("elsewhere"))));
    QCOMPARE(Platform::userFolderSettingsPath(), home.filePath(QStringLiteral("elsewhere/user-dirs.dirs")));
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("Right")));
}

// Read once; read again only when the file is another one or was
// rewritten.
void TestUserFoldersFile::answerIsKeptUntilTheFileChanges()
{
    // Each downloadsPath call checks the file again, but reparses only when the file has changed.
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString file = home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"),
                                                  "XDG_DOWNLOAD_DIR=\"$HOME/One\"\n");
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("One")));
    // Replaced by another file.
    const QString next = home.makeFileWithContent(QStringLiteral("next.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Two\"\n");
    // rename puts a different file at the same path, which must count as a change even though the
    // path is the same.
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0);
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("Two")));
    // Gone.
    QVERIFY(QFile::remove(file));
    // With no file at all, the answer falls back to ~/Downloads.
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("Downloads")));
}

void TestUserFoldersFile::specialFilesReadAsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("4 GiB sparse file") << QStringLiteral("sparse");
    QTest::newRow("folder") << QStringLiteral("folder");
}

// Whatever stands in place of the file, the answer comes at once, within
// a little memory, and is the one of no file: ~/Downloads and the English
// defaults.
void TestUserFoldersFile::specialFilesReadAsNoFile()
{
    QFETCH(QString, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeDir(QStringLiteral(".config"));
    const QString path = settingsFile(home);
    // Opening a FIFO for reading blocks without a writer, which is why the read runs in a child
    // with a time limit.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("sparse"))
        QVERIFY(!home.makeSparseFile(QStringLiteral(".config/user-dirs.dirs"), 4LL * 1024 * mib).isEmpty());
    else
        home.makeDir(QStringLiteral(".config/user-dirs.dirs"));

    // The child's output holds the Downloads path, a newline, then the user folders joined by "|".
    // The child runs with 32 MiB of memory and the 5000 time limit.
    const LimitedChild::Outcome out = LimitedChild::run(
        [] {
            return (Platform::downloadsPath() + QLatin1Char('\n') + userFolderPaths().join(QLatin1Char('|'))).toUtf8();
        },
        32 * mib, 5000);
    // A timeout means the reader blocked, for instance on the FIFO or on endless /dev/zero.
    QVERIFY2(!out.timedOut, "the read waited");
    QVERIFY2(out.exited, qPrintable(QStringLiteral("the child died: status %1").arg(out.status)));
    // The answer must equal the no-file default exactly, including the order of the English
    // default folders.
    QCOMPARE(QString::fromUtf8(out.output),
             home.filePath(QStringLiteral("Downloads")) + QLatin1Char('\n')
                 + QStringLiteral("Desktop|Documents|Downloads|Music|Pictures|Videos"));
}

// Builds a main with a QCoreApplication, since no test needs a GUI.
QTEST_GUILESS_MAIN(TestUserFoldersFile)
#include "tst_user_folders_file.moc"
