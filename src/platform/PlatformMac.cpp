// Platform facts on macOS.

#include "platform/Platform.h"
#include "platform/PathBytes.h"

#include "platform/PlatformSystem.h"

#include <QFile>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mach-o/dyld.h>
#include <vector>

namespace Platform {

QString readRunningExecutable()
{
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> raw(size_t(size) + 1, '\0');
    if (_NSGetExecutablePath(raw.data(), &size) == 0) {
        char resolved[PATH_MAX + 1];
        if (::realpath(raw.data(), resolved))
            return Platform::pathFromBytes(resolved);
        return Platform::pathFromBytes(raw.data());
    }
    return QString();
}

QString bundleOfExecutable(const QString& executable)
{
    // .../Name.app/Contents/MacOS/Name -> .../Name.app
    const QString marker = QStringLiteral(".app/Contents/MacOS/");
    const int at = executable.lastIndexOf(marker);
    if (at > 0)
        return executable.left(at + 4);
    return executable;
}

QString lsofPath()
{
    return QStringLiteral("/usr/sbin/lsof");
}

QString downloadsPath()
{
    return homePath() + QStringLiteral("/Downloads");
}

QString systemName()
{
    return QStringLiteral("macOS");
}

} // namespace Platform
