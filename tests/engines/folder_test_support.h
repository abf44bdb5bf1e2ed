#pragma once
// Helpers shared by the folder-engine tests: the unprivileged probe child,
// fake tools and small file-system checks.

#include "probe_child.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace FolderTest {

// Runs the probe with the current HOME/XDG variables and without the rights
// that let root pass any permission check (as an ordinary user would run it).
// Returns the probe's JSON object; an empty object when it could not run.
inline QJsonObject runProbe(const QStringList& args)
{
    return ProbeChild::run(QStringLiteral("folder_probe"), args);
}

// Writes an executable script.
inline bool writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(body);
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline bool chmodPath(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace FolderTest
