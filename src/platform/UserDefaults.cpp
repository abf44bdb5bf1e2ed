#include "platform/UserDefaults.h"

#include "platform/UserDefaultsSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::UserDefaults {

namespace {

QMutex& storeMutex()
{
    static QMutex mutex;
    return mutex;
}

// Guarded by storeMutex().
std::optional<QString>& testPath()
{
    static std::optional<QString> path;
    return path;
}

QString currentStorePath()
{
    if (testPath())
        return *testPath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/sweepbarrow/defaults.json");
}

enum class ReadState { Missing, Valid, Unreadable };

// The largest store read; settings take a few kilobytes.
constexpr qint64 maxStoreSize = 4 * 1024 * 1024;

// Reads the whole store. A file that is not a JSON object reads as empty;
// so does anything but a regular file of at most maxStoreSize bytes (a
// FIFO would block the read, a device could be read without end).
QJsonObject readStore(const QString& path, ReadState* state)
{
    *state = ReadState::Unreadable;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            *state = ReadState::Missing;
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxStoreSize) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    // One byte beyond the cap tells a file that grew since the check.
    const QByteArray bytes = file.read(maxStoreSize + 1);
    if (bytes.size() > maxStoreSize)
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *state = ReadState::Unreadable;
        return {};
    }
    *state = ReadState::Valid;
    return doc.object();
}

bool writeStore(const QString& path, const QJsonObject& object, ReadState before)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (before == ReadState::Unreadable) {
        // Keep a damaged store aside instead of silently replacing it.
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}

// Where the system has a settings store of its own, the settings live
// there; a test store path switches to the JSON file.
bool useNativeDefaults() { return hasNativeStore() && !testPath().has_value(); }

template <typename Change>
void modify(Change change)
{
    QMutexLocker lock(&storeMutex());
    if (useNativeDefaults()) {
        QJsonObject object = readNativeStore();
        const QJsonObject before = object;
        if (!change(object))
            return;
        writeNativeStore(before, object);
        return;
    }
    const QString path = currentStorePath();
    ReadState state = ReadState::Missing;
    QJsonObject object = readStore(path, &state);
    if (change(object))
        writeStore(path, object, state);
}

} // namespace

QJsonValue value(const QString& key)
{
    QMutexLocker lock(&storeMutex());
    if (useNativeDefaults())
        return nativeValue(key);
    ReadState state = ReadState::Missing;
    const QJsonObject object = readStore(currentStorePath(), &state);
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return QJsonValue(QJsonValue::Undefined);
    return it.value();
}

std::optional<QStringList> stringList(const QString& key)
{
    const QJsonValue stored = value(key);
    if (!stored.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = stored.toArray();
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

void setValue(const QString& key, const QJsonValue& newValue)
{
    modify([&](QJsonObject& object) {
        if (newValue.isUndefined())
            object.remove(key);
        else
            object.insert(key, newValue);
        return true;
    });
}

void setStringList(const QString& key, const QStringList& list)
{
    setValue(key, QJsonArray::fromStringList(list));
}

void remove(const QString& key)
{
    modify([&](QJsonObject& object) {
        if (!object.contains(key))
            return false;
        object.remove(key);
        return true;
    });
}

QString storePath()
{
    QMutexLocker lock(&storeMutex());
    return currentStorePath();
}

void setStorePathForTesting(const std::optional<QString>& path)
{
    QMutexLocker lock(&storeMutex());
    testPath() = path;
}

} // namespace Platform::UserDefaults
