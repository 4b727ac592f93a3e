#pragma once

#include "core/holidays/holidays.h"
#include "core/ports/settings_store.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

namespace orvana::ctl {

// A day off as JSON: {"first": ISO date, "last": ISO date, "name": ...}.
QJsonObject dayOffJson(const DayOff& entry);

// `holidays`: the days off a store holds, in use; the store named by `location`. Status 0, or
// 2 with each entry that could not be read named on standard error.
int listHolidays(SettingsStore& store, const QString& location, bool json, const QDate& today);

} // namespace orvana::ctl
