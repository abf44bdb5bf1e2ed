#include "platform/InstallerFormats.h"

namespace Platform::native {

QStringList systemInstallerExtensions()
{
    return {};
}

QString installerFormatsText()
{
    return QStringLiteral(".dmg/.pkg/.zip/.tar/.gz/.7z/.rar/.iso");
}

} // namespace Platform::native
