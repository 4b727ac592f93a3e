#pragma once

#include <QString>

namespace orvana {

// Which of the two ways rings this machine's bell: the desktop program of whoever is logged in
// (the default), or the bell service (orvanad). Written in one file the package owns,
// /etc/orvana/mode, as the word `desktop` or `service`; `orvanactl service on` and `off` switch
// it (as root). The path is $ORVANA_MODE_FILE where that is set (tests, other roots).
//
// In the service's mode the desktop program never rings; in the desktop mode the service rings
// nothing: whichever way the machine is switched, one bell rings once.
enum class MachineMode { Desktop, Service };

struct MachineModeReading {
    MachineMode mode = MachineMode::Desktop;
    QString path;
    // Empty, or what was wrong with the file (unreadable, or neither word): the desktop mode is
    // taken, and this says so, in Thai, with the file and what it held.
    QString problem;
};

QString machineModePath();
// A file that does not exist is the desktop mode.
MachineModeReading readMachineMode(const QString& path = machineModePath());
// The mode in one durable step (a new file written, flushed and renamed over the old one).
// False, with the system's reason in `error`, when it could not be written; the old mode stands.
bool writeMachineMode(MachineMode mode, QString* error, const QString& path = machineModePath());
QString machineModeWord(MachineMode mode); // "desktop", "service"

// What the desktop program says when it finds the machine in the service's mode (Thai).
QString bellRunByServiceNotice();

} // namespace orvana
