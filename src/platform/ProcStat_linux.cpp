#include "platform/ProcStat_linux.h"
#include "platform/PathBytes.h"

#include "platform/Processes.h"

#include <QFile>

#include <climits>
#include <unistd.h>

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

std::optional<QString> readProcExecutable(const QByteArray& procRoot, const QByteArray& process)
{
    const QByteArray link = procRoot + '/' + process + "/exe";
    // One byte more than a path may hold: a target that fills the buffer
    // was cut, and a cut path names another file.
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return std::nullopt;
    return Platform::pathFromBytes(QByteArray(buffer, qsizetype(n)));
}

std::optional<QString> readProcExecutable(const QByteArray& procRoot, qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    return readProcExecutable(procRoot, QByteArray::number(pid));
}

} // namespace Platform
