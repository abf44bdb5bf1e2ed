#pragma once
// Application icons for the rows of the application screens, and the
// letter of the tile shown when an application has none.
//
// An icon source is what the engines put into a record: an application
// bundle (its Info.plist names the icon file in Contents/Resources), an
// image file, or an icon name of the desktop's icon theme. Anything else
// (an AppImage, a missing file) has no icon. Resolved on the main thread
// only, once per source (cached for the life of the program).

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

} // namespace Sweep::AppIcons
