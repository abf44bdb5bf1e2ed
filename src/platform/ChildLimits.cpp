// The resource limits of a drawing child, alike on every system.

#include "platform/ChildLimits.h"

#include <atomic>

namespace Platform::ChildLimits {

namespace detail {
// Opens, once, what heldBytes reads (defined per system).
void keepHeldSourceOpen();
} // namespace detail

namespace {

// The soft address-space limit in force, in bytes; 0 for none or unknown.
std::atomic<long long> g_limitBytes{0};
static_assert(std::atomic<long long>::is_always_lock_free, "read in a signal handler");

rlim_t lower(rlim_t a, rlim_t b)
{
    if (a == RLIM_INFINITY)
        return b;
    if (b == RLIM_INFINITY)
        return a;
    return a < b ? a : b;
}

} // namespace

rlim_t addressSpaceLimit(rlim_t held, rlim_t beyond, const struct rlimit& user)
{
    rlim_t own = RLIM_INFINITY;
    if (beyond != 0 && held != RLIM_INFINITY && held <= RLIM_INFINITY - 1 - beyond)
        own = held + beyond;
    return lower(own, lower(user.rlim_cur, user.rlim_max));
}

Applied limitResources(const Resources& resources)
{
    struct rlimit none {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_FSIZE, &none);
    if (resources.cpuSeconds > 0) {
        const rlim_t seconds = rlim_t(resources.cpuSeconds);
        struct rlimit cpu {};
        ::getrlimit(RLIMIT_CPU, &cpu);
        // Never above the user's own limit.
        cpu.rlim_cur = lower(seconds, lower(cpu.rlim_cur, cpu.rlim_max));
        cpu.rlim_max = lower(seconds + 1, cpu.rlim_max);
        ::setrlimit(RLIMIT_CPU, &cpu);
    }

    detail::keepHeldSourceOpen();
    Applied out;
    out.heldBytes = heldBytes();
    struct rlimit user {RLIM_INFINITY, RLIM_INFINITY};
    ::getrlimit(RLIMIT_AS, &user);
    if (limitsAddressSpace && resources.addressSpaceBeyond != 0) {
        // Without knowing what is held, only the user's own limit holds.
        const rlim_t held = out.heldBytes < 0 ? RLIM_INFINITY : rlim_t(out.heldBytes);
        const rlim_t cap = addressSpaceLimit(held, resources.addressSpaceBeyond, user);
        if (cap != RLIM_INFINITY) {
            struct rlimit as {cap, cap};
            ::setrlimit(RLIMIT_AS, &as);
        }
    }
    // What is in force is what tells an end for running out of memory,
    // whether it is ours or the user's.
    struct rlimit now {RLIM_INFINITY, RLIM_INFINITY};
    if (::getrlimit(RLIMIT_AS, &now) == 0)
        out.addressSpace = now.rlim_cur;
    g_limitBytes = out.addressSpace == RLIM_INFINITY || out.addressSpace > rlim_t(~0ULL >> 1)
        ? 0
        : static_cast<long long>(out.addressSpace);
    return out;
}

bool nearAddressSpaceLimit()
{
    const long long limit = g_limitBytes;
    if (limit <= 0)
        return false;
    const long long held = heldBytes();
    // In KiB, so that neither side overflows.
    return held >= 0 && (held / 1024) * 4 >= (limit / 1024) * 3;
}

} // namespace Platform::ChildLimits
