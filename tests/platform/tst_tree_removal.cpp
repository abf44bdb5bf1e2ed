// Removing whole trees: each folder is listed once, so a wide folder whose
// entries cannot all go costs work in proportion to its entries, and what
// stays is reported.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"

#include "platform/TreeRemoval.h"

#include <QDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Figures {
    qint64 kept = -1, listings = -1, entriesRead = -1;
    int firstError = -1;
    bool removed = false;
};

// Removes `name` below `parent` in a child without root's overrides.
Figures removeInChild(const QString& parent, const QString& name)
{
    const LimitedChild::Outcome o = LimitedChild::run(
        [&] {
            if (!LimitedChild::dropOverrideRights())
                return QByteArray();
            const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                return QByteArray();
            const Platform::TreeRemoval r = Platform::removeTreeAt(fd, QFile::encodeName(name));
            ::close(fd);
            return QByteArray::number(r.kept) + ' ' + QByteArray::number(r.listings) + ' '
                + QByteArray::number(r.entriesRead) + ' ' + QByteArray::number(r.firstError) + ' '
                + QByteArray::number(int(r.removed()));
        },
        0, 120000);
    Figures f;
    const QList<QByteArray> parts = o.output.split(' ');
    if (!o.exited || parts.size() != 5)
        return f;
    f.kept = parts[0].toLongLong();
    f.listings = parts[1].toLongLong();
    f.entriesRead = parts[2].toLongLong();
    f.firstError = parts[3].toInt();
    f.removed = parts[4] == "1";
    return f;
}

bool makeDirAt(const QString& path, mode_t mode = 0755)
{
    return ::mkdir(QFile::encodeName(path).constData(), mode) == 0;
}

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

class TestTreeRemoval : public QObject {
    Q_OBJECT

private slots:
    void wideFolderWhoseEntriesStay();
    void wideFolderRemoved();
};

// 3,000 subfolders that each keep a file (their own folder may not be
// written): one listing per folder, every kept entry counted, the first
// failure reported, and nothing above them lost.
void TestTreeRemoval::wideFolderWhoseEntriesStay()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const int n = 3000;
    const QString wide = home.makeDir(QStringLiteral("Trash/proj/node_modules"));
    home.makeFile(QStringLiteral("Trash/proj/loose.bin"), 10);
    for (int i = 0; i < n; ++i) {
        const QString sub = wide + QStringLiteral("/d%1").arg(i, 5, 10, QLatin1Char('0'));
        QVERIFY(makeDirAt(sub));
        QFile f(sub + QStringLiteral("/f"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(::chmod(QFile::encodeName(sub).constData(), 0555) == 0);
    }
    const Figures r = removeInChild(home.filePath(QStringLiteral("Trash")), QStringLiteral("proj"));
    for (int i = 0; i < n; ++i)
        ::chmod(QFile::encodeName(wide + QStringLiteral("/d%1").arg(i, 5, 10, QLatin1Char('0'))).constData(), 0755);

    QVERIFY2(r.listings >= 0, "the child ran");
    QVERIFY(!r.removed);
    QCOMPARE(r.firstError, EACCES);
    QCOMPARE(r.kept, qint64(n));
    // proj, node_modules and each subfolder: once each.
    QCOMPARE(r.listings, qint64(n + 2));
    QCOMPARE(r.entriesRead, qint64(2 + n + n));
    QVERIFY(exists(wide + QStringLiteral("/d02999/f")));
    QVERIFY(!exists(home.filePath(QStringLiteral("Trash/proj/loose.bin"))));
}

// 5,000 empty subfolders and files beside them all go, each folder listed once.
void TestTreeRemoval::wideFolderRemoved()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const int n = 5000;
    const QString wide = home.makeDir(QStringLiteral("Trash/wide"));
    for (int i = 0; i < n; ++i) {
        QVERIFY(makeDirAt(wide + QStringLiteral("/d%1").arg(i)));
        if (i % 10 == 0)
            home.makeFile(QStringLiteral("Trash/wide/f%1").arg(i), 1);
    }
    const Figures r = removeInChild(home.filePath(QStringLiteral("Trash")), QStringLiteral("wide"));
    QVERIFY2(r.listings >= 0, "the child ran");
    QVERIFY(r.removed);
    QCOMPARE(r.kept, qint64(0));
    QCOMPARE(r.listings, qint64(n + 1));
    QCOMPARE(r.entriesRead, qint64(n + n / 10));
    QVERIFY(!exists(wide));
}

QTEST_GUILESS_MAIN(TestTreeRemoval)
#include "tst_tree_removal.moc"
