#include "platform/DesktopEntries.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/XdgDirs.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::DesktopEntries {

namespace {

constexpr qint64 maxEntrySize = 256 * 1024;
constexpr int maxEntries = 20000;
constexpr int maxDepth = 4;

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A whole small regular file (links followed); absent otherwise.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    BoundedReadOptions options;
    options.cap = maxEntrySize;
    FileRead read = readBoundedFile(path, options);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.data);
}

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
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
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

std::optional<QHash<QString, QString>> readMainGroup(const QString& path)
{
    const std::optional<QByteArray> data = readSmallFile(path);
    if (!data)
        return std::nullopt;
    QHash<QString, QString> values;
    bool inMain = false;
    for (const QByteArray& whole : data->split('\n')) {
        // A line ends at its first NUL byte, as it does for the desktop's
        // own readers: what follows it is never part of a key or value.
        const qsizetype nul = whole.indexOf('\0');
        const QByteArray raw = nul >= 0 ? whole.left(nul) : whole;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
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

bool setHidden(const QString& path, QString* error)
{
    const std::optional<QByteArray> data = readSmallFile(path);
    if (!data) {
        if (error)
            *error = QStringLiteral("无法读取自启文件");
        return false;
    }
    // Rewrite the main group: an existing Hidden= line is replaced, else
    // one is added right after the group header. Other lines stay.
    QList<QByteArray> lines = data->split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    qsizetype header = -1;
    bool inMain = false, replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines.at(i).trimmed();
        if (t.startsWith('[')) {
            inMain = t == "[Desktop Entry]";
            if (inMain && header < 0)
                header = i;
            continue;
        }
        if (inMain && t.startsWith("Hidden") && t.mid(6).trimmed().startsWith('=')) {
            lines[i] = "Hidden=true";
            replaced = true;
        }
    }
    if (!replaced) {
        if (header < 0) {
            lines.prepend("[Desktop Entry]");
            header = 0;
        }
        lines.insert(header + 1, "Hidden=true");
    }
    const QByteArray content = lines.join('\n') + '\n';

    // A new file beside the entry, then renamed over it: the entry's own
    // name is replaced (a link included), never a file it points to.
    // Its name is short whatever the entry's is (a name near the 255-byte
    // limit leaves no room for a suffix), hidden, and not a ".desktop" one.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    const QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.sweep-")
                                              + QString::number(QRandomGenerator::global()->generate64(), 16)
                                              + QStringLiteral(".tmp"));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = systemText(errno);
        return false;
    }
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!complete) {
        ::unlink(temp.constData());
        if (error)
            *error = systemText(writeErrno);
        return false;
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        if (error)
            *error = systemText(code);
        return false;
    }
    return true;
}

} // namespace Platform::DesktopEntries
