#pragma once
// The modification, status-change and birth times of a stat() result. The
// one place that knows where each system keeps them.

#include <QtGlobal>
#include <optional>
#include <sys/stat.h>

namespace Platform {

// Where the system keeps the two times.
#if defined(__APPLE__)
inline const struct timespec& mtimeSpec(const struct stat& st) { return st.st_mtimespec; }
inline const struct timespec& ctimeSpec(const struct stat& st) { return st.st_ctimespec; }
#else
inline const struct timespec& mtimeSpec(const struct stat& st) { return st.st_mtim; }
inline const struct timespec& ctimeSpec(const struct stat& st) { return st.st_ctim; }
#endif

inline qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
}

// The modification time in milliseconds since the epoch.
inline qint64 mtimeMs(const struct stat& st)
{
    const struct timespec& t = mtimeSpec(st);
    return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec / 1000000);
}

// Modification and status-change times in nanoseconds since the epoch:
// what tells one version of a file from the next.
inline qint64 mtimeNs(const struct stat& st)
{
    return nanoseconds(mtimeSpec(st));
}

inline qint64 ctimeNs(const struct stat& st)
{
    return nanoseconds(ctimeSpec(st));
}

// The birth time in nanoseconds since the epoch where stat carries it
// (macOS); on Linux only statx gives it (statEntryAt).
inline std::optional<qint64> birthNsOf(const struct stat& st)
{
#if defined(__APPLE__)
    return nanoseconds(st.st_birthtimespec);
#else
    Q_UNUSED(st);
    return std::nullopt;
#endif
}

} // namespace Platform
