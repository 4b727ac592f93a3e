/*
 * Carries a request to show from one process to another over a local socket. open() listens, and
 * takeConnection() checks each peer, answers "ok" and emits showWanted, driven by the event loop.
 * knock() is the calling side: it blocks, and is true only once that answer has come.
 */
#include "ui/platform/running_copy_door.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvana {

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");

// A knock from another user (root aside) is not taken, whatever the socket's mode.
bool peerIsThisUser(QLocalSocket* socket)
{
#ifdef Q_OS_LINUX
    // The kernel supplies these credentials, not the peer's message; if they can't be read, the
    // peer is refused.
    ucred cred {};
    socklen_t size = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == ::getuid() || cred.uid == 0;
#else
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

RunningCopyDoor::RunningCopyDoor(QString socketPath, QObject* parent) : QObject(parent), m_path(std::move(socketPath)) {}

RunningCopyDoor::~RunningCopyDoor()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString RunningCopyDoor::pathBeside(const QString& lockPath)
{
    // "x.lock" gives "x.door"; a path without that ending just gets ".door" added.
    QString path = lockPath;
    if (path.endsWith(QLatin1String(".lock")))
        path.chop(5);
    return path + QStringLiteral(".door");
}

bool RunningCopyDoor::open()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed run would make listen() fail.
    QLocalServer::removeServer(m_path);
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopyDoor::takeConnection);
    return m_server->listen(m_path);
}

bool RunningCopyDoor::isOpen() const
{
    return m_server && m_server->isListening();
}

void RunningCopyDoor::takeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Connected before the peer check, so that a refused socket is freed too.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        // A knock is a few bytes; a peer that says nothing useful is let go after a while.
        QTimer::singleShot(3000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The message may come in pieces: after "sh" nothing is read, and the bytes stay
            // buffered until all five are there.
            if (socket->bytesAvailable() < kShow.size())
                return;
            const bool show = socket->read(kShow.size()) == kShow;
            if (show) {
                socket->write("ok\n");
                socket->flush();
            }
            // The answer goes out before showWanted is emitted, so the knocker does not wait for
            // its handlers.
            socket->disconnectFromServer();
            if (show)
                emit showWanted();
        });
    }
}

bool RunningCopyDoor::knock(const QString& socketPath, int timeoutMs)
{
    // Each of the three waits has the full timeout: with 500 ms the call can take about 1.5 s.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

} // namespace orvana
