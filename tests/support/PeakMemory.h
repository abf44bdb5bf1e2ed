#pragma once
// The resident memory of this process and its peak, from /proc/self/status,
// and a fresh start of the peak: what a piece of work adds at its peak is
// VmHWM after it less VmRSS after resetPeak().

#include "platform/BoundedRead.h"

#include <QByteArray>
#include <QList>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace PeakMemory {

// A figure of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; -1 when
// it cannot be read.
inline qint64 statusFigure(const QByteArray& name)
{
    Platform::BoundedReadOptions options;
    options.cap = 1 << 16;
    options.truncate = true;
    const QByteArray status = Platform::readBoundedFile(QByteArray("/proc/self/status"), options).data;
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Hands freed memory back to the system (so none of it is reused unseen)
// and sets the peak to what is resident now. False when the system does
// not let the peak be reset.
inline bool resetPeak()
{
    ::malloc_trim(0);
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

} // namespace PeakMemory
