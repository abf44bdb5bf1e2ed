#include "platform/ProtectedPlaces.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<bool> macForTesting{false};

} // namespace

ProtectedPlaces macProtectedPlaces()
{
    return ProtectedPlaces{
        .prefixes = {QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/Applications"),
                     QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/usr"),
                     QStringLiteral("/private"), QStringLiteral("/dev"), QStringLiteral("/Volumes"),
                     QStringLiteral("/cores"), QStringLiteral("/opt"), QStringLiteral("/etc"),
                     QStringLiteral("/var"), QStringLiteral("/tmp")},
        .homeSubpaths = {QStringLiteral("Library"), QStringLiteral(".Trash"), QStringLiteral(".ssh"),
                         QStringLiteral(".aws"), QStringLiteral(".kube"), QStringLiteral(".git"),
                         QStringLiteral(".svn")},
        .folders = {},
    };
}

ProtectedPlaces protectedPlaces()
{
    if (macForTesting.load())
        return macProtectedPlaces();
    return native::protectedPlaces();
}

void setMacProtectedPlacesForTesting(bool on)
{
    macForTesting.store(on);
}

} // namespace Platform
