#pragma once
// The pictures of an .icns file (a macOS icon), found by the file's own
// table of entries: "icns", its length, then for each entry a type, a
// length and the data. The image plugin would decode a PNG entry whole, at
// whatever size it declares; this finds the entry that suits the size
// shown, so that it alone is decoded, at that size.

#include <QByteArray>
#include <QSize>

#include <optional>

namespace Platform {

// Whether a picture `side` pixels wide suits a place `pixels` wide better
// than the best one so far (`bestSide`, when `haveBest`): the smallest at
// least that size, else the largest.
bool pictureSuitsBetter(qint64 side, qint64 bestSide, bool haveBest, int pixels);

// The PNG entry of `data` that suits `pixels` best; nothing when `data` is
// no .icns or holds no PNG entry (the older kinds of entry have small
// fixed sizes). At most 256 entries are looked at.
std::optional<QByteArray> icnsPngEntry(const QByteArray& data, int pixels);

// The pictures of an .ico or .cur file (a Windows icon or cursor): a
// directory of at most 256 entries, each naming a size and where its data
// lies, a PNG or a bitmap without its file header. The directory's sizes
// are claims; each picture's own header (a PNG's header chunk, a bitmap's
// info header) says what decoding it costs.
struct IcoPicture {
    QByteArray bytes;  // a PNG, or an .ico of this one entry
    QByteArray format; // "png" or "ico"
    QSize size;        // from the picture's own header
};

// Whether `data` starts like an .ico or .cur directory.
bool looksLikeIco(const QByteArray& data);

// Of an .ico or .cur, the picture that suits `pixels` best among those
// of at most `maxPixels` by their own headers; nothing when none is.
std::optional<IcoPicture> icoPicture(const QByteArray& data, int pixels, qint64 maxPixels);

} // namespace Platform
