#include "engines/InstalledAppScanner.h"

#include "engines/LargestFirst.h"
#include "engines/SweepFs.h"
#include "engines/TrashMoveOutcome.h"
#include "platform/EntryMeasure.h"
#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/Mounts.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/PlistReader.h"
#include "platform/ProcessProtection.h"
#include "platform/Processes.h"
#include "platform/RunningApplications.h"
#include "platform/Trash.h"
#include "platform/TrashMove.h"
#include "platform/UserFolders.h"
#include "safety/ProtectedPaths.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

// ---- InstalledAppServiceError ----------------------------------------------

QString InstalledAppServiceError::describe(Case c, const QString& payload, qint64 count)
{
    switch (c) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个程序，当前 ") + QString::number(count) + QStringLiteral(" 个");
    case Case::outsideAllowedRoot:
        return QStringLiteral("路径不在可删除的应用目录内：") + payload;
    case Case::protectedPath:
        return QStringLiteral("系统程序受保护，禁止删除：") + payload;
    case Case::holdsProtected:
        return QStringLiteral("其中有受保护的文件夹，不能移入回收站：") + payload;
    case Case::runningApp:
        return QStringLiteral("程序正在运行，请先退出再删除：") + payload;
    case Case::notExists:
        return QStringLiteral("文件不存在：") + payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + payload;
    }
    return QString();
}

// ---- InstalledAppScanner ----------------------------------------------------

namespace InstalledAppScanner {

namespace {

const QString systemBundlePrefix = QStringLiteral("com.apple.");

QString homeApplications()
{
    return Platform::homePath() + QStringLiteral("/Applications");
}

bool isBundleName(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".app")) || lower.endsWith(QLatin1String(".bundle"));
}

// An AppImage: a regular file named "*.AppImage" directly in the
// platform's AppImage folder (Linux: ~/Applications).
bool isAppImage(const QString& path)
{
    const QString folder = Platform::appImagesFolder();
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return false;
    const QString name = path.mid(folder.size() + 1);
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
        || !name.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive) || name.size() <= 9)
        return false;
    // By its bytes, as everything here: a name that is not text is that
    // file, never a look-alike's.
    struct stat st {};
    return ::lstat(Platform::pathBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString appImageName(const QString& fileName)
{
    return fileName.left(fileName.size() - 9);
}

bool isSystemIdentifier(const std::optional<QString>& id)
{
    return id && id->startsWith(systemBundlePrefix);
}

// Where the path really lies (its folder with links resolved, then its own
// name) must still be inside an allowed root's real folder: a link among
// the folders above the bundle must not lead the move outside.
bool realPlaceAllowed(const QString& real, const ProtectedPaths::Resolved& places);

bool realLocationAllowed(const QString& path, const ProtectedPaths::Resolved& places)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    const QString parent = Platform::realPathOf(path.left(slash));
    if (parent.isEmpty())
        return false;
    return realPlaceAllowed(Platform::withoutTrailingSlash(parent) + QLatin1Char('/') + path.mid(slash + 1), places);
}

// The same rule for a real place (every link above it resolved), with the
// protected places as the batch resolved them.
bool realPlaceAllowed(const QString& real, const ProtectedPaths::Resolved& places)
{
    // An allowed root that is itself a link into a protected folder (its
    // real place written under the home folder, as the rules are) leads
    // the move into that folder.
    const QString homeForm = Platform::homeFormOf(real);
    if (!isAllowedDeleteRoot(homeForm) && ProtectedPaths::isProtected(homeForm))
        return false;
    // Nor where a protected folder of home really lies: one may be a link
    // to an applications folder, or to a folder in one.
    if (ProtectedPaths::liesIn(homeForm, places))
        return false;
    for (const QString& root : {Platform::systemFolder(Platform::SystemFolder::Applications), homeApplications()}) {
        const QString realRoot = Platform::realPathOf(root);
        if (!realRoot.isEmpty() && real.startsWith(realRoot + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Whether the application at path (its folder's real place, written under
// home, is realParent; empty when unknown) is, or holds, a protected
// folder of home or where one really lies, a user folder, home or the
// Trash, as written or where it really lies: moving it would take that
// folder along.
bool holdsProtectedPlace(const QString& path, const QString& realParent, const ProtectedPaths::Resolved& places)
{
    if (ProtectedPaths::holdsProtected(path, places))
        return true;
    if (realParent.isEmpty())
        return false;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return ProtectedPaths::holdsProtected(Platform::withoutTrailingSlash(realParent) + QLatin1Char('/') + name, places);
}

// The real place of the folder path lies in, written under home (empty
// when it cannot be resolved).
QString realParentOf(const QString& path, const ProtectedPaths::Resolved& places)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QString();
    return ProtectedPaths::homeForm(Platform::FileWalker::realPath(path.left(slash)), places);
}

// A bundle's path and its real form (every link resolved).
struct BundlePlace {
    QString path;
    QString real;

    explicit BundlePlace(const QString& p) : path(p), real(Platform::realPathOf(p)) {}
    bool holds(const QString& p) const
    {
        return Platform::isAtOrBelow(p, path) || (!real.isEmpty() && Platform::isAtOrBelow(p, real));
    }
};

// Whether the running application runs this bundle: its bundle is this
// one (or lies inside it), or its executable lies inside it; the path is
// also compared in its real form (links above it resolved). Another copy
// with the same identifier, or a program elsewhere whose desktop entry
// has that id, is not this bundle. Only an application of which the
// system tells neither its bundle nor its executable is matched by
// identifier. The listing's running flag and the move's quitting both
// follow this one rule.
bool runsThisBundle(const Platform::RunningApplication& app, const BundlePlace& bundle,
                    const std::optional<QString>& bundleID)
{
    if (app.bundlePath || app.executablePath)
        return (app.bundlePath && bundle.holds(*app.bundlePath))
            || (app.executablePath && bundle.holds(*app.executablePath));
    return bundleID && app.bundleIdentifier && *app.bundleIdentifier == *bundleID;
}

bool isRunning(const QList<Platform::RunningApplication>& apps, const QString& path,
               const std::optional<QString>& bundleID)
{
    const BundlePlace bundle(path);
    for (const auto& app : apps) {
        if (runsThisBundle(app, bundle, bundleID))
            return true;
    }
    return false;
}

// A process that must never be ended (the rule of the process lists),
// judged now on the session's picture the quit read once; one that has
// ended meanwhile is not.
bool mustNotEnd(qint32 pid, const Platform::LoginSessions& sessions)
{
    return pid > 0 && !Platform::processHasEnded(pid) && Platform::processGuard(pid, sessions).isProtected;
}

bool hasEnded(qint32 pid, const Platform::LoginSessions& sessions)
{
    // The cheap test first: the provider's is asked only once the process
    // has ended.
    return Platform::processHasEnded(pid) && !Platform::RunningApplications::instance().find(pid, sessions);
}

bool allEnded(const QList<qint32>& pids, const Platform::LoginSessions& sessions)
{
    return std::all_of(pids.begin(), pids.end(), [&sessions](qint32 pid) { return hasEnded(pid, sessions); });
}

bool waitForExit(const QList<qint32>& pids, double timeout, const Platform::LoginSessions& sessions)
{
    QDeadlineTimer deadline(qint64(timeout * 1000));
    while (!deadline.hasExpired()) {
        if (allEnded(pids, sessions))
            return true;
        QThread::msleep(ulong(quitPollSeconds * 1000));
    }
    return allEnded(pids, sessions);
}

// Quits every running application that belongs to the bundle and waits for
// them: the polite request, a wait, SIGTERM, another wait. True when all
// have ended (also when none runs). SIGKILL is never sent; nothing is sent
// at all when one of them must never be ended (a session program, a login
// session leader, ...), judged on the session's picture the move read once.
bool terminateRunningApp(const QString& path, const std::optional<QString>& bundleID,
                         const Platform::LoginSessions& sessions)
{
    Platform::RunningApplications& provider = Platform::RunningApplications::instance();
    QList<Platform::RunningApplication> matching;
    const BundlePlace bundle(path);
    for (const auto& app : provider.listWith(sessions)) {
        if (runsThisBundle(app, bundle, bundleID))
            matching.append(app);
    }
    for (const auto& app : matching) {
        if (app.isProtected || mustNotEnd(app.pid, sessions))
            return false;
    }
    QList<qint32> pids;
    for (const auto& app : matching) {
        if (app.pid > 0)
            pids.append(app.pid);
    }
    for (const auto& app : matching)
        provider.requestQuit(app);
    if (waitForExit(pids, quitWaitSeconds, sessions))
        return true;
    for (const auto& app : matching) {
        if (app.pid > 0)
            Platform::signalProcess(app.identity, SIGTERM);
    }
    if (waitForExit(pids, quitWaitSeconds, sessions))
        return true;
    return allEnded(pids, sessions);
}

// Quits the processes running the AppImage as an application is quit: the
// request to quit (SIGTERM), a wait, SIGTERM again, another wait. Nothing
// is sent when one of them must never be ended.
bool quitAppImage(const QList<Platform::ProcessIdentity>& processes, const Platform::LoginSessions& sessions)
{
    QList<qint32> pids;
    for (const auto& p : processes) {
        if (mustNotEnd(p.pid, sessions))
            return false;
        pids.append(p.pid);
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto& p : processes)
            Platform::signalProcess(p, SIGTERM);
        if (waitForExit(pids, quitWaitSeconds, sessions))
            return true;
    }
    return allEnded(pids, sessions);
}

// Whether the parent folder of the path exists: a path whose folder is
// missing names nothing, which the existence test reports.
bool parentExists(const QString& path)
{
    return SweepFs::existsFollowing(path.left(path.lastIndexOf(QLatin1Char('/'))));
}

// The folder an application path is moved from.
QString applicationRootOf(const QString& path)
{
    return Platform::isAtOrBelow(path, homeApplications()) ? homeApplications()
                                                           : Platform::systemFolder(Platform::SystemFolder::Applications);
}

// Prepares the move of an application (a bundle folder, or an AppImage
// file): checked again through the folder it lies in and moved from there,
// so no link below the applications folder is followed.
TrashMoveOutcome::PathMove applicationMove(const QString& path, const QString& original, bool bundle,
                                           const ProtectedPaths::Resolved& places)
{
    TrashMoveOutcome::PathMove move;
    move.root = applicationRootOf(path);
    move.path = path;
    move.check = [original, bundle, &places](const Platform::HeldItem& held) {
        if (!held.target || (bundle ? !S_ISDIR(held.target->st_mode) : !S_ISREG(held.target->st_mode)))
            return InstalledAppServiceError::notExists(original).description();
        if (!realPlaceAllowed(held.realPath, places))
            return InstalledAppServiceError::outsideAllowedRoot(original).description();
        return QString();
    };
    // Measured where it now lies: a bundle as a folder, an AppImage (or a
    // link to one, which goes as itself) by its own size.
    move.sizeOf = Platform::sizeOfEntry;
    return move;
}

} // namespace

QStringList searchRoots()
{
    return {Platform::systemFolder(Platform::SystemFolder::Applications), homeApplications(),
            Platform::systemFolder(Platform::SystemFolder::SystemApplications)};
}

bool isProtectedPath(const QString& path)
{
    if (path.startsWith(QLatin1String("/System/")))
        return true;
    const QString systemApps = Platform::systemFolder(Platform::SystemFolder::SystemApplications);
    return path.startsWith(systemApps + QLatin1Char('/'));
}

bool isAllowedDeleteRoot(const QString& path)
{
    return path.startsWith(Platform::systemFolder(Platform::SystemFolder::Applications) + QLatin1Char('/'))
        || path.startsWith(homeApplications() + QLatin1Char('/'));
}

InstalledAppScanResult scan()
{
    const QString ownBundle = Platform::ownBundlePath();
    const QList<Platform::RunningApplication> running = Platform::RunningApplications::instance().list();
    QList<InstalledApp> items;
    QList<FolderIdentity> roots;
    qint64 permissionErrors = 0;
    // The protected places, resolved once for the whole listing.
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    // A key folder that leads to the root folder or to home keeps all.
    if (!places.leadsWide.isEmpty()) {
        InstalledAppScanResult r;
        r.keysNotice = ProtectedPaths::leadsWideText(places);
        return r;
    }
    for (const QString& root : searchRoots()) {
        const FolderIdentity rootIdentity = Platform::folderIdentityOf(root);
        const std::optional<QStringList> names = Platform::listFolderNames(root);
        if (!names) {
            // On Linux a folder that does not exist is simply empty.
            if (Platform::missingApplicationFolderIsUnreadable() || SweepFs::existsNoFollow(root))
                ++permissionErrors;
            continue;
        }
        roots.append(rootIdentity);
        const QString realRoot = ProtectedPaths::homeForm(Platform::FileWalker::realPath(root), places);
        for (const QString& name : *names) {
            const QString path = root + QLatin1Char('/') + name;
            const bool holding = holdsProtectedPlace(path, realRoot, places);
            if (isAppImage(path)) {
                // Identified first, then measured through what was identified.
                const std::optional<Platform::MeasuredEntry> entry = Platform::measureEntry(path);
                if (!entry)
                    continue; // gone meanwhile
                const bool runs = !Platform::processesOfExecutable(path).isEmpty();
                const bool own = path == ownBundle;
                items.append(InstalledApp(path, appImageName(name), std::nullopt, path, entry->size, own || holding, runs));
                items.last().identity = entry->identity;
                items.last().holdsProtectedPlace = holding && !own;
                continue;
            }
            if (!SweepFs::isDirFollowing(path) || !isBundleName(name))
                continue;
            const std::optional<Platform::MeasuredEntry> entry = Platform::measureEntry(path);
            if (!entry)
                continue; // gone meanwhile
            const std::optional<QString> bundleID = PlistReader::bundleIdentifier(path);
            const bool system = isProtectedPath(path) || isSystemIdentifier(bundleID) || path == ownBundle;
            const std::optional<QString> icon = path;
            const bool runs = isRunning(running, path, bundleID);
            items.append(InstalledApp(path, name, bundleID, icon, entry->size, system || holding, runs));
            items.last().identity = entry->identity;
            items.last().holdsProtectedPlace = holding && !system;
        }
    }
    const qint64 total = sortLargestFirst(items);
    qint64 runningCount = 0, protectedCount = 0;
    for (const InstalledApp& app : items) {
        if (app.isRunning)
            ++runningCount;
        if (app.isProtected)
            ++protectedCount;
    }
    return InstalledAppScanResult{.count = items.size(), .totalBytes = total, .items = items,
                                  .runningCount = runningCount, .protectedCount = protectedCount,
                                  .permissionErrors = permissionErrors, .roots = roots};
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    if (paths.size() > maxBatch)
        throw InstalledAppServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw InstalledAppServiceError::notExists(QStringLiteral("空路径列表"));

    static const TrashMoveOutcome::Texts texts{
        .notExists = [](const QString& path) { return InstalledAppServiceError::notExists(path).description(); },
        .outsideRoot = [](const QString& path) { return InstalledAppServiceError::outsideAllowedRoot(path).description(); },
        .moveFailed = [](const QString& reason) { return InstalledAppServiceError::moveFailed(reason).description(); },
    };
    const QString ownBundle = Platform::ownBundlePath();
    // The protected places, resolved once for the whole batch: an
    // application holding one is refused before anything is quit.
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    // The session's picture, read once for the whole move where something
    // is to be quit.
    std::optional<Platform::LoginSessions> readSessions;
    const auto sessions = [&readSessions]() -> const Platform::LoginSessions& {
        if (!readSessions)
            readSessions = Platform::readLoginSessions();
        return *readSessions;
    };
    return TrashMoveOutcome::moveEach(paths, listed, texts, [&](const QString& original) {
        using TrashMoveOutcome::PathMove;
        const auto refuse = [](const InstalledAppServiceError& e) { return PathMove::refused(e.description()); };
        const QString path = Platform::standardizeFileUrlPath(original);
        if (!isAllowedDeleteRoot(path))
            return refuse(InstalledAppServiceError::outsideAllowedRoot(original));
        // An application in a folder where a key folder (or a link in one)
        // leads (home, when ~/.ssh leads there) holds a key: said so, before
        // where it really lies is judged.
        if (ProtectedPaths::liesInKeyPlace(realParentOf(path, places), places))
            return refuse(InstalledAppServiceError::holdsProtected(original));
        if (parentExists(path) && !realLocationAllowed(path, places))
            return refuse(InstalledAppServiceError::outsideAllowedRoot(original));
        if (isProtectedPath(path) || path == ownBundle)
            return refuse(InstalledAppServiceError::protectedPath(original));
        // Nothing is quit for an application that is not the one listed.
        if (const QString refusal = Platform::asListedRefusal(applicationRootOf(path), path, listed, original);
            !refusal.isEmpty())
            return PathMove::refused(refusal);
        // Nor for one whose move the Trash would refuse: one that holds a
        // protected folder (or where one really lies) stays, running.
        if (holdsProtectedPlace(path, realParentOf(path, places), places))
            return refuse(InstalledAppServiceError::holdsProtected(original));
        // Nor for one the move would refuse anyway: a file system mounted
        // inside it keeps it where it is, running or not.
        if (const QString real = Platform::FileWalker::realPath(path); !real.isEmpty() && Platform::hasMountAtOrBelow(real))
            return PathMove::refused(Platform::holdsMountText(original));
        if (isAppImage(path)) {
            const QList<Platform::ProcessIdentity> running = Platform::processesOfExecutable(path);
            if (!running.isEmpty() && !quitAppImage(running, sessions()))
                return refuse(InstalledAppServiceError::runningApp(original));
            return applicationMove(path, original, false, places);
        }
        if (!SweepFs::isDirFollowing(path))
            return refuse(InstalledAppServiceError::notExists(original));
        const std::optional<QString> bundleID = PlistReader::bundleIdentifier(path);
        if (isSystemIdentifier(bundleID))
            return refuse(InstalledAppServiceError::protectedPath(original));
        if (!terminateRunningApp(path, bundleID, sessions()))
            return refuse(InstalledAppServiceError::runningApp(original));
        return applicationMove(path, original, true, places);
    }, places);
}

} // namespace InstalledAppScanner
