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

bool refusedForWantOfRight(const QString& errorText)
{
    // What systemctl prints when polkit or logind says no, and what the Windows shutdown
    // program prints for a missing privilege, and the names of the errors logind answers with on
    // the bus. English only: on Linux the command is started in the C locale; a translated
    // refusal is still a failure, told by its exit code.
    static const char* const kRefusals[] = {
        "access denied",
        "access is denied",
        "interactive authentication required",
        "not authorized",
        "not authorised",
        "permission denied",
        "operation not permitted",
        "a required privilege is not held",
        "org.freedesktop.DBus.Error.AccessDenied",
        "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
    };
    for (const char* refusal : kRefusals) {
        if (errorText.contains(QLatin1String(refusal), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace orvana
