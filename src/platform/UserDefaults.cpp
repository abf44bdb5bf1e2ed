#include "platform/UserDefaults.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/SystemErrorText.h"
#include "platform/UserDefaultsSystem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdlib>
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
    return defaultStorePath();
}

enum class ReadState { Missing, Valid, Unreadable };

// Why a store that is there could not be read, in the user's words.
QString troubleReason(const FileRead& read, bool parsed)
{
    if (read.ok() && !parsed)
        return QStringLiteral("文件已损坏");
    switch (read.status) {
    case FileReadStatus::tooLarge:
        return QStringLiteral("文件过大");
    case FileReadStatus::notRegular:
        return QStringLiteral("不是普通文件");
    case FileReadStatus::failed:
        return read.error != 0 ? systemErrorText(read.error) : QStringLiteral("读取失败");
    case FileReadStatus::ok:
    case FileReadStatus::missing:
        break;
    }
    return QStringLiteral("读取失败");
}

// The largest store read; settings take a few kilobytes.
constexpr qint64 maxStoreSize = 4 * 1024 * 1024;

// Reads the whole store. A file that is not a JSON object reads as empty;
// so does anything but a regular file of at most maxStoreSize bytes (a
// FIFO would block the read, a device could be read without end).
QJsonObject readStore(const QString& path, ReadState* state, QString* why = nullptr)
{
    BoundedReadOptions options;
    options.cap = maxStoreSize;
    const FileRead read = readBoundedFile(path, options);
    *state = read.status == FileReadStatus::missing ? ReadState::Missing : ReadState::Unreadable;
    if (!read.ok()) {
        if (why && *state == ReadState::Unreadable)
            *why = troubleReason(read, false);
        return {};
    }
    const QByteArray& bytes = read.data;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *state = ReadState::Unreadable;
        if (why)
            *why = troubleReason(read, false);
        return {};
    }
    *state = ReadState::Valid;
    return doc.object();
}

// Makes the folder and those above it, by their bytes.
bool makeFolders(const QByteArray& folder)
{
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
    }
}

// Writes the store by its bytes (a home whose name is not text included):
// a new file beside it, then one rename onto the name.
bool writeStore(const QString& path, const QJsonObject& object, ReadState before)
{
    const QByteArray file = pathBytes(path);
    const qsizetype slash = file.lastIndexOf('/');
    if (slash > 0 && !makeFolders(file.left(slash)))
        return false;
    if (before == ReadState::Unreadable) {
        // Keep a damaged store aside instead of silently replacing it.
        const QByteArray aside = file + ".damaged";
        ::unlink(aside.constData());
        ::rename(file.constData(), aside.constData());
    }
    QByteArray temp = file + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, QJsonDocument(object).toJson(QJsonDocument::Indented)) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.constData(), file.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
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

namespace {

std::optional<QStringList> stringsOf(const QJsonValue& stored)
{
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

} // namespace

std::optional<QStringList> stringList(const QString& key)
{
    return stringsOf(value(key));
}

ListRead readStringList(const QString& key)
{
    QMutexLocker lock(&storeMutex());
    if (useNativeDefaults())
        return ListRead{.list = stringsOf(nativeValue(key)), .trouble = std::nullopt};
    const QString path = currentStorePath();
    ReadState state = ReadState::Missing;
    QString why;
    const QJsonObject object = readStore(path, &state, &why);
    if (state == ReadState::Unreadable)
        return ListRead{.list = std::nullopt, .trouble = StoreTrouble{.path = path, .reason = why}};
    const auto stored = object.constFind(key);
    if (stored == object.constEnd())
        return ListRead{.list = std::nullopt, .trouble = std::nullopt};
    std::optional<QStringList> list = stringsOf(stored.value());
    if (!list) // there, but not a list of texts: what it held is not known
        return ListRead{.list = std::nullopt, .trouble = StoreTrouble{.path = path, .reason = QStringLiteral("设置内容格式不符")}};
    return ListRead{.list = std::move(list), .trouble = std::nullopt};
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
