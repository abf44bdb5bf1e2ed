#include "screens/kit/EnginePorts.h"

#include "app/components/PreviewController.h"
#include "engines/DiskUsageService.h"
#include "safety/FileUtils.h"
#include "safety/TCCService.h"

namespace Sweep {

std::function<DiskInfo()> DesktopPorts::defaultReadDisk()
{
    return [] { return DiskUsageService::current(); };
}

std::function<void(const QString&)> DesktopPorts::defaultReveal()
{
    return [](const QString& path) { FileUtils::openInFinder(path); };
}

std::function<void(const QString&)> DesktopPorts::defaultCopy()
{
    return [](const QString& path) { FileUtils::copyPath(path); };
}

std::function<void()> DesktopPorts::defaultOpenSettings()
{
    return [] { TCCService::openSettings(); };
}

std::function<void(const std::optional<QUrl>&)> DesktopPorts::defaultPreview()
{
    return [](const std::optional<QUrl>& url) { QuickLookPanelController::shared().update(url); };
}

} // namespace Sweep
