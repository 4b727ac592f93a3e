#pragma once

#include "core/ports/command_starter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace orvana {

// Test double: records every command and never starts anything. A command ends when the test
// says so, with the outcome the test has scripted, as a real one ends some time after its start.
class RecordingCommandStarter final : public CommandStarter {
public:
    struct Call {
        QString program;
        QStringList arguments;
    };

    void start(const QString& program, const QStringList& arguments, QObject* context, Done done) override
    {
        calls.append(Call { program, arguments });
        m_running.append(Running { QPointer<QObject>(context), std::move(done) });
    }

    // How the commands end: exit status 0 unless a test says otherwise.
    CommandOutcome outcome = CommandOutcome::exited(0);

    // Ends every command started and not yet ended with `outcome`, in the order they started.
    void finishCommands()
    {
        const QList<Running> running = std::exchange(m_running, {});
        for (const Running& r : running) {
            if (r.context)
                r.done(outcome);
        }
    }
    qsizetype running() const { return m_running.size(); }

    QList<Call> calls;

private:
    struct Running {
        QPointer<QObject> context;
        Done done;
    };
    QList<Running> m_running;
};

} // namespace orvana
