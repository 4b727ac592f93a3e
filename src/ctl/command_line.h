#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvana::ctl {

// What the tool was asked.
struct Request {
    enum class Command { None, Schedule, Next, Holidays, HolidaysCheck, Help, Version };
    Command command = Command::None;
    QString file;  // the calendar of `holidays check FILE`
    bool json = false;
    QDateTime at;  // the instant to answer for (local time); invalid: now
    QString error; // a wrong command or option: what is wrong, for the usage message
};

// The arguments after the program's name: one command (`schedule`, `next`, `holidays`,
// `holidays check FILE`) and the options
// `--json` and `--at "YYYY-MM-DD HH:MM:SS"` (also `--at=...`), in any order; `--help` and
// `--version` alone.
Request parseArguments(const QStringList& arguments);

// "YYYY-MM-DD HH:MM:SS" as a local time that exists (not one a change to summer time skips);
// invalid otherwise.
QDateTime parseInstant(const QString& text);

} // namespace orvana::ctl
