/*
 * Turns a set of weekdays into store text and back through one shared name table. What storeText
 * writes, fromStoreText reads as the same days. The exception is the empty set: its text is empty,
 * and that reads as every day.
 */
#include "core/schedule/days.h"

#include <QStringList>

namespace orvana {

namespace {

const char* const kNames[7] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };

// The day a name stands for (1 .. 7), or 0.
int dayNamed(const QString& name)
{
    for (int d = 1; d <= 7; ++d)
        if (name.compare(QLatin1String(kNames[d - 1]), Qt::CaseInsensitive) == 0)
            return d;
    return 0;
}

} // namespace

QString Days::storeText() const
{
    QStringList names;
    for (int d = 1; d <= 7; ++d)
        if (contains(d))
            names << QLatin1String(kNames[d - 1]);
    return names.join(QLatin1Char(','));
}

std::optional<Days> Days::fromStoreText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return everyDay();
    Days days = none();
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            return std::nullopt;
        const int first = dayNamed(ends.first().trimmed());
        // Without a dash the list has one entry, so first and last agree and the run is one day.
        const int last = dayNamed(ends.last().trimmed());
        // One unknown or empty name, as in "Mon,,Tue", rejects the whole text.
        if (first == 0 || last == 0)
            return std::nullopt;
        // A run goes on through the week's end: "Sat-Mon" is Saturday, Sunday and Monday.
        for (int d = first;; d = d % 7 + 1) {
            days = days.with(d, true);
            if (d == last)
                break;
        }
    }
    return days;
}

} // namespace orvana
