// Icons of the application rows: an icon name of the desktop's theme is
// found and read on the worker that scanned, never while a row is drawn;
// a bundle's icon is decoded at the size shown, and one too large to
// decode whole is refused within a little memory.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/PeakMemory.h"
#include "support/PictureFixtures.h"

#include "screens/apps/AppIcons.h"

#include <QBuffer>
#include <QtTest>

#include <thread>

#include <sys/stat.h>

using namespace Sweep;

namespace {

constexpr qint64 mib = 1024 * 1024;
constexpr int shown = 26; // drawn at twice the size

using PictureFixtures::encoded;
using PictureFixtures::writeFile;

QString makeBundle(const FixtureHome& home, const QString& name, const QString& iconFile, const QByteArray& iconBytes)
{
    return PictureFixtures::bundleWithIcon(home.filePath(QStringLiteral("Applications")), name, iconFile, iconBytes);
}

QByteArray bigEndian(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

// An .icns file of one 1024 × 1024 entry ("ic10") holding `png`.
QByteArray icnsOf(const QByteArray& png)
{
    return "icns" + bigEndian(quint32(16 + png.size())) + "ic10" + bigEndian(quint32(8 + png.size())) + png;
}

QImage picture(int side)
{
    // Half transparent: stored and decoded as 32-bit colour.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(0x2E, 0x86, 0xDE, 0x80));
    return image;
}

void decodeOnAWorker(const std::optional<QString>& source)
{
    std::thread worker([source] { AppIcons::decode({source}, shown); });
    worker.join();
}

} // namespace

class TestAppIcons : public QObject {
    Q_OBJECT

private slots:
    void themedIconIsReadOnTheWorkerOnly();
    void bundleIconIsDecodedAtTheSizeShown_data();
    void bundleIconIsDecodedAtTheSizeShown();
    void hugeBundleIconStaysWithinLittleMemory_data();
    void hugeBundleIconStaysWithinLittleMemory();
    void specialIconFilesAreNotRead_data();
    void specialIconFilesAreNotRead();
};

void TestAppIcons::themedIconIsReadOnTheWorkerOnly()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("sys"))));
    const QString icons = home.filePath(QStringLiteral("sys/icons/hicolor"));
    QVERIFY(writeFile(icons + QStringLiteral("/index.theme"),
                      "[Icon Theme]\nDirectories=256x256/apps\n[256x256/apps]\nSize=256\nType=Fixed\n"));
    QDir().mkpath(icons + QStringLiteral("/256x256/apps"));
    QVERIFY(picture(256).save(icons + QStringLiteral("/256x256/apps/sweep-fixture-editor.png")));
    const std::optional<QString> source = QStringLiteral("sweep-fixture-editor");

    // Drawing a row before the scan's worker decoded it reads nothing and
    // shows the tile.
    QVERIFY(AppIcons::pixmap(source, shown).isNull());
    decodeOnAWorker(source);
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    const QPixmap icon = AppIcons::pixmap(source, shown);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(2 * shown, 2 * shown));

    // A name no theme holds has no icon, also after the worker looked.
    const std::optional<QString> absent = QStringLiteral("sweep-fixture-absent");
    decodeOnAWorker(absent);
    QVERIFY(AppIcons::pixmap(absent, shown).isNull());
}

void TestAppIcons::bundleIconIsDecodedAtTheSizeShown_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("png") << QStringLiteral("icon.png") << encoded(picture(1024), "PNG");
    QTest::newRow("icns") << QStringLiteral("icon.icns") << icnsOf(encoded(picture(1024), "PNG"));
    QTest::newRow("icns written by the plugin") << QStringLiteral("app.icns") << encoded(picture(512), "ICNS");
    QTest::newRow("ico") << QStringLiteral("app.ico") << encoded(picture(64), "ICO");
    QTest::newRow("named without suffix") << QStringLiteral("AppIcon") << encoded(picture(256), "PNG");
}

void TestAppIcons::bundleIconIsDecodedAtTheSizeShown()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString bundle = makeBundle(home, QStringLiteral("Viewer"), file, bytes);
    QVERIFY(!bundle.isEmpty());
    decodeOnAWorker(bundle);
    const QPixmap icon = AppIcons::pixmap(bundle, shown);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(2 * shown, 2 * shown));
}

// A 5790 × 5790 icon (a small file) would take 128 MiB decoded whole, as
// a PNG, inside an .icns, or inside an .ico whose directory claims 16 × 16:
// it is refused, and the row shows the tile.
void TestAppIcons::hugeBundleIconStaysWithinLittleMemory_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("png") << QStringLiteral("huge.png");
    QTest::newRow("icns") << QStringLiteral("huge.icns");
    QTest::newRow("ico claiming 16 x 16") << QStringLiteral("huge.ico");
}

void TestAppIcons::hugeBundleIconStaysWithinLittleMemory()
{
    QFETCH(QString, file);
    FixtureHome home;
    QVERIFY(home.isValid());
    QByteArray png = encoded(picture(5790), "PNG");
    QVERIFY(!png.isEmpty() && png.size() < 4 * mib);
    const QByteArray bytes = file.endsWith(QLatin1String(".icns")) ? icnsOf(png)
        : file.endsWith(QLatin1String(".ico"))                     ? PictureFixtures::icoOf({png}, 16)
                                                                   : png;
    const QString bundle = makeBundle(home, QStringLiteral("Huge"), file, bytes);
    QVERIFY(!bundle.isEmpty());
    // The image plugins are loaded before the child starts.
    decodeOnAWorker(makeBundle(home, QStringLiteral("Small"), QStringLiteral("small.icns"),
                               icnsOf(encoded(picture(16), "PNG"))));

    const LimitedChild::Outcome out = LimitedChild::run(
        [bundle] {
            if (!PeakMemory::resetPeak())
                return QByteArray("no peak");
            const qint64 before = PeakMemory::statusFigure("VmRSS:");
            AppIcons::decode({bundle}, shown);
            const qint64 added = PeakMemory::statusFigure("VmHWM:") - before;
            const bool none = AppIcons::pixmap(bundle, shown).isNull();
            return QByteArray::number(added / mib) + (none ? " none" : " icon");
        },
        512 * mib, 20000);
    QVERIFY2(!out.timedOut, "the decode did not end");
    QVERIFY2(out.exited, qPrintable(QStringLiteral("the child died: status %1").arg(out.status)));
    if (out.output == "no peak")
        QSKIP("the system does not let the memory peak be reset");
    const QList<QByteArray> parts = out.output.split(' ');
    QCOMPARE(parts.size(), 2);
    QVERIFY2(parts[0].toLongLong() < 32, out.output.constData());
    QCOMPARE(parts[1], QByteArray("none"));
}

void TestAppIcons::specialIconFilesAreNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("4 GiB sparse file") << QStringLiteral("sparse");
}

// A bundle's icon file and a theme's icon file in the shape of a FIFO, a
// device or a huge file: no icon, at once and within a little memory.
void TestAppIcons::specialIconFilesAreNotRead()
{
    QFETCH(QString, kind);
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString bundle = makeBundle(home, QStringLiteral("Odd"), QStringLiteral("odd.png"), "placeholder");
    QVERIFY(!bundle.isEmpty());
    const QString bundleIcon = bundle + QStringLiteral("/Contents/Resources/odd.png");
    const QString themeFolder = home.filePath(QStringLiteral(".local/share/icons/hicolor"));
    QVERIFY(writeFile(themeFolder + QStringLiteral("/index.theme"),
                      "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\nType=Threshold\n"));
    QDir().mkpath(themeFolder + QStringLiteral("/48x48/apps"));
    const QString themeIcon = themeFolder + QStringLiteral("/48x48/apps/sweep-fixture-odd-") + kind + QStringLiteral(".png");
    QVERIFY(QFile::remove(bundleIcon));
    for (const QString& path : {bundleIcon, themeIcon}) {
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QVERIFY(!home.makeSparseFile(path.mid(home.path().size() + 1), 4096 * mib).isEmpty());
    }
    const std::optional<QString> themed = QStringLiteral("sweep-fixture-odd-") + kind;

    const LimitedChild::Outcome out = LimitedChild::run(
        [bundle, themed] {
            AppIcons::decode({bundle, themed}, shown);
            return QByteArray(AppIcons::pixmap(bundle, shown).isNull() ? "none" : "icon")
                + (AppIcons::pixmap(themed, shown).isNull() ? " none" : " icon");
        },
        64 * mib, 10000);
    QVERIFY2(!out.timedOut, "the read waited");
    QVERIFY2(out.exited, qPrintable(QStringLiteral("the child died: status %1").arg(out.status)));
    QCOMPARE(out.output, QByteArray("none none"));
}

QTEST_MAIN(TestAppIcons)
#include "tst_app_icons.moc"
