// A drawing child's limits on macOS: the resource limits alone (the
// address space as the user limited it). The
// system offers no confinement a process may put on itself here, nor an
// end with its parent; the parent's kill at its deadline and on quitting
// stands for both.

#include "platform/ChildLimits.h"

#include <unistd.h>

namespace Platform::ChildLimits {

namespace detail {

void keepHeldSourceOpen() {}

} // namespace detail

// The address space a process reserves here (the shared system region
// included) says nothing a limit could be set by: only the user's own
// limit holds.
long long heldBytes()
{
    return -1;
}

bool endWithParent()
{
    return ::getppid() != 1;
}

void closeDescriptorsFrom(int first)
{
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (long fd = first; fd < (most > 0 && most < 65536 ? most : 65536); ++fd)
        ::close(int(fd));
}

std::vector<std::string> systemReadable()
{
    return {};
}

Confinement confine(const std::vector<std::string>&)
{
    return Confinement{};
}

} // namespace Platform::ChildLimits
