#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace orvana {

// How a second start reaches the copy that is already running: the running copy listens on a
// local socket of this user's, beside its lock, and a copy that is refused knocks on it. On a
// desktop with no notification area, a window that has folded away has no other way back.
//
// Only this user may connect (the socket is the user's alone, and on Linux the peer's user id is
// checked as well), and the only word understood is "show".
class RunningCopyDoor : public QObject {
    Q_OBJECT
public:
    explicit RunningCopyDoor(QString socketPath, QObject* parent = nullptr);
    ~RunningCopyDoor() override;

    // Starts listening. Call it only while holding the single-instance lock: a socket file left
    // behind by a copy that died is removed first. False when the socket cannot be made (the
    // program runs on without it).
    bool open();
    bool isOpen() const;

    // Asks the running copy behind `socketPath` to bring its window into sight. True when it
    // took the request; waits at most `timeoutMs`.
    static bool knock(const QString& socketPath, int timeoutMs = 2000);

    // The socket's path for a lock file's path: the same name, another ending.
    static QString pathBeside(const QString& lockPath);

signals:
    // A second start asks for the window.
    void showWanted();

private:
    void takeConnection();

    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace orvana
