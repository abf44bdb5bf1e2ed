#include "platform/SessionPlaces_linux.h"
#include "platform/PathBytes.h"

#include "platform/FileOps.h"
#include "platform/OwnedFd.h"
#include "platform/ProcStat_linux.h"
#include "platform/Processes.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform::SessionPlacesLinux {

namespace {

// Far more than any real chain of parents; a bound against a loop.
constexpr int maxAncestors = 256;
// /proc/net/unix holds one line of about 100 bytes per socket.
constexpr qsizetype maxNetUnixSize = 64 << 20;
// __SO_ACCEPTCON in the Flags column: the socket listens.
constexpr quint64 listeningFlag = 0x10000;
// TCP_LISTEN: the state sock_diag gives a listening Unix socket.
constexpr unsigned listenState = 10;

// The header line the kernel writes first.
constexpr const char* netUnixHeader = "Num       RefCount Protocol Flags    Type St Inode Path";

bool allHex(const QByteArray& text, qsizetype size)
{
    if (text.size() != size)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// One /proc/net/unix line as the kernel writes it: "%pK: %08X %08X %08X
// %04X %02X %5lu" and, when the socket has a name, a blank and the name
// (which may hold blanks itself). False for anything else.
bool parseUnixLine(const QByteArray& line, quint64& flags, quint64& inode, QByteArray& path)
{
    const qsizetype colon = line.indexOf(": ");
    if (colon <= 0 || !allHex(line.left(colon), colon))
        return false;
    qsizetype i = colon + 2;
    QList<QByteArray> columns;
    for (int n = 0; n < 6; ++n) {
        while (n == 5 && i < line.size() && line.at(i) == ' ')
            ++i;   // the inode is padded to five places
        const qsizetype start = i;
        while (i < line.size() && line.at(i) != ' ')
            ++i;
        columns.append(line.mid(start, i - start));
        if (n < 5) {
            if (i >= line.size())
                return false;
            ++i;
        }
    }
    if (!allHex(columns.at(0), 8) || !allHex(columns.at(1), 8) || !allHex(columns.at(2), 8)
        || !allHex(columns.at(3), 4) || !allHex(columns.at(4), 2) || columns.at(5).isEmpty())
        return false;
    for (char c : columns.at(5)) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    flags = columns.at(2).toULongLong(&ok, 16);
    inode = columns.at(5).toULongLong(&ok);
    if (!ok)
        return false;
    if (i == line.size()) {
        path.clear();
        return true;
    }
    // One blank, then the name.
    path = line.mid(i + 1);
    return line.at(i) == ' ' && !path.isEmpty();
}

// Netlink's alignment of headers and attributes.
constexpr size_t align4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// A socket's name as the paths name it: an abstract one (starting with a
// NUL; every byte of its length counts) with "@" in its place, a path up
// to its terminating NUL (the kernel keeps it in the length).
QByteArray shownName(QByteArray name)
{
    if (name.startsWith('\0')) {
        name[0] = '@';
        return name;
    }
    const qsizetype end = name.indexOf('\0');
    if (end >= 0)
        name.truncate(end);
    return name;
}

} // namespace

SessionPlaces read(const QByteArray& procRoot, const QByteArray& x11Folder)
{
    SessionPlaces places;
    places.ancestors = ancestry(procRoot, qint32(::getpid()));
    const QList<QByteArray> paths = displaySocketPaths(x11Folder);
    if (!paths.isEmpty())
        places.displaySockets = listeningSockets(procRoot, paths);
    AutostartReading autostart = readAutostart();
    places.autostart = std::move(autostart.starts);
    places.autostartEntries = std::move(autostart.entries);
    places.autostartUnits = std::move(autostart.units);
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

QSet<quint64> listeningSockets(const QByteArray& procRoot, const QList<QByteArray>& paths)
{
    if (std::optional<QSet<quint64>> found = listeningSocketsByNetlink(paths))
        return *found;
    return listeningSocketsInNetUnix(readProcFile(procRoot + "/net/unix", maxNetUnixSize), paths);
}

std::optional<QSet<quint64>> listeningSocketsByNetlink(const QList<QByteArray>& paths)
{
    const OwnedFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!fd.valid())
        return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = AF_UNIX;
    message.request.udiag_states = 1U << listenState;
    message.request.udiag_show = UDIAG_SHOW_NAME;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel)
        != ssize_t(sizeof message))
        return std::nullopt;
    QSet<quint64> inodes;
    // Far more answers than a system has listening sockets; a bound
    // against a kernel that never says it is done.
    alignas(nlmsghdr) char buffer[32768];
    for (int round = 0; round < 100000; ++round) {
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        // Each message: a header, a unix_diag_msg, then attributes; all
        // lengths checked against what was received, every part copied
        // out of the buffer before it is read.
        size_t at = 0;
        while (at + sizeof(nlmsghdr) <= size_t(n)) {
            nlmsghdr header {};
            std::memcpy(&header, buffer + at, sizeof header);
            if (header.nlmsg_len < sizeof header || at + header.nlmsg_len > size_t(n))
                return std::nullopt;
            if (header.nlmsg_type == NLMSG_DONE)
                return inodes;
            const size_t body = at + align4(sizeof header);
            const size_t end = at + header.nlmsg_len;
            if (header.nlmsg_type == NLMSG_ERROR || body + sizeof(unix_diag_msg) > end)
                return std::nullopt;
            unix_diag_msg socket {};
            std::memcpy(&socket, buffer + body, sizeof socket);
            size_t attribute = body + align4(sizeof socket);
            while (socket.udiag_state == listenState && attribute + sizeof(rtattr) <= end) {
                rtattr a {};
                std::memcpy(&a, buffer + attribute, sizeof a);
                if (a.rta_len < sizeof a || attribute + a.rta_len > end)
                    break;
                if (a.rta_type == UNIX_DIAG_NAME) {
                    const size_t data = attribute + align4(sizeof a);
                    const QByteArray name(buffer + data, qsizetype(attribute + a.rta_len - data));
                    if (socket.udiag_ino > 0 && paths.contains(shownName(name)))
                        inodes.insert(socket.udiag_ino);
                }
                attribute += align4(a.rta_len);
            }
            at += align4(header.nlmsg_len);
        }
    }
    return std::nullopt;
}

QSet<quint64> listeningSocketsInNetUnix(const QByteArray& netUnix, const QList<QByteArray>& paths)
{
    QList<QByteArray> lines = netUnix.split('\n');
    // The text ends with a newline, which leaves one empty piece behind.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first().trimmed() != netUnixHeader)
        return {};
    QSet<quint64> inodes, seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Num RefCount Protocol Flags Type St Inode Path
        quint64 flags = 0, inode = 0;
        QByteArray path;
        if (!parseUnixLine(lines.at(i), flags, inode, path))
            return {};
        // Inode 0 is every connection not yet accepted: no socket of its
        // own, and never one that listens.
        if (inode > 0 && seen.contains(inode))
            return {};
        seen.insert(inode);
        if ((flags & listeningFlag) && inode > 0 && paths.contains(path))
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
