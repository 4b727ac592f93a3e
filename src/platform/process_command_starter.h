#pragma once

#include "core/ports/command_starter.h"

namespace orvana {

// Starts the command as a detached process.
class ProcessCommandStarter final : public CommandStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace orvana
