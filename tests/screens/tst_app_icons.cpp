// Icons of the application rows: an icon name of the desktop's theme is
// found and read on the worker that scanned, never while a row is drawn;
// a bundle's icon is decoded at the size shown, and one too large to
// decode whole is refused within a little memory.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"
#include "support/PeakMemory.h"

#include "screens/apps/AppIcons.h"

#include <QtTest>

#include <thread>

using namespace Sweep;

namespace {

constexpr qint64 mib = 1024 * 1024;
constexpr int shown = 26; // drawn at twice the size

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A bundle whose Info.plist names `icon` in its Resources folder.
QString makeBundle(const FixtureHome& home, const QString& name, const QString& iconFile, const QImage& icon)
{
    const QString bundle = home.filePath(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>org.example."
        + name.toUtf8() + "</string><key>CFBundleIconFile</key><string>" + iconFile.toUtf8()
        + "</string></dict></plist>\n";
    if (!writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist))
        return QString();
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    if (!icon.save(bundle + QStringLiteral("/Contents/Resources/") + iconFile, "PNG"))
        return QString();
    return bundle;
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
    void bundleIconIsDecodedAtTheSizeShown();
    void hugeBundleIconStaysWithinLittleMemory();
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

void TestAppIcons::bundleIconIsDecodedAtTheSizeShown()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString bundle = makeBundle(home, QStringLiteral("Viewer"), QStringLiteral("icon.png"), picture(1024));
    QVERIFY(!bundle.isEmpty());
    decodeOnAWorker(bundle);
    const QPixmap icon = AppIcons::pixmap(bundle, shown);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(2 * shown, 2 * shown));
}

// A 5790 × 5790 icon (a small file) would take 128 MiB decoded whole: it
// is refused, and the row shows the tile.
void TestAppIcons::hugeBundleIconStaysWithinLittleMemory()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QString bundle;
    {
        const QImage huge = picture(5790);
        bundle = makeBundle(home, QStringLiteral("Huge"), QStringLiteral("huge.png"), huge);
    }
    QVERIFY(!bundle.isEmpty());
    QVERIFY(QFileInfo(bundle + QStringLiteral("/Contents/Resources/huge.png")).size() < 4 * mib);
    // The image plugins are loaded before the child starts.
    decodeOnAWorker(makeBundle(home, QStringLiteral("Small"), QStringLiteral("small.png"), picture(16)));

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

QTEST_MAIN(TestAppIcons)
#include "tst_app_icons.moc"
