#include "engines/ResidualScanner.h"

#include "engines/SweepFs.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/PlistReader.h"
#include "platform/Trash.h"
#include "safety/FileUtils.h"
#include "safety/WhiteListStore.h"

#include <QElapsedTimer>

#include <algorithm>

ResidualServiceError::ResidualServiceError(Case c, const QString& payload, qint64 count)
    : m_case(c), m_payload(payload), m_count(count), m_what(description().toUtf8())
{
}

ResidualServiceError ResidualServiceError::batchTooLarge(qint64 count)
{
    return ResidualServiceError(Case::batchTooLarge, QString(QLatin1String("")), count);
}
ResidualServiceError ResidualServiceError::outsideSupport(const QString& path)
{
    return ResidualServiceError(Case::outsideSupport, path, 0);
}
ResidualServiceError ResidualServiceError::protectedPath(const QString& path)
{
    return ResidualServiceError(Case::protectedPath, path, 0);
}
ResidualServiceError ResidualServiceError::notExists(const QString& path)
{
    return ResidualServiceError(Case::notExists, path, 0);
}
ResidualServiceError ResidualServiceError::moveFailed(const QString& text)
{
    return ResidualServiceError(Case::moveFailed, text, 0);
}

QString ResidualServiceError::description() const
{
    switch (m_case) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个目录，当前 ") + QString::number(m_count)
            + QStringLiteral(" 个");
    case Case::outsideSupport:
        return QStringLiteral("路径不在应用支持目录内：") + m_payload;
    case Case::protectedPath:
        return QStringLiteral("路径位于受保护目录：") + m_payload;
    case Case::notExists:
        return QStringLiteral("目录不存在：") + m_payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + m_payload;
    }
    return QString();
}

namespace ResidualScanner {

namespace {

// The size a leftover entry frees: a folder's total, a link's own size (a
// link is moved as itself; its target stays where it is).
qint64 leftoverSize(const QString& path)
{
    const std::optional<SweepFs::Entry> entry = SweepFs::entryInfo(path);
    if (entry && entry->isLink)
        return entry->size;
    return FileUtils::dirSize(path);
}

} // namespace

QString supportRoot()
{
    return Platform::homePath() + QStringLiteral("/Library/Application Support");
}

bool isProtectedName(const QString& name)
{
    const QString lower = name.toLower();
    return lower.startsWith(QLatin1String("com.apple.")) || lower.startsWith(QLatin1String("tolvra"));
}

QSet<QString> installedBundleIDs()
{
    QSet<QString> ids;
    const QStringList folders = {
        Platform::systemFolder(Platform::SystemFolder::Applications),
        Platform::homePath() + QStringLiteral("/Applications"),
        Platform::systemFolder(Platform::SystemFolder::SystemApplications),
    };
    for (const QString& folder : folders) {
        const std::optional<QStringList> names = SweepFs::listNames(folder);
        if (!names)
            continue;
        for (const QString& name : *names) {
            const QString lower = name.toLower();
            if (!lower.endsWith(QLatin1String(".app")) && !lower.endsWith(QLatin1String(".bundle")))
                continue;
            const QString plist = folder + QLatin1Char('/') + name + QStringLiteral("/Contents/Info.plist");
            const std::optional<QVariantMap> dict = PlistReader::readDictionary(plist);
            if (!dict)
                continue;
            const std::optional<QString> id =
                PlistReader::stringValue(*dict, QStringLiteral("CFBundleIdentifier"));
            if (id)
                ids.insert(id->toLower());
            ids.insert(lower);
        }
    }
    return ids;
}

ResidualScanResult scan()
{
    const QString root = supportRoot();
    QElapsedTimer timer;
    timer.start();
    const QSet<QString> installed = installedBundleIDs();

    if (!SweepFs::existsFollowing(root))
        return ResidualScanResult(0, 0, 0, false, 0, {}, 0);
    if (!SweepFs::listNames(root))
        return ResidualScanResult(0, 0, 0, true, 1, {}, 0);
    const std::optional<QStringList> names = SweepFs::listNames(root);
    if (!names)
        return ResidualScanResult(0, 0, double(timer.nsecsElapsed()) / 1e9, false, 1, {}, 0);

    QList<ResidualItem> items;
    for (const QString& name : *names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        if (!SweepFs::isDirFollowing(path))
            continue; // files at the top and dangling links are not listed
        const std::optional<SweepFs::Entry> entry = SweepFs::entryInfo(path);
        const qint64 size = leftoverSize(path);
        const QString date = entry && entry->modified ? FileUtils::dateString(*entry->modified)
                                                      : QString(QLatin1String(""));
        bool isProtected = false;
        bool isSuspect = false;
        if (isProtectedName(name) || WhiteListStore::isProtected(path))
            isProtected = true;
        else
            isSuspect = !installed.contains(name.toLower());
        items.append(ResidualItem(path, name, size, date, isProtected, isSuspect));
    }

    std::stable_sort(items.begin(), items.end(),
                     [](const ResidualItem& a, const ResidualItem& b) { return a.size > b.size; });
    qint64 total = 0;
    qint64 suspects = 0;
    for (const ResidualItem& item : items) {
        total += item.size;
        if (item.isSuspect)
            ++suspects;
    }
    return ResidualScanResult(items.size(), total, double(timer.nsecsElapsed()) / 1e9, false, 0,
                              items, suspects);
}

MoveResult moveToTrash(const QStringList& paths)
{
    if (paths.size() > maxBatch)
        throw ResidualServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw ResidualServiceError::notExists(QStringLiteral("空路径列表"));

    const QString root = supportRoot();
    const QString prefix = root + QLatin1Char('/');
    MoveResult outcome;
    for (const QString& path : paths) {
        ReportItem line(path, 0, false, std::nullopt);
        auto fail = [&](const ResidualServiceError& e) {
            line.error = e.description();
            outcome.results.append(line);
        };
        if (path.isEmpty()) {
            fail(ResidualServiceError::notExists(path));
            continue;
        }
        const QString standardized = Platform::standardizeFileUrlPath(path);
        // Inside the root as text, and on disk too: no link on the way down
        // may lead out of the support folder.
        if (!standardized.startsWith(prefix) || !SweepFs::parentsAreRealFolders(root, standardized)) {
            fail(ResidualServiceError::outsideSupport(path));
            continue;
        }
        if (isProtectedName(Platform::lastPathComponent(standardized))
            || WhiteListStore::isProtected(standardized)) {
            fail(ResidualServiceError::protectedPath(path));
            continue;
        }
        if (!SweepFs::existsFollowing(standardized)) {
            fail(ResidualServiceError::notExists(path));
            continue;
        }
        const qint64 size = leftoverSize(standardized);
        const Platform::TrashMoveResult moved = Platform::moveToTrash(standardized);
        if (!moved.ok) {
            fail(ResidualServiceError::moveFailed(moved.error));
            continue;
        }
        if (SweepFs::existsNoFollow(standardized)) {
            fail(ResidualServiceError::moveFailed(QStringLiteral("移入回收站后原目录仍存在")));
            continue;
        }
        line.ok = true;
        line.size = size;
        outcome.freed += size;
        outcome.results.append(line);
    }
    return outcome;
}

} // namespace ResidualScanner
