// A seccomp filter, made as a classic BPF program.

#include "platform/SyscallFilter_linux.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/sched.h>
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

// Whatever changes a file or folder without opening it for writing:
// making, removing, renaming and linking, truncating by name, mode,
// owner, times and extended attributes; running a program; opening a
// socket of any kind (a path socket, which Landlock does not look at, could
// reach the user's session bus); signals to any thread of any process
// (the C library signals its own threads through tgkill); reaching into
// another process; and the ways around a filter of calls.
const std::vector<long>& refusedCalls()
{
    static const std::vector<long> calls = {
#if defined(__x86_64__)
        SYS_creat, SYS_mkdir, SYS_rmdir, SYS_unlink, SYS_rename, SYS_link, SYS_symlink, SYS_mknod, SYS_truncate,
        SYS_chmod, SYS_chown, SYS_lchown, SYS_utime, SYS_utimes, SYS_futimesat,
#endif
        #ifdef SYS_renameat
        SYS_renameat,
#endif
        SYS_mkdirat, SYS_unlinkat, SYS_renameat2, SYS_linkat, SYS_symlinkat, SYS_mknodat,
        SYS_fchmod, SYS_fchmodat,
        452, // fchmodat2
        SYS_fchown, SYS_fchownat, SYS_utimensat,
        SYS_setxattr, SYS_lsetxattr, SYS_fsetxattr, SYS_removexattr, SYS_lremovexattr, SYS_fremovexattr,
        463, // setxattrat
        466, // removexattrat
        SYS_execve, SYS_execveat, SYS_socket,
        SYS_tkill, SYS_pidfd_send_signal,
        // Reaching into another process, or the user's keys.
        SYS_ptrace, SYS_process_vm_readv, SYS_process_vm_writev,
        438, // pidfd_getfd
        SYS_perf_event_open, SYS_keyctl, SYS_add_key, SYS_request_key,
        // What passes by the checks above: requests the kernel carries
        // out on the caller's behalf, and opening by handle.
        425, 426, 427, // io_uring_setup, io_uring_enter, io_uring_register
        SYS_open_by_handle_at, SYS_name_to_handle_at, SYS_bpf, SYS_userfaultfd,
        // Mounting, for a child of a program run as root.
        SYS_mount, SYS_umount2, SYS_pivot_root, SYS_chroot,
        428, 429, 430, 431, 432, 433, 442, // open_tree to fspick, mount_setattr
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
// whole 64-bit word), or, with `orZero`, 0 (which names the caller); else
// it is refused.
void onlyForSelf(Program& p, long nr, uint32_t self, bool orZero = false)
{
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(nr), 8);
    p.load(argHigh(0));
    p.unlessEqualSkip(0, 5);
    p.load(argLow(0));
    p.unlessEqualSkip(self, 1);
    p.ret(SECCOMP_RET_ALLOW);
    p.unlessEqualSkip(orZero ? 0U : self, 1);
    p.ret(SECCOMP_RET_ALLOW);
    p.ret(refuse(EPERM));
}

// The call `nr` is refused when its flags, argument `flagsArg`, ask to
// write, make or truncate.
void openToReadOnly(Program& p, long nr, int flagsArg)
{
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(nr), 3);
    p.load(argLow(flagsArg));
    p.code().push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, uint32_t(O_WRONLY | O_RDWR | O_CREAT | O_TRUNC), 0, 1));
    p.ret(refuse(EACCES));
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
    p.load(offsetof(seccomp_data, nr));
    for (const long nr : refusedCalls()) {
        p.unlessEqualSkip(uint32_t(nr), 1);
        p.ret(refuse(EPERM));
    }
    // Threads of its own, but no new process: one would not end with the
    // program (the request for that is not handed on) and could hold the
    // file it was handed open for good. clone3's flags lie beyond the
    // filter's reach: it is refused as unknown, and the C library then
    // makes its threads with clone.
#if defined(__x86_64__)
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(SYS_fork), 1);
    p.ret(refuse(EPERM));
    p.unlessEqualSkip(uint32_t(SYS_vfork), 1);
    p.ret(refuse(EPERM));
#endif
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(435 /* clone3 */, 1);
    p.ret(refuse(ENOSYS));
    p.unlessEqualSkip(uint32_t(SYS_clone), 3);
    p.load(argLow(0));
    p.code().push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, uint32_t(CLONE_THREAD), 1, 0));
    p.ret(refuse(EPERM));
    // It ends with the program: the request for that stays as it was made.
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(SYS_prctl), 3);
    p.load(argLow(0));
    p.unlessEqualSkip(uint32_t(PR_SET_PDEATHSIG), 1);
    p.ret(refuse(EPERM));
    // Signals go to the child itself only (its pid as the process, or the
    // thread group).
    onlyForSelf(p, SYS_kill, self);
    onlyForSelf(p, SYS_tgkill, self);
    onlyForSelf(p, SYS_rt_sigqueueinfo, self);
    onlyForSelf(p, SYS_rt_tgsigqueueinfo, self);
    // Its own resource limits only (0 names itself): another process's
    // limit lowered below what it has used ends it.
    onlyForSelf(p, SYS_prlimit64, self, true);
    // No signal on a descriptor's events: F_SETOWN would name any process
    // of the user's to get it, F_SETSIG any signal (SIGKILL too).
    p.load(offsetof(seccomp_data, nr));
    p.unlessEqualSkip(uint32_t(SYS_fcntl), 7);
    p.load(argLow(1));
    for (const uint32_t command : {uint32_t(F_SETOWN), uint32_t(F_SETOWN_EX), uint32_t(F_SETSIG)}) {
        p.unlessEqualSkip(command, 1);
        p.ret(refuse(EPERM));
    }
    // A file is opened to read only: never to write, make or truncate
    // (Landlock before version 3 lets a file be emptied by opening it to
    // read). openat2's flags lie beyond the filter's reach: it is refused,
    // and the C library's open does not use it.
#ifdef SYS_open
    openToReadOnly(p, SYS_open, 1);
#endif
    openToReadOnly(p, SYS_openat, 2);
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
