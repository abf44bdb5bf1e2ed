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
#include <QUrl>

namespace Platform {

// The path text of bytes the file system gave (lossless, see above).
QString pathFromBytes(const QByteArray& raw);
// The bytes a path text names.
QByteArray pathBytes(const QString& text);
// A path text as the user reads it: bytes that are not text as "\xNN".
QString shownPath(const QString& text);

// A local file's URL naming its bytes (a byte that is not text stays
// percent-encoded), and the path a local file URL names.
QUrl fileUrlOf(const QString& path);
QString pathOfFileUrl(const QUrl& url);

} // namespace Platform
