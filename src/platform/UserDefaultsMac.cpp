// macOS keeps the settings in the real user defaults (types kept).

#include "platform/UserDefaultsSystem.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace Platform::UserDefaults {

bool hasNativeStore()
{
    return true;
}

QJsonObject readNativeStore()
{
    QSettings settings;
    QJsonObject object;
    const QStringList keys = settings.childKeys();
    for (const QString& k : keys)
        object.insert(k, QJsonValue::fromVariant(settings.value(k)));
    return object;
}

void writeNativeStore(const QJsonObject& before, const QJsonObject& after)
{
    QSettings settings;
    for (const QString& k : before.keys()) {
        if (!after.contains(k))
            settings.remove(k);
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (before.value(it.key()) != it.value())
            settings.setValue(it.key(), it.value().toVariant());
    }
    settings.sync();
}

QJsonValue nativeValue(const QString& key)
{
    QSettings settings;
    if (!settings.contains(key))
        return QJsonValue(QJsonValue::Undefined);
    return QJsonValue::fromVariant(settings.value(key));
}

QString defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/sweepbarrow/defaults.json");
}

} // namespace Platform::UserDefaults
