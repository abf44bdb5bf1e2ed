#include "platform/InstallerFormats.h"

namespace Platform::native {

QStringList systemInstallerExtensions()
{
    return {QStringLiteral("deb"),        QStringLiteral("rpm"),  QStringLiteral("appimage"),
            QStringLiteral("flatpak"),    QStringLiteral("flatpakref"), QStringLiteral("snap"),
            QStringLiteral("run")};
}

QStringList programImageExtensions()
{
    return {QStringLiteral("appimage")};
}

QString installerFormatsText()
{
    return QStringLiteral(".deb/.rpm/.AppImage/.flatpak/.snap/.run/.zip/.tar/.gz/.7z/.iso");
}

} // namespace Platform::native
