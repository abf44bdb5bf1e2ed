#include "platform/ProcessProtection.h"

// The process monitor keeps the system's own names itself: nothing more.
namespace Platform {

const QStringList& sessionProcessNames()
{
    static const QStringList names;
    return names;
}

const QList<SessionProgramArgument>& sessionProgramArguments()
{
    static const QList<SessionProgramArgument> programs;
    return programs;
}

} // namespace Platform
