#include "LoopbackServer.h"

#include <QTcpSocket>

LoopbackServer::LoopbackServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            if (!m_greeting.isEmpty()) {
                socket->write(m_greeting);
                socket->disconnectFromHost();
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (m_greeting.isEmpty())
                    answer(socket);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    m_server.close();
    // The sockets are the server's children: end them while the tables
    // their destroyed() handlers touch still exist.
    qDeleteAll(m_server.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly));
}

QString LoopbackServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LoopbackServer::serve(const QString& path, const Reply& reply)
{
    m_replies.insert(path, reply);
}

void LoopbackServer::redirect(const QString& path, const QString& location, int status)
{
    serve(path, Reply{.status = status, .body = {}, .headers = {{"Location", location.toUtf8()}}, .stallHalfway = false});
}

int LoopbackServer::totalHits() const
{
    int total = 0;
    for (int n : m_hits)
        total += n;
    return total;
}

void LoopbackServer::answer(QTcpSocket* socket)
{
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
    ++m_hits[path];

    Reply reply = m_replies.value(path, Reply{.status = 404, .body = "not found", .headers = {}, .stallHalfway = false});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (reply.stallHalfway) {
        socket->write(reply.body.left(reply.body.size() / 2));
        return;
    }
    socket->write(reply.body);
    socket->disconnectFromHost();
}
