#include "platform/ProcStat_linux.h"

#include "platform/Processes.h"

namespace Platform {

namespace {
// A stat line is a few hundred bytes; the command name takes at most 64.
constexpr qsizetype maxStatSize = 8192;
} // namespace

QList<QByteArray> splitStatFields(const QByteArray& stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QByteArray rest = stat.mid(close + 1).simplified();
    if (rest.isEmpty())
        return {};
    return rest.split(' ');
}

QList<QByteArray> readStatFields(const QByteArray& procRoot, qint32 pid)
{
    return splitStatFields(readProcFile(procRoot + '/' + QByteArray::number(pid) + "/stat", maxStatSize));
}

} // namespace Platform
