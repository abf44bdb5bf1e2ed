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
    return Snapshot().covers(path);
}

Snapshot::Snapshot()
{
    const QStringList entries = list();
    m_entries.reserve(entries.size());
    for (const QString& entry : entries)
        m_entries.append(Platform::standardizePath(entry));
}

bool Snapshot::covers(const QString& path) const
{
    const QString standardized = Platform::standardizePath(path);
    if (standardized.isEmpty())
        return false;
    for (const QString& entry : m_entries) {
        // A folder that holds a whitelisted path is spared too: moving it
        // would take the whitelisted path along.
        if (Platform::isAtOrBelow(standardized, entry) || Platform::isAtOrBelow(entry, standardized))
            return true;
    }
    return false;
}

} // namespace WhiteListStore
