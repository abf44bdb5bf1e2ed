#include "platform/DesktopEntries.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/XdgDirs.h"

#include <QFile>

#include <sys/stat.h>

namespace Platform::DesktopEntries {

namespace {

constexpr int maxEntries = 20000;
constexpr int maxDepth = 4;

QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            out += c;
            out += n;
        }
    }
    return out;
}

bool isDirNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(Platform::pathBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The .desktop files of one folder and its sub-folders (links to folders
// are not entered).
void collectEntries(const QString& folder, int depth, QStringList& out)
{
    if (depth > maxDepth || out.size() >= maxEntries)
        return;
    const std::optional<QStringList> names = listFolderNames(folder);
    if (!names)
        return;
    for (const QString& name : *names) {
        if (out.size() >= maxEntries)
            return;
        const QString path = folder + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1String(".desktop")))
            out.append(path);
        else if (isDirNoFollow(path))
            collectEntries(path, depth + 1, out);
    }
}

} // namespace

FileRead readEntryFile(const QString& path)
{
    BoundedReadOptions options;
    options.cap = maxEntrySize;
    return readBoundedFile(path, options);
}

std::optional<QHash<QString, QString>> readMainGroup(const QString& path)
{
    const FileRead read = readEntryFile(path);
    if (!read.ok())
        return std::nullopt;
    return parseMainGroup(read.data).value_or(QHash<QString, QString>());
}

std::optional<QHash<QString, QString>> parseMainGroup(const QByteArray& data)
{
    QHash<QString, QString> values;
    bool inMain = false, seen = false;
    for (const QByteArray& whole : data.split('\n')) {
        // A line ends at its first NUL byte, as it does for the desktop's
        // own readers: what follows it is never part of a key or value.
        const qsizetype nul = whole.indexOf('\0');
        const QByteArray raw = nul >= 0 ? whole.left(nul) : whole;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            seen = seen || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!values.contains(key))
            values.insert(key, unescapeValue(line.mid(eq + 1).trimmed()));
    }
    if (!seen)
        return std::nullopt;
    return values;
}

QString localizedName(const QHash<QString, QString>& values)
{
    for (const char* key : {"Name[zh_CN]", "Name[zh]", "Name"}) {
        const QString v = values.value(QLatin1String(key)).trimmed();
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

bool isTrue(const QHash<QString, QString>& values, const QString& key)
{
    return values.value(key).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString desktopId(const QString& path, const QStringList& folders)
{
    QString id = lastPathComponent(path);
    for (const QString& folder : folders) {
        if (path.startsWith(folder + QLatin1Char('/'))) {
            id = path.mid(folder.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            break;
        }
    }
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

QSet<QString> installedApplicationIds()
{
    QSet<QString> ids;
    const QStringList folders = XdgDirs::applicationFolders();
    for (const QString& folder : folders) {
        QStringList files;
        collectEntries(folder, 0, files);
        for (const QString& file : files) {
            ids.insert(desktopId(file, folders));
            // An entry in a vendor sub-folder also counts under its own
            // file name, which is what its application names its data.
            ids.insert(lastPathComponent(file).chopped(8));
        }
    }
    for (const QString& flatpaks : {systemFolder(SystemFolder::FlatpakApps),
                                    XdgDirs::dataHome() + QStringLiteral("/flatpak/app")}) {
        const std::optional<QStringList> names = listFolderNames(flatpaks);
        if (!names)
            continue;
        for (const QString& name : *names) {
            if (!name.startsWith(QLatin1Char('.')) && isDirNoFollow(flatpaks + QLatin1Char('/') + name))
                ids.insert(name);
        }
    }
    return ids;
}

} // namespace Platform::DesktopEntries
