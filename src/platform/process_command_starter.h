#pragma once

#include "core/ports/command_starter.h"

class QProcess;

namespace orvana {

// Starts the command as a child process of the calling thread, watched through that thread's
// event loop: no call here ever waits for it.
class ProcessCommandStarter final : public CommandStarter {
public:
    void start(const QString& program, const QStringList& arguments, QObject* context, Done done) override;

private:
    // How the platform's command is set up before it starts (window, environment).
    static void prepare(QProcess& process);
};

} // namespace orvana
