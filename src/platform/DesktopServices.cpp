#include "platform/DesktopServices.h"

#include <atomic>

namespace Platform {

namespace {

// Used until the application installs its own implementation.
class NoDesktopServices final : public DesktopServices {
public:
    void revealInFileManager(const QString&) override {}
    bool openUrl(const QUrl&) override { return false; }
    void copyText(const QString&) override {}
};

NoDesktopServices& fallback()
{
    static NoDesktopServices services;
    return services;
}

std::atomic<DesktopServices*> installed{nullptr};

} // namespace

DesktopServices& DesktopServices::instance()
{
    DesktopServices* services = installed.load(std::memory_order_acquire);
    return services ? *services : static_cast<DesktopServices&>(fallback());
}

void DesktopServices::setInstance(DesktopServices* services)
{
    installed.store(services, std::memory_order_release);
}

} // namespace Platform
