#include "platform/UserDefaults.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/SystemErrorText.h"
#include "platform/UserDefaultsStore.h"
#include "platform/UserDefaultsSystem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace Platform::UserDefaults {

namespace detail {

QMutex& storeMutex()
{
    static QMutex mutex;
    return mutex;
}

QMutex& stateMutex()
{
    static QMutex mutex;
    return mutex;
}

namespace {

// Guarded by stateMutex().
std::optional<QString>& testPath()
{
    static std::optional<QString> path;
    return path;
}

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

// Where the system has a settings store of its own, the settings live
// there; a test store path switches to the JSON file.
bool useNativeDefaults()
{
    QMutexLocker lock(&stateMutex());
    return hasNativeStore() && !testPath().has_value();
}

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

void setTestPathLocked(const std::optional<QString>& path)
{
    testPath() = path;
}

QString storePathLocked()
{
    if (testPath())
        return *testPath();
    return defaultStorePath();
}

// Reads the whole store. A file that is not a JSON object reads as empty;
// so does anything but a regular file of at most maxStoreSize bytes (a
// FIFO would block the read, a device could be read without end).
Store readStore(const QString& path)
{
    if (useNativeDefaults())
        return Store{.object = readNativeStore(), .state = ReadState::Valid, .why = {}};
    BoundedReadOptions options;
    options.cap = maxStoreSize;
    const FileRead read = readBoundedFile(path, options);
    if (read.status == FileReadStatus::missing)
        return {};
    if (!read.ok())
        return Store{.object = {}, .state = ReadState::Unreadable, .why = troubleReason(read, false)};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Store{.object = {}, .state = ReadState::Unreadable, .why = troubleReason(read, false)};
    return Store{.object = doc.object(), .state = ReadState::Valid, .why = {}};
}

// Writes the store by its bytes (a home whose name is not text included):
// a new file beside it, then one rename onto the name.
bool writeStore(const QString& path, const Store& before, const QJsonObject& object)
{
    if (useNativeDefaults()) {
        writeNativeStore(before.object, object);
        return true;
    }
    const QByteArray file = pathBytes(path);
    const qsizetype slash = file.lastIndexOf('/');
    if (slash > 0 && !makeFolders(file.left(slash)))
        return false;
    if (before.state == ReadState::Unreadable) {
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

void applyChange(Store& store, const Change& change)
{
    // A damaged store is written over (kept aside) by the first change.
    if (change(store.object)) {
        store.state = ReadState::Valid;
        store.why.clear();
    }
}

ListRead listOf(const QString& path, const Store& store, const QString& key)
{
    if (store.state == ReadState::Unreadable)
        return ListRead{.list = std::nullopt, .trouble = StoreTrouble{.path = path, .reason = store.why}};
    const auto stored = store.object.constFind(key);
    if (stored == store.object.constEnd())
        return ListRead{.list = std::nullopt, .trouble = std::nullopt};
    std::optional<QStringList> list = stringsOf(stored.value());
    if (!list) // there, but not a list of texts: what it held is not known
        return ListRead{.list = std::nullopt, .trouble = StoreTrouble{.path = path, .reason = QStringLiteral("设置内容格式不符")}};
    return ListRead{.list = std::move(list), .trouble = std::nullopt};
}

} // namespace detail

using namespace detail;

namespace {

// The store as it stands for this program: the file as read now, with
// the changes not yet written.
Store currentStore(QString* path)
{
    {
        QMutexLocker state(&stateMutex());
        *path = storePathLocked();
    }
    Store store = readStore(*path);
    applyQueued(*path, store);
    return store;
}

// Reads, changes and writes the store now, in one step.
void modify(const Change& change)
{
    QMutexLocker lock(&storeMutex());
    QString path;
    {
        QMutexLocker state(&stateMutex());
        path = storePathLocked();
    }
    const Store before = readStore(path);
    Store after = before;
    applyQueued(path, after);
    if (!change(after.object))
        return;
    if (writeStore(path, before, after.object)) {
        Store written{.object = after.object, .state = ReadState::Valid, .why = {}};
        storeWritten(path, written);
    }
}

} // namespace

QJsonValue value(const QString& key)
{
    QMutexLocker lock(&storeMutex());
    QString path;
    const Store store = currentStore(&path);
    const auto it = store.object.constFind(key);
    if (it == store.object.constEnd())
        return QJsonValue(QJsonValue::Undefined);
    return it.value();
}

std::optional<QStringList> stringList(const QString& key)
{
    return readStringList(key).list;
}

ListRead readStringList(const QString& key)
{
    QMutexLocker lock(&storeMutex());
    QString path;
    const Store store = currentStore(&path);
    return listOf(path, store, key);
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
    QMutexLocker lock(&stateMutex());
    return storePathLocked();
}

} // namespace Platform::UserDefaults
