#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvana::ctl {

// What the tool was asked.
struct Request {
    enum class Command {
        None, Schedule, Next, Holidays, HolidaysCheck, Help, Version,
        // a schedule moved between stores and files, with the save's checks
        Export, Import,
        // the machine switched between the desktop program and the bell service (as root)
        ServiceOn, ServiceOff,
        // the bell service, asked
        Status, Ring, Test, CancelShutdown, ShutdownNow,
        // the record of what rang: the service's, or the desktop program's file
        Log,
    };
    Command command = Command::None;
    QString file;  // the calendar of `holidays check FILE`; the file of `export` and `import`
    QString user;  // `service on --from-user USER`
    bool serviceStore = false; // `export --service-store FILE`: the service's store, not the user's
    int seconds = 0; // `ring` and `test`: how long (1 .. kMaxRingSeconds)
    bool json = false;
    QDateTime at;  // the instant to answer for (local time); invalid: now
    QDateTime since; // `log --since`: from then on (local time); invalid: all
    QString error; // a wrong command or option: what is wrong, for the usage message
};

// The longest ring `ring` and `test` hold.
constexpr int kMaxRingSeconds = 60;

// The arguments after the program's name: one command (`schedule`, `next`, `holidays`,
// `holidays check FILE`, `export FILE`, `import FILE`, `service on --from-user USER`,
// `service off`, `status`, `ring --seconds N`, `test --seconds N`, `cancel-shutdown`,
// `shutdown-now`) and the
// options `--json` and `--at "YYYY-MM-DD HH:MM:SS"` (also `--at=...`), in any order; `--help`
// and `--version` alone.
Request parseArguments(const QStringList& arguments);

// "YYYY-MM-DD HH:MM:SS" as a local time that exists (not one a change to summer time skips);
// invalid otherwise.
QDateTime parseInstant(const QString& text);
// `log --since`: "YYYY-MM-DD" (the start of that day) or "YYYY-MM-DD HH:MM:SS", local time, from
// the year 1970 on; invalid otherwise.
QDateTime parseSince(const QString& text);

} // namespace orvana::ctl
