#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace orvana {

// A day off: one date, or a run of them (a term break), with a name if it has one.
struct DayOff {
    QDate first;
    QDate last; // the same as `first` for a single day
    QString name;
    bool operator==(const DayOff&) const = default;
};

// The years of the Buddhist Era (BE = CE + 543), in which Thai users write dates
// (texts/thai_date.h reads and writes them), and those in which a day off may fall.
namespace BuddhistEra {
constexpr int kOffset = 543;
constexpr int kFirstYear = 2543;
constexpr int kLastYear = 2643;
} // namespace BuddhistEra

// Why a date, a day off or a list of them cannot be taken: values, which the faces say in Thai
// (texts/thai_date.h).
struct HolidayProblem {
    enum class Kind : quint8 {
        None,
        Unreadable,      // no date as written (or, in the store, not an entry's shape)
        GregorianYear,   // `year` as written looks like a year of the Common Era
        YearOutOfRange,  // `year` (BE) outside kFirstYear to kLastYear
        NoSuchDate,      // `day`, `month`, `year` (BE) as written are no day of the calendar
        EndsBeforeStart, // `first` and `last` the wrong way round
        TooMany,         // more than Holidays::kMaxEntries entries, after merging
    };
    Kind kind = Kind::None;
    int day = 0;
    int month = 0;
    int year = 0; // BE
    QDate first;
    QDate last;

    bool any() const { return kind != Kind::None; }
    bool operator==(const HolidayProblem&) const = default;
};

// The list of days off: sorted by first day, entries that overlap merged into one (their names
// joined). At most kMaxEntries entries.
class Holidays {
public:
    static constexpr int kMaxEntries = 1000;

    Holidays() = default;
    // Sorts and merges. Entries without a valid date, or ending before they begin, are dropped:
    // check them first with `problem`.
    static Holidays fromEntries(QList<DayOff> entries);

    const QList<DayOff>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    // The entry that holds `date`, if any.
    const DayOff* dayOff(const QDate& date) const;
    bool isDayOff(const QDate& date) const { return dayOff(date) != nullptr; }

    // What is wrong with one entry (none: nothing): a date missing, an end before the start, a
    // year out of range. The first year checked that is wrong is the one named.
    static HolidayProblem problem(const DayOff& entry);
    // The same for a whole list, and its size after merging.
    static HolidayProblem problem(const QList<DayOff>& entries);
    // Whether a year of the Buddhist Era may be given: none, GregorianYear or YearOutOfRange.
    static HolidayProblem yearProblem(int beYear);

    // ---- the store: section "Holidays", keys "holiday1", "holiday2", ... each one entry:
    //     holiday1=2026-12-31 วันสิ้นปี
    //     holiday2=2027-03-20/2027-05-15 ปิดภาคเรียน
    // an ISO date or an ISO range first/last (both days off), then a blank and the name, if any.
    static QString storeSection();
    static QString storeKey(int n); // n from 1
    static QString storeText(const DayOff& entry);
    struct Parsed {
        std::optional<DayOff> entry;
        // Why the text is no entry: Unreadable (not dates of the store's shape), NoSuchDate (a
        // date of that shape that is no day), or what problem() finds in it.
        HolidayProblem problem;
    };
    static Parsed parseStoreText(const QString& text);

    bool operator==(const Holidays&) const = default;

private:
    QList<DayOff> m_entries;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::Holidays)
