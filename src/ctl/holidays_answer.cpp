/*
 * Answers the `holidays` command from one reading of the store, which yields both the usable days
 * off and the faults. The usable entries go to standard output as JSON or text. Faults do not stop
 * the answer: they follow on standard error and turn the status from 0 to 2.
 */
#include "ctl/holidays_answer.h"
#include "texts/thai_date.h"

#include "ctl/ctl_texts.h"
#include "ctl/say.h"

#include "core/holidays/stored_holidays.h"

#include <QJsonArray>

namespace orvana::ctl {

using namespace Status;

QJsonObject dayOffJson(const DayOff& e)
{
    return { { QStringLiteral("first"), e.first.toString(Qt::ISODate) },
             { QStringLiteral("last"), e.last.toString(Qt::ISODate) },
             { QStringLiteral("name"), e.name } };
}

// `holidays`: the days off in the store, in use.
int listHolidays(SettingsStore& store, const QString& location, bool json, const QDate& today)
{
    const StoredHolidays stored = readStoredHolidays(store);
    if (json) {
        QJsonArray list, damaged;
        for (const DayOff& e : stored.holidays.entries()) {
            QJsonObject o = dayOffJson(e);
            // Both ends count: an entry from 2026-12-31 to 2027-01-01 gives true on either date
            // and false on 2 January.
            o.insert(QStringLiteral("today"), e.first <= today && today <= e.last);
            list.append(o);
        }
        // The stored value goes out beside its reason, so a program that reads only standard
        // output still learns what is damaged.
        for (const StoredHolidays::Fault& f : stored.faults)
            damaged.append(QJsonObject { { QStringLiteral("key"), f.key }, { QStringLiteral("value"), f.value },
                                         { QStringLiteral("reason"), orvana::Texts::storedHolidayProblem(f.value, f.problem) } });
        writeJson({ { QStringLiteral("store"), location },
                    { QStringLiteral("today"), today.toString(Qt::ISODate) },
                    { QStringLiteral("holidays"), list },
                    { QStringLiteral("damaged"), damaged } });
    } else {
        QString text = ctl::Texts::holidaysTitle(location) + QLatin1Char('\n');
        if (stored.holidays.isEmpty())
            text += ctl::Texts::noHolidays() + QLatin1Char('\n');
        for (const DayOff& e : stored.holidays.entries())
            text += QStringLiteral("  ") + ctl::Texts::dayOffLine(e, today) + QLatin1Char('\n');
        write(stdout, text);
    }
    // Standard output may be buffered; flushing here keeps the answer ahead of the warnings when
    // both streams go to one place.
    std::fflush(stdout);
    if (stored.faults.isEmpty())
        return kAnswered;
    QStringList warning { ctl::Texts::storeDamaged(location) };
    for (const StoredHolidays::Fault& f : stored.faults)
        warning.append(ctl::Texts::holidayFault(f.key, orvana::Texts::storedHolidayProblem(f.value, f.problem)));
    tell(warning);
    return kDamaged;
}


} // namespace orvana::ctl
