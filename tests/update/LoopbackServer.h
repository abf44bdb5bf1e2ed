#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update tests: each path
// answers a chosen status, headers and body; a reply can stall halfway
// through its body. Unknown paths answer 404. Counts the requests per path.
// It can also greet every connection with bytes of its own (not HTTP).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Sends the headers and the first half of the body, then nothing.
        bool stallHalfway = false;
    };

    LoopbackServer();
    ~LoopbackServer() override;

    // "http://127.0.0.1:PORT" + path
    QString url(const QString& path) const;
    void serve(const QString& path, const Reply& reply);
    void redirect(const QString& path, const QString& location, int status = 302);
    // From now on every connection is sent `bytes` at once, whatever it
    // asks (no request is read), and closed.
    void greetWith(const QByteArray& bytes) { m_greeting = bytes; }
    int hits(const QString& path) const { return m_hits.value(path); }
    int totalHits() const;

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    QHash<QString, int> m_hits;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QByteArray m_greeting;
};
