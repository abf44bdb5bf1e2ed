#include "safety/WhiteListStore.h"

#include "platform/PathBytes.h"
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
    // The store holds text only: a path the program read carries a byte
    // that is not text as a code unit no store keeps, so it is stored as
    // the user reads it, "\xNN", which the protection test reads back.
    const QString trimmed = Platform::shownPath(path.trimmed());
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

QStringList readings(const QString& entry)
{
    // An entry is text, and a name need not be: a folder whose name holds
    // a byte that is not text is written "\xNN" (as its row shows it), or
    // pasted in the shell's $'...' quoting (as 复制路径 gives it). Such a
    // text may also be a real name that holds "\x" or starts "$'", so the
    // entry is read every way: as written, with each "\xNN" (80..FF) as
    // that byte, and unquoted when the whole entry is one $'...' word. Each
    // reading only spares more; none takes protection from the folder the
    // user meant. What is stored stays the text as entered, so entries
    // written before still read as they always did.
    QStringList forms{entry};
    const QString bytesForm = Platform::pathFromShown(entry);
    if (!forms.contains(bytesForm))
        forms.append(bytesForm);
    if (const std::optional<QString> unquoted = Platform::pathOfShellText(entry)) {
        for (const QString& form : {*unquoted, Platform::pathFromShown(*unquoted)}) {
            if (!forms.contains(form))
                forms.append(form);
        }
    }
    return forms;
}

Snapshot::Snapshot()
{
    const QStringList entries = list();
    m_entries.reserve(entries.size());
    for (const QString& entry : entries) {
        for (const QString& form : readings(entry)) {
            const QString standardized = Platform::standardizePath(form);
            if (!m_entries.contains(standardized))
                m_entries.append(standardized);
        }
    }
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
