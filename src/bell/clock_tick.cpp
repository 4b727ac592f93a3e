// The clock: twice a second, show the time and see whether a bell time or the shutdown time
// has come. The board's slot texts are the bell times; the count and length are read from the
// editor's fields at the moment of the match, saved or not.
#include "bell/field_number.h"
#include "platform/clock.h"
#include "schedule/period_table.h"
#include "window/form1.h"

#include <QComboBox>

namespace orvana {

namespace {

// A count or length as handed to the ring cycle. A value that does not fit 16 bits is handed
// on as -1, which the ring cycle refuses to ring.
qint16 ringParameter(const QString& text)
{
    return fieldNumber(text).value_or(qint16(-1));
}

} // namespace

void Form1::ClockTick()
{
    const Clock& clock = m_platform.timers.clock();

    // 1. - 2. The clock and its tool tip.
    Label1->setText(timeText(clock.now().time()));
    Label1->setToolTip(Texts::clockTipPrefix() + timeText(clock.now().time()));

    // 3. Every period whose slot shows this time, in order; a later match overrides the count
    //    and length of an earlier one.
    const QString now = Label1->caption();
    for (int p = 1; p <= kPeriods; ++p) {
        if (now != period(p).boardSlot->caption())
            continue;
        if (p == 1)
            Timer1->setEnabled(false); // period 1 holds the clock until its cycle has folded away
        StartPopUp();
        RingLength = ringParameter(period(p).lengthField->text());
        RingCount = ringParameter(period(p).countField->text());
        Timer2->setEnabled(true);
    }

    // 4. - 5. The shutdown time.
    Label28123->setText(Combo49->currentText() + QLatin1Char(':') + Combo50->currentText() + QStringLiteral(":00"));
    if (now == Label28123->caption()) {
        StartPopUp();
        ShutdownCountdown = 120;
        Timer23->setEnabled(true);
    }
}

} // namespace orvana
