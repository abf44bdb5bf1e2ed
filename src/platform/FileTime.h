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

// Modification and status-change times in nanoseconds since the epoch:
// what tells one version of a file from the next.
inline qint64 mtimeNs(const struct stat& st)
{
#if defined(__APPLE__)
    const struct timespec& t = st.st_mtimespec;
#else
    const struct timespec& t = st.st_mtim;
#endif
    return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
}

inline qint64 ctimeNs(const struct stat& st)
{
#if defined(__APPLE__)
    const struct timespec& t = st.st_ctimespec;
#else
    const struct timespec& t = st.st_ctim;
#endif
    return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
}

} // namespace Platform
