#pragma once
// Fixed rules for paths the program must never move or delete, whatever
// the user ticked: system prefixes, sensitive folders of the home folder
// and the program's own bundle.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ProtectedPaths {

// "/System", "/Library", "/Applications", "/bin", "/sbin", "/usr",
// "/private", "/dev", "/Volumes", "/cores", "/opt", "/etc", "/var", "/tmp".
const QStringList& protectedPrefixes();
// Relative to the home folder: "Library", ".Trash", ".ssh", ".aws",
// ".kube", ".git", ".svn".
const QStringList& homeProtectedSubpaths();

// True when the path (standardised first) equals or lies below a protected
// prefix, a protected folder of the home folder or the program's own
// bundle. An empty path is protected.
bool isProtected(const QString& path);
bool isProtected(const QUrl& url);

} // namespace ProtectedPaths
