#include "core/ports/command_starter.h"

namespace orvana {

ShutdownCommand shutdownCommand()
{
#ifdef Q_OS_WIN
    return { QStringLiteral("Shutdown"), { QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("00") } };
#else
    return { QStringLiteral("systemctl"), { QStringLiteral("poweroff") } };
#endif
}

} // namespace orvana
