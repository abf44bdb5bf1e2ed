#include "platform/InstallerFormats.h"

#include <QMutex>
#include <QMutexLocker>

namespace Platform {

namespace {

QMutex overrideMutex;
std::optional<QStringList> extensionsOverride;

} // namespace

QStringList systemInstallerExtensions()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (extensionsOverride)
            return *extensionsOverride;
    }
    return native::systemInstallerExtensions();
}

QStringList safeSystemInstallerExtensions()
{
    QStringList safe = systemInstallerExtensions();
    for (const QString& image : native::programImageExtensions())
        safe.removeAll(image);
    return safe;
}

QString installerFormatsText()
{
    return native::installerFormatsText();
}

void setSystemInstallerExtensionsForTesting(const std::optional<QStringList>& extensions)
{
    QMutexLocker lock(&overrideMutex);
    extensionsOverride = extensions;
}

} // namespace Platform
