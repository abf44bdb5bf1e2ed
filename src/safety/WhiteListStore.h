#pragma once
// The user's whitelist: paths the cache and leftover cleaning never offer
// nor move. Stored in the user defaults under "deepCleanWhiteListPaths" as
// an array of strings, read afresh by every call.

#include <QString>
#include <QStringList>

namespace WhiteListStore {

inline const QString storageKey = QStringLiteral("deepCleanWhiteListPaths");

// The stored entries in order; empty when missing or not a list of strings.
QStringList list();
// Trims blanks and newlines; ignores an empty text or one already listed.
// Stores the text as trimmed ("~" kept, not standardised); a byte that is
// not text (a path the program read) is stored as "\xNN".
void add(const QString& path);
// Drops every entry exactly equal to the text and writes the list back.
void remove(const QString& entry);
// True when the standardised path equals or lies below a standardised
// entry, or holds one below it (moving it would move the entry along). An
// entry that standardises to "/" covers every absolute path. An entry is
// read as written and, where it holds them, with "\xNN" as bytes and as a
// shell $'...' word (see readings()).
bool isProtected(const QString& path);

// The paths one stored entry names: the text as written, then with each
// "\xNN" (NN 80..FF) as that byte, then unquoted when it is one $'...'
// word (each once).
QStringList readings(const QString& entry);

// The entries as read once and standardised, for a scan that judges many
// paths: the store is read when this is made, not once per path.
class Snapshot {
public:
    Snapshot();
    // As isProtected, against the entries read when this was made.
    bool covers(const QString& path) const;

private:
    QStringList m_entries;
};

} // namespace WhiteListStore
