#include "engines/TrashMoveOutcome.h"

#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"

namespace TrashMoveOutcome {

namespace {

// Whether the standardised path, its links resolved, lies outside root
// (as written, or as the root itself resolves). A path whose folder cannot
// be resolved does not tell.
bool leadsOutOf(const QString& standardized, const QString& root)
{
    const QString real = Platform::FileWalker::realParentPath(standardized);
    if (real.isEmpty())
        return false;
    const QString realRoot = Platform::FileWalker::realPath(root);
    return !Platform::isAtOrBelow(real, root) && !Platform::isAtOrBelow(Platform::homeFormOf(real), root)
        && (realRoot.isEmpty() || !Platform::isAtOrBelow(real, realRoot));
}

} // namespace

QString linkOnTheWayText(const QString& pathAsPassed, const QString& standardized, const QString& root,
                         const Texts& texts, bool listedPath)
{
    if (texts.outsideRoot && leadsOutOf(standardized, root))
        return texts.outsideRoot(pathAsPassed);
    // The walks never follow a link to a folder: a listed path had none.
    if (listedPath)
        return QStringLiteral("路径中的文件夹在扫描后被替换为链接，未移动：") + pathAsPassed;
    return QStringLiteral("路径中的文件夹是链接，未移动：") + pathAsPassed;
}

QString textOf(const Platform::CheckedTrashMove& moved, const QString& pathAsPassed, const PathMove& how,
               const Texts& texts, bool listedPath)
{
    switch (moved.status) {
    case Platform::TrashMoveStatus::moved:
        return QString();
    case Platform::TrashMoveStatus::missing:
        return texts.notExists(pathAsPassed);
    case Platform::TrashMoveStatus::leavesRoot:
        return linkOnTheWayText(pathAsPassed, how.path, how.root, texts, listedPath);
    case Platform::TrashMoveStatus::failed:
        return texts.moveFailed(moved.error);
    case Platform::TrashMoveStatus::refused:
    case Platform::TrashMoveStatus::holdsMount:
    case Platform::TrashMoveStatus::replaced:
        break;
    }
    return moved.error;
}

BatchMoveResult moveEach(const QStringList& paths, const AsListed& listed, const Texts& texts,
                         const std::function<PathMove(const QString& pathAsPassed)>& prepare,
                         std::optional<ProtectedPaths::Resolved> places)
{
    BatchMoveResult outcome;
    for (const QString& path : paths) {
        ReportItem line(path, 0, false, std::nullopt);
        // The system reads a path only up to a NUL: such a text names
        // another item than the one it spells.
        const PathMove how = path.isEmpty() || path.contains(QChar(u'\0')) ? PathMove::refused(texts.notExists(path))
                                                                           : prepare(path);
        if (!how.refusal.isEmpty()) {
            line.error = how.refusal;
            outcome.results.append(line);
            continue;
        }
        // Checked again through the folder it lies in, and moved from
        // there: no link on the way down from the engine's folder is
        // followed.
        struct stat own {};
        Platform::TrashMoveRequest request;
        request.root = how.root;
        request.path = how.path;
        Platform::expectAsListed(request, listed, path);
        request.check = [&how, &own](const Platform::HeldItem& held) {
            const QString refusal = how.check ? how.check(held) : QString();
            if (refusal.isEmpty())
                own = held.own;
            return refusal;
        };
        request.candidateName = how.candidateName;
        request.batchPlaces = &places;
        const Platform::CheckedTrashMove moved = Platform::moveToTrashBelow(request);
        if (!moved.ok()) {
            line.error = textOf(moved, path, how, texts, listed.entryFor(path, how.path).has_value());
            outcome.results.append(line);
            continue;
        }
        // What moved is measured where it now lies.
        const qint64 size = how.sizeOf ? how.sizeOf(moved.trashedPath, own) : 0;
        line.ok = true;
        line.size = size;
        outcome.freed += size;
        outcome.results.append(line);
    }
    return outcome;
}

} // namespace TrashMoveOutcome
