#include "platform/InstallerFormats.h"

namespace Platform::native {

QStringList systemInstallerExtensions()
{
    return {};
}

QStringList programImageExtensions()
{
    return {};
}

QString installerFormatsText()
{
    return QStringLiteral(".dmg/.pkg/.zip/.tar/.gz/.7z/.rar/.iso");
}

} // namespace Platform::native
