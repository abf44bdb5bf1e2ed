// Linux has no settings store of the system's own: the settings live in
// the JSON file only.

#include "platform/UserDefaultsSystem.h"

namespace Platform::UserDefaults {

bool hasNativeStore()
{
    return false;
}

QJsonObject readNativeStore()
{
    return {};
}

void writeNativeStore(const QJsonObject&, const QJsonObject&)
{
}

QJsonValue nativeValue(const QString&)
{
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace Platform::UserDefaults
