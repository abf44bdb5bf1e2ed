#pragma once
// Icons of the desktop's icon theme, found by the program itself (the
// freedesktop icon theme rules) instead of by the toolkit, which would
// read every theme's index.theme with a blocking open and no cap, on the
// thread that asks. Here each index.theme is read once through the one
// bounded reader (a regular file of at most 1 MiB; a FIFO, a device or a
// larger file counts as no index there), and the icon files are only
// looked at (stat), never opened: the caller reads the file it is given
// through the bounded reader. Call from a worker.
//
// Base folders, in order: ~/.icons, $XDG_DATA_HOME/icons, each of
// $XDG_DATA_DIRS/icons; then /usr/share/pixmaps for icons outside any
// theme. A theme is looked up in its own folders, then in the themes it
// inherits (depth-first, each once), then in "hicolor".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Platform::IconThemes {

struct ThemeFolder {
    enum class Type { fixed, scalable, threshold };
    QString name; // relative to the theme's folder ("48x48/apps")
    Type type = Type::threshold;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    int scale = 1;
};

struct ThemeIndex {
    QStringList inherits;
    QList<ThemeFolder> folders;
};

// What an index.theme says (sections without a usable Size are left out).
ThemeIndex parseIndex(const QByteArray& content);

// The icon file for `name` in `theme` (or the themes it inherits, or the
// pixmaps folder) closest to `pixels` square; empty when there is none or
// the name is not a plain icon name (a path, "..").
QString findIcon(const QString& name, int pixels, const QString& theme);

// The base folders as they are now.
QStringList baseFolders();

} // namespace Platform::IconThemes
