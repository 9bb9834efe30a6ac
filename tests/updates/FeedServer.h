/*
 * Serves canned HTTP replies on the loopback interface, so update tests can run real network
 * fetches without leaving the machine. The constructor starts listening on a free port, and url()
 * builds addresses from that port. Tests register a reply for each path with setReply() before the
 * code under test connects. Each connection is read until its headers end, and its request line is
 * logged in requests(). The path then picks a Reply, which is answered at once, dropped (stall),
 * or parked in the held list until release().
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP server on 127.0.0.1 inside the test process. Each path answers
// with a canned reply; a path may also stall (never answer) or be held until
// release() answers it.
class FeedServer : public QObject {
public:
    // One path's answer; a path without one gets status 404 and the body "not found".
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray location; // sent as Location for a redirect
        bool stall = false;  // read the request, never answer
        bool hold = false;   // answer only when release() is called
    };

    FeedServer()
    {
        // Drains every pending connection on each signal, because several can queue before the
        // slot runs.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // With no port given, listen() picks any free port, and url() reads it back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost);
    }

    void setReply(const QString& path, Reply reply) { m_replies.insert(path, reply); }
    QUrl url(const QString& path = QStringLiteral("/feed.json")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requestCount() const { return m_requests.size(); }
    const QList<QByteArray>& requests() const { return m_requests; }
    int heldCount() const { return int(m_held.size()); }

    // Answers every held request.
    void release()
    {
        // The list is copied and emptied before any answer goes out, so heldCount() is already
        // zero by then. A QPointer that went null means its socket was destroyed meanwhile, and
        // that socket is skipped.
        const auto held = m_held;
        m_held.clear();
        for (const auto& [socket, reply] : held) {
            if (socket)
                answer(socket, reply);
        }
    }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort()
    {
        // Binds a free port and closes it again, so a later connection to that port is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            // Bytes pile up per socket until the blank line that ends the headers arrives; any
            // request body is ignored.
            if (!buffer.contains("\r\n\r\n"))
                return;
            const QByteArray head = buffer.left(buffer.indexOf("\r\n"));
            m_buffers.remove(socket);
            m_requests.append(head);
            // For "GET /feed.json HTTP/1.1" the second token, "/feed.json", is the lookup key. The
            // match is exact, so a query string makes a different key.
            const QList<QByteArray> parts = head.split(' ');
            const QString path = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
            const Reply reply = m_replies.value(path, Reply{404, "not found", {}, false, false});
            if (reply.stall)
                return;
            if (reply.hold) {
                // The stored copy keeps only status, body and location, so release() answers it
                // like a plain reply.
                m_held.append({QPointer<QTcpSocket>(socket), Reply{reply.status, reply.body, reply.location}});
                return;
            }
            answer(socket, reply);
        });
    }

    static void answer(QTcpSocket* socket, const Reply& reply)
    {
        // Every reply claims a JSON content type whatever its status, and closes the connection
        // after one answer.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n";
        out += "Content-Type: application/json\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, Reply> m_replies;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    QList<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
};

// A feed of one release.
inline QByteArray feedOf(const QByteArray& version, const QByteArray& display,
                         const QByteArray& notes = "https://morvane.app/releases/notes")
{
    // The arguments are pasted in without escaping, so they must not contain quotes or
    // backslashes.
    return "{\"items\":[{\"version\":\"" + version + "\",\"displayVersion\":\"" + display
           + "\",\"downloadPage\":\"https://morvane.app/download\",\"releaseNotes\":\"" + notes + "\"}]}";
}
