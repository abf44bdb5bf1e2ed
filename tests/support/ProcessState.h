#pragma once
// The state letter of a process as /proc shows it (R, S, D, Z, ...): a
// test sees with it whether a child waits in the kernel (D) or only its
// leader is left (Z).

#include <QByteArray>
#include <QFile>
#include <QString>

// The state letter of process `pid` (its main thread), 0 when it is gone.
inline char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text.at(close + 2) : char(0);
}
