#include "platform/SessionPlaces_linux.h"
#include "platform/PathBytes.h"

#include "platform/FileOps.h"
#include "platform/ProcStat_linux.h"
#include "platform/Processes.h"

#include <QFile>

#include <unistd.h>

namespace Platform::SessionPlacesLinux {

namespace {

// Far more than any real chain of parents; a bound against a loop.
constexpr int maxAncestors = 256;
// /proc/net/unix holds one line of about 100 bytes per socket.
constexpr qsizetype maxNetUnixSize = 64 << 20;
// __SO_ACCEPTCON in the Flags column: the socket listens.
constexpr quint64 listeningFlag = 0x10000;

// The fields of a /proc/net/unix line: the first seven columns, then the
// path (the rest of the line after one blank; it may hold blanks itself).
bool splitUnixLine(const QByteArray& line, QList<QByteArray>& columns, QByteArray& path)
{
    columns.clear();
    qsizetype i = 0;
    while (columns.size() < 7) {
        while (i < line.size() && line.at(i) == ' ')
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line.at(i) != ' ')
            ++i;
        if (i == start)
            return false;
        columns.append(line.mid(start, i - start));
    }
    path = i < line.size() ? line.mid(i + 1) : QByteArray();
    return !path.isEmpty();
}

} // namespace

SessionPlaces read(const QByteArray& procRoot, const QByteArray& x11Folder)
{
    SessionPlaces places;
    places.ancestors = ancestry(procRoot, qint32(::getpid()));
    const QList<QByteArray> paths = displaySocketPaths(x11Folder);
    if (!paths.isEmpty())
        places.displaySockets = listeningSockets(readProcFile(procRoot + "/net/unix", maxNetUnixSize), paths);
    places.autostartPrograms = autostartPrograms();
    places.graphicalUnits = graphicalSessionUnits();
    return places;
}

QList<ProcessStart> ancestry(const QByteArray& procRoot, qint32 from)
{
    QList<ProcessStart> chain;
    qint32 pid = from;
    while (pid > 0 && chain.size() < maxAncestors) {
        const QList<QByteArray> fields = readStatFields(procRoot, pid);
        // fields[1] is the parent (field 4 of stat), fields[19] the start
        // time (field 22).
        bool okStart = false, okParent = false;
        const quint64 start = fields.value(19).toULongLong(&okStart);
        const qint32 parent = fields.value(1).toInt(&okParent);
        if (!okStart || !okParent)
            break;
        chain.append(ProcessStart{pid, start});
        bool seen = false;
        for (const ProcessStart& p : std::as_const(chain))
            seen = seen || p.pid == parent;
        if (seen)
            break;
        pid = parent;
    }
    return chain;
}

QList<QByteArray> displaySocketPaths(const QByteArray& x11Folder)
{
    QList<QByteArray> paths;
    // DISPLAY is [host]:number[.screen]; only a display of this machine
    // (no host, or "unix") has a Unix socket.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    if (colon >= 0) {
        const QByteArray host = display.left(colon);
        QByteArray number = display.mid(colon + 1);
        const qsizetype dot = number.indexOf('.');
        if (dot >= 0)
            number.truncate(dot);
        bool digits = !number.isEmpty() && number.size() <= 9;
        for (char c : std::as_const(number))
            digits = digits && c >= '0' && c <= '9';
        if (digits && (host.isEmpty() || host == "unix")) {
            paths.append(x11Folder + "/X" + number);
            paths.append("@/tmp/.X11-unix/X" + number);
        }
    }
    // WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, or is a path.
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (wayland.startsWith('/')) {
        paths.append(wayland);
    } else if (!wayland.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.startsWith('/'))
            paths.append(runtime + '/' + wayland);
    }
    return paths;
}

QSet<quint64> listeningSockets(const QByteArray& netUnix, const QList<QByteArray>& paths)
{
    QSet<quint64> inodes;
    QList<QByteArray> columns;
    QByteArray path;
    for (const QByteArray& line : netUnix.split('\n')) {
        // Num RefCount Protocol Flags Type St Inode Path
        if (!splitUnixLine(line, columns, path) || !paths.contains(path))
            continue;
        bool okFlags = false, okInode = false;
        const quint64 flags = columns.at(3).toULongLong(&okFlags, 16);
        const quint64 inode = columns.at(6).toULongLong(&okInode);
        if (okFlags && okInode && (flags & listeningFlag) && inode > 0)
            inodes.insert(inode);
    }
    return inodes;
}

bool holdsSocket(const QByteArray& procRoot, qint32 pid, const QSet<quint64>& sockets)
{
    if (sockets.isEmpty() || pid <= 0)
        return false;
    const QByteArray folder = procRoot + '/' + QByteArray::number(pid) + "/fd";
    const std::optional<QStringList> fds = listFolderNames(Platform::pathFromBytes(folder));
    if (!fds)
        return false;
    for (const QString& fd : *fds) {
        char buffer[64];
        const QByteArray link = folder + '/' + Platform::pathBytes(fd);
        const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer)
            continue;
        const QByteArray target(buffer, qsizetype(n));
        if (!target.startsWith("socket:[") || !target.endsWith(']'))
            continue;
        bool ok = false;
        const quint64 inode = target.mid(8, target.size() - 9).toULongLong(&ok);
        if (ok && sockets.contains(inode))
            return true;
    }
    return false;
}

} // namespace Platform::SessionPlacesLinux
