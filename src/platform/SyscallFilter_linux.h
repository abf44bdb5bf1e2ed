#pragma once
// The system calls a confined drawing child is refused besides what its
// Landlock ruleset refuses: those that change a file's metadata without
// opening it for writing (mode, owner, times, extended attributes, flags
// by control call), truncation by name or on opening, and signals to any
// process but itself. A call of another architecture ends the process.

namespace Platform::ChildLimits::SyscallFilter {

// Installs the filter on the calling thread and what it starts, for good.
// Needs no new privileges set first. False where the system has no
// seccomp filters or the architecture is not one known here.
bool install();

} // namespace Platform::ChildLimits::SyscallFilter
