#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace orvana {

// How a started command ended.
struct CommandOutcome {
    enum class Kind {
        Exited,     // it ran and exited with exitCode
        NotStarted, // it could not be started (missing, not executable, no resources)
        Crashed,    // it was ended by a signal, or ended abnormally
    };
    Kind kind = Kind::Exited;
    int exitCode = 0;
    // What it wrote to its standard error, or why it could not be started; trimmed.
    QString errorText;

    bool succeeded() const { return kind == Kind::Exited && exitCode == 0; }

    static CommandOutcome exited(int code, const QString& errorText = {}) { return { Kind::Exited, code, errorText }; }
    static CommandOutcome notStarted(const QString& why) { return { Kind::NotStarted, -1, why }; }
    static CommandOutcome crashed(const QString& why = {}) { return { Kind::Crashed, -1, why }; }
};

// Starts an operating-system command without a shell. Nothing waits for it: start() returns at
// once, and how the command ended is told later through `done`.
class CommandStarter {
public:
    using Done = std::function<void(const CommandOutcome&)>;

    virtual ~CommandStarter() = default;
    // `done` runs once, on the thread of `context`, after start() has returned (even when the
    // command could not be started at all); never once `context` is gone.
    virtual void start(const QString& program, const QStringList& arguments, QObject* context, Done done) = 0;
};

// The command that switches the computer off at once.
struct ShutdownCommand {
    QString program;
    QStringList arguments;
};
ShutdownCommand shutdownCommand();

// Whether a command's error text says the system refused it for want of the right (the
// authorisation service's "Access denied", "Interactive authentication required", and the like).
bool refusedForWantOfRight(const QString& errorText);

} // namespace orvana
