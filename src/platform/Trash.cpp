// The move of one item to the Trash, shared by every system; where the
// Trash lies is in TrashLinux.cpp and TrashMac.cpp.

#include "platform/Trash.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"

#include <QDir>

#include <algorithm>

namespace Platform {

TrashMoveResult moveToTrash(const QString& path)
{
    TrashMoveResult result;
    QString absolute = withoutTrailingSlash(path);
    if (!absolute.isEmpty() && !absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    // The item's own folder is the root: the move acts on the entry that
    // folder holds under the last name.
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    const QString folder = withoutTrailingSlash(absolute.left(std::max<qsizetype>(slash, 1)));
    const QString name = absolute.mid(slash + 1);
    TrashMoveRequest request;
    request.root = folder;
    request.path = (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + name;
    if (absolute.isEmpty() || name.isEmpty())
        request.path.clear();
    const CheckedTrashMove moved = moveToTrashBelow(request);
    result.ok = moved.ok();
    result.trashedPath = moved.ok() ? moved.trashedPath : QString();
    result.error = moved.error;
    return result;
}

} // namespace Platform
