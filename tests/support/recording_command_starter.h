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

    // Ends the earliest command still running with `outcome`; false when none runs.
    bool finishNextCommand()
    {
        if (m_running.isEmpty())
            return false;
        const Running r = m_running.takeFirst();
        if (r.context)
            r.done(outcome);
        return true;
    }
    // Ends every command still running, in the order they started.
    void finishCommands()
    {
        while (finishNextCommand()) { }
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
