// The KDE rc files an autostart condition names, read as KConfig reads
// them: the system's folders, then the user's, each file through the
// bounded reader.

#include "platform/SessionStartsParts_linux.h"

#include "platform/BoundedRead.h"
#include "platform/XdgDirs.h"

namespace Platform::SessionPlacesLinux::Parts {

namespace {

// A KDE rc file is a few KiB.
constexpr qint64 maxRcSize = 1 << 20;

struct RcFinding {
    std::optional<QString> value;
    bool locked = false;
};

// The key in one rc file: the last line of it in the group wins; "key[$i]"
// locks it, "key[de]" is another language's.
RcFinding rcFileValue(const QString& path, const QString& group, const QString& key)
{
    RcFinding finding;
    BoundedReadOptions options;
    options.cap = maxRcSize;
    const FileRead read = readBoundedFile(path, options);
    if (!read.ok())
        return finding;
    QString current;
    bool groupLocked = false;
    for (const QByteArray& raw : read.data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            current = close > 0 ? line.mid(1, close - 1) : QString();
            groupLocked = close > 0 && line.mid(close + 1).trimmed() == QLatin1String("[$i]");
            if (current == group && groupLocked)
                finding.locked = true;
            continue;
        }
        if (current != group || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString k = line.left(eq).trimmed();
        bool lockedKey = false;
        const qsizetype bracket = k.indexOf(QLatin1Char('['));
        if (bracket >= 0) {
            if (k.mid(bracket + 1, 1) != QLatin1String("$"))
                continue;
            lockedKey = k.mid(bracket).contains(QLatin1Char('i'));
            k.truncate(bracket);
        }
        if (k.trimmed() != key)
            continue;
        finding.value = line.mid(eq + 1).trimmed();
        finding.locked = finding.locked || lockedKey;
    }
    return finding;
}

} // namespace

std::optional<QString> rcValue(const QString& name, const QString& group, const QString& key)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
        || name == QLatin1String("."))
        return std::nullopt;
    QStringList files;
    const QStringList dirs = absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (auto it = dirs.crbegin(); it != dirs.crend(); ++it)
        files.append(*it + QLatin1Char('/') + name);
    files.append(XdgDirs::configHome() + QLatin1Char('/') + name);
    std::optional<QString> value;
    for (const QString& file : std::as_const(files)) {
        const RcFinding finding = rcFileValue(file, group, key);
        if (finding.value)
            value = finding.value;
        // A locked key keeps the value it has so far against the files
        // that come after.
        if (finding.locked && value)
            break;
    }
    return value;
}

bool kconfigTrue(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v != QLatin1String("false") && v != QLatin1String("no") && v != QLatin1String("off")
        && v != QLatin1String("0");
}

} // namespace Platform::SessionPlacesLinux::Parts
