#pragma once
// The settings store's file and what this program has changed in it but
// not yet written: shared by UserDefaults.cpp (the file) and
// UserDefaultsKept.cpp (the kept answer and the write queue). Internal to
// the platform layer.
//
// Two locks: storeMutex() is held across every read and write of the file
// (a read-modify-write is one step); stateMutex() guards the kept answer,
// the queue and the test path, and is never held across a system call, so
// the GUI thread takes it without waiting on a file system. Order: the
// store lock, then the state lock.

#include "platform/UserDefaults.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

namespace Platform::UserDefaults::detail {

enum class ReadState { Missing, Valid, Unreadable };

// The store as read: its settings, and why it could not be read (`why`,
// with Unreadable).
struct Store {
    QJsonObject object;
    ReadState state = ReadState::Missing;
    QString why;
};

// One change of the settings; false when it leaves them as they were.
// Applied more than once (to what is kept, to each read, to the write):
// it gives the same answer for the same settings.
using Change = std::function<bool(QJsonObject&)>;

QMutex& storeMutex();
QMutex& stateMutex();

// Where the store lives now, and the test's own store (the caller holds
// stateMutex()).
QString storePathLocked();
void setTestPathLocked(const std::optional<QString>& path);

// Reads and writes the store at `path` (the caller holds storeMutex()).
Store readStore(const QString& path);
// Writes `object` as the store that was read as `before` (a damaged one is
// kept aside as "<store>.damaged").
bool writeStore(const QString& path, const Store& before, const QJsonObject& object);

// The store after `change`: what the next read will find once it is written.
void applyChange(Store& store, const Change& change);

// The changes queued for `path` and not yet written, applied in order to a
// store just read (the caller holds storeMutex()).
void applyQueued(const QString& path, Store& store);
// `path` now holds `store` (written by a caller holding storeMutex()): what
// is kept follows.
void storeWritten(const QString& path, const Store& store);

// The list setting `key` of a store.
ListRead listOf(const QString& path, const Store& store, const QString& key);

} // namespace Platform::UserDefaults::detail
