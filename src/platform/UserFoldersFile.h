#pragma once
// The desktop's user folders file, $XDG_CONFIG_HOME/user-dirs.dirs (else
// ~/.config/user-dirs.dirs), read by the program itself through the one
// bounded reader and parsed the way xdg-user-dirs writes it:
//
//   # comment
//   XDG_DOWNLOAD_DIR="$HOME/Downloads"
//   XDG_PICTURES_DIR="$HOME/Bilder & \$Fotos"
//   XDG_MUSIC_DIR="/srv/music"
//   XDG_DESKTOP_DIR="$HOME/"
//
// A value is quoted and is either "$HOME" followed by "/" and a path
// below home, or an absolute path; a backslash takes the next character
// as it stands (\" \$ \\ \`). "$HOME/" (or "$HOME") alone names home
// itself, which is how the file says a folder is disabled. Any other line
// (a comment, a relative path, an unquoted value, a value holding a NUL or
// bytes that do not read back as themselves in the file-name encoding,
// UTF-8 under Qt 6) says nothing; a later line for the same folder
// replaces an earlier one.
//
// The answer is kept: the file is read once, and again only once its
// identity (device, inode, size, modification and change time, as stat
// reports it without opening anything) has changed. On the GUI thread of
// a program with a GUI the answer kept is used as it stands, without even
// that check: the program's first reader is a worker at start (the
// clean-up of update leftovers), and a worker that asks after a change
// reads it again; only when no answer is kept at all does the GUI thread
// read (bounded, never blocking).

#include <QByteArray>
#include <QString>

#include <array>

namespace Platform {

enum class UserFolderKind { Desktop, Download, Templates, PublicShare, Documents, Music, Pictures, Videos };
inline constexpr int userFolderKindCount = 8;

struct UserFolderSetting {
    enum class State {
        unset,    // the file names nothing for it (or there is no usable file)
        disabled, // "$HOME/" alone: the folder is home itself
        folder,   // `path` holds the folder
    };
    State state = State::unset;
    // Absolute, without a trailing "/" (only with `folder`).
    QString path;
    bool operator==(const UserFolderSetting&) const = default;
};

struct UserFolderSettings {
    std::array<UserFolderSetting, userFolderKindCount> folders;
    const UserFolderSetting& operator[](UserFolderKind kind) const { return folders[size_t(kind)]; }
};

// The settings `content` holds, with "$HOME" standing for `home`.
UserFolderSettings parseUserFolderSettings(const QByteArray& content, const QString& home);

// Reads and parses the file at `path` now (bounded: a regular file of at
// most 64 KiB; anything else counts as no file).
UserFolderSettings readUserFolderSettings(const QString& path, const QString& home);

// The file for the settings of the moment.
QString userFolderSettingsPath();

// The kept answer for the home folder and the settings of the moment (see
// above); read now when there is none yet.
UserFolderSettings userFolderSettings();

} // namespace Platform
