#pragma once
// Whether a process was sent a signal that ends it, read from /proc at
// once after the act that might have sent it, never waited for.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>

namespace AppTest {

// Whether a signal sent to the process waits in it, not yet taken (see
// Child::startHoldingTerm); false for a process that is gone.
inline bool signalPending(qint32 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigPnd:") && !line.startsWith("ShdPnd:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        if (ok && (mask & bit))
            return true;
    }
    return false;
}

// Whether a SIGTERM reached a child started with startHoldingTerm.
inline bool termPending(qint32 pid)
{
    return signalPending(pid, SIGTERM);
}

// The fields of /proc/PID/stat after the command name (the first is the
// state, field 3); empty when the process cannot be read.
inline QList<QByteArray> statFieldsAfterName(qint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 2).split(' ');
}

// Whether the process has been sent nothing that ends it: it is there, not
// a zombie and not exiting, and no SIGTERM or SIGKILL waits in it. A
// SIGKILL shows from the moment it is sent (pending, then the process
// exiting, then a zombie), and a child started with startHoldingTerm keeps
// a SIGTERM pending, so this is read at once after the act, not waited for.
inline bool untouched(qint32 pid)
{
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags.
    const QList<QByteArray> fields = statFieldsAfterName(pid);
    if (fields.size() < 7)
        return false;
    constexpr quint64 exiting = 0x4; // PF_EXITING
    const QByteArray state = fields.at(0);
    if (state == "Z" || state == "X" || (fields.at(6).toULongLong() & exiting) != 0)
        return false;
    return !signalPending(pid, SIGTERM) && !signalPending(pid, SIGKILL);
}

} // namespace AppTest
