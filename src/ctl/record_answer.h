#pragma once

#include "record/record.h"

#include <QDateTime>
#include <QString>

namespace orvana::ctl {

// `log`: the record of what rang, oldest first, one line each ("2569-03-02 08:00:04  ออดช่วงที่ 3
// ...", local time), or with --json one object: record (where it was read), since (null for all),
// more (older entries were left out), entries (each with at (UTC), kind, level and text, and its
// own keys).
int answerRecord(const record::Reading& reading, const QString& where, const QDateTime& since, bool json);

// `log` on a machine in the desktop mode: the desktop program's file, read directly.
int desktopLog(const QDateTime& since, bool json);

} // namespace orvana::ctl
