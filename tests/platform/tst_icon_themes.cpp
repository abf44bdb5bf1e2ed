// Icons of the desktop's icon theme found by the program's own reader:
// the folders an index.theme lists, the size closest to the one shown, the
// themes it inherits and hicolor after them, names that are no icon names,
// and a FIFO, a link to /dev/zero or a 4 GiB sparse file in place of an
// index.theme, each looked up in a child held to a little memory and a
// few seconds.

#include "support/FixtureHome.h"
#include "support/LimitedChild.h"

#include "platform/IconThemes.h"

#include <QtTest>

#include <sys/stat.h>

using Platform::IconThemes::ThemeFolder;

namespace {

// One name looked up alone, through the lookup the listings use.
QString findIcon(const QString& name, int pixels, const QString& theme)
{
    return Platform::IconThemes::findIcons({name}, pixels, {theme}).value(name);
}

constexpr qint64 mib = 1024 * 1024;

const QByteArray hicolorIndex = "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,48x48/apps,scalable/apps\n\n"
                                "[16x16/apps]\nSize=16\nType=Threshold\n\n"
                                "[48x48/apps]\nSize=48\nType=Fixed\n\n"
                                "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n";

// A fixture home whose only data folders are its own: user icons in
// ~/.local/share/icons, "system" icons in ~/sys/icons.
struct IconHome {
    FixtureHome home;
    QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    IconHome() { qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("sys")))); }
    ~IconHome() { qputenv("XDG_DATA_DIRS", savedDataDirs); }
    QString system(const QString& relative) const { return home.filePath(QStringLiteral("sys/icons/") + relative); }
    QString user(const QString& relative) const { return home.filePath(QStringLiteral(".local/share/icons/") + relative); }
    QString put(const QString& path, const QByteArray& content = "x") const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return QString();
        return path;
    }
};

} // namespace

class TestIconThemes : public QObject {
    Q_OBJECT

private slots:
    void indexIsParsed();
    void closestSizeInTheThemeThenItsParents();
    void namesThatAreNoIconNames_data();
    void namesThatAreNoIconNames();
    void specialIndexFilesAreNoIndex_data();
    void specialIndexFilesAreNoIndex();
};

void TestIconThemes::indexIsParsed()
{
    const auto index = Platform::IconThemes::parseIndex(
        "# comment\n[Icon Theme]\nName=Test\nName[de]=Versuch\nInherits=Adwaita, hicolor\n"
        "Directories=24x24/apps,../escape,scalable/apps,nosize\nScaledDirectories=24x24@2/apps\n\n"
        "[24x24/apps]\nSize=24\nType=Fixed\n[../escape]\nSize=24\n[scalable/apps]\nSize=64\nType=Scalable\n"
        "MinSize=16\nMaxSize=256\n[nosize]\nType=Fixed\n[24x24@2/apps]\nSize=24\nScale=2\n");
    QCOMPARE(index.inherits, (QStringList{QStringLiteral("Adwaita"), QStringLiteral("hicolor")}));
    QCOMPARE(index.folders.size(), 3);
    QCOMPARE(index.folders[0].name, QStringLiteral("24x24/apps"));
    QCOMPARE(index.folders[0].type, ThemeFolder::Type::fixed);
    QCOMPARE(index.folders[1].name, QStringLiteral("scalable/apps"));
    QCOMPARE(index.folders[1].type, ThemeFolder::Type::scalable);
    QCOMPARE(index.folders[1].maxSize, 256);
    QCOMPARE(index.folders[2].scale, 2);
    QCOMPARE(index.folders[2].type, ThemeFolder::Type::threshold);
}

void TestIconThemes::closestSizeInTheThemeThenItsParents()
{
    IconHome h;
    QVERIFY(h.home.isValid());
    h.put(h.system(QStringLiteral("hicolor/index.theme")), hicolorIndex);
    h.put(h.user(QStringLiteral("Mine/index.theme")),
          "[Icon Theme]\nInherits=Parent\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\nType=Fixed\n");
    h.put(h.system(QStringLiteral("Parent/index.theme")),
          "[Icon Theme]\nDirectories=64x64/apps\n[64x64/apps]\nSize=64\nType=Fixed\n");
    const QString small = h.put(h.system(QStringLiteral("hicolor/16x16/apps/editor.png")));
    const QString fixed = h.put(h.system(QStringLiteral("hicolor/48x48/apps/editor.png")));
    const QString vector = h.put(h.system(QStringLiteral("hicolor/scalable/apps/editor.svg")));
    const QString own = h.put(h.user(QStringLiteral("Mine/32x32/apps/mail.png")));
    const QString parents = h.put(h.system(QStringLiteral("Parent/64x64/apps/term.png")));
    h.put(h.system(QStringLiteral("hicolor/48x48/apps/term.png")));
    const QString user = h.put(h.user(QStringLiteral("hicolor/48x48/apps/viewer.png")));

    // The size shown where there is one, else the folder that covers it.
    QCOMPARE(findIcon(QStringLiteral("editor"), 48, QStringLiteral("hicolor")), fixed);
    QCOMPARE(findIcon(QStringLiteral("editor"), 17, QStringLiteral("hicolor")), small);
    QCOMPARE(findIcon(QStringLiteral("editor"), 200, QStringLiteral("hicolor")), vector);
    // The theme's own icon at another size beats its parent's.
    QCOMPARE(findIcon(QStringLiteral("mail"), 64, QStringLiteral("Mine")), own);
    // A parent before hicolor; hicolor after them all, in every base
    // folder.
    QCOMPARE(findIcon(QStringLiteral("term"), 48, QStringLiteral("Mine")), parents);
    QCOMPARE(findIcon(QStringLiteral("editor"), 48, QStringLiteral("Mine")), fixed);
    QCOMPARE(findIcon(QStringLiteral("viewer"), 48, QStringLiteral("Mine")), user);
    // A name written with its extension; an unknown theme falls to hicolor.
    QCOMPARE(findIcon(QStringLiteral("editor.png"), 48, QStringLiteral("NoSuchTheme")), fixed);
    QCOMPARE(findIcon(QStringLiteral("absent"), 48, QStringLiteral("Mine")), QString());
}

void TestIconThemes::namesThatAreNoIconNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("path") << QStringLiteral("../../../secret");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("empty") << QString();
    QTest::newRow("folder and name") << QStringLiteral("apps/editor");
}

void TestIconThemes::namesThatAreNoIconNames()
{
    QFETCH(QString, name);
    IconHome h;
    QVERIFY(h.home.isValid());
    h.put(h.system(QStringLiteral("hicolor/index.theme")), hicolorIndex);
    h.put(h.system(QStringLiteral("hicolor/48x48/apps/editor.png")));
    h.put(h.home.filePath(QStringLiteral("secret.png")));
    QCOMPARE(findIcon(name, 48, QStringLiteral("hicolor")), QString());
}

void TestIconThemes::specialIndexFilesAreNoIndex_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("4 GiB sparse file") << QStringLiteral("sparse");
}

// What stands in place of the user's hicolor index is no index: the
// lookup goes on to the system's hicolor at once and within a little
// memory.
void TestIconThemes::specialIndexFilesAreNoIndex()
{
    QFETCH(QString, kind);
    IconHome h;
    QVERIFY(h.home.isValid());
    h.put(h.system(QStringLiteral("hicolor/index.theme")), hicolorIndex);
    const QString icon = h.put(h.system(QStringLiteral("hicolor/48x48/apps/editor.png")));
    const QString index = h.user(QStringLiteral("hicolor/index.theme"));
    QVERIFY(QDir().mkpath(QFileInfo(index).absolutePath()));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), index));
    else
        QVERIFY(!h.home.makeSparseFile(QStringLiteral(".local/share/icons/hicolor/index.theme"), 4LL * 1024 * mib)
                     .isEmpty());
    // Another theme's index the same way, for a theme of its own.
    const QString other = h.user(QStringLiteral("Planted/index.theme"));
    QVERIFY(QDir().mkpath(QFileInfo(other).absolutePath()));
    QVERIFY(QFile::link(index, other));

    const LimitedChild::Outcome out = LimitedChild::run(
        [] {
                    return (findIcon(QStringLiteral("editor"), 48, QStringLiteral("hicolor")) + QLatin1Char('\n')
                    + findIcon(QStringLiteral("editor"), 48, QStringLiteral("Planted")))
                .toUtf8();
        },
        32 * mib, 5000);
    QVERIFY2(!out.timedOut, "the lookup waited");
    QVERIFY2(out.exited, qPrintable(QStringLiteral("the child died: status %1").arg(out.status)));
    QCOMPARE(QString::fromUtf8(out.output), icon + QLatin1Char('\n') + icon);
}

QTEST_GUILESS_MAIN(TestIconThemes)
#include "tst_icon_themes.moc"
