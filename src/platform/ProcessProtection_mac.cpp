/*
 * Gives the process-protection calls bodies that do nothing: sessions and guards come back
 * default-constructed, no processes or CPU shares are found, and the testing setters ignore their
 * argument.
 */
#include "platform/ProcessProtection.h"

namespace Platform {

LoginSessions readLoginSessions()
{
    return LoginSessions();
}

ProcessGuard processGuard(qint32, const LoginSessions&)
{
    return ProcessGuard();
}

void setProcRootForTesting(const std::optional<QString>&)
{
}

void setLoginSessionsFolderForTesting(const std::optional<QString>&)
{
}

void setDisplaySocketFolderForTesting(const std::optional<QString>&)
{
}

QList<ProcessIdentity> processesOfExecutable(const QString&)
{
    return {};
}

CpuReading readCpuTimes()
{
    // The reading is still stamped with the current time though it holds no ticks, so callers that
    // compare times get a real moment.
    return CpuReading{.at = std::chrono::steady_clock::now(), .ticks = {}};
}

QHash<qint32, double> recentCpuShares(const CpuReading&)
{
    return {};
}

} // namespace Platform
