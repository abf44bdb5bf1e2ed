#pragma once
// Helpers shared by the folder-engine tests: the unprivileged probe child,
// fake tools and small file-system checks.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/folder_probe");
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    if (::geteuid() == 0) {
        QStringList full = {QStringLiteral("--bounding-set"),
                            QStringLiteral("-dac_override,-dac_read_search,-fowner"), QStringLiteral("--"), probe};
        full += args;
        process.start(QStringLiteral("/usr/bin/setpriv"), full);
    } else {
        process.start(probe, args);
    }
    if (!process.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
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
