// A drawing child's limits on Linux: the end with its parent, its
// descriptors, the address space it holds, and its confinement (no new
// privileges, a Landlock ruleset, and a small system-call filter for what
// Landlock leaves open).

#include "platform/ChildLimits.h"
#include "platform/SyscallFilter_linux.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_add_rule
#define SYS_landlock_add_rule 445
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif
#ifndef SYS_close_range
#define SYS_close_range 436
#endif

namespace Platform::ChildLimits {

namespace {

// /proc/self/status, opened before the child is confined (after, it may
// not be opened).
std::atomic<int> g_statusFd{-1};

// Landlock's interface, as the kernel defines it (its header, where there
// is one, may predate the rights used here).
namespace Landlock {
constexpr unsigned createVersion = 1U;
constexpr int rulePathBeneath = 1;

constexpr uint64_t execute = 1ULL << 0;
constexpr uint64_t writeFile = 1ULL << 1;
constexpr uint64_t readFile = 1ULL << 2;
constexpr uint64_t readDir = 1ULL << 3;
constexpr uint64_t removeDir = 1ULL << 4;
constexpr uint64_t removeFile = 1ULL << 5;
constexpr uint64_t makeChar = 1ULL << 6;
constexpr uint64_t makeDir = 1ULL << 7;
constexpr uint64_t makeReg = 1ULL << 8;
constexpr uint64_t makeSock = 1ULL << 9;
constexpr uint64_t makeFifo = 1ULL << 10;
constexpr uint64_t makeBlock = 1ULL << 11;
constexpr uint64_t makeSym = 1ULL << 12;
constexpr uint64_t refer = 1ULL << 13;    // from version 2
constexpr uint64_t truncate = 1ULL << 14; // from version 3
constexpr uint64_t ioctlDev = 1ULL << 15; // from version 5

constexpr uint64_t bindTcp = 1ULL << 0;    // from version 4
constexpr uint64_t connectTcp = 1ULL << 1; // from version 4

constexpr uint64_t scopeAbstractUnixSocket = 1ULL << 0; // from version 6
constexpr uint64_t scopeSignal = 1ULL << 1;             // from version 6

struct RulesetAttr {
    uint64_t handledAccessFs;
    uint64_t handledAccessNet;
    uint64_t scoped;
};

struct __attribute__((packed)) PathBeneathAttr {
    uint64_t allowedAccess;
    int32_t parentFd;
};
static_assert(sizeof(PathBeneathAttr) == 12);

// Every file-system right a ruleset of `abi` can handle: all of them are
// refused but for the reading the rules allow.
uint64_t handledFs(int abi)
{
    uint64_t fs = execute | writeFile | readFile | readDir | removeDir | removeFile | makeChar | makeDir | makeReg
        | makeSock | makeFifo | makeBlock | makeSym;
    if (abi >= 2)
        fs |= refer;
    if (abi >= 3)
        fs |= truncate;
    if (abi >= 5)
        fs |= ioctlDev;
    return fs;
}

// The size of the ruleset attribute a kernel of `abi` knows.
size_t rulesetSize(int abi)
{
    if (abi >= 6)
        return sizeof(RulesetAttr);
    if (abi >= 4)
        return offsetof(RulesetAttr, scoped);
    return offsetof(RulesetAttr, handledAccessNet);
}

// 0 where the kernel has no Landlock (not built in, or not enabled).
int version()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, createVersion);
    return abi < 0 ? 0 : int(abi);
}

// Restricts the calling thread (and what it starts) to reading below
// `readable`; the version applied, 0 for none.
int restrictTo(const std::vector<std::string>& readable)
{
    const int abi = version();
    if (abi < 1)
        return 0;
    RulesetAttr attr{};
    attr.handledAccessFs = handledFs(abi);
    if (abi >= 4)
        attr.handledAccessNet = bindTcp | connectTcp;
    if (abi >= 6)
        attr.scoped = scopeAbstractUnixSocket | scopeSignal;
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, rulesetSize(abi), 0U));
    if (ruleset < 0)
        return 0;
    for (const std::string& place : readable) {
        const int fd = ::open(place.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            // A folder's rule reaches everything beneath it; a file takes
            // no folder rights.
            PathBeneathAttr rule{};
            rule.allowedAccess = S_ISDIR(st.st_mode) ? (readFile | readDir) : readFile;
            rule.parentFd = fd;
            ::syscall(SYS_landlock_add_rule, ruleset, rulePathBeneath, &rule, 0U);
        }
        ::close(fd);
    }
    const long done = ::syscall(SYS_landlock_restrict_self, ruleset, 0U);
    ::close(ruleset);
    return done == 0 ? abi : 0;
}

} // namespace Landlock

// Gives up whatever rights the process holds beyond its user's (a child of
// a program run as root holds them all: to load kernel modules, set the
// clock, restart the machine, pass every permission check), for good:
// none left to use, to take up again or to hand on.
void dropCapabilities()
{
    for (int cap = 0; cap <= 63; ++cap)
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
#ifdef PR_CAP_AMBIENT
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
#endif
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct none[2] = {};
    ::syscall(SYS_capset, &header, none);
}

} // namespace

namespace detail {

void keepHeldSourceOpen()
{
    if (g_statusFd.load() >= 0)
        return;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    int none = -1;
    if (fd >= 0 && !g_statusFd.compare_exchange_strong(none, fd))
        ::close(fd);
}

} // namespace detail

long long heldBytes()
{
    const int fd = g_statusFd.load();
    if (fd < 0)
        return -1;
    char text[4096];
    ssize_t have = 0;
    for (ssize_t n; have < ssize_t(sizeof(text)) - 1
         && (n = ::pread(fd, text + have, sizeof(text) - 1 - size_t(have), off_t(have))) > 0;)
        have += n;
    text[have] = '\0';
    const char* at = std::strstr(text, "VmSize:");
    if (!at)
        return -1;
    at += 7;
    while (*at == ' ' || *at == '\t')
        ++at;
    if (*at < '0' || *at > '9')
        return -1;
    long long kib = 0;
    for (; *at >= '0' && *at <= '9' && kib < (1LL << 50); ++at)
        kib = kib * 10 + (*at - '0');
    return kib * 1024;
}

bool endWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the request left the child to init (or
    // to a subreaper): it would not be told.
    return ::getppid() != 1;
}

void closeDescriptorsFrom(int first)
{
    if (::syscall(SYS_close_range, unsigned(first), ~0U, 0U) == 0)
        return;
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (long fd = first; fd < (most > 0 ? most : 1024); ++fd)
        ::close(int(fd));
}

std::vector<std::string> systemReadable()
{
    // The programs' libraries and the plugins Qt loads when first drawn,
    // the system's fonts and their configuration and caches, and what the
    // loader reads to find a library by name.
    return {"/usr", "/etc/fonts", "/var/cache/fontconfig", "/etc/ld.so.cache"};
}

Confinement confine(const std::vector<std::string>& readable)
{
    Confinement out;
    out.noNewPrivileges = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    dropCapabilities();
    std::vector<std::string> places = systemReadable();
    places.insert(places.end(), readable.begin(), readable.end());
    // The sanitizers read the process's own maps to report.
    if (!limitsAddressSpace)
        places.push_back("/proc/self");
    // Both need no new privileges first; without it the kernel takes
    // neither from a process without CAP_SYS_ADMIN.
    if (out.noNewPrivileges) {
        out.landlockAbi = Landlock::restrictTo(places);
        out.syscallFilter = SyscallFilter::install();
    }
    return out;
}

} // namespace Platform::ChildLimits
