#include "screens/apps/AppIcons.h"

#include "platform/BoundedRead.h"
#include "platform/IcnsEntries.h"
#include "platform/IconThemes.h"
#include "platform/PlistReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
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

// The most bytes an icon file may have; the most pixels an icon may have
// (no icon is larger: decoding one that is costs time for nothing, even
// at the size shown), and the most a picture decoded whole may have (one
// whose format cannot decode at the size shown).
constexpr qint64 iconFileCap = 16 * 1024 * 1024;
constexpr qint64 maxPixels = 4096 * 4096;
constexpr qint64 maxWholePixels = 2048 * 2048;
constexpr int maxPictures = 256;

// Of a file that holds several pictures (.ico), the one that suits the
// row best.
void pickPicture(QImageReader& reader, int pixels)
{
    const int count = reader.imageCount();
    if (count <= 1 || count > maxPictures)
        return;
    int best = -1;
    qint64 bestSide = 0;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            return;
        const QSize size = reader.size();
        if (!size.isValid())
            continue;
        const qint64 side = qMax(size.width(), size.height());
        if (Platform::pictureSuitsBetter(side, bestSide, best >= 0, pixels)) {
            best = i;
            bestSide = side;
        }
    }
    reader.jumpToImage(best < 0 ? 0 : best);
}

// A picture in memory decoded at most `pixels` square: at that size where
// the format can, and never one beyond the pixel caps. `format` is a hint
// (the file's suffix); the bytes decide when it is wrong.
QImage decodePicture(QByteArray bytes, const QByteArray& format, int pixels)
{
    QByteArray hint = format;
    // Of an .icns, only the PNG entry that suits the row (the plugin would
    // decode one whole, at whatever size it declares).
    if (std::optional<QByteArray> png = Platform::icnsPngEntry(bytes, pixels)) {
        bytes = std::move(*png);
        hint = "png";
    }
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer, hint);
    if (!reader.canRead())
        return QImage();
    pickPicture(reader, pixels);
    const QSize size = reader.size();
    const bool scalesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (size.isValid() && !size.isEmpty()) {
        const qint64 pixelCount = qint64(size.width()) * size.height();
        if (pixelCount > maxPixels || (!scalesWhileDecoding && pixelCount > maxWholePixels))
            return QImage();
        if (size.width() > pixels || size.height() > pixels)
            reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    } else if (!scalesWhileDecoding && reader.format() != "icns") {
        // A size only known once decoded: an .icns without PNG entries
        // (its older entries have small fixed sizes); nothing else.
        return QImage();
    }
    const QImage image = reader.read();
    if (image.isNull())
        return QImage();
    if (image.width() > pixels || image.height() > pixels)
        return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// An icon file read through the bounded reader and decoded from memory.
QImage imageFile(const QString& path, int pixels)
{
    Platform::BoundedReadOptions options;
    options.cap = iconFileCap;
    Platform::FileRead read = Platform::readBoundedFile(path, options);
    if (!read.ok())
        return QImage();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QByteArray suffix = dot > 0 ? name.mid(dot + 1).toLower().toLatin1() : QByteArray();
    return decodePicture(std::move(read.data), suffix, pixels);
}

// A bundle's or an image file's icon (any thread).
QImage fileIcon(const QString& source, int pixels)
{
    const QFileInfo info(source);
    if (info.isDir()) {
        const QString file = bundleIconFile(source);
        return file.isEmpty() ? QImage() : imageFile(file, pixels);
    }
    if (info.isFile())
        return imageFile(source, pixels);
    return QImage();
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

// An icon name of the theme, found and read on the calling worker.
QImage themedIcon(const QString& name, int pixels)
{
    QString theme;
    QString fallback;
    {
        ThemeNames& names = themeNames();
        QMutexLocker lock(&names.mutex);
        theme = names.theme;
        fallback = names.fallback;
    }
    QString file = Platform::IconThemes::findIcon(name, pixels, theme);
    if (file.isEmpty() && !fallback.isEmpty() && fallback != theme)
        file = Platform::IconThemes::findIcon(name, pixels, fallback);
    return file.isEmpty() ? QImage() : imageFile(file, pixels);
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

void decode(const QList<std::optional<QString>>& sources, int size)
{
    if (size <= 0)
        return;
    for (const std::optional<QString>& source : sources) {
        if (!source || source->isEmpty())
            continue;
        const QString key = cacheKey(*source, size);
        {
            QMutexLocker lock(&g_decodedMutex);
            if (g_decoded.contains(key))
                continue;
        }
        const QImage image = source->startsWith(QLatin1Char('/')) ? fileIcon(*source, size * 2)
                                                                  : themedIcon(*source, size * 2);
        QMutexLocker lock(&g_decodedMutex);
        g_decoded.insert(key, image);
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
