#pragma once
// What a helper child that draws an outside file holds itself to, once
// started and before it reads a byte of that file: no core file and no
// file grown, a processor-time backstop, an address space of a given
// amount beyond what it holds (never above the user's own limit), an end
// with its parent, no descriptor but the ones it was handed, and, where
// the system offers it, a confinement that lets it write nowhere, read
// only what drawing needs, run nothing, reach no network and signal no
// process of the user.
//
// Call in this order, from the child's only thread: endWithParent,
// closeDescriptorsFrom, limitResources, confine. Nothing here writes
// anything anywhere.

#include <string>
#include <vector>

#include <sys/resource.h>

namespace Platform::ChildLimits {

// The sanitizers reserve far more address space than any such limit
// leaves: under them the child sets none of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool limitsAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool limitsAddressSpace = false;
#else
inline constexpr bool limitsAddressSpace = true;
#endif
#else
inline constexpr bool limitsAddressSpace = true;
#endif

// The address-space limit of a child that holds `held` bytes and may take
// `beyond` more: held + beyond, or the user's own soft or hard limit where
// that is lower (RLIM_INFINITY where nothing bounds it).
rlim_t addressSpaceLimit(rlim_t held, rlim_t beyond, const struct rlimit& user);

// Asks for SIGKILL when the parent ends; false when the parent has already
// ended (the child is then an orphan and should end at once).
bool endWithParent();

// Closes every descriptor numbered `first` or above.
void closeDescriptorsFrom(int first);

struct Resources {
    int cpuSeconds = 0;        // processor time, 0 for no limit of our own
    rlim_t addressSpaceBeyond = 0; // beyond what is held now, 0 for none of our own
};

struct Applied {
    long long heldBytes = -1;              // the address space held when limited, -1 unknown
    rlim_t addressSpace = RLIM_INFINITY;   // the soft limit in force afterwards
};

// No core file, no file grown past 0 bytes, the processor time and the
// address space (as addressSpaceLimit says; soft and hard alike, so the
// child cannot raise it again). Returns the limit in force, read back.
Applied limitResources(const Resources& resources);

// The address space held now, in bytes; -1 when it cannot be read. Safe
// in a signal handler, and after confine (it reads through a descriptor
// limitResources opened).
long long heldBytes();

// Whether the address space held is within a quarter of the limit in
// force (as limitResources read it back): an end that comes then is the
// child running out of memory. False when either is unknown or no limit
// is in force. Safe in a signal handler.
bool nearAddressSpaceLimit();

struct Confinement {
    bool noNewPrivileges = false; // no program run can gain rights
    int landlockAbi = 0;          // the Landlock version the ruleset was made for, 0 for none
    bool syscallFilter = false;   // the metadata calls Landlock leaves open are refused
};

// The places a confined child may read (directories and files, each with
// everything beneath it): the system's programs and libraries, fonts and
// font configuration. Those that do not exist are passed over.
std::vector<std::string> systemReadable();

// Confines the calling process for good: no new privileges, no
// capability (a child of a program run as root holds none); a Landlock
// ruleset that refuses every write, truncation, removal, making and
// linking of a file or folder, every run of a program, TCP and device
// controls, and every read outside systemReadable() and `readable`; and a
// filter that refuses changing any file's mode, owner, times, extended
// attributes or flags and truncating by name. Descriptors already open
// stay as they are (the input the child was handed stays readable). Where
// the system lacks a part, the rest still applies; the answer says what.
Confinement confine(const std::vector<std::string>& readable = {});

} // namespace Platform::ChildLimits
