#pragma once
// The user's whitelist: paths the cache and leftover cleaning never offer
// nor move. Stored in the user defaults under "deepCleanWhiteListPaths" as
// an array of strings. list(), trouble(), isProtected() and Snapshot read
// the file afresh (off the GUI thread); the GUI thread uses keptList() and
// keptTrouble(); add() and remove() change what is kept and what every read
// sees at once, and are written on the settings writer.

#include "platform/UserDefaults.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace WhiteListStore {

inline const QString storageKey = QStringLiteral("deepCleanWhiteListPaths");

// The stored entries in order; empty when missing or not a list of strings.
QStringList list();

// Why the whitelist could not be read (the settings file and the reason),
// when it could not: it then protects nothing, and the screens that lean
// on it say so and tick nothing for the user.
using Trouble = Platform::UserDefaults::StoreTrouble;
// The sentence the panes that lean on it show, naming the file (home as
// "~") and why: "无法读取白名单设置（~/.config/sweepbarrow/defaults.json：
// 文件已损坏），为安全起见未自动勾选任何条目".
QString troubleText(const Trouble& trouble);
// The sentence the whitelist pane shows over the (empty) list.
QString troubleListText(const Trouble& trouble);
// Why the whitelist cannot be read now; nothing when it can.
std::optional<Trouble> trouble();
// The entries and the trouble as kept (GUI thread); nothing until the
// settings are read (the read is then started).
std::optional<QStringList> keptList();
std::optional<Trouble> keptTrouble();
// Trims blanks and newlines; ignores an empty text or one already listed.
// Stores the text as trimmed ("~" kept, not standardised); a path that
// carries a byte that is not text (a path the program read) is stored in
// its shown form (Platform::shownPath), which the protection test reads
// back.
void add(const QString& path);
// Drops every entry exactly equal to the text and writes the list back.
void remove(const QString& entry);
// True when the standardised path equals or lies below a standardised
// entry, or holds one below it (moving it would move the entry along). An
// entry that standardises to "/" covers every absolute path. An entry is
// read as written, as a shown form, with its "\xNN" as bytes and as a
// quoted shell word (see readings()).
bool isProtected(const QString& path);

// The paths one stored entry names: the text as written; read as a shown
// form (Platform::pathFromShown: "\\" a backslash, "\xNN" a byte, ...);
// with only each "\xNN" (NN 80..FF) as that byte, as entries written
// before were read; and, when it holds a quote, as the one shell word
// 复制路径 gives (Platform::pathOfShellText), that also with its "\xNN"
// as bytes. Each once.
QStringList readings(const QString& entry);

// The entries as read once and standardised, for a scan that judges many
// paths: the store is read when this is made, not once per path.
class Snapshot {
public:
    Snapshot();
    // As isProtected, against the entries read when this was made.
    bool covers(const QString& path) const;
    // Why the whitelist could not be read when this was made.
    const std::optional<Trouble>& trouble() const { return m_trouble; }

private:
    QStringList m_entries;
    std::optional<Trouble> m_trouble;
};

} // namespace WhiteListStore
