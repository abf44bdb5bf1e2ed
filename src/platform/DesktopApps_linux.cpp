/*
 * Finds the desktop's application entries and indexes them by the real path of the program they
 * start. collectDesktopFiles walks one applications folder, and readDesktopEntry reads each file
 * it finds, splitting Exec= through execArguments and execProgramOf. programIndex keeps the first
 * file for each desktop id and drops entries that are not shown or that start through a launcher.
 * findProgram and resolveProgram turn an Exec= program word into an executable file.
 * entryForArguments then picks, among one program's entries, the entry a running process's
 * arguments fit.
 */
#include "platform/DesktopApps_linux.h"

#include "platform/DesktopEntries.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/XdgDirs.h"

#include <QDir>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform::DesktopApps {

// Programs that run other programs: a desktop entry whose Exec= starts
// with one of them says nothing about which process is the application.
bool isLauncherProgram(const QString& name)
{
    // Built once on first call; these names must match exactly.
    static const QSet<QString> names = {
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"), QStringLiteral("zsh"),
        QStringLiteral("fish"), QStringLiteral("ksh"), QStringLiteral("csh"), QStringLiteral("tcsh"),
        QStringLiteral("env"), QStringLiteral("gjs"), QStringLiteral("flatpak"), QStringLiteral("snap"),
        QStringLiteral("sudo"), QStringLiteral("pkexec"), QStringLiteral("xdg-open"), QStringLiteral("gio"),
        QStringLiteral("gtk-launch"), QStringLiteral("exo-open"), QStringLiteral("kioclient"),
        QStringLiteral("kioclient5"), QStringLiteral("dbus-send"), QStringLiteral("busctl"),
        QStringLiteral("wine"), QStringLiteral("mono"), QStringLiteral("nohup"), QStringLiteral("setsid"),
    };
    if (names.contains(name))
        return true;
    // A prefix match also catches versioned names such as "python3" or "perl5.36", and any longer
    // name that begins with one of these.
    for (const char* prefix : {"python", "perl", "ruby", "node", "java", "lua", "php", "tclsh", "wish"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

namespace {

// Both caps apply per base folder, since programIndex gives each folder its own list.
constexpr int maxDesktopFiles = 10000;
constexpr int maxDesktopFolderDepth = 4;

// Visits the .desktop files of one applications folder (links to folders
// are not followed).
void collectDesktopFiles(const QString& folder, int depth, QStringList& out)
{
    // Depth 0 is the base folder itself, so it and four levels of subfolders below it are read.
    if (depth > maxDesktopFolderDepth || out.size() >= maxDesktopFiles)
        return;
    std::optional<QStringList> names = listFolderNames(folder);
    if (!names)
        return;
    // Sorting makes the visiting order, and so which file of an id is met first, the same on every
    // run.
    names->sort();
    for (const QString& name : *names) {
        if (out.size() >= maxDesktopFiles)
            return;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat own {};
        // lstat tells whether the name is itself a link; stat then reads what it leads to, and a
        // dangling or looping link is skipped.
        if (::lstat(pathBytes(path).constData(), &own) != 0)
            continue;
        struct stat target = own;
        if (S_ISLNK(own.st_mode) && ::stat(pathBytes(path).constData(), &target) != 0)
            continue;
        if (S_ISDIR(target.st_mode)) {
            // A link to a folder is not entered, so a link back up the tree cannot loop.
            if (!S_ISLNK(own.st_mode))
                collectDesktopFiles(path, depth + 1, out);
        } else if (S_ISREG(target.st_mode) && name.endsWith(QLatin1String(".desktop"))) {
            // A link to a regular ".desktop" file is listed under the link's own path.
            out.append(path);
        }
    }
}

// A regular file (links followed) this user may run, found by its bytes.
bool isExecutableFile(const QString& path)
{
    const QByteArray native = pathBytes(path);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0;
}

} // namespace

QString findProgram(const QString& word)
{
    if (word.isEmpty())
        return QString();
    // A relative word with a "/" would depend on the current folder, so it names nothing.
    if (word.contains(QLatin1Char('/'))) {
        if (!word.startsWith(QLatin1Char('/')))
            return QString();
        return isExecutableFile(word) ? word : QString();
    }
    QString pathVar = pathFromBytes(qgetenv("PATH"));
    if (pathVar.isEmpty())
        pathVar = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
    for (const QString& dir : pathVar.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative PATH entries are skipped for the same reason.
        if (!dir.startsWith(QLatin1Char('/')))
            continue;
        const QString candidate = dir + QLatin1Char('/') + word;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return QString();
}

QString resolveProgram(const QString& word)
{
    const QString found = findProgram(word);
    return found.isEmpty() ? QString() : realPathOf(found);
}

QStringList applicationFolders()
{
    // The base folders read by their bytes, as everywhere.
    return XdgDirs::applicationFolders();
}

std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id)
{
    const std::optional<QHash<QString, QString>> group = DesktopEntries::readMainGroup(path);
    if (!group || group->isEmpty())
        return std::nullopt;
    const QHash<QString, QString>& values = *group;
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    const QString name = DesktopEntries::localizedName(values);
    if (!name.isEmpty())
        entry.name = name;
    const QString icon = values.value(QStringLiteral("Icon"));
    if (!icon.isEmpty())
        entry.icon = icon;
    entry.type = values.value(QStringLiteral("Type"));
    // Exec= is split twice: execArguments stops before an unknown code. For Exec="app %c" the
    // words are ["app"] and the arguments are empty, while execProgramOf still gives "app".
    const QStringList words = execArguments(values.value(QStringLiteral("Exec")), icon, path);
    entry.execProgram = execProgramOf(values.value(QStringLiteral("Exec")));
    entry.execArguments = words.mid(1);
    entry.noDisplay = DesktopEntries::isTrue(values, QStringLiteral("NoDisplay"));
    entry.hidden = DesktopEntries::isTrue(values, QStringLiteral("Hidden"));
    entry.terminal = DesktopEntries::isTrue(values, QStringLiteral("Terminal"));
    return entry;
}

QHash<QString, QList<DesktopEntry>> programIndex(const QStringList& folders)
{
    QHash<QString, QList<DesktopEntry>> index;
    QSet<QString> seenIds;
    for (const QString& folder : folders) {
        QStringList files;
        collectDesktopFiles(folder, 0, files);
        for (const QString& file : files) {
            // The id is marked seen before the file is read or filtered. An unreadable or hidden
            // entry in a more important folder therefore still shadows a later file with the same
            // id.
            const QString id = DesktopEntries::desktopId(file, folders);
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);
            const auto entry = readDesktopEntry(file, id);
            if (!entry || entry->type != QLatin1String("Application") || entry->hidden
                || entry->noDisplay || entry->terminal)
                continue;
            const QString program = resolveProgram(entry->execProgram);
            // Both the written name and the resolved file's name are checked. Exec=/usr/bin/foo,
            // where foo links to bash, is dropped too.
            if (program.isEmpty() || isLauncherProgram(lastPathComponent(program))
                || isLauncherProgram(lastPathComponent(entry->execProgram)))
                continue;
            index[program].append(*entry);
        }
    }
    return index;
}

const DesktopEntry* entryForArguments(const QList<DesktopEntry>& entries, const QStringList& arguments)
{
    const DesktopEntry* best = nullptr;
    bool bestMatches = false;
    for (const DesktopEntry& entry : entries) {
        const QStringList& own = entry.execArguments;
        // An entry matches when its own arguments are a prefix of the process's.
        const bool matches = own.size() <= arguments.size() && arguments.mid(0, own.size()) == own;
        // For arguments ["--new-window","x"], own [] and own ["--new-window"] both match, and the
        // longer one wins. Own ["--private"] loses to both. Among non-matching entries, the
        // shortest own list wins. A tie never replaces the earlier choice.
        if (!best || (matches && !bestMatches)
            || (matches == bestMatches
                && (matches ? own.size() > best->execArguments.size() : own.size() < best->execArguments.size()))) {
            best = &entry;
            bestMatches = matches;
        }
    }
    return best;
}

} // namespace Platform::DesktopApps
