#pragma once

#include "core/ports/command_starter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvana {

// Test double: records every command and never starts anything.
class RecordingCommandStarter final : public CommandStarter {
public:
    struct Call {
        QString program;
        QStringList arguments;
    };
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        calls.append(Call { program, arguments });
        return !fail;
    }
    bool fail = false;
    QList<Call> calls;
};

} // namespace orvana
