// Any bytes as what the days off are read from: a value of the store, a date typed in Thai, or
// a calendar file. Nothing may crash or abort, and what is taken must hold: an entry read from
// the store writes back as the same text it reads as; every day taken from a calendar is a real
// range in the accepted years, and the merged list finds each of its days.
#include "core/holidays/holidays.h"
#include "core/holidays/ical_calendar.h"
#include "texts/thai_date.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace orvana;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 3) {
    case 0: {
        const Holidays::Parsed parsed = Holidays::parseStoreText(text);
        if (parsed.entry.has_value() == parsed.problem.any())
            std::abort();
        if (parsed.entry) {
            const Holidays::Parsed again = Holidays::parseStoreText(Holidays::storeText(*parsed.entry));
            if (!again.entry || !(*again.entry == DayOff { parsed.entry->first, parsed.entry->last, parsed.entry->name.simplified() }))
                std::abort();
        }
        break;
    }
    case 1: {
        const ThaiDate::Parsed parsed = ThaiDate::parse(text);
        if (parsed.date && ThaiDate::parse(ThaiDate::format(*parsed.date)).date != parsed.date)
            std::abort();
        break;
    }
    default: {
        const CalendarImport result = importCalendar(bytes, QDate(2026, 12, 17));
        if (!result.ok() && !result.taken.isEmpty())
            std::abort();
        for (const DayOff& e : result.taken) {
            if (!e.first.isValid() || !e.last.isValid() || e.last < e.first || Holidays::problem(e).any())
                std::abort();
        }
        const Holidays merged = Holidays::fromEntries(result.taken);
        for (const DayOff& e : result.taken) {
            if (!merged.isDayOff(e.first) || !merged.isDayOff(e.last))
                std::abort();
        }
        break;
    }
    }
    return 0;
}
