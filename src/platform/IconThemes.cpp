#include "platform/IconThemes.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/Platform.h"
#include "platform/XdgDirs.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::IconThemes {

namespace {

constexpr qint64 indexCap = 1024 * 1024;
constexpr int maxFolders = 4096;  // folders of one theme taken from its index
constexpr int maxThemes = 16;     // themes visited for one icon
constexpr const char* extensions[] = {".png", ".svg", ".xpm"};

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(Platform::pathBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const QString& path)
{
    struct stat st {};
    return ::stat(Platform::pathBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int toInt(const QString& value, int fallback)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 100000 ? v : fallback;
}

QStringList listValue(const QString& value)
{
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items.append(t);
    }
    return items;
}

// A plain name of one path component (a theme, a folder of a theme, an
// icon): never a way out of the folder it is looked up in.
bool isPlainComponent(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool isPlainFolderName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (!isPlainComponent(part))
            return false;
    }
    return true;
}

bool matchesSize(const ThemeFolder& f, int pixels)
{
    if (f.scale != 1)
        return false;
    switch (f.type) {
    case ThemeFolder::Type::fixed:
        return f.size == pixels;
    case ThemeFolder::Type::scalable:
        return f.minSize <= pixels && pixels <= f.maxSize;
    case ThemeFolder::Type::threshold:
        return f.size - f.threshold <= pixels && pixels <= f.size + f.threshold;
    }
    return false;
}

int sizeDistance(const ThemeFolder& f, int pixels)
{
    int low = f.size;
    int high = f.size;
    if (f.type == ThemeFolder::Type::scalable) {
        low = f.minSize;
        high = f.maxSize;
    } else if (f.type == ThemeFolder::Type::threshold) {
        low = f.size - f.threshold;
        high = f.size + f.threshold;
    }
    low *= f.scale;
    high *= f.scale;
    if (pixels < low)
        return low - pixels;
    if (pixels > high)
        return pixels - high;
    return 0;
}

struct LoadedTheme {
    bool found = false;
    ThemeIndex index;
    QStringList roots; // base + "/" + theme, for every base that has it
};

struct Cache {
    QMutex mutex;
    QHash<QString, LoadedTheme> themes; // by base folders and theme name
};

Cache& cache()
{
    static Cache c;
    return c;
}

LoadedTheme loadTheme(const QString& theme, const QStringList& bases)
{
    LoadedTheme loaded;
    for (const QString& base : bases) {
        const QString root = base + QLatin1Char('/') + theme;
        if (!isFolder(root))
            continue;
        loaded.roots.append(root);
        if (loaded.found)
            continue;
        BoundedReadOptions options;
        options.cap = indexCap;
        const FileRead read = readBoundedFile(root + QStringLiteral("/index.theme"), options);
        // A FIFO, a device or a huge file here is no index: the next base
        // folder may hold the real one.
        if (!read.ok())
            continue;
        loaded.index = parseIndex(read.data);
        loaded.found = true;
    }
    return loaded;
}

LoadedTheme themeFor(const QString& theme, const QStringList& bases)
{
    const QString key = bases.join(QLatin1Char('\n')) + QLatin1Char('\n') + theme;
    Cache& c = cache();
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.themes.constFind(key);
        if (it != c.themes.constEnd())
            return *it;
    }
    LoadedTheme loaded = loadTheme(theme, bases);
    QMutexLocker lock(&c.mutex);
    if (c.themes.size() >= 64)
        c.themes.clear();
    c.themes.insert(key, loaded);
    return loaded;
}

// One icon name being looked up: the file names it may have (the name,
// then the name without the extension it was written with, each with
// every extension), and the best file found so far.
struct Wanted {
    QString name;
    QStringList files;
    QString best;
    int bestDistance = INT_MAX;
    bool exact = false;
};

// One lookup's reading of theme folders: each listed once, its entries
// kept where they name a wanted file, within the lookup's caps.
struct FolderReader {
    // The wanted file names by their bytes: a folder's entries are matched
    // as they are read, no entry made into text.
    const QHash<QByteArray, QString>& wantedFiles;
    LookupStats& stats;
    int visitsLeft = maxLookupFolders;

    // The wanted files the folder holds; nothing when it is no folder or
    // the caps are spent.
    QSet<QString> list(const QString& folder)
    {
        QSet<QString> present;
        --visitsLeft;
        ++stats.foldersVisited;
        const int fd = ::open(Platform::pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return present;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return present;
        }
        while (stats.entriesRead < maxLookupEntries) {
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            ++stats.entriesRead;
            const auto match = wantedFiles.constFind(QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name))));
            if (match != wantedFiles.constEnd())
                present.insert(*match);
        }
        ::closedir(dir);
        return present;
    }
    bool spent() const { return visitsLeft <= 0 || stats.entriesRead >= maxLookupEntries; }
};

// Looks for every wanted name not yet found among the theme's own
// folders: a file in a folder of the size shown wins at once, else the
// one closest in size. True when every name has a file.
bool lookInTheme(const LoadedTheme& theme, QList<Wanted>& wanted, int pixels, FolderReader& reader)
{
    for (const ThemeFolder& folder : theme.index.folders) {
        for (const QString& root : theme.roots) {
            if (reader.spent())
                break;
            const QString dir = root + QLatin1Char('/') + folder.name + QLatin1Char('/');
            const QSet<QString> present = reader.list(dir);
            if (present.isEmpty())
                continue;
            for (Wanted& w : wanted) {
                if (w.exact)
                    continue;
                for (const QString& file : std::as_const(w.files)) {
                    if (!present.contains(file) || !isRegularFile(dir + file))
                        continue;
                    if (matchesSize(folder, pixels)) {
                        w.exact = true;
                        w.best = dir + file;
                        break;
                    }
                    const int distance = sizeDistance(folder, pixels);
                    if (distance < w.bestDistance) {
                        w.bestDistance = distance;
                        w.best = dir + file;
                    }
                }
            }
        }
    }
    // A name found in this theme is settled: its parents are not asked.
    bool all = true;
    for (Wanted& w : wanted) {
        if (!w.best.isEmpty())
            w.exact = true;
        all = all && w.exact;
    }
    return all;
}

} // namespace

ThemeIndex parseIndex(const QByteArray& content)
{
    ThemeIndex index;
    QStringList listed;
    QHash<QString, QHash<QString, QString>> sections;
    QString section;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed();
        // Only what finding a file needs: no translated names.
        if (key.contains(QLatin1Char('[')))
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("Icon Theme")) {
            if (key == QLatin1String("Inherits"))
                index.inherits = listValue(value).mid(0, 32);
            else if (key == QLatin1String("Directories") || key == QLatin1String("ScaledDirectories"))
                listed += listValue(value);
            continue;
        }
        if (sections.size() < maxFolders || sections.contains(section))
            sections[section].insert(key, value);
    }
    QSet<QString> seen;
    for (const QString& name : listed) {
        if (index.folders.size() >= maxFolders)
            break;
        if (seen.contains(name) || !isPlainFolderName(name))
            continue;
        seen.insert(name);
        const auto it = sections.constFind(name);
        if (it == sections.constEnd())
            continue;
        ThemeFolder f;
        f.name = name;
        f.size = toInt(it->value(QStringLiteral("Size")), -1);
        if (f.size <= 0)
            continue;
        const QString type = it->value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        f.type = type == QLatin1String("Fixed")      ? ThemeFolder::Type::fixed
            : type == QLatin1String("Scalable")      ? ThemeFolder::Type::scalable
                                                     : ThemeFolder::Type::threshold;
        f.minSize = toInt(it->value(QStringLiteral("MinSize")), f.size);
        f.maxSize = toInt(it->value(QStringLiteral("MaxSize")), f.size);
        f.threshold = toInt(it->value(QStringLiteral("Threshold")), 2);
        f.scale = qMax(1, toInt(it->value(QStringLiteral("Scale")), 1));
        index.folders.append(f);
    }
    return index;
}

QStringList baseFolders()
{
    QStringList bases;
    const auto add = [&bases](const QString& folder) {
        if (folder.startsWith(QLatin1Char('/')) && !bases.contains(folder))
            bases.append(folder);
    };
    add(homePath() + QStringLiteral("/.icons"));
    add(XdgDirs::dataHome() + QStringLiteral("/icons"));
    for (const QString& dir : XdgDirs::dataDirs())
        add(dir + QStringLiteral("/icons"));
    return bases;
}

QHash<QString, QString> findIcons(const QStringList& names, int pixels, const QStringList& themes, LookupStats* stats)
{
    QHash<QString, QString> found;
    if (pixels <= 0)
        return found;
    QList<Wanted> wanted;
    QHash<QByteArray, QString> wantedFiles;
    for (const QString& name : names) {
        if (!isPlainComponent(name) || std::any_of(wanted.cbegin(), wanted.cend(), [&](const Wanted& w) { return w.name == name; }))
            continue;
        // A name written with its file extension is also looked up without it.
        QStringList stems{name};
        for (const char* ext : extensions) {
            if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive) && name.size() > 4)
                stems.append(name.chopped(4));
        }
        Wanted w;
        w.name = name;
        for (const QString& stem : stems) {
            for (const char* ext : extensions)
                w.files.append(stem + QLatin1String(ext));
        }
        for (const QString& file : std::as_const(w.files))
            wantedFiles.insert(Platform::pathBytes(file), file);
        wanted.append(w);
    }
    if (wanted.isEmpty())
        return found;
    const QStringList bases = baseFolders();
    LookupStats ownStats;
    LookupStats& counted = stats ? *stats : ownStats;

    QStringList pending;
    for (const QString& theme : themes) {
        if (isPlainComponent(theme))
            pending.append(theme);
    }
    if (pending.isEmpty())
        pending.append(QStringLiteral("hicolor"));
    QSet<QString> visited;
    bool all = false;
    FolderReader themesReader{wantedFiles, counted};
    while (!all && !pending.isEmpty() && visited.size() < maxThemes && !themesReader.spent()) {
        const QString current = pending.takeFirst();
        if (visited.contains(current) || !isPlainComponent(current))
            continue;
        visited.insert(current);
        const LoadedTheme loaded = themeFor(current, bases);
        if (!loaded.found)
            continue;
        all = lookInTheme(loaded, wanted, pixels, themesReader);
        // Its parents next, in their order, before anything queued earlier.
        pending = loaded.index.inherits + pending;
    }
    if (!all && !visited.contains(QStringLiteral("hicolor"))) {
        const LoadedTheme hicolor = themeFor(QStringLiteral("hicolor"), bases);
        FolderReader hicolorReader{wantedFiles, counted};
        if (hicolor.found)
            lookInTheme(hicolor, wanted, pixels, hicolorReader);
    }
    for (const Wanted& w : std::as_const(wanted)) {
        if (!w.best.isEmpty()) {
            found.insert(w.name, w.best);
            continue;
        }
        for (const QString& file : w.files) {
            const QString path = QStringLiteral("/usr/share/pixmaps/") + file;
            if (isRegularFile(path)) {
                found.insert(w.name, path);
                break;
            }
        }
    }
    return found;
}

} // namespace Platform::IconThemes
