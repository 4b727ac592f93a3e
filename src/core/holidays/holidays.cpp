/*
 * Reduces a loose list of day-off ranges to sorted, separate runs, finds the run that holds a
 * date, and turns one range into a line of text and back. Building drops bad ranges silently, so a
 * caller who wants the reason runs the checks first. The list check builds a merged copy just to
 * count it, and the text reader ends with the single-entry check. The lookup relies on the order
 * and separation that building sets up.
 */
#include "core/holidays/holidays.h"

#include <algorithm>
#include <array>

namespace orvana {

namespace {

// Whole pieces are compared, not substrings: "Sports Day, New Year" gains "Day" as a third piece,
// but stays unchanged when joined with "New Year".
QString joinedNames(const QString& a, const QString& b)
{
    if (a.isEmpty() || a == b)
        return b;
    if (b.isEmpty() || a.split(QStringLiteral(", ")).contains(b))
        return a;
    return a + QStringLiteral(", ") + b;
}

} // namespace

// ---------------------------------------------------------------- the list

Holidays Holidays::fromEntries(QList<DayOff> entries)
{
    // Must come first: the merging below takes for granted that both ends are valid and in order.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const DayOff& e) { return !e.first.isValid() || !e.last.isValid() || e.last < e.first; }),
                  entries.end());
    // Stable, so names of ranges with the same first day are joined in the order given.
    std::stable_sort(entries.begin(), entries.end(), [](const DayOff& a, const DayOff& b) { return a.first < b.first; });
    Holidays result;
    for (DayOff& e : entries) {
        e.name = e.name.simplified();
        // After sorting, a range can overlap only the newest run. One shared day merges them: 1-3
        // and 3-5 become 1-5, while 1-3 and 4-5 stay apart.
        if (!result.m_entries.isEmpty() && e.first <= result.m_entries.last().last) {
            DayOff& merged = result.m_entries.last();
            // A range inside the run must not shorten it: 1-10 with 3-5 still ends on 10.
            merged.last = std::max(merged.last, e.last);
            merged.name = joinedNames(merged.name, e.name);
        } else {
            result.m_entries.append(e);
        }
    }
    return result;
}

const DayOff* Holidays::dayOff(const QDate& date) const
{
    // The last entry that begins on or before the date.
    const auto it = std::upper_bound(m_entries.cbegin(), m_entries.cend(), date,
                                     [](const QDate& d, const DayOff& e) { return d < e.first; });
    if (it == m_entries.cbegin())
        return nullptr;
    // Runs share no day, so no earlier one can hold the date. The returned pointer leads into this
    // list and is good only while the list stays unchanged.
    const DayOff& candidate = *(it - 1);
    return date <= candidate.last ? &candidate : nullptr;
}

HolidayProblem Holidays::yearProblem(int beYear)
{
    using Kind = HolidayProblem::Kind;
    // 2026 gives GregorianYear, 2500 gives YearOutOfRange, and 2569 passes.
    if (beYear < 2400)
        return { .kind = Kind::GregorianYear, .year = beYear };
    if (beYear < BuddhistEra::kFirstYear || beYear > BuddhistEra::kLastYear)
        return { .kind = Kind::YearOutOfRange, .year = beYear };
    return {};
}

HolidayProblem Holidays::problem(const DayOff& entry)
{
    using Kind = HolidayProblem::Kind;
    if (!entry.first.isValid() || !entry.last.isValid())
        return { .kind = Kind::Unreadable };
    for (const QDate& d : { entry.first, entry.last }) {
        if (const HolidayProblem p = yearProblem(d.year() + BuddhistEra::kOffset); p.any())
            return p;
    }
    if (entry.last < entry.first)
        return { .kind = Kind::EndsBeforeStart, .first = entry.first, .last = entry.last };
    return {};
}

HolidayProblem Holidays::problem(const QList<DayOff>& entries)
{
    for (const DayOff& e : entries) {
        if (const HolidayProblem p = problem(e); p.any())
            return p;
    }
    // The limit applies after merging: 1001 entries of which two overlap still pass.
    if (fromEntries(entries).size() > kMaxEntries)
        return { .kind = HolidayProblem::Kind::TooMany };
    return {};
}

// ---------------------------------------------------------------- the store

QString Holidays::storeSection()
{
    return QStringLiteral("Holidays");
}

QString Holidays::storeKey(int n)
{
    return QStringLiteral("holiday%1").arg(n);
}

QString Holidays::storeText(const DayOff& entry)
{
    QString text = entry.first.toString(Qt::ISODate);
    if (entry.last != entry.first)
        text += QLatin1Char('/') + entry.last.toString(Qt::ISODate);
    if (!entry.name.isEmpty())
        text += QLatin1Char(' ') + entry.name.simplified();
    return text;
}

Holidays::Parsed Holidays::parseStoreText(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString dates = blank < 0 ? t : t.left(blank);
    const QString name = blank < 0 ? QString() : t.mid(blank + 1).simplified();
    const QStringList parts = dates.split(QLatin1Char('/'));
    const auto isoDate = [](const QString& s) {
        // Exactly YYYY-MM-DD: Qt would also take other shapes.
        static constexpr qsizetype kIsoLength = 10;
        if (s.size() != kIsoLength || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
            return QDate();
        return QDate::fromString(s, Qt::ISODate);
    };
    if (parts.size() > 2 || dates.isEmpty())
        return { std::nullopt, { .kind = HolidayProblem::Kind::Unreadable } };
    // With a single date, first() and last() are the same piece, which makes a one-day entry.
    DayOff entry { isoDate(parts.first()), isoDate(parts.last()), name };
    if (!entry.first.isValid() || !entry.last.isValid())
        return { std::nullopt, { .kind = HolidayProblem::Kind::NoSuchDate } };
    if (const HolidayProblem p = problem(entry); p.any())
        return { std::nullopt, p };
    return { entry, {} };
}

} // namespace orvana
