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
#include <QHash>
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

// The most theme folders one lookup visits (the themes asked for and
// those they inherit), and again for hicolor; the most entries it reads.
inline constexpr int maxLookupFolders = 4096;
inline constexpr qint64 maxLookupEntries = 1 << 20;

struct LookupStats {
    int foldersVisited = 0; // folders listed (each once)
    qint64 entriesRead = 0;
};

// The icon files for `names`, each closest to `pixels` square, looked up
// together: in each of `themes` in turn (with the themes it inherits),
// then hicolor, then the pixmaps folder. A name with no file, or that is
// no plain icon name (a path, ".."), has no entry in the answer.
QHash<QString, QString> findIcons(const QStringList& names, int pixels, const QStringList& themes,
                                  LookupStats* stats = nullptr);

// The base folders as they are now.
QStringList baseFolders();

} // namespace Platform::IconThemes
