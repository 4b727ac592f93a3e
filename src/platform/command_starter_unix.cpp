#include "platform/process_command_starter.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace orvana {

void ProcessCommandStarter::prepare(QProcess& process)
{
    // Its messages in one language, so that a refusal can be told from other failures.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
}

} // namespace orvana
