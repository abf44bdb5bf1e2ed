#pragma once
// Fixed rules for paths the program must never move or delete, whatever
// the user ticked: system prefixes, sensitive folders of the home folder,
// the Trash and the program's own bundle. The places themselves are the
// system's (platform/ProtectedPlaces.h), read on every call.

#include "model/ProtectedPlaceRecords.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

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

// The protected folders of home as written and where each really lies, the
// key folders and where every link in one leads, the user folders, home and
// the Trash (model/ProtectedPlaceRecords.h; Platform::resolveProtectedPlaces
// reads them). Resolving reads every link on their way, so a batch of moves
// (or a scan) resolves them once and judges each item with the same value,
// without reading the disk again.
using Resolved = ResolvedPlaces;
Resolved resolve(const QStringList& alsoFolders = {});
// isProtected(place), or the place (standardised, or a real place written
// under the home folder) lies in one of the resolved folders. The fixed
// rules are those of `resolved`.
bool isProtected(const QString& place, const Resolved& resolved);
// The resolved folders alone: the place lies in one of them.
bool liesIn(const QString& place, const Resolved& resolved);
// The place (absolute, standardised; a real place written under the home
// folder) is, or holds, a protected folder as written or where it really
// lies, a user folder, the home folder or the Trash, or it lies where a key
// folder or a link in one leads: moving it would take that folder (or a
// key) along. A place that is not absolute holds everything.
bool holdsProtected(const QString& place, const Resolved& resolved);
// The place lies where a key folder or a link in one leads (or is there).
bool liesInKeyPlace(const QString& place, const Resolved& resolved);
// The protected folder (as written) whose real place `place` is, when it
// is one of `resolved.folders` lying elsewhere; empty otherwise.
QString protectedFolderLyingAt(const QString& place, const Resolved& resolved);
// The same for the user folders alone.
bool holdsUserFolder(const QString& place, const Resolved& resolved);
// The place lies strictly inside a user folder (as written or where it
// really lies).
bool liesInUserFolder(const QString& place, const Resolved& resolved);
// A real path written under the home folder as the system reports it, when
// it lies in the real home folder; otherwise as it is.
QString homeForm(const QString& realPath, const Resolved& resolved);
// The note for a key folder (or a link in one) that leads to the root
// folder or to home, one line each ("受保护目录 ~/.ssh 指向 /，其下的内容
// 均不会列出或移动"), or that holds more than its links are read for ("受保护
// 目录 ~/.password-store 中的项目过多，其中的链接未能读完，任何内容均不会列出
// 或移动"); empty when none does. Nothing below such a place (nothing at
// all for the second) is offered on any road.
QString leadsWideText(const Resolved& resolved);

} // namespace ProtectedPaths
