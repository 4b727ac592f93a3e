#include "core/schedule/period_table.h"
#include "window/form1.h"

#include <QComboBox>

namespace orvana {

namespace {
const QColor kInUse(0xFF, 0xFF, 0x00);
const QColor kNotInUse(0xFF, 0x00, 0x00);
}

// The board's slot texts are the periods' firing keys: this is the one place that writes them.
void Form1::RenderBoard()
{
    // Texts: hour, ":", minute, ":00", as read from the store, nothing converted.
    for (int p = 1; p <= kPeriods; ++p)
        period(p).boardSlot->setText(slotText(storedHour[size_t(p - 1)], storedMinute[size_t(p - 1)]));

    // Only the hour selector decides whether a period is in use.
    auto inUse = [this](int p) {
        const QString shown = period(p).hourSelector->currentText();
        return !(shown == noText() || shown.isEmpty());
    };
    for (int p = 1; p <= kPeriods; ++p) {
        if (!inUse(p)) {
            period(p).boardSlot->setText(notInUseText());
            period(p).boardSlot->setTextColour(kNotInUse);
        }
    }
    for (int p = 1; p <= kPeriods; ++p)
        if (inUse(p))
            period(p).boardSlot->setTextColour(kInUse);
}

} // namespace orvana
