/*
 * Both the protected places and the home user folders come straight from the mac lists.
 */
#include "platform/ProtectedPlaces.h"

namespace Platform::native {

ProtectedPlaces protectedPlaces()
{
    return macProtectedPlaces();
}

QList<UserFolder> homeUserFolders()
{
    return macHomeUserFolders();
}

} // namespace Platform::native
