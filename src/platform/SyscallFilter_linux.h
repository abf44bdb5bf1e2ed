#pragma once
// The system calls a confined drawing child is refused, whether or not
// the kernel has Landlock: opening a file to write, make or truncate it;
// whatever changes a file or folder without opening it (making, removing,
// renaming, linking, truncating by name, mode, owner, times, extended
// attributes, flags by control call); running a program, or starting a
// process (threads only); giving up its end with its parent; opening a
// socket; signals to any process but itself (also on a descriptor's
// events); setting another process's resource limits; tracing or reading
// another process, or the user's keys; io_uring, which would carry out the calls
// refused here without the filter seeing them; and mounting. A call of
// another architecture ends the process.

namespace Platform::ChildLimits::SyscallFilter {

// Installs the filter on the calling thread and what it starts, for good.
// Needs no new privileges set first. False where the system has no
// seccomp filters or the architecture is not one known here.
bool install();

} // namespace Platform::ChildLimits::SyscallFilter
