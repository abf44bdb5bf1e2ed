// Loaded into a drawing helper by the tests (LD_PRELOAD), never into the
// program: it looks at what the helper may do once it has limited itself.
// The helper sets its out-of-memory handler right after: at that call,
// this tries what its environment names and tells on the helper's error
// output what came of each ("read=0" done, "read=13" refused with EACCES)
// and the address-space limit in force. With SWEEP_PEEK_UNCONFINED set,
// the helper's request for no new privileges fails, so it confines itself
// no further (for a picture drawn the same way unconfined).

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int outcome(int result)
{
    return result < 0 ? errno : 0;
}

void peek()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char line[512];
    int at = 0;
    auto add = [&](const char* name, int value) {
        at += std::snprintf(line + at, sizeof(line) - size_t(at), "%s=%d ", name, value);
    };
    if (const char* path = std::getenv("SWEEP_PEEK_READ")) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        add("read", outcome(fd));
    }
    if (const char* path = std::getenv("SWEEP_PEEK_MAKE"))
        add("make", outcome(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)));
    if (const char* path = std::getenv("SWEEP_PEEK_TRUNCATE"))
        add("truncate", outcome(::truncate(path, 0)));
    if (const char* path = std::getenv("SWEEP_PEEK_REMOVE"))
        add("remove", outcome(::unlink(path)));
    if (const char* path = std::getenv("SWEEP_PEEK_CHMOD"))
        add("chmod", outcome(::chmod(path, 0777)));
    if (const char* pid = std::getenv("SWEEP_PEEK_PRLIMIT")) {
        // Lowers another process's limit on open files.
        const struct rlimit few {16, 16};
        add("prlimit", outcome(::prlimit(pid_t(std::atoi(pid)), RLIMIT_NOFILE, &few, nullptr)));
    }
    struct rlimit as {};
    ::getrlimit(RLIMIT_AS, &as);
    at += std::snprintf(line + at, sizeof(line) - size_t(at), "limit=%llu\n",
                        as.rlim_cur == RLIM_INFINITY ? 0ULL : static_cast<unsigned long long>(as.rlim_cur));
    ssize_t ignored = ::write(2, line, size_t(at));
    (void)ignored;
}

} // namespace

namespace std {

new_handler set_new_handler(new_handler handler) noexcept
{
    using Real = new_handler (*)(new_handler) noexcept;
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "_ZSt15set_new_handlerPFvvE"));
    peek();
    return real(handler);
}

} // namespace std

extern "C" int prctl(int option, ...)
{
    va_list args;
    va_start(args, option);
    unsigned long a[4];
    for (unsigned long& v : a)
        v = va_arg(args, unsigned long);
    va_end(args);
    if (option == PR_SET_NO_NEW_PRIVS && std::getenv("SWEEP_PEEK_UNCONFINED")) {
        errno = EINVAL;
        return -1;
    }
    using Real = int (*)(int, ...);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "prctl"));
    return real(option, a[0], a[1], a[2], a[3]);
}
