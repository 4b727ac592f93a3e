#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvana {

// Starts an operating-system command detached, without a shell and without waiting for it.
class CommandStarter {
public:
    virtual ~CommandStarter() = default;
    // False when the command could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// The command that switches the computer off at once.
struct ShutdownCommand {
    QString program;
    QStringList arguments;
};
ShutdownCommand shutdownCommand();

} // namespace orvana
