#pragma once

#include "ctl/schedule_moves.h"

#include <QString>

namespace orvana::ctl {

// Where the bell service keeps its store: $ORVANA_SERVICE_STATE_DIRECTORY (tests, other roots),
// else /var/lib/orvana, as its unit's StateDirectory= names it.
QString serviceStateDirectory();
QString serviceStorePath();

// `service on --from-user USER` (as root): that user's schedule and bell port carried into the
// service's store in one durable step, checked as a save checks; then the machine's mode written
// and the service enabled and started (`systemctl enable --now orvanad.service`). A schedule the
// save refuses changes nothing. Should the service not start, the mode goes back to the desktop.
int switchOn(const QString& user);
// `service off` (as root): the service stopped and disabled, the mode written back; its schedule
// stays in its store, and what to do to carry it to a user is said.
int switchOff();

// `export FILE`: the schedule of the user's store (or with `--service-store`, the service's) into
// a new file, through the program's own save. Reads the store only.
int exportFromStore(const QString& file, bool serviceStore);
// `import FILE` in the desktop mode: the file's schedule into the user's store, through the
// program's own save, while the program does not run (it holds the schedule it read at start,
// and its next save would undo the import). A file the save would refuse changes nothing.
int importIntoUserStore(const QString& file);

// Reads a schedule file or store for moving (a missing or unreadable one is refused).
MovedSchedule readMovableFile(const QString& path, int* status);
// Writes the schedule into a new file (none may stand there), through the program's own save.
int writeScheduleFile(const QString& file, const MovedSchedule& moved);

} // namespace orvana::ctl
