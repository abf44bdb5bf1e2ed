#pragma once
// Application icons for the rows of the application screens, and the
// letter of the tile shown when an application has none.
//
// An icon source is what the engines put into a record: an application
// bundle (its Info.plist names the icon file in Contents/Resources), an
// image file, or an icon name of the desktop's icon theme. Anything else
// (an AppImage, a missing file) has no icon. Bundles and image files are
// read and decoded on the worker that scanned (decode()), so drawing a row
// only turns a ready picture into a pixmap; an icon name of the theme is
// looked up on the main thread. Each source once (cached for the life of
// the program).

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
// resolution); a null pixmap when there is none.
QPixmap pixmap(const std::optional<QString>& source, int size);

// Reads and decodes the bundle and image-file icons among `sources` for
// pixmap(source, size), on the calling thread (any thread).
void decode(const QList<std::optional<QString>>& sources, int size);

// The bundle and image-file icons of `items` (records with an `icon`).
template <typename Item>
void decodeIconsOf(const QList<Item>& items, int size)
{
    QList<std::optional<QString>> sources;
    sources.reserve(items.size());
    for (const Item& item : items)
        sources.append(item.icon);
    decode(sources, size);
}

} // namespace Sweep::AppIcons
