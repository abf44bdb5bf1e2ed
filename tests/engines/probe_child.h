#pragma once
// Starts one of the engine tests' probe children (built next to the test)
// with the current HOME/XDG variables and, when the tests run as root,
// without the rights that let root pass any permission check, as an
// ordinary user would run it. Returns the probe's JSON object; an empty
// object when it could not run.

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace ProbeChild {

inline QJsonObject run(const QString& probeName, const QStringList& args)
{
    const QString probe = QCoreApplication::applicationDirPath() + QLatin1Char('/') + probeName;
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

} // namespace ProbeChild
