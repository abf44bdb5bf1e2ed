#include "platform/PlaceTexts.h"

// The texts are written for this system: nothing is replaced.
namespace Platform::PlaceTexts {

const QList<Substitution>& table()
{
    static const QList<Substitution> none;
    return none;
}

} // namespace Platform::PlaceTexts
