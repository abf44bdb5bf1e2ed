#include "screens/apps/AppIcons.h"

#include "platform/BoundedRead.h"
#include "platform/PlistReader.h"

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
    const auto info = PlistReader::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return QString();
    QString name = PlistReader::stringValue(*info, QStringLiteral("CFBundleIconFile")).value_or(QString());
    if (name.isEmpty())
        name = PlistReader::stringValue(*info, QStringLiteral("CFBundleIconName")).value_or(QString());
    // A bare file name only: the plist must not lead out of the bundle.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QStringLiteral("..") || name == QStringLiteral("."))
        return QString();
    const QString resources = bundle + QStringLiteral("/Contents/Resources/");
    if (QFileInfo(resources + name).isFile())
        return resources + name;
    if (QFileInfo(resources + name + QStringLiteral(".icns")).isFile())
        return resources + name + QStringLiteral(".icns");
    return QString();
}

QImage imageFile(const QString& path, int pixels)
{
    QFile file;
    if (!Platform::openRegularFile(path, file))
        return QImage();
    QImageReader reader(&file);
    if (!reader.canRead())
        return QImage();
    const QImage image = reader.read();
    if (image.isNull())
        return QImage();
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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

QPixmap resolve(const QString& source, int pixels)
{
    if (source.isEmpty())
        return QPixmap();
    if (!source.startsWith(QLatin1Char('/'))) {
        const QIcon themed = QIcon::fromTheme(source);
        return themed.isNull() ? QPixmap() : themed.pixmap(pixels, pixels);
    }
    const QImage image = fileIcon(source, pixels);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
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
        if (!source || !source->startsWith(QLatin1Char('/')))
            continue;
        const QString key = cacheKey(*source, size);
        {
            QMutexLocker lock(&g_decodedMutex);
            if (g_decoded.contains(key))
                continue;
        }
        const QImage image = fileIcon(*source, size * 2);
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
    const QPixmap pm = decoded ? (decoded->isNull() ? QPixmap() : QPixmap::fromImage(*decoded)) : resolve(*source, size * 2);
    cache.insert(key, pm);
    return pm;
}

} // namespace Sweep::AppIcons
