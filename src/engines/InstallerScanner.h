#pragma once
// Installer packages, disk images, archives and stray application or
// plug-in bundles anywhere in the home folder, and the validated move of
// chosen ones to the Trash. Refusals use the large-file engine's error.

#include "engines/LargeFileScanner.h"
#include "model/FileRecords.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace InstallerScanner {

// The most paths one moveToTrash call accepts (the large-file engine's).
inline constexpr int maxBatch = LargeFileScanner::maxBatch;
// The most items a scan keeps.
inline constexpr int defaultLimit = 500;

// The 19 lower-case file extensions that make a file an installer or
// archive: dmg pkg zip tar gz tgz bz2 tbz tbz2 7z rar iso xz txz zst cab
// apk ipa xip. Only the last extension counts (x.tar.gz by "gz").
const QSet<QString>& installerExtensions();
// What a scan looks for: installerExtensions() and this system's own
// package and image formats (Linux: deb rpm appimage flatpak flatpakref
// snap run; macOS: none).
QSet<QString> scannedExtensions();

// A bundle folder: the name, lower-cased, ends with ".app", ".bundle" or
// ".prefpane".
bool isInstallerDirectory(const QString& name);

using MoveResult = LargeFileScanner::MoveResult;

// Installer files and bundles under the home folder, largest first (equal
// sizes in walk order), at most limit of them (a negative limit keeps
// none). Bundles are sized by their contents and never entered; bundles
// under an "/Applications/" path, AppImages that are installed
// applications (directly in ~/Applications), protected paths, hidden and
// excluded folders are left out. Never throws. A stop request ends the walk (and
// the sizing of bundles) early with what was found until then.
InstallerScanResult scan(int limit = defaultLimit, const Platform::ScanStop& stop = {});

// Moves 1 to maxBatch files or folders strictly below the home folder to
// the Trash, checking each again. Throws LargeFileServiceError only for an
// empty list or more than maxBatch paths. With listed in force, only
// entries listed there, in the home folder the scan walked, are moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace InstallerScanner
