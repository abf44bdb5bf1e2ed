#pragma once
// Marks a found file or folder as safe to delete. The mark only fills the
// safe flag of scan records; it never blocks a move.

#include <QSet>
#include <QString>
#include <QStringList>

namespace SafetyClassifier {

const QSet<QString>& safeExtensions();
const QSet<QString>& unsafeExtensions();
const QStringList& safePathFragments();
const QStringList& safeDevFolderNames();

// Safe when the lower-cased path holds a safe fragment ("/caches",
// "/logs", "/node_modules", ...) or the name's extension is a safe one or
// one of the system's re-downloadable packages (Linux: .deb, .rpm,
// .flatpak, .flatpakref, .snap, .run; not .AppImage, the program itself).
bool isSafeFile(const QString& path, const QString& name);

// Never safe under "/system", "/library", "/applications", "/volumes" or
// another user's "/users/..." folder; safe for category "cache" with advice
// "safe", for category "dev" named like a development folder; otherwise as
// isSafeFile.
bool isSafeFolder(const QString& path, const QString& name, const QString& category, const QString& advice);

} // namespace SafetyClassifier
