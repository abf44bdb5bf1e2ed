#pragma once
// The world of a move test: the fixture home, a folder outside it (both
// under the real home folder, both removed at the end), and a fake
// launchctl and system folders so that no real ones are touched.

#include "platform/Platform.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace MoveTest {

struct World {
    FixtureHome home;
    QTemporaryDir outside{FixtureHome::realHome() + QStringLiteral("/.sweep-outside-XXXXXX")};
    QString H, O;

    World()
    {
        H = home.path();
        O = QDir(outside.path()).absolutePath();
        const QString tool = home.makeFileWithContent(QStringLiteral("bin/launchctl"), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        Platform::setToolPathForTesting(Platform::Tool::Launchctl, tool);
        Platform::setSystemRootForTesting(H + QStringLiteral("/sys"));
    }
    ~World()
    {
        Platform::setToolPathForTesting(Platform::Tool::Launchctl, std::nullopt);
        Platform::setSystemRootForTesting(std::nullopt);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A path of the engine's own folder, relative to home ("" when it lies
    // elsewhere).
    QString relative(const QString& path) const { return path.startsWith(H + QStringLiteral("/")) ? path.mid(H.size() + 1) : QString(); }
};

} // namespace MoveTest
