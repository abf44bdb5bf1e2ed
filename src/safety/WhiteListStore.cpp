#include "safety/WhiteListStore.h"

#include "platform/PathUtils.h"
#include "platform/UserDefaults.h"

namespace WhiteListStore {

QStringList list()
{
    return Platform::UserDefaults::stringList(storageKey).value_or(QStringList());
}

void add(const QString& path)
{
    QStringList entries = list();
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || entries.contains(trimmed))
        return;
    entries.append(trimmed);
    Platform::UserDefaults::setStringList(storageKey, entries);
}

void remove(const QString& entry)
{
    QStringList entries = list();
    entries.removeAll(entry);
    Platform::UserDefaults::setStringList(storageKey, entries);
}

bool isProtected(const QString& path)
{
    const QString standardized = Platform::standardizePath(path);
    if (standardized.isEmpty())
        return false;
    const QStringList entries = list();
    for (const QString& entry : entries) {
        if (Platform::isAtOrBelow(standardized, Platform::standardizePath(entry)))
            return true;
    }
    return false;
}

} // namespace WhiteListStore
