#include "platform/ProtectedPlaces.h"

namespace Platform::native {

ProtectedPlaces protectedPlaces()
{
    return macProtectedPlaces();
}

} // namespace Platform::native
