#pragma once
// The fixed places of this system that the program never moves or
// deletes, whatever the user ticked (the protected-path rules read them on
// every call).
//
// macOS: the system prefixes ("/System", "/Library", ... "/tmp") and the
// home folder's "Library", ".Trash", ".ssh", ".aws", ".kube", ".git" and
// ".svn".
// Linux: the same system prefixes plus "/boot", "/lib", "/lib32",
// "/lib64", "/libx32", "/proc", "/sys", "/run", "/srv", "/snap", "/mnt",
// "/media" and "/root" (unless the home folder lies there); "/home" itself
// (not what lies below it); in the home folder ".ssh", ".aws", ".kube",
// ".git", ".svn", ".config", ".local", ".cache", ".var", ".gnupg", ".pki",
// ".password-store", ".mozilla", ".thunderbird", "snap", the freedesktop Trash wherever
// XDG_DATA_HOME puts it, and the folders XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_STATE_HOME and XDG_CACHE_HOME name when they lie in the home folder.
// The key folders: ".ssh", ".aws" and ".kube" (macOS); with ".gnupg",
// ".pki" and ".password-store" (Linux).

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

struct ProtectedPlaces {
    // Absolute paths, each protected with everything below it.
    QStringList prefixes;
    // Relative to the home folder, each protected with everything below it.
    QStringList homeSubpaths;
    // Absolute paths protected themselves, not what lies below them.
    QStringList folders;
    // Relative to the home folder: the folders that hold keys and
    // credentials (each one of homeSubpaths too). Every link found inside
    // one protects where it really leads as the folder itself is.
    QStringList keyFolders;
};

// This system's places, with the home folder and the base folders as they
// are now.
ProtectedPlaces protectedPlaces();

// A folder of home the desktop keeps the user's own files in. The
// large-folder move never moves one whole (nor anything below it), while
// the files inside stay movable by the other engines.
struct UserFolder {
    // Relative to the home folder, standardised.
    QString relativePath;
    // The folder name of the folder classification's table whose row
    // describes it ("Downloads", "Movies", ...); empty where no row does.
    QString classifiedAs;
};

// macOS: "Desktop", "Documents", "Downloads", "Movies", "Music" and
// "Pictures". Linux: the folders user-dirs.dirs names (in any language)
// strictly below home, and the English defaults "Desktop", "Documents",
// "Downloads", "Music", "Pictures" and "Videos". The file is read by the
// program's own bounded reader and read again once it changed.
QList<UserFolder> homeUserFolders();
QList<UserFolder> macHomeUserFolders();

// The macOS places, on any system.
ProtectedPlaces macProtectedPlaces();

// Tests of the macOS rules: true answers macProtectedPlaces() and
// macHomeUserFolders() on any system until set back to false.
void setMacProtectedPlacesForTesting(bool on);

namespace native {
ProtectedPlaces protectedPlaces();
QList<UserFolder> homeUserFolders();
} // namespace native

} // namespace Platform
