// In a program with a GUI, the GUI thread uses the user folders answer
// that is kept and opens nothing: a worker reads the file (the program's
// first reader is one, at start), and a worker reads it again once it
// changed. Only where no answer is kept at all does the GUI thread read
// (bounded, never blocking).

#include "support/FixtureHome.h"

#include "platform/Platform.h"

#include <QGuiApplication>
#include <QtTest>

#include <sys/stat.h>
#include <thread>

namespace {

QString downloadsOnAWorker()
{
    QString answer;
    std::thread worker([&answer] { answer = Platform::downloadsPath(); });
    worker.join();
    return answer;
}

} // namespace

class TestUserFoldersGui : public QObject {
    Q_OBJECT

private slots:
    void guiThreadUsesTheKeptAnswer();
    void guiThreadReadsWhenNothingIsKept();
};

void TestUserFoldersGui::guiThreadUsesTheKeptAnswer()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString file = home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"),
                                                  "XDG_DOWNLOAD_DIR=\"$HOME/One\"\n");
    QCOMPARE(downloadsOnAWorker(), home.filePath(QStringLiteral("One")));
    // A FIFO in its place: read, it would count as no file.
    QVERIFY(QFile::remove(file));
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("One")));
    // A worker sees the change; the GUI thread then has its answer.
    QCOMPARE(downloadsOnAWorker(), home.filePath(QStringLiteral("Downloads")));
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("Downloads")));
}

void TestUserFoldersGui::guiThreadReadsWhenNothingIsKept()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Two\"\n");
    QCOMPARE(Platform::downloadsPath(), home.filePath(QStringLiteral("Two")));
}

QTEST_MAIN(TestUserFoldersGui)
#include "tst_user_folders_gui.moc"
