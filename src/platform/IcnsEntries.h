#pragma once
// The pictures of an .icns file (a macOS icon), found by the file's own
// table of entries: "icns", its length, then for each entry a type, a
// length and the data. The image plugin would decode a PNG entry whole, at
// whatever size it declares; this finds the entry that suits the size
// shown, so that it alone is decoded, at that size.

#include <QByteArray>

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

} // namespace Platform
