#pragma once
// Paths are bytes. A name the file system holds need not be UTF-8 (an
// archive unpacked under another locale, a folder xdg-user-dirs wrote under
// Latin-1), and such an entry is still the user's: it is listed, compared
// and acted on by its own bytes. A path's text carries the bytes that are
// not text as the lone code units U+DC80..U+DCFF, which no UTF-8 decodes
// to, so the text names the entry exactly and turns back into the same
// bytes; every other byte sequence reads as its UTF-8. What the user reads
// writes such a byte as "\xNN".

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Platform {

// The path text of bytes the file system gave (lossless, see above).
QString pathFromBytes(const QByteArray& raw);
// The bytes a path text names.
QByteArray pathBytes(const QString& text);
// A path text as the user reads it: bytes that are not text as "\xNN".
QString shownPath(const QString& text);

// The path text as the user may read it back: every "\xNN" (NN 80..FF,
// either case) as that byte, everything else as its UTF-8. The reverse
// of shownPath for a path without a literal "\x" in it; a path that
// holds one reads otherwise, so a caller that must not misread such a
// name keeps the text as written beside this reading.
QString pathFromShown(const QString& shown);

// The path as a shell takes it, for the clipboard. A path that is text is
// itself, unquoted, as it always was; one that holds a byte that is not
// text is the whole path in the shell's $'...' quoting with that byte as
// "\xNN", "\" and "'" escaped and control characters as "\xNN", so that
// pasted it names that entry and no look-alike.
QString shellPathText(const QString& path);
// The path a $'...' text names (the form above; "\n", "\t", "\\", "\'",
// "\"" and "\xN"/"\xNN" are read); nothing when the text is not in that
// form.
std::optional<QString> pathOfShellText(const QString& text);

// The path with every link resolved, by its bytes (realpath); empty when it
// cannot be resolved (gone, a loop, a folder that cannot be searched). The
// one resolver of the program: a byte that is not text stays that byte, so
// the answer never names a look-alike.
QString realPathOf(const QString& path);

// A local file's URL naming its bytes (a byte that is not text stays
// percent-encoded), and the path a local file URL names.
QUrl fileUrlOf(const QString& path);
QString pathOfFileUrl(const QUrl& url);

} // namespace Platform
