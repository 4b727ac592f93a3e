// The editor's cancel: every unsaved change is thrown away and the stored schedule shown again.
#include "schedule/period_table.h"
#include "schedule/settings_store.h"
#include "window/form1.h"

#include <QCheckBox>
#include <QComboBox>

namespace orvana {

void Form1::CancelEdit()
{
    SettingsStore& store = m_platform.store;

    // 1. Hours.
    for (int n = 1; n <= kShutdownSlot; ++n)
        storedHour[size_t(n - 1)] = store.get(Section::timeRead(), Key::hour(n));
    for (int p = 1; p <= kPeriods; ++p)
        putText(period(p).hourSelector, storedHour[size_t(p - 1)]);
    putText(Combo49, storedHour[kShutdownSlot - 1]);

    // 2. Minutes.
    for (int n = 1; n <= kShutdownSlot; ++n)
        storedMinute[size_t(n - 1)] = store.get(Section::timeRead(), Key::minute(n));
    for (int p = 1; p <= kPeriods; ++p)
        putText(period(p).minuteSelector, storedMinute[size_t(p - 1)]);
    putText(Combo50, storedMinute[kShutdownSlot - 1]);

    // 3. The board.
    RenderBoard();

    // 4. Counts as stored, then the switch, with the selectors following it.
    QString counts[kShutdownSlot];
    for (int n = 1; n <= kShutdownSlot; ++n)
        counts[n - 1] = store.get(Section::number(), Key::count(n));
    for (int p = 1; p <= kPeriods; ++p)
        period(p).countField->setText(counts[p - 1]);
    putShutdownSwitch(counts[kShutdownSlot - 1]);

    // 5. Lengths as stored.
    QString lengths[kPeriods];
    for (int p = 1; p <= kPeriods; ++p)
        lengths[p - 1] = store.get(Section::sond(), Key::length(p));
    for (int p = 1; p <= kPeriods; ++p)
        period(p).lengthField->setText(lengths[p - 1]);
}

} // namespace orvana
