// Size and date texts, folder sizes, du, command output and the
// file-manager actions.

#include "model/NumberText.h"
#include "platform/EntryMeasure.h"
#include "support/FixtureHome.h"

#include "platform/DesktopServices.h"
#include "platform/Platform.h"
#include "safety/FileUtils.h"
#include "support/RecordingDesktopServices.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

#include <cerrno>
#include <sys/wait.h>

using namespace Platform;

namespace {

// Writes an executable shell script into the fixture home. The shebang line is put in front of
// body, and the owner's read, write and execute bits let the test run the script as a tool.
QString writeScript(const FixtureHome& home, const QString& name, const QByteArray& body)
{
    const QString path = home.makeFileWithContent(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// True only when this process has no child at all. waitpid with pid -1 and WNOHANG returns 0 while
// a child still runs and a pid for one not yet reaped; it fails with ECHILD only when none exists.
// errno is cleared first so the check reads this call's error alone.
bool noChildrenLeft()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

} // namespace

class TestFileUtils : public QObject {
    Q_OBJECT

private:
    // One fixture home for the whole class, made in initTestCase and shared by every test, so the
    // file and folder names used by different tests must not clash.
    std::unique_ptr<FixtureHome> home;

private slots:
    void initTestCase()
    {
        home = std::make_unique<FixtureHome>();
        QVERIFY(home->isValid());
    }
    // Puts the real du back and detaches the desktop services before the fixture home is removed,
    // also when a test failed before undoing its own override.
    void cleanupTestCase()
    {
        setToolPathForTesting(Tool::Du, std::nullopt);
        DesktopServices::setInstance(nullptr);
        home.reset();
    }

    // Columns are a byte count and the exact text expected. Below 100 a value gets two decimals,
    // and from 100 on it gets one. Zero and negative counts give "0 B" without decimals. TB is the
    // largest unit, so the qint64 maximum, 9223372036854775807 / 1024^4 ≈ 8388607.99999, rounds up
    // to "8388608.0 TB".
    void humanSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        const qint64 tb = qint64(1024) * 1024 * 1024 * 1024;
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("one") << qint64(1) << "1.00 B";
        QTest::newRow("five") << qint64(5) << "5.00 B";
        QTest::newRow("99") << qint64(99) << "99.00 B";
        QTest::newRow("100") << qint64(100) << "100.0 B";
        QTest::newRow("512") << qint64(512) << "512.0 B";
        QTest::newRow("1023") << qint64(1023) << "1023.0 B";
        QTest::newRow("1 KB") << qint64(1024) << "1.00 KB";
        QTest::newRow("1.5 KB") << qint64(1536) << "1.50 KB";
        // An exact half goes to the even digit, as printf writes it.
        QTest::newRow("1.125 KB tie") << qint64(1152) << "1.12 KB";
        QTest::newRow("1.375 KB tie") << qint64(1408) << "1.38 KB";
        // 102656 / 1024 = 100.25, which is at least 100 and so gets one decimal, and the tie goes
        // to the even digit 2.
        QTest::newRow("100.25 KB tie") << qint64(102656) << "100.2 KB";
        QTest::newRow("100 KB") << qint64(100 * 1024) << "100.0 KB";
        QTest::newRow("150 MB") << qint64(150) * 1024 * 1024 << "150.0 MB";
        // 1048575 / 1024 is 1023.999, which keeps the KB unit and rounds to "1024.0 KB": the unit
        // is chosen before rounding.
        QTest::newRow("just under 1 MB") << qint64(1024 * 1024 - 1) << "1024.0 KB";
        QTest::newRow("GB") << qint64(5) * 1024 * 1024 * 1024 / 2 << "2.50 GB";
        QTest::newRow("1 TB") << tb << "1.00 TB";
        QTest::newRow("2048 TB stays TB") << tb * 2048 << "2048.0 TB";
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "8388608.0 TB";
    }
    // Each row is checked under the current default locale and then under German and Chinese
    // defaults; German would otherwise write a decimal comma. The default is set back to C so
    // later rows start alike.
    void humanSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(NumberText::humanSize(bytes), text);
        // The locale never changes the text.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(NumberText::humanSize(bytes), text);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(NumberText::humanSize(bytes), text);
        QLocale::setDefault(QLocale::c());
    }

    void dateString()
    {
        // One second before midnight, so converting to UTC moves the clock into the next day in
        // zones behind UTC; the expected text stays the local date.
        const QDateTime local(QDate(2024, 3, 5), QTime(23, 59, 59), Qt::LocalTime);
        QCOMPARE(FileUtils::dateString(local), QStringLiteral("2024-03-05"));
        // Shown in local time whatever zone the value carries.
        const QDateTime utc = local.toUTC();
        QCOMPARE(FileUtils::dateString(utc), QStringLiteral("2024-03-05"));
        // An invalid QDateTime gives an empty string, not a date.
        QCOMPARE(FileUtils::dateString(QDateTime()), QString());
    }

    // The visible regular files sum to 1000 + 200 + 30 + 5000000 + 4 = 5001234. Every other file
    // holds 7000, 9000 or 50000 bytes, so any entry counted by mistake moves the total by a
    // visible amount.
    void dirSizeCountsVisibleRegularFilesOnly()
    {
        const QString root = home->makeDir(QStringLiteral("sizes"));
        home->makeFile(QStringLiteral("sizes/a.bin"), 1000);
        home->makeFile(QStringLiteral("sizes/sub/b.bin"), 200);
        home->makeFile(QStringLiteral("sizes/sub/deeper/c.bin"), 30);
        // The sparse file counts by its length, 5000000, not by the few blocks it takes on disk.
        home->makeSparseFile(QStringLiteral("sizes/sparse.img"), 5000000);
        // Hidden files and everything below a hidden folder are skipped.
        home->makeFile(QStringLiteral("sizes/.hidden"), 7000);
        home->makeFile(QStringLiteral("sizes/.cache/d.bin"), 7000);
        home->makeFile(QStringLiteral("sizes/sub/.DS_Store"), 7000);
        // Packages below the folder are not entered, whatever the case.
        home->makeFile(QStringLiteral("sizes/Tool.app/Contents/MacOS/tool"), 9000);
        home->makeFile(QStringLiteral("sizes/Lib.FRAMEWORK/lib"), 9000);
        home->makeFile(QStringLiteral("sizes/Notes.rtfd/TXT.rtf"), 9000);
        // A folder merely named like a file is entered.
        home->makeFile(QStringLiteral("sizes/archive.zip.d/e.bin"), 4);
        // Links are not followed: neither to a file nor to a folder.
        const QString outside = home->makeFile(QStringLiteral("outside/big.bin"), 50000);
        home->makeSymlink(outside, QStringLiteral("sizes/link-to-file"));
        home->makeSymlink(home->filePath(QStringLiteral("outside")), QStringLiteral("sizes/link-to-folder"));
        home->makeSymlink(home->filePath(QStringLiteral("nowhere")), QStringLiteral("sizes/dangling"));

        QCOMPARE(Platform::dirSize(root), qint64(1000 + 200 + 30 + 5000000 + 4));
    }

    // Each case uses a folder of its own below the shared home, so files made by earlier tests do
    // not leak into these totals.
    void dirSizeEdgeCases()
    {
        // The root itself is entered even when it is a package.
        home->makeFile(QStringLiteral("pkgroot/Big.app/Contents/x"), 321);
        QCOMPARE(Platform::dirSize(home->filePath(QStringLiteral("pkgroot/Big.app"))), qint64(321));
        // Only hidden files: 0.
        home->makeFile(QStringLiteral("onlyhidden/.a"), 10);
        home->makeFile(QStringLiteral("onlyhidden/.b/c"), 10);
        QCOMPARE(Platform::dirSize(home->filePath(QStringLiteral("onlyhidden"))), qint64(0));
        // Missing folder, a file, a link to a folder, an empty path: 0.
        QCOMPARE(Platform::dirSize(home->filePath(QStringLiteral("no-such-folder"))), qint64(0));
        QCOMPARE(Platform::dirSize(home->makeFile(QStringLiteral("plain.bin"), 10)), qint64(0));
        home->makeFile(QStringLiteral("linked/x"), 10);
        // makeSymlink returns the link's path, so dirSize gets a link to a folder holding 10 bytes
        // and still gives 0.
        QCOMPARE(Platform::dirSize(home->makeSymlink(home->filePath(QStringLiteral("linked")), QStringLiteral("linkroot"))), qint64(0));
        QCOMPARE(Platform::dirSize(QString()), qint64(0));
    }

    // Only lower-case extensions are checked here; the size test's "Lib.FRAMEWORK" shows that case
    // is ignored while folders are walked.
    void packageExtensions()
    {
        for (const char* ext : {"app", "bundle", "framework", "plugin", "kext", "appex", "xpc", "prefpane",
                                "qlgenerator", "mdimporter", "photoslibrary", "rtfd"})
            QVERIFY2(Platform::isPackageExtension(QLatin1String(ext)), ext);
        QVERIFY(!Platform::isPackageExtension(QStringLiteral("zip")));
        QVERIFY(!Platform::isPackageExtension(QString()));
    }

    // Clearing the override makes duSize run the system du.
    void duSizeWithTheRealDu()
    {
        setToolPathForTesting(Tool::Du, std::nullopt);
        home->makeFileWithContent(QStringLiteral("du/one.bin"), QByteArray(200 * 1024, 'x'));
        home->makeFileWithContent(QStringLiteral("du/sub/two.bin"), QByteArray(100 * 1024, 'y'));
        const auto [bytes, timedOut] = FileUtils::duSize(home->filePath(QStringLiteral("du")));
        QVERIFY(!timedOut);
        // du counts allocated blocks, so the figure may exceed the 300 KiB written. It is always a
        // whole number of KiB because duSize multiplies du's figure by 1024, as the rows of
        // duSizeReadsTheOutput show.
        QVERIFY2(bytes >= 300 * 1024, qPrintable(QString::number(bytes)));
        QCOMPARE(bytes % 1024, qint64(0));

        // A name that is not UTF-8 does not spoil the size.
        const QByteArray odd = QFile::encodeName(home->filePath(QStringLiteral("du-odd"))) + "/caf\xe9";
        QVERIFY(QDir().mkpath(QFile::decodeName(odd)));
        QFile f(QFile::decodeName(odd + "/f.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'z'));
        f.close();
        const auto odd1 = FileUtils::duSize(QFile::decodeName(odd));
        QVERIFY(!odd1.second);
        QVERIFY(odd1.first >= 64 * 1024);

        // A missing path: du prints nothing on standard output.
        QCOMPARE(FileUtils::duSize(home->filePath(QStringLiteral("missing"))), std::make_pair(qint64(0), false));

        // A relative path beginning with "-" is a path, not an option.
        home->makeFileWithContent(QStringLiteral("dash/-x/f.bin"), QByteArray(8 * 1024, 'd'));
        // The current folder is restored before any check, so a failed check cannot leave later
        // tests running in "dash".
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home->filePath(QStringLiteral("dash"))));
        const auto dash = FileUtils::duSize(QStringLiteral("-x"));
        QDir::setCurrent(saved);
        QVERIFY(!dash.second);
        QVERIFY(dash.first >= 8 * 1024);
        // By now every du started in this test has been waited for.
        QVERIFY(noChildrenLeft());
    }

    // Each row holds the body of a shell script run in place of du, and the byte count duSize
    // should make of its output. The first line with text is read, and blanks and a plus sign
    // around the figure are accepted. The figure must end at the tab and is multiplied by 1024;
    // anything else gives 0.
    void duSizeReadsTheOutput_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("plain") << QByteArray("printf '12\\t%s\\n' \"$3\"\n") << qint64(12 * 1024);
        QTest::newRow("blank lines first") << QByteArray("printf '\\n\\n 7 \\tx\\n'\n") << qint64(7 * 1024);
        QTest::newRow("plus sign") << QByteArray("printf '+3\\tx\\n'\n") << qint64(3 * 1024);
        QTest::newRow("leading tab skipped") << QByteArray("printf '\\t5\\tx\\n'\n") << qint64(5 * 1024);
        QTest::newRow("not UTF-8 after the tab") << QByteArray("printf '9\\t\\377\\376\\n'\n") << qint64(9 * 1024);
        QTest::newRow("not a number") << QByteArray("printf 'abc\\tx\\n'\n") << qint64(0);
        QTest::newRow("number with junk") << QByteArray("printf '12k\\tx\\n'\n") << qint64(0);
        QTest::newRow("nothing") << QByteArray("exit 1\n") << qint64(0);
        QTest::newRow("only stderr") << QByteArray("echo 55 >&2\n") << qint64(0);
        // 9007199254740993 fits in qint64, but times 1024 it is 9223372036854776832. That is past
        // the maximum 9223372036854775807, so the result is 0. The last row, 9007199254740991 ×
        // 1024 = 9223372036854774784, still fits.
        QTest::newRow("product overflows") << QByteArray("printf '9007199254740993\\tx\\n'\n") << qint64(0);
        // Twenty digits lie past the qint64 range before any multiplication.
        QTest::newRow("number overflows") << QByteArray("printf '99999999999999999999\\tx\\n'\n") << qint64(0);
        QTest::newRow("largest that fits") << QByteArray("printf '9007199254740991\\tx\\n'\n")
                                           << qint64(9007199254740991LL) * 1024;
    }
    void duSizeReadsTheOutput()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, bytes);
        // The data tag names the script, with blanks turned into underscores, so each row runs a
        // file of its own.
        const QString fake = writeScript(*home, QStringLiteral("fake-du-%1.sh").arg(QLatin1String(QTest::currentDataTag())).replace(QLatin1Char(' '), QLatin1Char('_')), body);
        setToolPathForTesting(Tool::Du, fake);
        QCOMPARE(FileUtils::duSize(home->path()), std::make_pair(bytes, false));
        // This line is reached only when the compare passes; cleanupTestCase clears the override
        // in any case.
        setToolPathForTesting(Tool::Du, std::nullopt);
    }

    void duSizeTimeOutAndCannotStart()
    {
        // du is too quick to outrun; a stand-in that hangs.
        setToolPathForTesting(Tool::Du, writeScript(*home, QStringLiteral("slow-du.sh"), "sleep 10\necho '1\tx'\n"));
        // The script sleeps 10 seconds and duSize gets a limit of 0.3. Finishing in under 3000 ms
        // shows the process was stopped rather than waited out, and noChildrenLeft shows it was
        // also reaped.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(FileUtils::duSize(home->path(), 0.3), std::make_pair(qint64(0), true));
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(noChildrenLeft());

        // A tool path that does not exist gives (0, false): failing to start is not reported as a
        // time-out.
        setToolPathForTesting(Tool::Du, home->filePath(QStringLiteral("no-such-du")));
        QCOMPARE(FileUtils::duSize(home->path()), std::make_pair(qint64(0), false));
        setToolPathForTesting(Tool::Du, std::nullopt);
    }

    // runCommand returns standard output split into lines, with empty lines dropped: "a\n\nb\n"
    // gives two lines, and three bare newlines give none.
    void runCommandLines()
    {
        const QString sh = QStringLiteral("/bin/sh");
        const QString c = QStringLiteral("-c");
        QCOMPARE(FileUtils::runCommand(sh, {c, QStringLiteral("printf 'a\\n\\nb\\n'")}),
                 QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(FileUtils::runCommand(sh, {c, QStringLiteral("printf '\\n\\n\\n'")}), QStringList());
        // Not trimmed; no final newline needed; standard error ignored.
        QCOMPARE(FileUtils::runCommand(sh, {c, QStringLiteral("printf ' x \\n中文'; echo err >&2")}),
                 QStringList({QStringLiteral(" x "), QStringLiteral("中文")}));
        // Not UTF-8: nothing.
        QCOMPARE(FileUtils::runCommand(sh, {c, QStringLiteral("printf 'ok\\n\\377\\n'")}), QStringList());
        // Cannot start, or time-out: nothing.
        QCOMPARE(FileUtils::runCommand(home->filePath(QStringLiteral("no-such-tool")), {}), QStringList());
        QElapsedTimer timer;
        timer.start();
        // The "early" printed before the limit is dropped as well: a time-out returns nothing, not
        // the part read so far.
        QCOMPARE(FileUtils::runCommand(sh, {c, QStringLiteral("echo early; sleep 10")}, 0.3), QStringList());
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(noChildrenLeft());
    }

    void openInFinderAndCopyPath()
    {
        // The recorder takes the place of the desktop services for the four calls. It is detached
        // before the checks, since it lives only in this function.
        RecordingDesktopServices recorder;
        DesktopServices::setInstance(&recorder);
        const QString existing = home->makeFile(QStringLiteral("reveal/me.txt"), 1);
        const QString missing = home->filePath(QStringLiteral("reveal/gone.txt"));
        const QString dangling = home->makeSymlink(missing, QStringLiteral("reveal/dangling"));

        // A path that exists is revealed, and so is a link whose target is gone; a missing path is
        // opened as a file URL instead.
        FileUtils::openInFinder(existing);
        FileUtils::openInFinder(missing);
        FileUtils::openInFinder(dangling);
        FileUtils::copyPath(QStringLiteral("~/中文 路径"));
        DesktopServices::setInstance(nullptr);

        QCOMPARE(recorder.calls.size(), 4);
        QCOMPARE(recorder.calls.at(0).kind, QStringLiteral("reveal"));
        QCOMPARE(recorder.calls.at(0).value, existing);
        QCOMPARE(recorder.calls.at(1).kind, QStringLiteral("openUrl"));
        QCOMPARE(recorder.calls.at(1).value, QUrl::fromLocalFile(missing).toString());
        QCOMPARE(recorder.calls.at(2).kind, QStringLiteral("reveal"));
        QCOMPARE(recorder.calls.at(2).value, dangling);
        QCOMPARE(recorder.calls.at(3).kind, QStringLiteral("copy"));
        // One shell word: the blank quoted.
        QCOMPARE(recorder.calls.at(3).value, QStringLiteral("'~/中文 路径'"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_file_utils.moc"
