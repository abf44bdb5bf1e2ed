#pragma once
// Fixed rules for paths the program must never move or delete, whatever
// the user ticked: system prefixes, sensitive folders of the home folder,
// the Trash and the program's own bundle. The places themselves are the
// system's (platform/ProtectedPlaces.h), read on every call.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ProtectedPaths {

// Absolute paths protected with everything below them (macOS: "/System",
// "/Library", "/Applications", "/bin", "/sbin", "/usr", "/private",
// "/dev", "/Volumes", "/cores", "/opt", "/etc", "/var", "/tmp").
QStringList protectedPrefixes();
// Relative to the home folder, protected with everything below them
// (macOS: "Library", ".Trash", ".ssh", ".aws", ".kube", ".git", ".svn").
QStringList homeProtectedSubpaths();
// Absolute paths protected themselves only (Linux: "/home").
QStringList protectedFolders();

// True when the path (standardised first) equals or lies below a protected
// prefix, a protected folder of the home folder, the Trash or the
// program's own bundle, or equals a folder protected by itself. An empty
// path is protected.
bool isProtected(const QString& path);
bool isProtected(const QUrl& url);

// The protected folders of home as written and where each really lies (one
// may be a link to another folder, of home or elsewhere), with the further
// folders a road keeps out, resolved the same way. Resolving reads every
// link on their way, so a batch of moves (or a scan) resolves them once and
// judges each item with the same value.
struct Resolved {
    QStringList folders; // each protected with everything below it
};
Resolved resolve(const QStringList& alsoFolders = {});
// isProtected(place), or the place (standardised, or a real place written
// under the home folder) lies in one of the resolved folders.
bool isProtected(const QString& place, const Resolved& resolved);
// The resolved folders alone: the place lies in one of them.
bool liesIn(const QString& place, const Resolved& resolved);

} // namespace ProtectedPaths
