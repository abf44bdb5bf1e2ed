// A seccomp filter, made as a classic BPF program.

#include "platform/SyscallFilter_linux.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform::ChildLimits::SyscallFilter {

namespace {

#if defined(__x86_64__)
constexpr uint32_t nativeArch = AUDIT_ARCH_X86_64;
constexpr bool known = true;
#elif defined(__aarch64__)
constexpr uint32_t nativeArch = AUDIT_ARCH_AARCH64;
constexpr bool known = true;
#else
constexpr uint32_t nativeArch = 0;
constexpr bool known = false;
#endif

// The arguments are read as two 32-bit words, the low one first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || !known);
constexpr uint32_t argLow(int n) { return uint32_t(offsetof(seccomp_data, args) + size_t(n) * 8); }
constexpr uint32_t argHigh(int n) { return argLow(n) + 4; }

// Changing a file without opening it for writing.
const std::vector<long>& refusedCalls()
{
    static const std::vector<long> calls = {
#ifdef SYS_truncate
        SYS_truncate,
#endif
#ifdef SYS_creat
        SYS_creat,
#endif
#ifdef SYS_chmod
        SYS_chmod,
#endif
        SYS_fchmod, SYS_fchmodat,
        452, // fchmodat2
#ifdef SYS_chown
        SYS_chown,
#endif
#ifdef SYS_lchown
        SYS_lchown,
#endif
        SYS_fchown, SYS_fchownat,
        SYS_setxattr, SYS_lsetxattr, SYS_fsetxattr, SYS_removexattr, SYS_lremovexattr, SYS_fremovexattr,
        463, // setxattrat
        466, // removexattrat
#ifdef SYS_utime
        SYS_utime,
#endif
#ifdef SYS_utimes
        SYS_utimes,
#endif
#ifdef SYS_futimesat
        SYS_futimesat,
#endif
        SYS_utimensat,
        SYS_tkill, // a thread of any process; the C library signals its own through tgkill
        SYS_pidfd_send_signal,
    };
    return calls;
}

// Control calls that only ask, or set a descriptor's own flags.
constexpr uint32_t allowedControls[] = {
    0x5401, // TCGETS
    0x5413, // TIOCGWINSZ
    0x541B, // FIONREAD
    0x5421, // FIONBIO
    0x5450, // FIONCLEX
    0x5451, // FIOCLEX
};

class Program {
public:
    void load(uint32_t offset) { m_code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
    // Skips `skip` instructions when the loaded word is not `value`.
    void unlessEqualSkip(uint32_t value, uint8_t skip) { m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip)); }
    void unlessAtLeastSkip(uint32_t value, uint8_t skip) { m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, value, 0, skip)); }
    void ret(uint32_t action) { m_code.push_back(BPF_STMT(BPF_RET | BPF_K, action)); }
    std::vector<sock_filter>& code() { return m_code; }

private:
    std::vector<sock_filter> m_code;
};

constexpr uint32_t refuse(int error) { return SECCOMP_RET_ERRNO | (uint32_t(error) & SECCOMP_RET_DATA); }

// The call `nr` goes through only when its first argument is `self` (a
// whole 64-bit word); else it is refused.
void onlyForSelf(Program& p, long nr, uint32_t self)
{
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(nr), 6);
    p.load(argHigh(0));
    p.unlessEqualSkip(0, 3);
    p.load(argLow(0));
    p.unlessEqualSkip(self, 1);
    p.ret(SECCOMP_RET_ALLOW);
    p.ret(refuse(EPERM));
}

// The call `nr` is refused when its flags, argument `flagsArg`, ask to
// truncate.
void truncatingOpen(Program& p, long nr, int flagsArg)
{
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(nr), 3);
    p.load(argLow(flagsArg));
    p.code().push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, uint32_t(O_TRUNC), 0, 1));
    p.ret(refuse(EPERM));
}

} // namespace

bool install()
{
    if (!known)
        return false;
    const uint32_t self = uint32_t(::getpid());
    Program p;
    p.load(offsetof(seccomp_data, arch));
    p.unlessEqualSkip(nativeArch, 1);
    // Past the kill, on the native architecture.
    p.code().push_back(BPF_JUMP(BPF_JMP | BPF_JA, 1, 0, 0));
    p.ret(SECCOMP_RET_KILL_PROCESS);
#if defined(__x86_64__)
    // The x32 calls, which number the same calls otherwise.
    p.load(offsetof(seccomp_data, nr));
    p.unlessAtLeastSkip(0x40000000U, 1);
    p.ret(SECCOMP_RET_KILL_PROCESS);
#endif
    for (const long nr : refusedCalls()) {
        p.load(offsetof(seccomp_data, nr));
        p.unlessEqualSkip(uint32_t(nr), 1);
        p.ret(refuse(EPERM));
    }
    // Signals go to the child itself only (its pid as the process, or the
    // thread group).
    onlyForSelf(p, SYS_kill, self);
    onlyForSelf(p, SYS_tgkill, self);
    onlyForSelf(p, SYS_rt_sigqueueinfo, self);
    onlyForSelf(p, SYS_rt_tgsigqueueinfo, self);
    // Opening truncates nothing (Landlock before version 3 lets a file
    // readable and writable by its rights be emptied so, opened to read);
    // openat2's flags lie beyond the filter's reach: it is refused, and
    // the C library's open does not use it.
#ifdef SYS_open
    truncatingOpen(p, SYS_open, 1);
#endif
    truncatingOpen(p, SYS_openat, 2);
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(437 /* openat2 */, 1);
    p.ret(refuse(ENOSYS));
    // Control calls: only those that ask.
    constexpr uint8_t controls = sizeof(allowedControls) / sizeof(allowedControls[0]);
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(SYS_ioctl), uint8_t(controls * 2 + 2));
    p.load(argLow(1));
    for (const uint32_t request : allowedControls) {
        p.unlessEqualSkip(request, 1);
        p.ret(SECCOMP_RET_ALLOW);
    }
    p.ret(refuse(ENOTTY));
    p.ret(SECCOMP_RET_ALLOW);

    sock_fprog program{};
    program.len = static_cast<unsigned short>(p.code().size());
    program.filter = p.code().data();
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

} // namespace Platform::ChildLimits::SyscallFilter
