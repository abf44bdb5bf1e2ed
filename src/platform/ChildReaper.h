#pragma once
// Children that were killed but have not ended yet are collected here, in
// the background. A process killed while it waits in a file system read
// (an NFS or sshfs server that does not answer, a FUSE daemon that stalls)
// stays in the kernel until the read returns, which may be never; nobody
// waits for it: one thread of its own collects it whenever it ends, and
// that thread never holds up the program's end.

#include <sys/types.h>

namespace Platform {

// Takes over the child `pid` of this process (not yet collected), held by
// its pidfd `pidFd` (closed here once it is collected; -1 where the system
// gives none: the pid is then looked at now and then, which is safe, as an
// uncollected child's pid cannot be given to another process). Returns at
// once.
void reapInBackground(int pidFd, pid_t pid);

// Children handed over and not collected yet (tests).
int childrenAwaitingReap();

} // namespace Platform
