#include "screens/apps/AppIcons.h"

#include "platform/IconThemes.h"
#include "platform/PictureClient.h"
#include "platform/PlistReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QTextBoundaryFinder>

namespace Sweep::AppIcons {

namespace {

// The icon file a bundle's Info.plist names, inside its Resources folder.
QString bundleIconFile(const QString& bundle)
{
    const auto info = PlistReader::bundleInfo(bundle);
    if (!info)
        return QString();
    QString name = PlistReader::stringValue(*info, QStringLiteral("CFBundleIconFile")).value_or(QString());
    if (name.isEmpty())
        name = PlistReader::stringValue(*info, QStringLiteral("CFBundleIconName")).value_or(QString());
    // A bare file name only: the plist must not lead out of the bundle.
    if (name.isEmpty() || name.size() > PlistReader::maxBundleTextLength || name.contains(QLatin1Char('/'))
        || name == QStringLiteral("..") || name == QStringLiteral("."))
        return QString();
    const QString resources = bundle + QStringLiteral("/Contents/Resources/");
    if (QFileInfo(resources + name).isFile())
        return resources + name;
    if (QFileInfo(resources + name + QStringLiteral(".icns")).isFile())
        return resources + name + QStringLiteral(".icns");
    return QString();
}

// The image file of a bundle or of an image file's path ("" for none).
QString iconFileOf(const QString& source)
{
    const QFileInfo info(source);
    if (info.isDir())
        return bundleIconFile(source);
    return info.isFile() ? source : QString();
}

// The desktop's icon theme as the toolkit names it, taken on the GUI
// thread as the application starts (workers look icons up in it).
struct ThemeNames {
    QMutex mutex;
    QString theme;
    QString fallback;
};

ThemeNames& themeNames()
{
    static ThemeNames names;
    return names;
}

void takeThemeNames()
{
    const QString theme = QIcon::themeName();
    const QString fallback = QIcon::fallbackThemeName();
    ThemeNames& names = themeNames();
    QMutexLocker lock(&names.mutex);
    names.theme = theme;
    names.fallback = fallback;
}
Q_COREAPP_STARTUP_FUNCTION(takeThemeNames)

// The files of the theme's icon names, found together on the calling
// worker (each theme folder listed once for them all).
QHash<QString, QString> themedFiles(const QStringList& names, int pixels)
{
    QStringList themes;
    {
        ThemeNames& taken = themeNames();
        QMutexLocker lock(&taken.mutex);
        themes << taken.theme;
        if (!taken.fallback.isEmpty() && taken.fallback != taken.theme)
            themes << taken.fallback;
    }
    return Platform::IconThemes::findIcons(names, pixels, themes);
}

QString cacheKey(const QString& source, int size)
{
    return QString::number(size) + QLatin1Char(':') + source;
}

// Pictures decoded by workers, waiting to become pixmaps on the main
// thread (a null picture: the source has no icon).
QMutex g_decodedMutex;
QHash<QString, QImage> g_decoded;

} // namespace

void decode(const QList<std::optional<QString>>& sources, int size, const Platform::ScanStop& stop)
{
    if (size <= 0)
        return;
    const int pixels = size * 2;
    // The sources not decoded yet, and the icon names among them.
    QStringList pending;
    QStringList names;
    {
        QMutexLocker lock(&g_decodedMutex);
        for (const std::optional<QString>& source : sources) {
            if (!source || source->isEmpty() || pending.contains(*source) || g_decoded.contains(cacheKey(*source, size)))
                continue;
            pending.append(*source);
            if (!source->startsWith(QLatin1Char('/')))
                names.append(*source);
        }
    }
    const QHash<QString, QString> themed = names.isEmpty() ? QHash<QString, QString>() : themedFiles(names, pixels);
    // The image file of each source; those with one are decoded together,
    // in one helper.
    QStringList sourcesWithFile;
    QStringList files;
    QList<QString> withoutFile;
    for (const QString& source : std::as_const(pending)) {
        // Quitting or leaving the screen: the rest is not wanted.
        if (stop.stopRequested())
            return;
        const QString file = source.startsWith(QLatin1Char('/')) ? iconFileOf(source) : themed.value(source);
        if (file.isEmpty()) {
            withoutFile.append(source);
            continue;
        }
        sourcesWithFile.append(source);
        files.append(file);
    }
    const QList<std::optional<QImage>> images = Platform::Pictures::decodeIcons(files, pixels, stop);
    QMutexLocker lock(&g_decodedMutex);
    for (const QString& source : std::as_const(withoutFile))
        g_decoded.insert(cacheKey(source, size), QImage());
    // A picture with no visible pixel was answered as none (the row shows
    // the tile); an icon not reached (stopped, out of time) is not kept,
    // and a later listing decodes it again.
    for (int i = 0; i < sourcesWithFile.size(); ++i) {
        if (images.value(i))
            g_decoded.insert(cacheKey(sourcesWithFile[i], size), *images.value(i));
    }
}

QString tileLetter(const QString& name)
{
    if (name.isEmpty())
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

QPixmap pixmap(const std::optional<QString>& source, int size)
{
    if (!source || source->isEmpty() || size <= 0)
        return QPixmap();
    static QHash<QString, QPixmap> cache;
    const QString key = cacheKey(*source, size);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    std::optional<QImage> decoded;
    {
        QMutexLocker lock(&g_decodedMutex);
        const auto found = g_decoded.constFind(key);
        if (found != g_decoded.constEnd())
            decoded = *found;
    }
    // Nothing is read here: a source no worker decoded has no icon (yet).
    if (!decoded)
        return QPixmap();
    const QPixmap pm = decoded->isNull() ? QPixmap() : QPixmap::fromImage(*decoded);
    cache.insert(key, pm);
    return pm;
}

} // namespace Sweep::AppIcons
