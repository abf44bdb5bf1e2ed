#pragma once
// Application icons for the rows of the application screens, and the
// letter of the tile shown when an application has none.
//
// An icon source is what the engines put into a record: an application
// bundle (its Info.plist names the icon file in Contents/Resources), an
// image file, or an icon name of the desktop's icon theme. Anything else
// (an AppImage, a missing file) has no icon. Bundles, image files and
// icon names (looked up in the desktop's icon theme by our own reader,
// platform/IconThemes.h, all names of one listing together) are read on
// the worker that scanned (decode()) and decoded at the size shown by the
// decoding helper, a listing's icons by one helper
// (platform/PictureClient.h), so drawing a row only turns a ready picture
// into a pixmap and reads nothing. A picture with no visible pixel, and an
// icon its helper died on or passed its deadline on, counts as none (the
// row shows the letter tile). Each source once (cached for the life of the
// program).

#include "platform/ScanStop.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <optional>

namespace Sweep::AppIcons {

// The first character of `name` as a reader sees it (one grapheme
// cluster, so an accented letter or an emoji stays whole), upper-cased;
// "" for an empty name.
QString tileLetter(const QString& name);

// The icon of `source`, `size` logical pixels square (drawn at twice the
// resolution), as decode() left it; a null pixmap when there is none or
// it was not decoded.
QPixmap pixmap(const std::optional<QString>& source, int size);

// Finds, reads and decodes the icons of `sources` for pixmap(source,
// size), on the calling thread (a worker: never the GUI thread); stops
// before the next icon once `stop` is requested.
void decode(const QList<std::optional<QString>>& sources, int size, const Platform::ScanStop& stop = {});

// The icons of `items` (records with an `icon`).
template <typename Item>
void decodeIconsOf(const QList<Item>& items, int size, const Platform::ScanStop& stop = {})
{
    QList<std::optional<QString>> sources;
    sources.reserve(items.size());
    for (const Item& item : items)
        sources.append(item.icon);
    decode(sources, size, stop);
}

} // namespace Sweep::AppIcons
