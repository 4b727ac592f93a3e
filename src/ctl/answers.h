#pragma once

#include "ctl/user_store.h"

#include "core/schedule/stored_schedule.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvana::ctl {

// What is known of the store besides its schedule.
struct StoreFacts {
    QString location;
    bool exists = false;
    StoreDamage damage;
};

// The answers: as a table or lines for a person, as JSON for a script (its keys are listed in
// the manual page, orvanactl(1)). `at` is the instant asked about, to the second.
QString scheduleText(const StoredSchedule& schedule, const StoreFacts& facts);
QJsonObject scheduleJson(const StoredSchedule& schedule, const StoreFacts& facts);
QString nextText(const StoredSchedule& schedule, const QDateTime& at);
QJsonObject nextJson(const StoredSchedule& schedule, const StoreFacts& facts, const QDateTime& at);

// The warning of a partly damaged store: a heading and a line for each damaged value and each
// line that could not be read; empty for a sound store.
QStringList damageWarning(const StoredSchedule& schedule, const StoreFacts& facts);

// Columns padded to the widths they take on a terminal (Thai vowel and tone marks above and
// below a letter take none).
int displayWidth(const QString& text);

} // namespace orvana::ctl
