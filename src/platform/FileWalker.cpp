/*
 * Entry points of the folder walker. walk and walkOpen report an empty root or a negative
 * descriptor as an unreadable root; otherwise they build a detail::Walker and run it. The
 * remaining functions resolve paths and hold the listing-failure hook, which a mutex guards.
 */
#include "platform/FileWalker.h"
#include "platform/PathBytes.h"

#include "platform/FileWalkerParts.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace Platform::FileWalker {

namespace {

std::mutex g_hookMutex;
std::function<bool(const QString&)> g_listingFailure;

} // namespace

namespace detail {

// Returns a copy taken under the lock, so a walker keeps the function it copied even if a test
// replaces the hook meanwhile.
std::function<bool(const QString&)> listingFailureHook()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_listingFailure;
}

} // namespace detail

int defaultThreads()
{
    const unsigned hw = std::thread::hardware_concurrency();
    // Twice the hardware threads, kept within 4 to 32, and 8 when the count is unknown: 2 cores
    // give 4, 6 give 12, and 24 give 48, clamped to 32.
    return int(std::clamp(hw == 0 ? 8u : 2 * hw, 4u, 32u));
}

Result walk(const QString& root, const Options& options, const ScanStop& stop)
{
    if (root.isEmpty()) {
        Result result;
        result.rootUnreadable = true;
        return result;
    }
    detail::Walker walker(root, options, stop);
    return walker.run();
}

Result walkOpen(int rootFd, const QString& rootPath, const Options& options, const ScanStop& stop)
{
    if (rootFd < 0 || rootPath.isEmpty()) {
        Result result;
        result.rootUnreadable = true;
        return result;
    }
    detail::Walker walker(rootPath, options, stop, rootFd);
    return walker.run();
}

QString realPath(const QString& path)
{
    return Platform::realPathOf(path);
}

QString realParentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // Example: "/tmp/x/f" resolves "/tmp/x" and appends "f"; "/f" resolves "/"; a path without a
    // slash gives an empty result.
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString name = path.mid(slash + 1);
    const QString real = realPath(parent);
    if (real.isEmpty())
        return QString();
    if (real.endsWith(QLatin1Char('/')))
        return real + name;
    return real + QLatin1Char('/') + name;
}

void setListingFailureForTesting(std::function<bool(const QString& folderPath)> fails)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_listingFailure = std::move(fails);
}

} // namespace Platform::FileWalker
