#pragma once
// Helpers of the session-program tests: stand-ins for a desktop's programs
// (a copy of /bin/sleep, or of /bin/sh, under the program's name, with an
// application entry so the running-applications engine lists it), started
// by their full path or by their bare name; environment variables set for
// one test; and Unix sockets that listen as a display server's do.

#include "app_test_support.h"
#include "support/FixtureHome.h"
#include "support/ScopedEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace SessionStandIns {

// A copy of `original` at ~/<folder>/<name> (~/bin by default),
// executable, named as the program of an application entry. Returns its
// path.
inline QString make(const FixtureHome& home, const QString& name,
                    const QString& original = QStringLiteral("/bin/sleep"),
                    const QString& folder = QStringLiteral("bin"))
{
    const QString program = home.filePath(folder + QLatin1Char('/') + name);
    QDir().mkpath(QFileInfo(program).path());
    QFile::remove(program);
    if (!QFile::copy(original, program)
        || !QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    QString id = folder == QLatin1String("bin") ? name : folder + QLatin1Char('.') + name;
    id.replace(QLatin1Char('-'), QLatin1Char('_'));
    AppTest::writeFile(home.filePath(QStringLiteral(".local/share/applications/org.example.%1.desktop").arg(id)),
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\"\n")
                           .arg(name, program)
                           .toUtf8());
    return program;
}

// Starts the program by its full path, or by its bare name through PATH
// (env runs it with the name as its first argument, as a session file or
// a shell would), and waits until the process runs it.
inline bool start(AppTest::Child& child, const QString& program, const QStringList& args, bool fullPath)
{
    bool started = false;
    if (fullPath) {
        started = child.start(program, args);
    } else {
        const qsizetype slash = program.lastIndexOf(QLatin1Char('/'));
        QStringList envArgs{QStringLiteral("PATH=") + program.left(slash), program.mid(slash + 1)};
        started = child.start(QStringLiteral("/usr/bin/env"), envArgs + args);
    }
    return started && AppTest::waitExe(child.pid(), program);
}

using ::ScopedEnv;

// A Unix stream socket bound to the path (an abstract name: bound without
// a file, shown with "@" in /proc/net/unix) and listening unless told not
// to. It is made without close-on-exec: a child started while it is open
// holds it too. -1 when it cannot be made (bind: errno tells why).
inline int unixSocket(const QByteArray& path, bool abstract, bool listening = true)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const qsizetype room = qsizetype(sizeof address.sun_path) - 1;
    if (path.isEmpty() || path.size() > room)
        return -1;
    socklen_t length = 0;
    if (abstract) {
        std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
        length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
    } else {
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0
        || (listening && ::listen(fd, 4) != 0)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// An X11 display number whose abstract socket nobody holds, with that
// socket bound by this test (listening or not); nullopt when none is free.
struct FreeDisplay {
    int number = 0;
    int fd = -1;
};
inline std::optional<FreeDisplay> bindFreeDisplay(bool listening)
{
    for (int n = 4100 + int(::getpid() % 500); n < 6000; ++n) {
        const int fd = unixSocket("/tmp/.X11-unix/X" + QByteArray::number(n), true, listening);
        if (fd >= 0)
            return FreeDisplay{n, fd};
        if (errno != EADDRINUSE)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace SessionStandIns
