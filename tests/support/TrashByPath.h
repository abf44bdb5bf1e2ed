#pragma once
// Moves one item to the Trash by its path alone, for tests that need items
// in the Trash: the item's own folder is the root of the checked move, and
// the move acts on the entry that folder holds under the last name.

#include "platform/PathUtils.h"
#include "platform/TrashMove.h"

#include <QDir>
#include <QString>

#include <algorithm>

namespace TrashByPath {

struct Moved {
    bool ok = false;
    QString trashedPath;   // where the item now lies (inside the Trash)
    QString error;         // why not
};

inline Moved moveToTrash(const QString& path)
{
    QString absolute = Platform::withoutTrailingSlash(path);
    if (!absolute.isEmpty() && !absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    const QString folder = Platform::withoutTrailingSlash(absolute.left(std::max<qsizetype>(slash, 1)));
    const QString name = absolute.mid(slash + 1);
    Platform::TrashMoveRequest request;
    request.root = folder;
    if (!absolute.isEmpty() && !name.isEmpty())
        request.path = (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + name;
    const Platform::CheckedTrashMove moved = Platform::moveToTrashBelow(request);
    return Moved{moved.ok(), moved.ok() ? moved.trashedPath : QString(), moved.error};
}

} // namespace TrashByPath
