#include "platform/UserFoldersFile.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/XdgDirs.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

namespace Platform {

namespace {

constexpr qint64 fileCap = 64 * 1024;

constexpr std::array<const char*, userFolderKindCount> keys = {
    "DESKTOP", "DOWNLOAD", "TEMPLATES", "PUBLICSHARE", "DOCUMENTS", "MUSIC", "PICTURES", "VIDEOS",
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The folder one line sets, or nothing when the line sets none.
bool parseLine(const QByteArray& line, const QString& home, int* kind, UserFolderSetting* setting)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;
    if (!line.mid(i).startsWith("XDG_"))
        return false;
    i += 4;
    const qsizetype keyStart = i;
    while (i < n && line[i] != '=' && !isBlank(line[i]))
        ++i;
    const QByteArray name = line.mid(keyStart, i - keyStart);
    if (!name.endsWith("_DIR"))
        return false;
    const QByteArray key = name.chopped(4);
    *kind = -1;
    for (int k = 0; k < userFolderKindCount; ++k) {
        if (key == keys[size_t(k)])
            *kind = k;
    }
    if (*kind < 0)
        return false;
    while (i < n && isBlank(line[i]))
        ++i;
    if (i >= n || line[i] != '=')
        return false;
    ++i;
    while (i < n && isBlank(line[i]))
        ++i;
    if (i >= n || line[i] != '"')
        return false;
    ++i;

    bool belowHome = false;
    if (line.mid(i).startsWith("$HOME")) {
        i += 5;
        if (i < n && line[i] == '/')
            ++i;
        else if (i >= n || line[i] != '"')
            return false; // "$HOMEWORK" is no home
        belowHome = true;
    } else if (i >= n || line[i] != '/') {
        return false; // a relative path says nothing
    }

    QByteArray value;
    bool closed = false;
    while (i < n) {
        const char c = line[i];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c == '\\' && i + 1 < n) {
            value.append(line[i + 1]);
            i += 2;
            continue;
        }
        value.append(c);
        ++i;
    }
    // A NUL would end the path where the system reads it, elsewhere than
    // where the checks read it.
    if (!closed || value.contains('\0'))
        return false;
    // The value is the folder's bytes, UTF-8 or not (xdg-user-dirs writes
    // the locale's bytes, Latin-1 ones included): its path text keeps them.
    while (value.size() > 1 && value.endsWith('/'))
        value.chop(1);

    if (belowHome && (value.isEmpty() || value == "/")) {
        *setting = UserFolderSetting{.state = UserFolderSetting::State::disabled, .path = QString()};
        return true;
    }
    const QString decoded = Platform::pathFromBytes(value);
    QString path;
    if (belowHome)
        path = (home == QLatin1String("/") ? QString() : withoutTrailingSlash(home)) + QLatin1Char('/') + decoded;
    else
        path = decoded;
    *setting = UserFolderSetting{.state = UserFolderSetting::State::folder, .path = path};
    return true;
}

// What stat says of the file: enough to tell a rewrite or a replacement.
struct FileIdentity {
    int error = 0;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& path)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(Platform::pathBytes(path).constData(), &st) != 0) {
        id.error = errno ? errno : ENOENT;
        return id;
    }
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.mode = st.st_mode;
    id.size = st.st_size;
    id.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

struct Kept {
    FileIdentity identity;
    UserFolderSettings settings;
};

struct Store {
    QMutex mutex;
    QHash<QString, Kept> answers; // by file and home
};

Store& store()
{
    static Store s;
    return s;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread() && app->inherits("QGuiApplication");
}

} // namespace

UserFolderSettings parseUserFolderSettings(const QByteArray& content, const QString& home)
{
    UserFolderSettings settings;
    for (const QByteArray& rawLine : content.split('\n')) {
        int kind = -1;
        UserFolderSetting setting;
        if (parseLine(rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine, home, &kind, &setting))
            settings.folders[size_t(kind)] = setting;
    }
    return settings;
}

UserFolderSettings readUserFolderSettings(const QString& path, const QString& home)
{
    BoundedReadOptions options;
    options.cap = fileCap;
    const FileRead read = readBoundedFile(path, options);
    if (!read.ok())
        return UserFolderSettings{};
    return parseUserFolderSettings(read.data, home);
}

QString userFolderSettingsPath()
{
    return XdgDirs::configHome() + QStringLiteral("/user-dirs.dirs");
}

UserFolderSettings userFolderSettings()
{
    const QString path = userFolderSettingsPath();
    const QString home = homePath();
    const QString key = path + QLatin1Char('\n') + home;
    Store& s = store();
    if (onGuiThread()) {
        QMutexLocker lock(&s.mutex);
        const auto it = s.answers.constFind(key);
        if (it != s.answers.constEnd())
            return it->settings;
    }
    const FileIdentity identity = identityOf(path);
    {
        QMutexLocker lock(&s.mutex);
        const auto it = s.answers.constFind(key);
        if (it != s.answers.constEnd() && it->identity == identity)
            return it->settings;
    }
    // A file that changes between the look and the read is looked at
    // again next time (its identity then differs from the one kept).
    const UserFolderSettings settings = readUserFolderSettings(path, home);
    QMutexLocker lock(&s.mutex);
    // Tests go through many homes; the program keeps one.
    if (s.answers.size() >= 16)
        s.answers.clear();
    s.answers.insert(key, Kept{.identity = identity, .settings = settings});
    return settings;
}

} // namespace Platform
