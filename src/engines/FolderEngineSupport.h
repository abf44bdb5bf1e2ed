#pragma once
// Small file-system helpers shared by the file engines (home walks, large
// folders, Downloads, Trash). None of them follows a final symbolic link
// unless it says so.

#include <QString>
#include <QStringList>
#include <optional>

#include <sys/stat.h>

namespace FolderEngineSupport {

// lstat of a path; nullopt when nothing is there (a dangling link is there).
std::optional<struct stat> linkStat(const QString& path);
// stat of a path (links followed); nullopt when it cannot be read.
std::optional<struct stat> targetStat(const QString& path);
// Something is at the path (the link itself counts).
bool existsNoFollow(const QString& path);
// A folder, or a link to a folder.
bool isFolderFollowingLinks(const QString& path);

// "yyyy-MM-dd" of the entry's own modification time.
QString modificationDay(const struct stat& st);

// The real form of a standardised absolute path: its parent folder with
// every link resolved and the final component kept as it is. A real path
// at or under the real home folder is written under the home folder as
// the system reports it, so that home-relative rules still apply.
// nullopt when the parent cannot be resolved.
std::optional<QString> realParentForm(const QString& standardizedPath);
// "~" for home itself, "~/" + rest for a path under home + "/", else the path.
QString displayPath(const QString& path, const QString& home);

} // namespace FolderEngineSupport
