#pragma once
// Which files of this system's own package and image formats count as
// installers besides the common packages, images and archives, and how the
// installers screen names the formats it looks for.
//
//                  macOS                              Linux
// own formats      (none)                             deb rpm AppImage flatpak
//                                                     flatpakref snap run
// program images   (none)                             AppImage
// named formats    .dmg/.pkg/.zip/.tar/.gz/.7z/       .deb/.rpm/.AppImage/.flatpak/
//                  .rar/.iso                          .snap/.run/.zip/.tar/.gz/.7z/.iso

#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// Lower-case extensions, without the dot.
QStringList systemInstallerExtensions();
// Those of systemInstallerExtensions() that are re-downloadable packages,
// as safe to remove as the common packages and images: every one but a
// program image, which is the installed program itself (an AppImage runs
// where it lies).
QStringList safeSystemInstallerExtensions();
// The formats as the scan's loading text lists them, "/"-separated.
QString installerFormatsText();

// Tests of another system's rules; std::nullopt returns to this system's.
void setSystemInstallerExtensionsForTesting(const std::optional<QStringList>& extensions);

namespace native {
QStringList systemInstallerExtensions();
QStringList programImageExtensions();
QString installerFormatsText();
} // namespace native

} // namespace Platform
