#include "platform/ProcessProtection.h"

// The one comparison of a process with the tables of session programs
// (the tables themselves are the system's own, in
// SessionPrograms_<system>.cpp).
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

bool isSessionProgram(const QStringList& names, const QStringList& arguments)
{
    for (const QString& name : names) {
        if (isSessionProcessName(name))
            return true;
    }
    for (const SessionProgramArgument& program : sessionProgramArguments()) {
        if (names.contains(program.name) && arguments.contains(program.argument))
            return true;
    }
    return false;
}

} // namespace Platform
