// Linux has no settings store of the system's own: the settings live in
// the JSON file only.

#include "platform/UserDefaultsSystem.h"
#include "platform/XdgDirs.h"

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

// $XDG_CONFIG_HOME/sweepbarrow/defaults.json, by the bytes of the
// variable and of the home folder.
QString defaultStorePath()
{
    return XdgDirs::configHome() + QStringLiteral("/sweepbarrow/defaults.json");
}

} // namespace Platform::UserDefaults
