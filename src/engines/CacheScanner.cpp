#include "engines/CacheScanner.h"

#include "engines/SweepFs.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "safety/FileUtils.h"
#include "safety/WhiteListStore.h"

#include <QElapsedTimer>

#include <algorithm>

CacheServiceError::CacheServiceError(Case c, const QString& payload, qint64 count)
    : m_case(c), m_payload(payload), m_count(count), m_what(description().toUtf8())
{
}

CacheServiceError CacheServiceError::batchTooLarge(qint64 count)
{
    return CacheServiceError(Case::batchTooLarge, QString(QLatin1String("")), count);
}
CacheServiceError CacheServiceError::outsideCaches(const QString& path)
{
    return CacheServiceError(Case::outsideCaches, path, 0);
}
CacheServiceError CacheServiceError::protectedPath(const QString& path)
{
    return CacheServiceError(Case::protectedPath, path, 0);
}
CacheServiceError CacheServiceError::notExists(const QString& path)
{
    return CacheServiceError(Case::notExists, path, 0);
}
CacheServiceError CacheServiceError::moveFailed(const QString& text)
{
    return CacheServiceError(Case::moveFailed, text, 0);
}

QString CacheServiceError::description() const
{
    switch (m_case) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个条目，当前 ") + QString::number(m_count)
            + QStringLiteral(" 个");
    case Case::outsideCaches:
        return QStringLiteral("路径不在缓存目录内：") + m_payload;
    case Case::protectedPath:
        return QStringLiteral("路径位于受保护目录：") + m_payload;
    case Case::notExists:
        return QStringLiteral("条目不存在：") + m_payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + m_payload;
    }
    return QString();
}

namespace CacheScanner {

QString cachesRoot()
{
    return Platform::homePath() + QStringLiteral("/Library/Caches");
}

bool isSystemProtected(const QString& name)
{
    return name.toLower().startsWith(QLatin1String("com.apple."));
}

CacheScanResult scan()
{
    const QString root = cachesRoot();
    QElapsedTimer timer;
    timer.start();

    if (!SweepFs::existsFollowing(root))
        return CacheScanResult(0, 0, 0, false, 0, {});
    if (!SweepFs::listNames(root))
        return CacheScanResult(0, 0, 0, true, 1, {});
    const std::optional<QStringList> names = SweepFs::listNames(root);
    if (!names)
        return CacheScanResult(0, 0, double(timer.nsecsElapsed()) / 1e9, false, 1, {});

    QList<CacheItem> items;
    for (const QString& name : *names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        if (!SweepFs::existsFollowing(path))
            continue; // a dangling link, or gone meanwhile
        const bool isFolder = SweepFs::isDirFollowing(path);
        const std::optional<SweepFs::Entry> entry = SweepFs::entryInfo(path);
        qint64 size = 0;
        if (entry) {
            if (entry->isLink)
                size = entry->size; // moved as the link itself
            else if (entry->isDir)
                size = FileUtils::dirSize(path);
            else
                size = entry->size;
        }
        const QString date = entry && entry->modified ? FileUtils::dateString(*entry->modified)
                                                      : QString(QLatin1String(""));
        const QString kind = isFolder ? QStringLiteral("缓存目录") : QStringLiteral("缓存文件");
        const bool isProtected = isSystemProtected(name) || WhiteListStore::isProtected(path);
        items.append(CacheItem(path, name, size, date, kind, isProtected));
    }

    std::stable_sort(items.begin(), items.end(),
                     [](const CacheItem& a, const CacheItem& b) { return a.size > b.size; });
    qint64 total = 0;
    for (const CacheItem& item : items)
        total += item.size;
    return CacheScanResult(items.size(), total, double(timer.nsecsElapsed()) / 1e9, false, 0, items);
}

MoveResult moveToTrash(const QStringList& paths)
{
    if (paths.size() > maxBatch)
        throw CacheServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw CacheServiceError::notExists(QStringLiteral("空路径列表"));

    const QString root = cachesRoot();
    const QString prefix = root + QLatin1Char('/');
    MoveResult outcome;
    for (const QString& path : paths) {
        ReportItem line(path, 0, false, std::nullopt);
        auto fail = [&](const CacheServiceError& e) {
            line.error = e.description();
            outcome.results.append(line);
        };
        if (path.isEmpty()) {
            fail(CacheServiceError::notExists(path));
            continue;
        }
        const QString standardized = Platform::standardizeFileUrlPath(path);
        // Inside the root as text, and on disk too: no link on the way down
        // may lead out of the cache folder.
        if (!standardized.startsWith(prefix) || !SweepFs::parentsAreRealFolders(root, standardized)) {
            fail(CacheServiceError::outsideCaches(path));
            continue;
        }
        if (isSystemProtected(Platform::lastPathComponent(standardized))
            || WhiteListStore::isProtected(standardized)) {
            fail(CacheServiceError::protectedPath(path));
            continue;
        }
        if (!SweepFs::existsFollowing(standardized)) {
            fail(CacheServiceError::notExists(path));
            continue;
        }
        const qint64 size = SweepFs::entrySize(standardized);
        const Platform::TrashMoveResult moved = Platform::moveToTrash(standardized);
        if (!moved.ok) {
            fail(CacheServiceError::moveFailed(moved.error));
            continue;
        }
        if (SweepFs::existsNoFollow(standardized)) {
            fail(CacheServiceError::moveFailed(QStringLiteral("移入回收站后原目录仍存在")));
            continue;
        }
        line.ok = true;
        line.size = size;
        outcome.freed += size;
        outcome.results.append(line);
    }
    return outcome;
}

} // namespace CacheScanner
