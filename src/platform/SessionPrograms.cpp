#include "platform/ProcessProtection.h"

// The one comparison of a process name with the table of session programs
// (the table itself is the system's own, in SessionPrograms_<system>.cpp).
namespace Platform {

bool isSessionProcessName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QString& entry : sessionProcessNames()) {
        if (entry.endsWith(QLatin1Char('*'))) {
            if (name.startsWith(entry.chopped(1)))
                return true;
        } else if (name == entry) {
            return true;
        }
    }
    return false;
}

} // namespace Platform
