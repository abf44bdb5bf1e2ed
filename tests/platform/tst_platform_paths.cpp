// Path standardisation, the platform answers, user defaults and the
// desktop-services hook.

#include "support/FixtureHome.h"

#include "platform/DesktopServices.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/MoveInFlight.h"
#include "platform/XdgDirs.h"
#include "safety/ProtectedPaths.h"
#include "support/RecordingDesktopServices.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when GCC reports the address sanitizer. The forked child in
// defaultsReadOnlyFromASensibleFile then leaves out its RLIMIT_AS cap, because the sanitizer
// reserves far more address space than the program uses.
#define SWEEP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the same sanitizer through __has_feature rather than a predefined macro, so both
// spellings lead to the same flag.
#define SWEEP_UNDER_ASAN 1
#endif
#endif

using namespace Platform;

// QTest runs the private slots in the order they are declared, between initTestCase and
// cleanupTestCase. Several tests rely on the process's home being the fixture home; downloadsPath
// and the default store path are both checked against it. Tests that override a store path, tool
// path or system root put it back to std::nullopt before they end, so later tests see the
// defaults.
class TestPlatformPaths : public QObject {
    Q_OBJECT

private:
    // One fixture home is shared by every test function. Files and folders made in one test
    // (store/, kept/) are still there for later ones, so the names each test uses must stay
    // distinct.
    std::unique_ptr<FixtureHome> home;
    // The working directory from before any test. standardizeFileUrlPath sets it back after each
    // row, and cleanupTestCase sets it back once more at the end.
    QString savedCwd;

private slots:
    void initTestCase()
    {
        // Made once here rather than per test; a failed isValid stops the whole run before any
        // test touches the home.
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
        savedCwd = QDir::currentPath();
    }
    void cleanupTestCase()
    {
        // Restored before the home is destroyed, so the process is not left sitting in a deleted
        // folder.
        QDir::setCurrent(savedCwd);
        // Drops any store override a failed test left behind, so nothing in the process still
        // writes into the fixture home after it is gone.
        UserDefaults::setStorePathForTesting(std::nullopt);
        home.reset();
    }

    // A name's bytes come back exactly from its path text, whatever they
    // are; only UTF-8 reads as itself, and a byte that is not text never
    // reads like a real U+FFFD (or any other) name.
    void pathBytesRoundTrip_data()
    {
        // The path's bytes exactly as the file system would hold them.
        QTest::addColumn<QByteArray>("raw");
        // True when the bytes are valid UTF-8, so the path equals QString::fromUtf8 of them.
        QTest::addColumn<bool>("text");
        QTest::newRow("ascii") << QByteArray("/home/a b.txt") << true;
        QTest::newRow("Chinese") << QStringLiteral("/下载/报告.md").toUtf8() << true;
        QTest::newRow("four-byte character") << QByteArray("/a\xf0\x9f\x98\x80") << true;
        // A genuine U+FFFD written in UTF-8 is valid text. It is the name that an invalid byte
        // must never be confused with.
        QTest::newRow("a real U+FFFD") << QByteArray("/\xef\xbf\xbd.bin") << true;
        QTest::newRow("Latin-1") << QByteArray("/T\xe9l\xe9" "chargements") << false;
        QTest::newRow("lone 0xff") << QByteArray("/\xff.bin") << false;
        // An overlong two-byte form of '/'; UTF-8 decoders reject it, so it must be kept as raw
        // bytes rather than read as a separator.
        QTest::newRow("overlong slash") << QByteArray("/a\xc0\xaf" "b") << false;
        // An encoded UTF-16 surrogate half, which UTF-8 forbids.
        QTest::newRow("encoded surrogate") << QByteArray("/a\xed\xa0\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("/a\xe4\xb8") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("/\xf4\x90\x80\x80") << false;
    }
    void pathBytesRoundTrip()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, text);
        // pathFromBytes must carry every byte. The first check demands pathBytes give back exactly
        // the raw bytes.
        const QString path = Platform::pathFromBytes(raw);
        QCOMPARE(Platform::pathBytes(path), raw);
        QCOMPARE(path == QString::fromUtf8(raw), text);
        // The file URL round trip must keep non-text bytes too, not only plain text.
        QCOMPARE(Platform::pathOfFileUrl(Platform::fileUrlOf(path)), path);
        if (!text) {
            // The lossy route turns each bad byte into U+FFFD and then re-encodes it. It must give
            // a different path, so a look-alike never matches the real one.
            QVERIFY(Platform::pathFromBytes(QString::fromUtf8(raw).toUtf8()) != path);
            // Non-text bytes are shown as \x escapes and never as a replacement character.
            QVERIFY(Platform::shownPath(path).contains(QLatin1String("\\x")));
            QVERIFY(!Platform::shownPath(path).contains(QChar::ReplacementCharacter));
        } else {
            // For valid text the shown form and the URL are exactly what Qt itself makes.
            QCOMPARE(Platform::shownPath(path), path);
            QCOMPARE(Platform::fileUrlOf(path), QUrl::fromLocalFile(path));
        }
    }

    // The shell's $'...' word read back: what bash makes of it, and nothing
    // for a text that is not one such word.
    void pathOfShellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("hex bytes") << QStringLiteral("$'/a/r\\xE9sum\\xe9'") << true << QByteArray("/a/r\xe9sum\xe9");
        // bash reads \xA as one hex digit, so it becomes byte 0x0A (a newline), followed by the
        // literal "g".
        QTest::newRow("one hex digit") << QStringLiteral("$'/a\\xAg'") << true << QByteArray("/a\ng");
        // With no hex digit after \x, bash keeps the backslash and the x as they stand.
        QTest::newRow("no hex digit kept") << QStringLiteral("$'/a\\xg'") << true << QByteArray("/a\\xg");
        // Octal escapes, as ls writes them; \351 is byte 0xE9.
        QTest::newRow("octal as ls writes it") << QStringLiteral("$'/caf\\351'") << true << QByteArray("/caf\xe9");
        QTest::newRow("quote and backslash") << QStringLiteral("$'/it\\'s a\\\\b'") << true << QByteArray("/it's a\\b");
        QTest::newRow("text kept") << QStringLiteral("$'/下载/x'") << true << QStringLiteral("/下载/x").toUtf8();
        QTest::newRow("plain path") << QStringLiteral("/a/b") << false << QByteArray();
        QTest::newRow("quote ends early") << QStringLiteral("$'/a'b'") << false << QByteArray();
        QTest::newRow("closing quote escaped") << QStringLiteral("$'/a\\'") << false << QByteArray();
        // A NUL cannot be part of a path, so a word that would hold one is refused as a whole.
        QTest::newRow("a NUL") << QStringLiteral("$'/a\\x00'") << false << QByteArray();
        QTest::newRow("too short") << QStringLiteral("$'") << false << QByteArray();
        // Quoted parts joined with no blanks between them: '/a', then $'\n', then 'b', then an
        // escaped quote outside quotes, then 'c'.
        QTest::newRow("segments") << QStringLiteral("'/a'$'\\n''b'\\''c'") << true << QByteArray("/a\nb'c");
        // Inside double quotes only backslash-escapes are accepted.
        QTest::newRow("double quotes") << QStringLiteral("\"/a b\\\"c\"") << true << QByteArray("/a b\"c");
        // Anything bash would expand, split, run or glob is refused rather than read literally.
        QTest::newRow("an expansion in double quotes") << QStringLiteral("\"/a$HOME\"") << false << QByteArray();
        QTest::newRow("a blank outside quotes") << QStringLiteral("'/a' b") << false << QByteArray();
        QTest::newRow("a command outside quotes") << QStringLiteral("'/a';touch x") << false << QByteArray();
        QTest::newRow("a substitution outside quotes") << QStringLiteral("'/a'$(x)") << false << QByteArray();
        QTest::newRow("a glob outside quotes") << QStringLiteral("'/a'*") << false << QByteArray();
    }
    void pathOfShellText()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(QByteArray, bytes);
        const std::optional<QString> path = Platform::pathOfShellText(text);
        // A word the reader refuses gives no value at all, never a partial path, so bytes are
        // compared only for rows that read.
        QCOMPARE(path.has_value(), read);
        if (read)
            QCOMPARE(Platform::pathBytes(*path), bytes);
    }

    // What 复制路径 gives, as GNU ls quotes for a shell: a plain path as it
    // stands, any other quoted, $'...' only for what needs it; it reads back
    // into the same bytes.
    void shellPathTextRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shell");
        // Characters that need no quoting leave the path bare, so the copied text is the path
        // itself.
        QTest::newRow("plain") << QByteArray("/home/me/a-b_c.1+2,3%4@5:6.pdf") << QStringLiteral("/home/me/a-b_c.1+2,3%4@5:6.pdf");
        QTest::newRow("text beyond ASCII") << QStringLiteral("/下载/résumé.pdf").toUtf8() << QStringLiteral("/下载/résumé.pdf");
        // Whole-path single quotes are the first resort whenever the path has a blank or a shell
        // character.
        QTest::newRow("a blank") << QByteArray("/a b") << QStringLiteral("'/a b'");
        // Inside single quotes a quote is written as '\'' (close, escaped quote, reopen). The
        // backslash needs nothing there.
        QTest::newRow("a quote and a backslash") << QStringLiteral("/下载/it's a\\b.pdf").toUtf8()
                                                 << QStringLiteral("'/下载/it'\\''s a\\b.pdf'");
        QTest::newRow("a command") << QByteArray("/a;touch PWNED") << QStringLiteral("'/a;touch PWNED'");
        QTest::newRow("a substitution") << QByteArray("/$(touch PWNED2)") << QStringLiteral("'/$(touch PWNED2)'");
        // A newline is put in a $'\n' segment of its own between single-quoted parts, so the
        // copied text stays on one line.
        QTest::newRow("a newline") << QByteArray("/a\nb") << QStringLiteral("'/a'$'\\n''b'");
        // Each run of non-text bytes gets its own $'...' segment with upper-case \xHH, and the
        // text around it stays in plain single quotes.
        QTest::newRow("Latin-1") << QByteArray("/r\xe9sum\xe9.pdf") << QStringLiteral("'/r'$'\\xE9''sum'$'\\xE9''.pdf'");
        QTest::newRow("GBK beside a quote, a backslash, a tab")
            << QByteArray("/\xc4\xe3'\\\t.txt") << QStringLiteral("'/'$'\\xC4\\xE3'\\''\\'$'\\t''.txt'");
        // The byte's segment is closed before "ab", so those letters sit in a single-quoted part
        // and not beside the escape.
        QTest::newRow("byte before hex digits") << QByteArray("/\xe9" "ab") << QStringLiteral("'/'$'\\xE9''ab'");
        // A right-to-left override is copied as its escaped bytes rather than as the character, so
        // the copied text cannot reorder where it is pasted.
        QTest::newRow("right-to-left override") << QByteArray("/invoice\xe2\x80\xae" "fdp.exe")
                                                << QStringLiteral("'/invoice'$'\\xE2\\x80\\xAE''fdp.exe'");
        QTest::newRow("a C1 control") << QByteArray("/a\xc2\x85" "b") << QStringLiteral("'/a'$'\\xC2\\x85''b'");
        // Glob and brace characters need only the single quotes.
        QTest::newRow("glob and brace") << QByteArray("/a*{b,c}") << QStringLiteral("'/a*{b,c}'");
    }
    void shellPathTextRoundTrip()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shell);
        const QString path = Platform::pathFromBytes(raw);
        QCOMPARE(Platform::shellPathText(path), shell);
        // When the copied text is the path itself there is nothing to read back. Otherwise the
        // shell reader must give back the exact raw bytes.
        if (shell != path)
            QCOMPARE(Platform::pathBytes(Platform::pathOfShellText(shell).value_or(QString())), raw);
    }

    // Any bytes at all: the copied form and the shown form both read back
    // into them.
    void copiedAndShownFormsReadBack()
    {
        // A fixed seed, so every run builds the same 4000 paths and any failure repeats.
        QRandomGenerator random(20261213);
        // Bytes that are not text, UTF-8 leads and continuations, the quote,
        // the backslash, "x", "u", "n", hex digits, blanks, control
        // characters, an override, a C1 control.
        static const char pool[] = "\\'\"$x9aFun/ \t\n\r\x01\x7f\x80\xbf\xc2\x85\xc3\xa9\xe2\x80\xae\xe4\xb8\xad\xf0\x9f\xff\xfe\xed\xa0";
        // Each round builds one random path and checks both the copied form and the shown form
        // against it.
        for (int round = 0; round < 4000; ++round) {
            QByteArray raw("/");
            // bounded(24) gives 0 to 23, so each path has 1 to 24 bytes after its leading slash.
            const int length = 1 + int(random.bounded(24));
            // About one byte in three is any byte from 1 to 255, never NUL; the rest come from the
            // pool. The pool's size is reduced by one so its terminating NUL is never picked.
            for (int i = 0; i < length; ++i)
                raw += random.bounded(3) == 0 ? char(1 + random.bounded(255)) : pool[random.bounded(int(sizeof pool) - 1)];
            const QString path = Platform::pathFromBytes(raw);
            const QString copied = Platform::shellPathText(path);
            // A path copied as it stands reads back by itself, so only the byte round trip is left
            // to check.
            if (copied != path)
                QCOMPARE(Platform::pathBytes(Platform::pathOfShellText(copied).value_or(QString())), raw);
            else
                QCOMPARE(Platform::pathBytes(path), raw);
            const QString shown = Platform::shownPath(path);
            // The shown form must also read back to exactly the same bytes through pathFromShown.
            QCOMPARE(Platform::pathBytes(Platform::pathFromShown(shown)), raw);
            // Whatever the bytes, the shown form has no raw newline and no right-to-left override,
            // so it stays on one line and shows in order.
            QVERIFY(!shown.contains(QLatin1Char('\n')) && !shown.contains(QChar(0x202E)));
        }
    }

    // The shown form: one line, nothing hidden, no two names alike.
    void shownForms_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a byte") << QByteArray("/caf\xe9") << QStringLiteral("/caf\\xE9");
        // A literal backslash in a name is doubled. That keeps the text "\xE9" apart from a real
        // byte 0xE9, which shows as \xE9.
        QTest::newRow("the text \\xE9") << QByteArray("/caf\\xE9") << QStringLiteral("/caf\\\\xE9");
        QTest::newRow("newline, tab, return") << QByteArray("/a\nb\tc\rd") << QStringLiteral("/a\\nb\\tc\\rd");
        // Controls other than newline, tab and return show as upper-case \xHH.
        QTest::newRow("other controls") << QByteArray("/a\x01\x1b\x7f") << QStringLiteral("/a\\x01\\x1B\\x7F");
        QTest::newRow("a C1 control") << QByteArray("/a\xc2\x85") << QStringLiteral("/a\\u0085");
        QTest::newRow("an override") << QByteArray("/invoice\xe2\x80\xae" "fdp.exe") << QStringLiteral("/invoice\\u202Efdp.exe");
        QTest::newRow("an isolate and a mark") << QByteArray("/a\xe2\x81\xa6\xe2\x80\x8f\xd8\x9c") << QStringLiteral("/a\\u2066\\u200F\\u061C");
        QTest::newRow("zero-width") << QByteArray("/zw\xe2\x80\x8bx\xe2\x81\xa0\xef\xbb\xbf") << QStringLiteral("/zw\\u200Bx\\u2060\\uFEFF");
        // What Unicode draws as nothing: a soft hyphen, a filler that draws
        // as a blank, a variation selector, a vowel separator.
        QTest::newRow("drawn as nothing") << QByteArray("/a\xc2\xad" "b\xe3\x85\xa4" "c\xef\xb8\x80" "d\xe1\xa0\x8e" "e\xe2\x81\xaf")
                                          << QStringLiteral("/a\\u00ADb\\u3164c\\uFE00d\\u180Ee\\u206F");
        // A joiner between plain letters would be invisible, so it is escaped.
        QTest::newRow("a joiner between letters") << QByteArray("/a\xe2\x80\x8d" "b") << QStringLiteral("/a\\u200Db");
        // Between emoji the joiner builds one visible sequence, so it is kept as it stands.
        QTest::newRow("a joiner between emoji kept") << QStringLiteral("/\U0001F469\u200D\U0001F4BB").toUtf8()
                                                     << QStringLiteral("/\U0001F469\u200D\U0001F4BB");
        QTest::newRow("text kept") << QStringLiteral("/下载/résumé 1.pdf").toUtf8() << QStringLiteral("/下载/résumé 1.pdf");
    }
    void shownForms()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shown);
        const QString path = Platform::pathFromBytes(raw);
        // Both directions are checked: bytes to shown form, and shown form back to bytes.
        QCOMPARE(Platform::shownPath(path), shown);
        QCOMPARE(Platform::pathBytes(Platform::pathFromShown(shown)), raw);
    }

    // The shown form read back: each escape shownPath writes as what it
    // stands for; any other backslash as written.
    void pathFromShown_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("shown bytes") << QStringLiteral("~/r\\xE9sum\\xe9") << QByteArray("~/r\xe9sum\xe9");
        // shownPath never escapes a printable ASCII byte, so such an escape is not one of its own
        // and stays as written.
        QTest::newRow("ASCII escape kept") << QStringLiteral("~/a\\x41") << QByteArray("~/a\\x41");
        // An escape needs exactly two hex digits; with one, the text is kept as it stands.
        QTest::newRow("one digit kept") << QStringLiteral("~/a\\xE") << QByteArray("~/a\\xE");
        QTest::newRow("not hex kept") << QStringLiteral("~/a\\xZZ") << QByteArray("~/a\\xZZ");
        // Escaped bytes that happen to form valid UTF-8 come back as those bytes, the same as the
        // text they spell.
        QTest::newRow("UTF-8 written as bytes") << QStringLiteral("~/caf\\xC3\\xA9") << QStringLiteral("~/café").toUtf8();
        QTest::newRow("text") << QStringLiteral("~/下载") << QStringLiteral("~/下载").toUtf8();
        // A doubled backslash reads back as one literal backslash, and the following "xE9" then
        // stays plain text.
        QTest::newRow("a backslash") << QStringLiteral("~/caf\\\\xE9") << QByteArray("~/caf\\xE9");
        QTest::newRow("newline, tab, control") << QStringLiteral("~/a\\nb\\tc\\x01") << QByteArray("~/a\nb\tc\x01");
        QTest::newRow("an override") << QStringLiteral("~/a\\u202Eb") << QByteArray("~/a\xe2\x80\xae" "b");
        QTest::newRow("a seen character kept") << QStringLiteral("~/a\\u0041") << QByteArray("~/a\\u0041");
        QTest::newRow("a lone backslash kept") << QStringLiteral("~/a\\b\\") << QByteArray("~/a\\b\\");
        // \x00 is never turned into a NUL; the four characters stay.
        QTest::newRow("no NUL") << QStringLiteral("~/a\\x00") << QByteArray("~/a\\x00");
    }
    void pathFromShown()
    {
        QFETCH(QString, shown);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Platform::pathBytes(Platform::pathFromShown(shown)), bytes);
    }

    // The resolver follows links by the bytes: a link whose name is not
    // text resolves to where it leads, a look-alike is never taken for it.
    void realPathOfBytes()
    {
        // Built from bytes rather than QString, so the names below can carry a byte that is not
        // UTF-8.
        const QByteArray h = Platform::pathBytes(home->path());
        // Both names end in byte 0xE9, which is not valid UTF-8 on its own.
        const QByteArray target = h + "/t\xe9";
        const QByteArray link = h + "/l\xe9";
        QCOMPARE(::mkdir(target.constData(), 0700), 0);
        QCOMPARE(::symlink(target.constData(), link.constData()), 0);
        // The resolver must follow the link by its exact bytes and return the target's exact
        // bytes.
        QCOMPARE(Platform::pathBytes(Platform::realPathOf(Platform::pathFromBytes(link))), target);
        const QString gone = Platform::pathFromBytes(h + "/gone\xe9");
        // A folder whose name is the replacement-character look-alike of the missing one. If the
        // resolver went through text, it would find this folder instead.
        QCOMPARE(::mkdir((h + "/gone\xef\xbf\xbd").constData(), 0700), 0);
        // The missing path must resolve to nothing rather than to the look-alike.
        QCOMPARE(Platform::realPathOf(gone), QString());
        QCOMPARE(Platform::realPathOf(QString()), QString());
    }

    void standardizePath_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString h = home->path();
        QTest::newRow("empty") << "" << "";
        QTest::newRow("root") << "/" << "/";
        // "~" and "~/" both become the home path with no trailing slash.
        QTest::newRow("tilde alone") << "~" << h;
        QTest::newRow("tilde slash") << "~/" << h;
        QTest::newRow("tilde folder trailing slash") << QStringLiteral("~/Documents/") << h + QStringLiteral("/Documents");
        // Only a bare "~" prefix is expanded. Another user's ~name and a ~ in the middle are left
        // alone.
        QTest::newRow("other user's tilde kept") << "~nobody/x" << "~nobody/x";
        QTest::newRow("tilde inside kept") << "/x/~/y" << "/x/~/y";
        QTest::newRow("duplicate slashes and dots") << "/a//b/./c/" << "/a/b/c";
        QTest::newRow("dot-dot") << "/a/b/../c" << "/a/c";
        // ".." at the root stays at the root, so "/../../a" becomes "/a".
        QTest::newRow("dot-dot above root") << "/../../a" << "/a";
        QTest::newRow("home dot-dot") << QStringLiteral("~/Movies/../Library/x") << h + QStringLiteral("/Library/x");
        QTest::newRow("relative stays relative") << "a/./b//c/" << "a/b/c";
        // A relative path keeps its leading ".." because there is nothing before it to remove.
        QTest::newRow("relative leading dot-dot kept") << "../x/./y" << "../x/y";
        QTest::newRow("relative dot-dot resolved") << "a/b/../c" << "a/c";
        // "/private" is stripped only when the shorter path exists. /etc exists, so "/private/etc"
        // becomes "/etc".
        QTest::newRow("private stripped where shortened exists") << "/private/etc" << "/etc";
        QTest::newRow("private kept where shortened missing")
            << "/private/sweepbarrow-no-such-folder/x" << "/private/sweepbarrow-no-such-folder/x";
        QTest::newRow("private alone kept") << "/private" << "/private";
        // The prefix must be a whole component; "/privatex" is not "/private".
        QTest::newRow("privatex not a prefix") << "/privatex/etc" << "/privatex/etc";
    }
    void standardizePath()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Platform::standardizePath(input), expected);
    }

    void standardizeDoesNotResolveLinks()
    {
        const QString real = home->makeDir(QStringLiteral("links/real/sub"));
        const QString link = home->makeSymlink(real, QStringLiteral("links/alias"));
        QVERIFY(QFileInfo(link).isSymLink());
        // Lexical: ".." goes back to "links", not to "links/real".
        QCOMPARE(Platform::standardizePath(link + QStringLiteral("/..")), home->filePath(QStringLiteral("links")));
        // A trailing "/./" is dropped and the link path itself is returned unresolved.
        QCOMPARE(Platform::standardizePath(link + QStringLiteral("/./")), link);
        // The file URL form follows the same lexical rule.
        QCOMPARE(Platform::standardizeFileUrlPath(link + QStringLiteral("/..")), home->filePath(QStringLiteral("links")));
    }

    void standardizeFileUrlPath_data()
    {
        QTest::addColumn<QString>("input");
        // Relative rows give the path under the test's working directory. The expected result is
        // then built from the current directory and this column.
        QTest::addColumn<QString>("relativeToCwd"); // "" when absolute
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty stays empty") << "" << "" << "";
        QTest::newRow("absolute") << "/a/./b//c/" << "" << "/a/b/c";
        QTest::newRow("absolute dot-dot") << "/a/b/../../c" << "" << "/c";
        // Unlike standardizePath, the file URL form never strips "/private".
        QTest::newRow("private not stripped") << "/private/etc" << "" << "/private/etc";
        QTest::newRow("relative") << "x/y/../z" << "x/z" << "";
        // "~" is not expanded here; it is taken as a folder named "~" under the working directory.
        QTest::newRow("tilde not expanded") << "~/a" << "~/a" << "";
        QTest::newRow("relative dot") << "./k/" << "k" << "";
    }
    void standardizeFileUrlPath()
    {
        QFETCH(QString, input);
        QFETCH(QString, relativeToCwd);
        QFETCH(QString, expected);
        const QString cwd = home->makeDir(QStringLiteral("cwd"));
        // Each row changes the process's working directory. It is set back at the end of the row
        // so later tests and rows start from the saved one.
        QVERIFY(QDir::setCurrent(cwd));
        // For "x/y/../z" this makes the expected value <cwd>/x/z; absolute rows use the expected
        // column as given.
        const QString want = relativeToCwd.isEmpty() ? expected : cwd + QLatin1Char('/') + relativeToCwd;
        QCOMPARE(Platform::standardizeFileUrlPath(input), want);
        QVERIFY(QDir::setCurrent(savedCwd));
    }

    void pathExtensionAndLastComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("last");
        // For a dot file the extension is still the text after its last dot, so ".DS_Store" gives
        // "DS_Store".
        QTest::newRow("dot file") << "/a/.DS_Store" << "DS_Store" << ".DS_Store";
        // Only the last extension counts: "b.tar.gz" gives "gz".
        QTest::newRow("double extension") << "/a/b.tar.gz" << "gz" << "b.tar.gz";
        QTest::newRow("case kept") << "~/Downloads/Setup.DMG" << "DMG" << "Setup.DMG";
        QTest::newRow("none") << "/a/notes" << "" << "notes";
        // A trailing dot gives an empty extension and leaves the name whole.
        QTest::newRow("ends with dot") << "/a/name." << "" << "name.";
        // A dot in a folder's name does not give the file an extension.
        QTest::newRow("dot only in folder") << "/x.y/name" << "" << "name";
        // A trailing slash is ignored for both the extension and the last component.
        QTest::newRow("trailing slash") << "/Applications/Foo.app/" << "app" << "Foo.app";
        QTest::newRow("root") << "/" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("bare name") << "a.txt" << "txt" << "a.txt";
        // ".." is taken as a name, not resolved, and has no extension.
        QTest::newRow("dot-dot") << "/a/.." << "" << "..";
    }
    void pathExtensionAndLastComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QString, last);
        QCOMPARE(Platform::pathExtension(path), extension);
        QCOMPARE(Platform::lastPathComponent(path), last);
    }

    void homePathFollowsHomeWithoutTrailingSlash()
    {
        const QByteArray saved = qgetenv("HOME");
        // A HOME ending in a slash still gives the home path without the slash.
        qputenv("HOME", QFile::encodeName(home->path() + QStringLiteral("/")));
        QCOMPARE(homePath(), home->path());
        // Read by its bytes, and cleaned as QDir::homePath() cleans it: the
        // rules of home (~/.ssh) hold for a HOME written "/a//b/." as well.
        const qsizetype slash = home->path().lastIndexOf(QLatin1Char('/'));
        // Three spellings of the same home: with a trailing "/.", with a doubled slash before its
        // last component, and going up with "/.." and back down into the same name.
        for (const QString& written : {home->path() + QStringLiteral("/."),
                                       home->path().left(slash) + QLatin1Char('/') + home->path().mid(slash),
                                       home->path() + QStringLiteral("/../") + home->path().mid(slash + 1)}) {
            qputenv("HOME", QFile::encodeName(written));
            QCOMPARE(homePath(), home->path());
            // Protection of ~/.ssh must hold whichever way HOME is spelled and whichever spelling
            // the checked path uses.
            QVERIFY(ProtectedPaths::isProtected(written + QStringLiteral("/.ssh/id_ed25519")));
            QVERIFY(ProtectedPaths::isProtected(home->path() + QStringLiteral("/.ssh/id_ed25519")));
            // XDG_CACHE_HOME is cleaned the same way, doubled and trailing slashes included.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(written + QStringLiteral("//.cache/")));
            QCOMPARE(XdgDirs::cacheHome(), home->path() + QStringLiteral("/.cache"));
        }
        qunsetenv("XDG_CACHE_HOME");
        // A HOME holding bytes that are not UTF-8 is cleaned from its bytes: "/tmp//<bytes>/."
        // becomes "/tmp/<bytes>" with those bytes kept.
        qputenv("HOME", QByteArray("/tmp//\xD7\xCA/."));
        QCOMPARE(homePath(), QStringLiteral("/tmp/") + Platform::pathFromBytes("\xD7\xCA"));
        // Restored so the tests after this one see the fixture home again.
        qputenv("HOME", saved);
        QCOMPARE(homePath(), home->path());
    }

    void downloadsFollowsHome()
    {
        // Downloads lies directly under the current home.
        QCOMPARE(downloadsPath(), home->path() + QStringLiteral("/Downloads"));
        FixtureHome other;
        QVERIFY(other.isValid());
        // While the second fixture home exists, downloadsPath follows it. The home is therefore
        // looked up on each call rather than once at start-up.
        QCOMPARE(downloadsPath(), other.path() + QStringLiteral("/Downloads"));
    }

    void toolPathsAndOverrides()
    {
        QCOMPARE(toolPath(Tool::Ps), QStringLiteral("/bin/ps"));
        QCOMPARE(toolPath(Tool::Du), QStringLiteral("/usr/bin/du"));
        QCOMPARE(toolPath(Tool::Lsof), QStringLiteral("/usr/bin/lsof"));
        QCOMPARE(toolPath(Tool::Mdfind), QStringLiteral("/usr/bin/mdfind"));
        QCOMPARE(toolPath(Tool::Launchctl), QStringLiteral("/bin/launchctl"));
        QCOMPARE(toolPath(Tool::Osascript), QStringLiteral("/usr/bin/osascript"));
        // The tools the program runs here really exist.
        QVERIFY(QFileInfo(toolPath(Tool::Ps)).isExecutable());
        QVERIFY(QFileInfo(toolPath(Tool::Du)).isExecutable());

        // An override changes only the one tool it names; the others keep their fixed paths.
        setToolPathForTesting(Tool::Mdfind, home->filePath(QStringLiteral("fake-mdfind")));
        QCOMPARE(toolPath(Tool::Mdfind), home->filePath(QStringLiteral("fake-mdfind")));
        QCOMPARE(toolPath(Tool::Du), QStringLiteral("/usr/bin/du"));
        // std::nullopt removes the override and brings back the default path.
        setToolPathForTesting(Tool::Mdfind, std::nullopt);
        QCOMPARE(toolPath(Tool::Mdfind), QStringLiteral("/usr/bin/mdfind"));
    }

    void systemFoldersAndTestRoot()
    {
        QCOMPARE(systemFolder(SystemFolder::Applications), QStringLiteral("/Applications"));
        QCOMPARE(systemFolder(SystemFolder::SystemApplications), QStringLiteral("/System/Applications"));
        QCOMPARE(systemFolder(SystemFolder::LibraryLaunchAgents), QStringLiteral("/Library/LaunchAgents"));
        QCOMPARE(systemFolder(SystemFolder::LibraryLaunchDaemons), QStringLiteral("/Library/LaunchDaemons"));
        // The test root is put in front of the system folder: "<home>/sys/" with
        // "Library/LaunchDaemons" gives "<home>/sys/Library/LaunchDaemons", with no doubled slash.
        setSystemRootForTesting(home->path() + QStringLiteral("/sys/"));
        QCOMPARE(systemFolder(SystemFolder::LibraryLaunchDaemons), home->path() + QStringLiteral("/sys/Library/LaunchDaemons"));
        setSystemRootForTesting(std::nullopt);
        QCOMPARE(systemFolder(SystemFolder::Applications), QStringLiteral("/Applications"));
    }

    void ownBundleIsTheRunningExecutable()
    {
        // By default the program's own bundle is the running test executable.
        QCOMPARE(ownBundlePath(), QCoreApplication::applicationFilePath());
        QVERIFY(QFileInfo(ownBundlePath()).isExecutable());
        setOwnBundlePathForTesting(home->filePath(QStringLiteral("Sweepbarrow.app")));
        QCOMPARE(ownBundlePath(), home->filePath(QStringLiteral("Sweepbarrow.app")));
        setOwnBundlePathForTesting(std::nullopt);
        QCOMPARE(ownBundlePath(), QCoreApplication::applicationFilePath());
    }

    // SWEEP_BUILD_NUMBER is set at build time; the function must return exactly that value.
    void buildNumberComesFromTheBuild() { QCOMPARE(buildNumber(), SWEEP_BUILD_NUMBER); }

    void defaultsLiveInTheConfigFolder()
    {
        // Clears any override so the default path under the fixture home is used.
        UserDefaults::setStorePathForTesting(std::nullopt);
        QCOMPARE(UserDefaults::storePath(), home->path() + QStringLiteral("/.config/sweepbarrow/defaults.json"));
        // The folder is made on the first write.
        UserDefaults::setValue(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(QFileInfo::exists(UserDefaults::storePath()));
        QCOMPARE(UserDefaults::value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    }

    void defaultsKeepTypesApart()
    {
        UserDefaults::setStorePathForTesting(home->filePath(QStringLiteral("store/types.json")));
        const QString list = QStringLiteral("list"), empty = QStringLiteral("empty"), text = QStringLiteral("text"),
                      mixed = QStringLiteral("mixed");
        UserDefaults::setStringList(list, {QStringLiteral("~/a"), QStringLiteral("中文 路径")});
        // An empty list is stored as a list and reads back as a present but empty value, unlike a
        // missing key.
        UserDefaults::setStringList(empty, {});
        UserDefaults::setValue(text, QStringLiteral("~/a"));
        // A JSON array that holds a number is not a string list; stringList gives nothing for it.
        UserDefaults::setValue(mixed, QJsonArray{QStringLiteral("a"), 3});

        QCOMPARE(UserDefaults::stringList(list), std::optional<QStringList>({QStringLiteral("~/a"), QStringLiteral("中文 路径")}));
        QVERIFY(UserDefaults::stringList(empty).has_value());
        QVERIFY(UserDefaults::stringList(empty)->isEmpty());
        // A stored string is not a list either, even one that looks like a path.
        QVERIFY(!UserDefaults::stringList(text).has_value());
        QVERIFY(!UserDefaults::stringList(mixed).has_value());
        QVERIFY(!UserDefaults::stringList(QStringLiteral("missing")).has_value());
        QVERIFY(UserDefaults::value(QStringLiteral("missing")).isUndefined());
        QVERIFY(UserDefaults::value(text).isString());

        // remove deletes only the key it names; the empty list beside it stays.
        UserDefaults::remove(list);
        QVERIFY(UserDefaults::value(list).isUndefined());
        QVERIFY(UserDefaults::value(empty).isArray());
        UserDefaults::setStorePathForTesting(std::nullopt);
    }

    void damagedStoreReadsEmptyAndIsKeptAside()
    {
        // Content that breaks off in the middle, so the file cannot be parsed.
        const QString path = home->makeFileWithContent(QStringLiteral("store/damaged.json"), "{\"a\": [1, 2");
        UserDefaults::setStorePathForTesting(path);
        // A damaged store reads as empty instead of failing.
        QVERIFY(UserDefaults::value(QStringLiteral("a")).isUndefined());
        QVERIFY(!UserDefaults::stringList(QStringLiteral("a")).has_value());
        // A write still succeeds: it starts a new store holding only the new key.
        UserDefaults::setValue(QStringLiteral("b"), true);
        QCOMPARE(UserDefaults::value(QStringLiteral("b")), QJsonValue(true));
        // The damaged content is kept, byte for byte, beside the store with ".damaged" added to
        // its name.
        QFile aside(path + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"a\": [1, 2"));

        // A store whose top level is not an object reads as empty too.
        home->makeFileWithContent(QStringLiteral("store/array.json"), "[\"x\"]");
        UserDefaults::setStorePathForTesting(home->filePath(QStringLiteral("store/array.json")));
        QVERIFY(UserDefaults::value(QStringLiteral("0")).isUndefined());
        UserDefaults::setStorePathForTesting(std::nullopt);
    }

    void defaultsReadOnlyFromASensibleFile()
    {
        // A FIFO in place of the store: the read must not wait for a writer.
        const QString fifo = home->filePath(QStringLiteral("store/fifo.json"));
        QDir().mkpath(home->filePath(QStringLiteral("store")));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        UserDefaults::setStorePathForTesting(fifo);
        // The read runs on another thread so that a blocking open of the FIFO cannot hang the test
        // itself.
        auto read = std::async(std::launch::async, [] { return UserDefaults::value(QStringLiteral("k")); });
        const bool returned = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!returned) {
            // Let the stuck read go before failing.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QVERIFY2(returned, "reading a FIFO store blocked");
        // Called only after the wait succeeded, so get() does not block here.
        QVERIFY(read.get().isUndefined());
        // Writing puts the FIFO aside and starts a store of its own.
        UserDefaults::setValue(QStringLiteral("k"), 1);
        QCOMPARE(UserDefaults::value(QStringLiteral("k")), QJsonValue(1));
        // After the write, a regular file stands where the FIFO was.
        QVERIFY(QFileInfo(fifo).isFile());

        // A valid store far larger than settings ever are is not read.
        const QByteArray huge = "{\"k\": \"" + QByteArray(5 * 1024 * 1024, 'a') + "\"}";
        UserDefaults::setStorePathForTesting(home->makeFileWithContent(QStringLiteral("store/huge.json"), huge));
        QVERIFY(UserDefaults::value(QStringLiteral("k")).isUndefined());

        // A link to a device: read in a child with little memory and time,
        // since reading it would never end.
        const QString device = home->makeSymlink(QStringLiteral("/dev/zero"), QStringLiteral("store/device.json"));
        UserDefaults::setStorePathForTesting(device);
        // The read runs in a forked child, so a read that never returns or grows without bound
        // ends there and not in the test process.
        const pid_t child = ::fork();
        if (child == 0) {
#ifndef SWEEP_UNDER_ASAN
            // Room for what the process holds now and 256 MiB more.
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (statm.open(QIODevice::ReadOnly)) {
                // The first field of /proc/self/statm is the process's total size in pages.
                const rlim_t pages = rlim_t(statm.readAll().split(' ').value(0).toULongLong());
                // With 50000 pages of 4096 bytes, the cap is 204800000 plus 268435456, which is
                // 473235456 bytes.
                const rlim_t limit = pages * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
                // Soft and hard limits are equal, so the child cannot raise its cap again.
                const rlimit cap{limit, limit};
                ::setrlimit(RLIMIT_AS, &cap);
            }
#endif
            ::alarm(5);
            ::_exit(UserDefaults::value(QStringLiteral("k")).isUndefined() ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Death by signal and an exit status of 1 both fail the test.
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "reading a device store did not return");
        UserDefaults::setStorePathForTesting(std::nullopt);
    }

    void defaultsSurviveConcurrentWriters()
    {
        UserDefaults::setStorePathForTesting(home->filePath(QStringLiteral("store/threads.json")));
        std::vector<std::thread> threads;
        // Four threads each write 15 distinct keys, t0-0 through t3-14, 60 keys in all.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 15; ++i)
                    UserDefaults::setValue(QStringLiteral("t%1-%2").arg(t).arg(i), i);
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i < 15; ++i)
                QCOMPARE(UserDefaults::value(QStringLiteral("t%1-%2").arg(t).arg(i)).toInt(-1), i);
        UserDefaults::setStorePathForTesting(std::nullopt);
    }

    // What the GUI thread uses: the store read once on a worker and kept;
    // changes kept at once, seen by every read of the file at once, and
    // written in order by one writer that quitting waits for.
    void keptDefaultsAndTheWriteQueue()
    {
        const QString key = QStringLiteral("list");
        const QString path = home->makeFileWithContent(QStringLiteral("kept/defaults.json"), R"({"list": ["a"], "n": 1})");
        UserDefaults::setStorePathForTesting(path);
        // Records each change of the kept copy; the first one comes when the read on the worker
        // finishes.
        QSignalSpy told(UserDefaults::keptNotifier(), &UserDefaults::KeptNotifier::changed);
        QVERIFY(!UserDefaults::isKept());
        // The first request finds nothing kept yet, returns nothing and starts the read.
        QVERIFY(!UserDefaults::keptStringList(key)); // nothing yet; the read starts
        // QTRY_VERIFY keeps processing events and checks again until the worker's read is kept or
        // the time runs out.
        QTRY_VERIFY(UserDefaults::isKept());
        QTRY_VERIFY(!told.isEmpty());
        QCOMPARE(UserDefaults::keptStringList(key)->list, std::optional<QStringList>(QStringList{QStringLiteral("a")}));

        // Many changes, in order: the last stands, kept and read at once.
        for (int i = 0; i < 20; ++i)
            UserDefaults::queueStringList(key, {QString::number(i)});
        // The edit is applied to the list as it stands after all the replacements before it, so
        // here it turns ["19"] into ["19", "end"].
        UserDefaults::queueListEdit(key, [](const std::optional<QStringList>& stored) {
            return std::optional<QStringList>(stored.value_or(QStringList()) << QStringLiteral("end"));
        });
        const std::optional<QStringList> last({QStringLiteral("19"), QStringLiteral("end")});
        // The kept copy shows every queued change at once, without waiting for the writer.
        QCOMPARE(UserDefaults::keptStringList(key)->list, last);
        // A direct read of the store already gives the queued result even before the writer is
        // done.
        QCOMPARE(UserDefaults::stringList(key), last);
        // Quitting waits for the writer as for a move in flight.
        waitForMovesInFlight();
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonObject onDisk = QJsonDocument::fromJson(written.readAll()).object();
        // Once the writer has finished, the file on disk holds the final list.
        QCOMPARE(onDisk.value(key), QJsonValue(QJsonArray{QStringLiteral("19"), QStringLiteral("end")}));
        QCOMPARE(onDisk.value(QStringLiteral("n")), QJsonValue(1)); // the other settings stay

        // A write through the file is kept as well.
        UserDefaults::setStringList(key, {QStringLiteral("direct")});
        QCOMPARE(UserDefaults::keptStringList(key)->list, std::optional<QStringList>(QStringList{QStringLiteral("direct")}));

        // A damaged store: its trouble is kept; the first change keeps the
        // file aside and the trouble goes.
        const QString damaged = home->makeFileWithContent(QStringLiteral("kept2/defaults.json"), "{\"list\": [");
        UserDefaults::setStorePathForTesting(damaged);
        // After the store path changes, the read is started again by hand so that the new file is
        // kept.
        UserDefaults::startReading();
        QTRY_VERIFY(UserDefaults::isKept());
        // The trouble carries the reason text for a damaged file.
        QCOMPARE(UserDefaults::keptStringList(key)->trouble->reason, QStringLiteral("文件已损坏"));
        UserDefaults::queueStringList(key, {QStringLiteral("x")});
        // The trouble goes as soon as the change is queued, before any write has happened.
        QVERIFY(!UserDefaults::keptStringList(key)->trouble);
        // Waits for the writer, so the file set aside and the new store can be checked.
        UserDefaults::waitForQueuedWrites();
        QFile aside(damaged + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"list\": ["));
        QCOMPARE(UserDefaults::stringList(key), std::optional<QStringList>(QStringList{QStringLiteral("x")}));

        // A write that fails: what is kept is the store as it stands again.
        const QString blocker = home->makeFileWithContent(QStringLiteral("kept3"), "a file, not a folder");
        UserDefaults::setStorePathForTesting(blocker + QStringLiteral("/defaults.json"));
        UserDefaults::startReading();
        QTRY_VERIFY(UserDefaults::isKept());
        UserDefaults::queueStringList(key, {QStringLiteral("lost")});
        // Kept at once; the writer may already have failed and put back
        // what the store holds (nothing) by the time this looks.
        const std::optional<QStringList> meanwhile = UserDefaults::keptStringList(key)->list;
        // Either the queued value is still kept, or the writer has already failed and put back
        // what the store holds, which is nothing.
        QVERIFY(!meanwhile || *meanwhile == QStringList{QStringLiteral("lost")});
        UserDefaults::waitForQueuedWrites();
        // Once the writes are done, the kept copy holds what the store holds, and the lost value
        // is gone.
        QVERIFY(!UserDefaults::keptStringList(key)->list);

        // A FIFO for a store: the read on the worker does not block on it.
        const QString fifo = home->filePath(QStringLiteral("kept-fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        UserDefaults::setStorePathForTesting(fifo);
        UserDefaults::startReading();
        QTRY_VERIFY(UserDefaults::isKept());
        // The trouble carries the reason text for a store that is not a regular file.
        QCOMPARE(UserDefaults::keptStringList(key)->trouble->reason, QStringLiteral("不是普通文件"));
        UserDefaults::setStorePathForTesting(std::nullopt);
    }

    void desktopServicesDefaultAndInstalled()
    {
        // The default does nothing and reports that it opened nothing.
        QVERIFY(!DesktopServices::instance().openUrl(QUrl(QStringLiteral("https://example.org"))));
        RecordingDesktopServices recorder;
        // The recorder lives on this function's stack, so the instance must be put back before the
        // function returns.
        DesktopServices::setInstance(&recorder);
        DesktopServices::instance().copyText(QStringLiteral("/a"));
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls.at(0).kind, QStringLiteral("copy"));
        // nullptr brings back the default. The call after it no longer reaches the recorder, so
        // its count stays at 1.
        DesktopServices::setInstance(nullptr);
        DesktopServices::instance().copyText(QStringLiteral("/b"));
        QCOMPARE(recorder.calls.size(), 1);
    }
};

// Gives a main with a QCoreApplication and no GUI, which runs every private slot of the class.
QTEST_GUILESS_MAIN(TestPlatformPaths)
#include "tst_platform_paths.moc"
