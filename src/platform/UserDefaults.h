#pragma once
// The user's persisted settings. macOS: the real user defaults. Linux: a
// typed JSON store in the application's config folder
// ($XDG_CONFIG_HOME/sweepbarrow/defaults.json) that keeps lists, strings
// and empty lists apart. Thread-safe; every call reads the store afresh.
// Only a regular file of a few megabytes is read as the store; anything
// else (a FIFO, a device, a huge file) reads as a damaged store: empty, and
// kept aside on the next write.

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform::UserDefaults {

// Why the store could not be read: the file and a Chinese reason
// ("文件已损坏", "文件过大", "不是普通文件", "设置内容格式不符", or the
// system's error).
struct StoreTrouble {
    QString path;
    QString reason;
    bool operator==(const StoreTrouble&) const = default;
};

// The stored value, or an undefined QJsonValue when the key is missing.
QJsonValue value(const QString& key);
// The stored array when it is an array of strings; nothing otherwise.
std::optional<QStringList> stringList(const QString& key);

// One read of a list setting that says why it could not be read: `list`
// as stringList() gives it; `trouble` set when the store is there but
// damaged, too large, not a regular file or unreadable (its settings then
// read as missing), or when the setting is there but not a list of texts
// ("设置内容格式不符"). A store or setting that is not there is no trouble.
struct ListRead {
    std::optional<QStringList> list;
    std::optional<StoreTrouble> trouble;
};
ListRead readStringList(const QString& key);
void setValue(const QString& key, const QJsonValue& value);
void setStringList(const QString& key, const QStringList& list);
void remove(const QString& key);

// Where the store lives. Tests may point it at a file of their own.
QString storePath();
void setStorePathForTesting(const std::optional<QString>& path);

} // namespace Platform::UserDefaults
