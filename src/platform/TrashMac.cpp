// The Trash on macOS: ~/.Trash, with no information files.

#include "platform/Trash.h"

#include "platform/Platform.h"

#include <QFileInfo>

namespace Platform {

QString trashFolder()
{
    return homePath() + QStringLiteral("/.Trash");
}

QString trashFilesPath()
{
    return trashFolder();
}

QString trashInfoPath()
{
    return QString(QLatin1String(""));
}

bool ensureTrashFolders()
{
    return QFileInfo(trashFilesPath()).isDir();
}

QString trashInfoFileFor(const QString& entryPath)
{
    Q_UNUSED(entryPath);
    return QString(QLatin1String(""));
}

} // namespace Platform
