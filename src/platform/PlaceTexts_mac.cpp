#include "platform/PlaceTexts.h"

// The texts are written for this system: nothing is replaced.
namespace Platform::PlaceTexts {

const QList<Substitution>& table()
{
    static const QList<Substitution> none;
    return none;
}

std::optional<QString> cachesFolderPurpose()
{
    return std::nullopt;
}

std::optional<QStringList> foldersOf(AccessPlace)
{
    return std::nullopt;
}

} // namespace Platform::PlaceTexts
