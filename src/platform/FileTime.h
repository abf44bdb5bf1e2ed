#pragma once
// The modification time of a stat() result, in milliseconds since the
// epoch. The one place that knows where each system keeps it.

#include <QtGlobal>
#include <sys/stat.h>

namespace Platform {

inline qint64 mtimeMs(const struct stat& st)
{
#if defined(__APPLE__)
    const struct timespec& t = st.st_mtimespec;
#else
    const struct timespec& t = st.st_mtim;
#endif
    return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec / 1000000);
}

} // namespace Platform
