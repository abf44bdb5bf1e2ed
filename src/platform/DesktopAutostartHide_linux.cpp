// Hiding a user autostart entry: Hidden=true written into its main group
// through a new file beside it that is renamed over it. The entry's folder
// and the entry are held (a descriptor each) and compared with what the
// scan listed just before anything is written, and again just before the
// rename; the new file is never readable by more users than the entry was.

#include "platform/DesktopAutostart.h"
#include "platform/PathBytes.h"
#include "platform/FileOps.h"

#include "platform/BoundedRead.h"
#include "platform/DesktopEntries.h"
#include "platform/OwnedFd.h"
#include "platform/SystemErrorText.h"
#include "platform/TrashMoveIdentity.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::DesktopAutostart {

namespace {

Change failed(const QString& why)
{
    return {false, why};
}

Change systemFailure(int code)
{
    return failed(systemErrorText(code));
}

// The entry's bytes with Hidden=true in its main group: an existing
// Hidden= line of that group is replaced, else one is added right after
// its header. Other lines stay. Absent when there is no main group.
std::optional<QByteArray> withHiddenTrue(const QByteArray& data)
{
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    qsizetype header = -1;
    bool inMain = false, replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines.at(i).trimmed();
        if (t.startsWith('[')) {
            inMain = t == "[Desktop Entry]";
            if (inMain && header < 0)
                header = i;
            continue;
        }
        if (inMain && t.startsWith("Hidden") && t.mid(6).trimmed().startsWith('=')) {
            lines[i] = "Hidden=true";
            replaced = true;
        }
    }
    if (header < 0)
        return std::nullopt;
    if (!replaced)
        lines.insert(header + 1, "Hidden=true");
    return lines.join('\n') + '\n';
}

} // namespace

Change hideEntry(const QString& path, const FolderIdentity& listedFolder, const EntryIdentity& listedEntry)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || path.contains(QChar(u'\0')))
        return systemFailure(ENOENT);
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QByteArray name = Platform::pathBytes(path.mid(slash + 1));
    const bool asListed = listedFolder.known();

    // The folder as the scan opened it (links followed), held from here on.
    const OwnedFd dir(::open(Platform::pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return systemFailure(errno);
    if (asListed && !sameFolder(listedFolder, folderIdentityOfOpen(folder, dir.get())))
        return failed(folderReplacedText(path, notDisabled));
    struct stat own {};
    const EntryIdentity checked = entryIdentityAt(dir.get(), name, &own);
    if (!checked.known())
        return systemFailure(errno);
    if (asListed && !matchesListed(listedEntry, checked))
        return failed(entryChangedText(path, notDisabled));
    const bool isLink = S_ISLNK(own.st_mode);

    // The content: the entry itself, or what a link of it leads to, read
    // only when it is a regular file (a FIFO's waiting writer is never let
    // through, a device never opened).
    const OwnedFd file(Platform::openRegularAt(dir.get(), name.constData(), isLink));
    struct stat held {};
    if (!file.valid() || ::fstat(file.get(), &held) != 0)
        return failed(QStringLiteral("无法读取自启文件"));
    if (!isLink && (held.st_dev != own.st_dev || held.st_ino != own.st_ino))
        return failed(entryChangedText(path, notDisabled));
    BoundedReadOptions options;
    options.cap = DesktopEntries::maxEntrySize;
    const FileRead read = readBoundedFd(file.get(), options);
    if (!read.ok())
        return failed(QStringLiteral("无法读取自启文件"));
    const std::optional<QByteArray> content = withHiddenTrue(read.data);
    if (!content)
        return failed(QStringLiteral("文件中没有 [Desktop Entry] 组，不是自启项"));
    // Never readable by more users than the entry was: its own permission
    // bits, or for a link the owner's part of what it leads to only (that
    // file may lie in a folder nobody else can enter).
    const mode_t mode = isLink ? (held.st_mode & 0700) : (held.st_mode & 0777);

    // A new file beside the entry, then renamed over it: the entry's own
    // name is replaced (a link included), never a file it points to. Its
    // name is short whatever the entry's is (a name near the 255-byte limit
    // leaves no room for a suffix), hidden, and not a ".desktop" one.
    const QByteArray temp = ".sweep-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
    const OwnedFd out(::openat(dir.get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return systemFailure(errno);
    if (::fchmod(out.get(), mode) != 0 || Platform::writeAll(out.get(), *content) != 0 || ::fsync(out.get()) != 0) {
        const int code = errno;
        ::unlinkat(dir.get(), temp.constData(), 0);
        return systemFailure(code);
    }
    // Just before the rename: the name still holds the entry that was
    // checked and read, unchanged.
    if (!matchesListedAt(checked, dir.get(), name)) {
        ::unlinkat(dir.get(), temp.constData(), 0);
        return failed(entryChangedText(path, notDisabled));
    }
    if (::renameat(dir.get(), temp.constData(), dir.get(), name.constData()) != 0) {
        const int code = errno;
        ::unlinkat(dir.get(), temp.constData(), 0);
        return systemFailure(code);
    }
    return {true, QString()};
}

} // namespace Platform::DesktopAutostart
