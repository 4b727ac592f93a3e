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

// Dates as Thai users read and write them: the year of the Buddhist Era (BE = CE + 543) and the
// months' short Thai names, "17 ธ.ค. 2569". Qt's Thai locale prints and reads Gregorian years,
// so the conversion is done here.
namespace ThaiDate {
constexpr int kEraOffset = 543;
constexpr int kFirstYear = 2543; // the BE years a date may be given in
constexpr int kLastYear = 2643;

QString format(const QDate& date); // "17 ธ.ค. 2569"; empty for an invalid date

struct Parsed {
    std::optional<QDate> date;
    QString error; // why not, in Thai (empty when `date` is set)
};
// Reads "17 ธ.ค. 2569", "17 ธันวาคม 2569", "17/12/2569" or "17-12-2569" (day, month, BE year).
// A year below 2400 is refused with a hint that BE years are meant; years outside 2543 to 2643
// and dates that do not exist (30 February) are refused.
Parsed parse(const QString& text);
} // namespace ThaiDate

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

    // What is wrong with one entry, in Thai (empty: nothing): a date missing, an end before the
    // start, a year out of range.
    static QString problem(const DayOff& entry);
    // The same for a whole list, and its size after merging.
    static QString problem(const QList<DayOff>& entries);

    // ---- the store: section "Holidays", keys "holiday1", "holiday2", ... each one entry:
    //     holiday1=2026-12-31 วันสิ้นปี
    //     holiday2=2027-03-20/2027-05-15 ปิดภาคเรียน
    // an ISO date or an ISO range first/last (both days off), then a blank and the name, if any.
    static QString storeSection();
    static QString storeKey(int n); // n from 1
    static QString storeText(const DayOff& entry);
    struct Parsed {
        std::optional<DayOff> entry;
        QString error; // why the text is no entry, in Thai
    };
    static Parsed parseStoreText(const QString& text);

    bool operator==(const Holidays&) const = default;

private:
    QList<DayOff> m_entries;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::Holidays)
