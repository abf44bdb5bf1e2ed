#include "platform/SystemdUnits.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProcessRunner.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace Platform::SystemdUnits {

namespace {

constexpr qint64 maxUnitFileSize = 256 * 1024;

bool isUnitName(const QString& name)
{
    static const char* const suffixes[] = {".service", ".timer", ".socket", ".path", ".target", ".mount"};
    if (name.startsWith(QLatin1Char('.')))
        return false;
    for (const char* s : suffixes) {
        if (name.endsWith(QLatin1String(s)) && name.size() > qsizetype(std::strlen(s)))
            return true;
    }
    return false;
}

// The first ExecStart= of the [Service] group, without its prefix marks.
QString execStartOf(const QString& unitFile)
{
    for (const auto& [key, raw] : unitFileValues(unitFile, QStringLiteral("Service"), {QStringLiteral("ExecStart")})) {
        QString value = raw;
        while (!value.isEmpty() && QStringLiteral("-@:+!").contains(value.at(0)))
            value.remove(0, 1);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString failureText(const ProcessResult& run)
{
    if (!run.started)
        return QStringLiteral("无法启动 systemctl");
    if (run.timedOut)
        return QStringLiteral("systemctl 超时未响应");
    QString text = run.exitedNormally ? QStringLiteral("systemctl 返回状态 ") + QString::number(run.exitCode)
                                      : QStringLiteral("systemctl 异常退出");
    const QString err = QString::fromUtf8(run.standardError).trimmed();
    if (!err.isEmpty())
        text += QStringLiteral("（") + err + QStringLiteral("）");
    return text;
}

} // namespace

QList<QPair<QString, QString>> unitFileValues(const QString& unitFile, const QString& group, const QStringList& keys)
{
    QList<QPair<QString, QString>> values;
    BoundedReadOptions options;
    options.cap = maxUnitFileSize;
    const FileRead read = readBoundedFile(unitFile, options);
    if (!read.ok())
        return values;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    for (const QByteArray& raw : read.data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (keys.contains(key))
            values.append({key, line.mid(eq + 1).trimmed()});
    }
    return values;
}

QList<Unit> enabledUnits(const QString& unitFolder)
{
    QList<Unit> units;
    const std::optional<QStringList> subfolders = listFolderNames(unitFolder);
    if (!subfolders)
        return units;
    QStringList sorted = *subfolders;
    std::sort(sorted.begin(), sorted.end());
    QSet<QString> seen;
    const QString realFolder = realPathOf(unitFolder);
    for (const QString& sub : sorted) {
        if (!sub.endsWith(QLatin1String(".wants")) && !sub.endsWith(QLatin1String(".requires")))
            continue;
        const QString wants = unitFolder + QLatin1Char('/') + sub;
        std::optional<QStringList> names = listFolderNames(wants);
        if (!names)
            continue;
        std::sort(names->begin(), names->end());
        for (const QString& name : *names) {
            if (!isUnitName(name) || seen.contains(name))
                continue;
            seen.insert(name);
            const QString link = wants + QLatin1Char('/') + name;
            const QString target = realPathOf(link);
            Unit unit;
            unit.name = name;
            unit.path = link;
            // The unit file itself when the user's folder holds it.
            if (!target.isEmpty() && !realFolder.isEmpty()
                && target.left(target.lastIndexOf(QLatin1Char('/'))) == realFolder)
                unit.path = unitFolder + QLatin1Char('/') + lastPathComponent(target);
            unit.command = target.isEmpty() ? QString() : execStartOf(target);
            units.append(unit);
        }
    }
    return units;
}

QHash<QString, bool> activeUserUnits(const QStringList& names)
{
    QHash<QString, bool> active;
    for (const QString& name : names)
        active.insert(name, false);
    if (names.isEmpty())
        return active;
    QStringList args = {QStringLiteral("--user"), QStringLiteral("is-active"), QStringLiteral("--")};
    args += names;
    const ProcessResult run = runProcess(toolPath(Tool::Systemctl), args, systemctlTimeoutSec);
    if (!run.started || run.timedOut)
        return active;
    // One answer line per unit, in the order asked.
    const QList<QByteArray> lines = run.standardOutput.split('\n');
    for (qsizetype i = 0; i < names.size() && i < lines.size(); ++i)
        active.insert(names.at(i), lines.at(i).trimmed() == "active");
    return active;
}

Change disableUserUnit(const QString& name)
{
    const ProcessResult run = runProcess(
        toolPath(Tool::Systemctl),
        {QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now"), QStringLiteral("--"), name},
        systemctlTimeoutSec);
    if (run.started && !run.timedOut && run.exitedNormally && run.exitCode == 0)
        return {true, QString()};
    return {false, failureText(run)};
}

} // namespace Platform::SystemdUnits
