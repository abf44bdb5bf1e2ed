#include "platform/EntryMeasure.h"

#include "platform/FileOps.h"
#include "platform/OwnedFd.h"
#include "platform/TrashMoveIdentity.h"
#include "safety/FileUtils.h"

#include <QFile>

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

} // namespace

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
    m.size = m.isFolder() ? FileUtils::dirSizeOfOpen(entry.get(), path, stop) : qint64(m.own.st_size);
    return m;
}

std::optional<MeasuredEntry> measureEntry(const QString& path, const ScanStop& stop)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    return measureEntryAt(AT_FDCWD, QFile::encodeName(path), path, stop);
}

qint64 sizeOfEntry(const QString& path, const struct stat& own)
{
    if (S_ISDIR(own.st_mode))
        return FileUtils::dirSize(path);
    return qint64(own.st_size);
}

void setBetweenIdentityAndSizeForTesting(std::function<void(const QString& path)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_betweenIdentityAndSize = std::move(hook);
}

} // namespace Platform
