// Running applications where the system offers no list this provider
// knows of: nothing runs; a quit request is a SIGTERM to the listed process.

#include "platform/RunningApplications.h"

#include "platform/Processes.h"

#include <csignal>

namespace Platform {

namespace {

// Where the system offers no list this provider knows of, nothing runs.
class NoRunningApplications : public RunningApplications {
public:
    QList<RunningApplication> list() override { return {}; }
    std::optional<RunningApplication> find(qint32, const LoginSessions&) override { return std::nullopt; }
    bool requestQuit(const RunningApplication& app) override
    {
        return signalProcess(app.identity, SIGTERM) == SignalOutcome::Delivered;
    }
};

} // namespace

RunningApplications& systemRunningApplications()
{
    static NoRunningApplications provider;
    return provider;
}

} // namespace Platform
