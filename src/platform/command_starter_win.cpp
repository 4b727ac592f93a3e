#include "platform/process_command_starter.h"

#include <QProcess>

#include <windows.h>

namespace orvana {

void ProcessCommandStarter::prepare(QProcess& process)
{
    // In a minimised window that takes the focus.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWMINIMIZED;
    });
}

} // namespace orvana
