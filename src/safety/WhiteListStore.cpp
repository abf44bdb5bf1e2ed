#include "safety/WhiteListStore.h"

#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

namespace WhiteListStore {

QStringList list()
{
    return Platform::UserDefaults::stringList(storageKey).value_or(QStringList());
}

namespace {

// "~/.config/sweepbarrow/defaults.json：文件已损坏"
QString whereAndWhy(const Trouble& trouble)
{
    const QString home = Platform::homePath();
    QString file = trouble.path;
    if (!home.isEmpty() && Platform::isAtOrBelow(file, home))
        file = QLatin1Char('~') + file.mid(home.size());
    return Platform::shownPath(file) + QStringLiteral("：") + trouble.reason;
}

} // namespace

QString troubleText(const Trouble& trouble)
{
    return QStringLiteral("无法读取白名单设置（%1），为安全起见未自动勾选任何条目").arg(whereAndWhy(trouble));
}

QString troubleListText(const Trouble& trouble)
{
    return QStringLiteral("无法读取白名单设置（%1），白名单暂不保护任何路径；添加路径时原文件将另存为 .damaged 备份")
        .arg(whereAndWhy(trouble));
}

std::optional<Trouble> trouble()
{
    return Platform::UserDefaults::readStringList(storageKey).trouble;
}

std::optional<QStringList> keptList()
{
    const std::optional<Platform::UserDefaults::ListRead> kept = Platform::UserDefaults::keptStringList(storageKey);
    if (!kept)
        return std::nullopt;
    return kept->list.value_or(QStringList());
}

std::optional<Trouble> keptTrouble()
{
    const std::optional<Platform::UserDefaults::ListRead> kept = Platform::UserDefaults::keptStringList(storageKey);
    return kept ? kept->trouble : std::nullopt;
}

void add(const QString& path)
{
    // The store holds text only: a path the program read carries a byte
    // that is not text as a code unit no store keeps, so it is stored as
    // the user reads it (its shown form), which the protection test reads
    // back. A text the user typed is kept as typed.
    const QString given = path.trimmed();
    const QString trimmed = Platform::carriesBytes(given) ? Platform::shownPath(given) : given;
    if (trimmed.isEmpty())
        return;
    // Applied to the list as it stands when it is kept and again when it
    // is written: a list that is not there (or not a list) starts empty.
    Platform::UserDefaults::queueListEdit(storageKey, [trimmed](const std::optional<QStringList>& stored) -> std::optional<QStringList> {
        QStringList entries = stored.value_or(QStringList());
        if (entries.contains(trimmed))
            return std::nullopt;
        entries.append(trimmed);
        return entries;
    });
}

void remove(const QString& entry)
{
    Platform::UserDefaults::queueListEdit(storageKey, [entry](const std::optional<QStringList>& stored) {
        QStringList entries = stored.value_or(QStringList());
        entries.removeAll(entry);
        return std::optional<QStringList>(entries);
    });
}

bool isProtected(const QString& path)
{
    return Snapshot().covers(path);
}

QStringList readings(const QString& entry)
{
    // An entry is text, and a name need not be: a folder whose name holds
    // a byte that is not text is written as its row shows it ("\xNN", a
    // backslash as "\\"), or pasted as the shell word 复制路径 gives. Such
    // a text may also be a real name that holds a backslash or a quote, so
    // the entry is read every way: as written, as a shown form, with only
    // its "\xNN" (80..FF) as bytes (how entries written before backslashes
    // were shown escaped were read), and as one quoted shell word. Each
    // reading only spares more; none takes protection from the folder the
    // user meant. What is stored stays the text as entered, so entries
    // written before still read as they always did.
    QStringList forms{entry};
    const auto addForm = [&forms](const QString& form) {
        if (!form.isEmpty() && !forms.contains(form))
            forms.append(form);
    };
    addForm(Platform::pathFromShown(entry));
    addForm(Platform::pathFromByteEscapes(entry));
    if (const std::optional<QString> unquoted = Platform::pathOfShellText(entry)) {
        addForm(*unquoted);
        addForm(Platform::pathFromByteEscapes(*unquoted));
    }
    return forms;
}

Snapshot::Snapshot()
{
    const Platform::UserDefaults::ListRead read = Platform::UserDefaults::readStringList(storageKey);
    m_trouble = read.trouble;
    const QStringList entries = read.list.value_or(QStringList());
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
