#include "platform/UserDefaults.h"

#include "platform/BoundedRead.h"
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
    BoundedReadOptions options;
    options.cap = maxStoreSize;
    const FileRead read = readBoundedFile(path, options);
    *state = read.status == FileReadStatus::missing ? ReadState::Missing : ReadState::Unreadable;
    if (!read.ok())
        return {};
    const QByteArray& bytes = read.data;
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
