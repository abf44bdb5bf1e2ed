#include "platform/EntryMeasure.h"
#include "platform/PathBytes.h"

#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/OwnedFd.h"
#include "platform/PathUtils.h"
#include "platform/TrashMoveIdentity.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <mutex>

namespace Platform {

namespace {

std::mutex g_hookMutex;
std::function<void(const QString&)> g_betweenIdentityAndSize;

std::function<void(const QString&)> betweenIdentityAndSize()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_betweenIdentityAndSize;
}

// The walk behind dirSize: folders listed in parallel, links never
// followed, every folder entered once, a hard-linked file counted once.
FileWalker::Options dirSizeWalk()
{
    FileWalker::Options options;
    options.skipHiddenFolders = true;
    options.skipHiddenFiles = true;
    options.regularFilesOnly = true;
    options.collectEntries = false;
    options.followRootLink = false;
    // Only a name with a "." can be a package.
    options.folderVerdictNameFilter = [](std::string_view name) { return name.find('.') != std::string_view::npos; };
    options.folderVerdict = [](const QString&, const QString& name) {
        return isPackageExtension(pathExtension(name).toLower()) ? FileWalker::FolderVerdict::Skip
                                                                 : FileWalker::FolderVerdict::Continue;
    };
    return options;
}

} // namespace

bool isPackageExtension(const QString& lowerCaseExtension)
{
    static const QSet<QString> packages = {
        QStringLiteral("app"),        QStringLiteral("bundle"),        QStringLiteral("framework"),
        QStringLiteral("plugin"),     QStringLiteral("kext"),          QStringLiteral("appex"),
        QStringLiteral("xpc"),        QStringLiteral("prefpane"),      QStringLiteral("qlgenerator"),
        QStringLiteral("mdimporter"), QStringLiteral("photoslibrary"), QStringLiteral("rtfd"),
    };
    return packages.contains(lowerCaseExtension);
}

qint64 dirSize(const QString& path, const ScanStop& stop)
{
    if (path.isEmpty())
        return 0;
    const FileWalker::Result walked = FileWalker::walk(path, dirSizeWalk(), stop);
    return walked.rootUnreadable ? 0 : walked.regularFileBytes;
}

qint64 dirSizeOfOpen(int folderFd, const QString& path, const ScanStop& stop)
{
    const FileWalker::Result walked = FileWalker::walkOpen(folderFd, path, dirSizeWalk(), stop);
    return walked.rootUnreadable ? 0 : walked.regularFileBytes;
}

std::optional<MeasuredEntry> measureEntryAt(int dirFd, const QByteArray& name, const QString& path,
                                            const ScanStop& stop)
{
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    MeasuredEntry m;
    const OwnedFd entry(openEntryAt(dirFd, name));
    if (!entry.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        // An item that cannot be opened as itself (macOS, no read
        // permission) is read by name; a folder there cannot be walked.
        m.identity = entryIdentityAt(dirFd, name, &m.own);
        if (!m.identity.known())
            return std::nullopt;
        m.size = m.isFolder() ? 0 : qint64(m.own.st_size);
        return m;
    }
    m.identity = entryIdentityOfOpen(entry.get(), &m.own);
    if (!m.identity.known())
        return std::nullopt;
    if (const auto hook = betweenIdentityAndSize())
        hook(path);
    m.size = m.isFolder() ? dirSizeOfOpen(entry.get(), path, stop) : qint64(m.own.st_size);
    return m;
}

std::optional<MeasuredEntry> measureEntry(const QString& path, const ScanStop& stop)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    return measureEntryAt(AT_FDCWD, Platform::pathBytes(path), path, stop);
}

qint64 sizeOfEntry(const QString& path, const struct stat& own)
{
    if (S_ISDIR(own.st_mode))
        return dirSize(path);
    return qint64(own.st_size);
}

void setBetweenIdentityAndSizeForTesting(std::function<void(const QString& path)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_betweenIdentityAndSize = std::move(hook);
}

} // namespace Platform
