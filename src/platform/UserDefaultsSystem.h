#pragma once
// The system's own settings store, where it has one (UserDefaultsLinux.cpp
// or UserDefaultsMac.cpp). Internal to the platform layer; the callers hold
// the store's lock.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Platform::UserDefaults {

// Whether the settings live in a store of the system's own.
bool hasNativeStore();
// Every setting of that store.
QJsonObject readNativeStore();
// Writes the settings that changed from before to after (removing those
// after no longer holds) and flushes the store.
void writeNativeStore(const QJsonObject& before, const QJsonObject& after);
// One setting; undefined when absent.
QJsonValue nativeValue(const QString& key);
// Where the JSON store lives when there is no store of the system's own.
QString defaultStorePath();

} // namespace Platform::UserDefaults
