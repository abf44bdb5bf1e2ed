#pragma once
// An HTTP server on 127.0.0.1 in a child process of its own, for bodies
// sent as fast as the network takes them (or at a set pace) without the
// test's event loop in the way: each connection gets the same reply, a
// body of `bodyBytes` bytes (a fixed pattern, see block()), announced in
// Content-Length or not (then the body ends when the connection closes).
// The child is ended when the server object goes. sentBytes() tells what
// the last connection was sent, once it ended. A body may be held after
// its first `holdAt` bytes until the test calls release(), so a test that
// needs a transfer under way waits for that state, not for a pace.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

class StreamingServer {
public:
    struct Options {
        qint64 bodyBytes = 0;
        bool announceLength = true;
        qint64 announcedBytes = -1; // -1: bodyBytes
        int pieceBytes = 1 << 20;   // written at a time
        int pauseMs = 0;            // between pieces
    };

    // The bytes of the body repeat this block.
    static QByteArray block()
    {
        QByteArray b(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < b.size(); ++i)
            b[i] = char((i * 131 + i / 7) & 0xff);
        return b;
    }

    // The SHA-256 (lower-case hex) of the first `bytes` bytes of a body.
    static QString digestOf(qint64 bytes)
    {
        const QByteArray b = block();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (qint64 done = 0; done < bytes; done += b.size())
            hash.addData(QByteArrayView(b).first(qsizetype(std::min<qint64>(b.size(), bytes - done))));
        return QString::fromLatin1(hash.result().toHex());
    }

    explicit StreamingServer(const Options& options, qint64 holdAt = -1)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        int hold[2];
        if (::pipe2(hold, O_CLOEXEC) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        // Everything the child needs is made before the fork: after it, the
        // child makes only system calls.
        const QByteArray body = block();
        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
        if (options.announceLength)
            head += "Content-Length: "
                + QByteArray::number(options.announcedBytes >= 0 ? options.announcedBytes : options.bodyBytes) + "\r\n";
        head += "\r\n";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            ::close(hold[1]);
            serve(m_listen, options, head, body, fds[1], holdAt, hold[0]);
            ::_exit(0);
        }
        ::close(fds[1]);
        ::close(hold[0]);
        m_release = hold[1];
        m_report = fds[0];
        ::fcntl(m_report, F_SETFL, O_NONBLOCK);
    }

    ~StreamingServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_listen >= 0)
            ::close(m_listen);
        if (m_report >= 0)
            ::close(m_report);
        if (m_release >= 0)
            ::close(m_release);
    }

    // Lets a held body go on.
    void release()
    {
        if (m_release >= 0) {
            ::close(m_release);
            m_release = -1;
        }
    }

    bool isValid() const { return m_pid > 0 && m_port != 0; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    // The body bytes the last finished connection was sent; -1 before one ended.
    qint64 sentBytes()
    {
        qint64 v = 0;
        while (::read(m_report, &v, sizeof v) == ssize_t(sizeof v))
            m_sent = v;
        return m_sent;
    }

private:
    static void serve(int listenFd, const Options& o, const QByteArray& head, const QByteArray& body, int report,
                      qint64 holdAt, int released)
    {
        ::signal(SIGPIPE, SIG_IGN);
        for (;;) {
            const int c = ::accept(listenFd, nullptr, nullptr);
            if (c < 0)
                continue;
            // The request: read up to the blank line.
            char req[8192];
            size_t have = 0;
            while (have < sizeof req) {
                const ssize_t n = ::read(c, req + have, sizeof req - have);
                if (n <= 0)
                    break;
                have += size_t(n);
                if (::memmem(req, have, "\r\n\r\n", 4))
                    break;
            }
            qint64 sent = 0;
            if (::write(c, head.constData(), size_t(head.size())) == ssize_t(head.size())) {
                while (sent < o.bodyBytes) {
                    if (holdAt >= 0 && sent >= holdAt) {
                        // Until the test releases the body (it closes its end).
                        char c0 = 0;
                        while (::read(released, &c0, 1) < 0 && errno == EINTR) {
                        }
                        holdAt = -1;
                    }
                    // The body is the block over and over.
                    const qint64 at = sent % body.size();
                    const qint64 want = std::min<qint64>({qint64(o.pieceBytes), o.bodyBytes - sent, body.size() - at});
                    const ssize_t n = ::write(c, body.constData() + at, size_t(want));
                    if (n <= 0)
                        break;
                    sent += n;
                    if (o.pauseMs > 0)
                        ::usleep(useconds_t(o.pauseMs) * 1000);
                }
            }
            ::close(c);
            (void)!::write(report, &sent, sizeof sent);
        }
    }

    int m_listen = -1;
    int m_report = -1;
    int m_release = -1;
    pid_t m_pid = -1;
    quint16 m_port = 0;
    qint64 m_sent = -1;
};
