#include "engines/InstallerScanner.h"
#include "platform/PathBytes.h"

#include "engines/FolderEngineSupport.h"
#include "engines/HomeWalkSupport.h"
#include "platform/EntryMeasure.h"
#include "platform/FileWalker.h"
#include "platform/InstallerFormats.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"
#include "platform/UserFolders.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"
#include "safety/SafetyClassifier.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace InstallerScanner {

namespace {

constexpr std::array<std::string_view, 19> extensionList = {
    "dmg", "pkg", "zip", "tar", "gz", "tgz", "bz2", "tbz", "tbz2", "7z",
    "rar", "iso", "xz",  "txz", "zst", "cab", "apk", "ipa", "xip",
};

// The extensions one scan looks for, lower-case: the common ones and this
// system's own package and image formats.
std::shared_ptr<const std::vector<std::string>> scannedExtensionList()
{
    auto list = std::make_shared<std::vector<std::string>>();
    for (std::string_view ext : extensionList)
        list->emplace_back(ext);
    for (const QString& ext : Platform::systemInstallerExtensions())
        list->push_back(ext.toLower().toStdString());
    return list;
}

// The name's extension (text after its last "."), ASCII lower-cased, is one
// of the extensions. Works on the listed bytes, before any attribute is
// read.
bool hasExtensionIn(std::string_view name, const std::vector<std::string>& extensions)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 >= name.size())
        return false;
    const std::string_view ext = name.substr(dot + 1);
    char lower[16];
    if (ext.size() > sizeof lower)
        return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower, ext.size());
    for (const std::string& candidate : extensions) {
        if (candidate == key)
            return true;
    }
    return false;
}

// An AppImage the installed-applications engine lists as an application
// (directly in the AppImage folder) is not an installer, as a bundle under
// an Applications folder is not.
bool isInstalledAppImage(const QString& path)
{
    const QString folder = Platform::appImagesFolder();
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return false;
    const QString name = path.mid(folder.size() + 1);
    return !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')) && name.size() > 9
        && name.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive);
}

bool endsWithNoCase(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        const char c = tail[i];
        if (((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c) != suffix[i])
            return false;
    }
    return true;
}

// Which folders of the walk must be asked about at all. A folder below a
// folder that is not protected is itself protected only when it is one of
// the protected folders, so only names that end one of them (and bundle
// names) need the full test. Where the home folder's own path is unusual
// (protected, not in standard form, "/" or under "/private") every folder
// is asked.
std::function<bool(std::string_view)> folderNeedsVerdict(const QString& home)
{
    const QString standard = Platform::standardizePath(home);
    if (standard != home || home == QLatin1String("/") || home.isEmpty() || home.startsWith(QLatin1String("/private"))
        || ProtectedPaths::isProtected(home))
        return {};
    auto names = std::make_shared<QSet<QByteArray>>();
    for (const QString& prefix : ProtectedPaths::protectedPrefixes())
        names->insert(Platform::pathBytes(Platform::lastPathComponent(prefix)));
    for (const QString& sub : ProtectedPaths::homeProtectedSubpaths())
        names->insert(Platform::pathBytes(Platform::lastPathComponent(sub)));
    names->insert(Platform::pathBytes(Platform::lastPathComponent(Platform::ownBundlePath())));
    return [names](std::string_view name) {
        return endsWithNoCase(name, ".app") || endsWithNoCase(name, ".bundle") || endsWithNoCase(name, ".prefpane")
            || names->contains(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
    };
}

} // namespace

QSet<QString> scannedExtensions()
{
    QSet<QString> set = installerExtensions();
    for (const QString& ext : Platform::systemInstallerExtensions())
        set.insert(ext.toLower());
    return set;
}

const QSet<QString>& installerExtensions()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (std::string_view ext : extensionList)
            s.insert(QString::fromLatin1(ext.data(), qsizetype(ext.size())));
        return s;
    }();
    return set;
}

bool isInstallerDirectory(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".app")) || lower.endsWith(QLatin1String(".bundle"))
        || lower.endsWith(QLatin1String(".prefpane"));
}

InstallerScanResult scan(int limit, const Platform::ScanStop& stop)
{
    QElapsedTimer timer;
    timer.start();
    const QString home = Platform::homePath();

    // The protected places, resolved once for the walk: a key folder that
    // leads to the root folder or to home keeps everything.
    const ProtectedPaths::Resolved protectedNow = HomeWalk::protectedFolders();
    if (!protectedNow.leadsWide.isEmpty()) {
        InstallerScanResult r;
        r.keysNotice = ProtectedPaths::leadsWideText(protectedNow);
        return r;
    }
    using Platform::FileWalker::FolderVerdict;
    Platform::FileWalker::Options options;
    options.skipHiddenFolders = true;
    options.excludedFolders = HomeWalk::walkExcludedFolders(protectedNow);
    options.oneEntryPerFile = true;
    options.movableOnly = true;
    // Each entry identified as the walk reads it: the size listed and the
    // identity a move is held to are one read of one item.
    options.identifyEntries = true;
    options.folderVerdictNameFilter = folderNeedsVerdict(home);
    options.folderVerdict = [&protectedNow](const QString& path, const QString& name) {
        if (ProtectedPaths::isProtected(path, protectedNow) || ProtectedPaths::holdsProtected(path, protectedNow))
            return FolderVerdict::Skip;
        if (isInstallerDirectory(name)) {
            if (path.contains(QLatin1String("/Applications/")))
                return FolderVerdict::Skip;
            return FolderVerdict::Item;
        }
        return FolderVerdict::Continue;
    };
    options.fileNameFilter = [extensions = scannedExtensionList()](std::string_view name) {
        return hasExtensionIn(name, *extensions);
    };

    const FolderIdentity root = Platform::folderIdentityOf(home);
    Platform::FileWalker::Result walked = Platform::FileWalker::walk(home, options, stop);
    if (walked.rootUnreadable)
        return InstallerScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = true,
                                   .permissionErrors = 1, .items = {}};

    // Files are checked against the protected paths here (folders were
    // checked before they were entered); bundles get their size.
    QList<Platform::FileWalker::Entry> found;
    found.reserve(walked.entries.size());
    for (Platform::FileWalker::Entry& e : walked.entries) {
        if (e.isFolder) {
            // A bundle is measured through the folder it identified,
            // never looked up again by path.
            const std::optional<Platform::MeasuredEntry> bundle = Platform::measureEntry(e.path, stop);
            if (!bundle || !Platform::matchesListed(e.identity, bundle->identity))
                continue; // gone or replaced since the walk read it
            e.size = bundle->size;
        } else if (ProtectedPaths::isProtected(e.path, protectedNow) || !HomeWalk::isMovableFile(e.path) || isInstalledAppImage(e.path))
            continue;
        found.append(std::move(e));
    }
    HomeWalk::dropProtected(found, protectedNow);
    HomeWalk::sortBySizeDescending(found);
    const qsizetype kept = HomeWalk::keptCount(found.size(), limit);

    QList<InstallerFile> items;
    items.reserve(kept);
    qint64 total = 0;
    for (qsizetype i = 0; i < kept; ++i) {
        const Platform::FileWalker::Entry& e = found.at(i);
        const bool safe = e.isFolder ? true : SafetyClassifier::isSafeFile(e.path, e.name);
        items.append(InstallerFile(e.path, e.name, e.size, HomeWalk::dateText(e.mtimeMs, e.hasMtime),
                                   FolderEngineSupport::displayPath(e.path, home), safe));
        items.last().identity = e.identity;
        total += e.size;
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const qint64 count = items.size();
    return InstallerScanResult{.count = count, .totalBytes = total, .elapsedSec = elapsed,
                               .permissionDenied = false, .permissionErrors = walked.unreadableFolders,
                               .items = std::move(items), .roots = {root}};
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    return HomeWalk::moveHomeItems(paths, true, listed);
}

} // namespace InstallerScanner
