// The clock: twice a second, show the time and see whether a bell time or the shutdown time
// has come. The board's slot texts are the bell times; the count and length are read from the
// editor's fields at the moment of the match, saved or not.
#include "core/schedule/field_number.h"
#include "core/ports/clock.h"
#include "core/schedule/period_table.h"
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

// The ring cycle's ticks are due at whole seconds after the match that started it, so they
// fall on the same instants as the clock's ticks, a hair behind them on a real machine.
constexpr qint64 kSameInstantNs = 5'000'000;

// A ring tick due at the very instant of a match belongs to the running cycle: it runs first.
// Otherwise which of two timers due together the event loop delivers first would decide
// whether a cycle that ends in the second of the next bell time swallows that bell (the new
// count and length taking over its last tick) or lets it ring in full.
void runDueRingTick(Timer& ringTimer)
{
    if (ringTimer.isDueWithin(kSameInstantNs))
        ringTimer.fire();
}

} // namespace

void Form1::ClockTick()
{
    const Clock& clock = m_platform.timers.clock();

    // 1. - 2. The clock and its tool tip.
    Label1->setText(timeText(clock.now().time()));
    const QString tip = Texts::clockTipPrefix() + timeText(clock.now().time());
    if (tip != Label1->toolTip())
        Label1->setToolTip(tip);

    // 3. Every period whose slot shows this time, in order; a later match overrides the count
    //    and length of an earlier one.
    const QString now = Label1->caption();
    for (int p = 1; p <= kPeriods; ++p) {
        if (now != period(p).boardSlot->caption())
            continue;
        runDueRingTick(*Timer2);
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
