// Reading the schedule back from the store into the editor, one group at a time. Start-up, the
// editor's save (after each group's writes) and its cancel all show what the store holds this way.
#include "core/schedule/period_table.h"
#include "core/ports/settings_store.h"
#include "window/form1.h"

#include <QComboBox>

namespace orvana {

void Form1::readHours()
{
    SettingsStore& store = m_platform.store;
    for (int n = 1; n <= kShutdownSlot; ++n)
        storedHour[size_t(n - 1)] = store.get(Section::timeRead(), Key::hour(n));
    for (int p = 1; p <= kPeriods; ++p)
        putText(period(p).hourSelector, storedHour[size_t(p - 1)]);
    putText(Combo49, storedHour[kShutdownSlot - 1]);
}

void Form1::readMinutes()
{
    SettingsStore& store = m_platform.store;
    for (int n = 1; n <= kShutdownSlot; ++n)
        storedMinute[size_t(n - 1)] = store.get(Section::timeRead(), Key::minute(n));
    for (int p = 1; p <= kPeriods; ++p)
        putText(period(p).minuteSelector, storedMinute[size_t(p - 1)]);
    putText(Combo50, storedMinute[kShutdownSlot - 1]);
}

void Form1::readCounts()
{
    SettingsStore& store = m_platform.store;
    QString counts[kShutdownSlot];
    for (int n = 1; n <= kShutdownSlot; ++n)
        counts[n - 1] = store.get(Section::number(), Key::count(n));
    for (int p = 1; p <= kPeriods; ++p)
        period(p).countField->setText(counts[p - 1]);
    // The switch: "1" ticks it, anything else leaves it off; the selectors follow the box.
    putShutdownSwitch(counts[kShutdownSlot - 1]);
}

void Form1::readLengths()
{
    SettingsStore& store = m_platform.store;
    QString lengths[kPeriods];
    for (int p = 1; p <= kPeriods; ++p)
        lengths[p - 1] = store.get(Section::sond(), Key::length(p));
    for (int p = 1; p <= kPeriods; ++p)
        period(p).lengthField->setText(lengths[p - 1]);
}

} // namespace orvana
