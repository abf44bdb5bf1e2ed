#include "platform/RunningApplications.h"

#include <QAtomicPointer>

// The provider of each system lives in its own source file (picked by the
// build): RunningApplicationsLinux.cpp, RunningApplicationsMac.cpp.

namespace Platform {

namespace {

QAtomicPointer<RunningApplications> installedProvider;

} // namespace

RunningApplications& RunningApplications::instance()
{
    RunningApplications* p = installedProvider.loadAcquire();
    return p ? *p : systemRunningApplications();
}

QList<RunningApplication> RunningApplications::listWith(const LoginSessions&)
{
    return list();
}

QList<std::optional<RunningApplication>> RunningApplications::findEach(const QList<qint32>& pids,
                                                                       const LoginSessions& sessions)
{
    QList<std::optional<RunningApplication>> found;
    found.reserve(pids.size());
    for (qint32 pid : pids)
        found.append(find(pid, sessions));
    return found;
}

void RunningApplications::setInstance(RunningApplications* provider)
{
    installedProvider.storeRelease(provider);
}

} // namespace Platform
