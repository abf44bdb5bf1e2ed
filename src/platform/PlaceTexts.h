#pragma once
// The texts that name a place or mechanism of the system: a hint, footnote,
// tag or banner written for macOS (~/Library/Caches, LaunchAgents, 登录项,
// Spotlight, Finder, 完全磁盘访问 ...) is shown through placeText(), which
// names instead what this build really reads. On macOS every text stays as
// it is written; on Linux one table says which phrase becomes which.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Platform {

// The text with every phrase of the table replaced, in table order (the
// longer, more particular phrases come first). On macOS the text itself.
QString placeText(const QString& text);

namespace PlaceTexts {

struct Substitution {
    QString macos;                  // the phrase as the macOS texts write it
    std::function<QString()> here;  // what this system shows in its place,
                                    // read when a text holds the phrase
};

// This system's substitutions; empty on macOS.
const QList<Substitution>& table();

// A path as the texts show it: "~" for home, "~/rest" below it.
QString homeForm(const QString& path);

// The purpose the large-folder list shows for the caches folder itself,
// which no move takes whole (its entries are cleaned one by one in the
// deep clean's cache pane); std::nullopt where the folder's own table row
// is shown as written (macOS).
std::optional<QString> cachesFolderPurpose();

// What a screen's permission banner asks access to.
enum class AccessPlace {
    home,         // the walks of the home folder
    caches,       // the user's caches folder
    downloads,    // the Downloads folder the scan lists
    appData,      // the folders the leftovers scan reads
    applications, // the application folders
    trash,        // the Trash folder the Trash screen lists
};

// Where no settings pane grants a program access to folders (Linux: each
// folder's own permissions decide), the folders of `place`, so that the
// banner can say which of them cannot be read and why; std::nullopt where
// the banner opens the system's settings instead (macOS).
std::optional<QStringList> foldersOf(AccessPlace place);

// One line for each of the folders that cannot be read now, with the
// reason in the system's error words: "无法读取：~/X（没有权限）". The line
// names the folder that cannot be entered: the folder itself, or the first
// folder above it that bars the way (one line for several folders behind
// it). Home is named by its full path; a folder below an unreadable home
// is covered by home's line; a missing folder other than home is simply
// empty, not unreadable. Opening a folder never blocks (a FIFO in its
// place fails).
QStringList unreadableFolderLines(const QStringList& folders);

} // namespace PlaceTexts

} // namespace Platform
