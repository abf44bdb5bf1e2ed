#pragma once
// Paths are bytes. A name the file system holds need not be UTF-8 (an
// archive unpacked under another locale, a folder xdg-user-dirs wrote under
// Latin-1), and such an entry is still the user's: it is listed, compared
// and acted on by its own bytes. A path's text carries the bytes that are
// not text as the lone code units U+DC80..U+DCFF, which no UTF-8 decodes
// to, so the text names the entry exactly and turns back into the same
// bytes; every other byte sequence reads as its UTF-8. What the user reads
// writes such a byte as "\xNN" (shownPath).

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
// Whether the path text carries a byte that is not text.
bool carriesBytes(const QString& text);
// The byte that is not text which text[i] carries, or -1 when it carries
// none (the shown and shell forms read the text this way).
int escapedByteAt(const QString& text, qsizetype i);

// A path text as the user reads it, on one line and with nothing hidden:
// a byte that is not text as "\xNN" (NN 80..FF), a backslash as "\\", a
// newline, tab and carriage return as "\n", "\t", "\r", any other control
// character below U+0080 as "\xNN" (NN below 80), and a C1 control, a
// bidirectional control, a zero-width character, a line or paragraph
// separator or another character drawn as nothing (a soft hyphen, a
// filler, a variation selector) as "\uNNNN" (a zero-width joiner between two emoji, which
// draws them as one picture, is kept). Two names never show alike: the text "\xE9" shows
// as "\\xE9", the byte E9 as "\xE9". Applied once, where the text is shown.
QString shownPath(const QString& text);

// The path a shown form names: the exact reverse of shownPath. A backslash
// not followed by one of the escapes above is kept as written.
QString pathFromShown(const QString& shown);
// The older reading of a shown form, kept for whitelist entries written
// before backslashes were shown escaped: only every "\xNN" (NN 80..FF,
// either case) as that byte, everything else as written.
QString pathFromByteEscapes(const QString& shown);

// The path as one shell word, for the clipboard, as GNU ls quotes for a
// shell (its shell-escape style): a path of letters, digits and
// "%+,-./:@_" (and characters beyond ASCII that are seen) as it stands;
// any other in single quotes, a "'" as '\'', and a byte that is not
// text, a control character or a character that is not seen (C1, bidi,
// zero-width) in a $'...' segment as "\n", "\t", "\r" or "\xNN" per
// byte. Pasted into bash, zsh or ksh it names that entry and runs nothing;
// dash (Debian's /bin/sh) does not read $'...'.
QString shellPathText(const QString& path);
// The path one quoted shell word names: the forms above ('...', $'...',
// \c outside quotes, and "..." without expansions) as bash reads them.
// Nothing when the text holds no quote, or is not exactly one word the
// shell reads without expanding anything (a blank, $, `, a glob, ...).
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
