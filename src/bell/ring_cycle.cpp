// The ring cycle: once a second, ring RingCount times for RingLength seconds each, with one
// second of silence between rings, then fold the window away.
//
// Every cycle ends, and the line is off when it ends:
//  - a count below 1 or a length below 0 (typed, or too large to hold) rings nothing: the cycle
//    ends at its next tick;
//  - when a later bell time takes over a running cycle with a smaller count or length, a limit
//    already passed counts as reached.
#include "window/form1.h"

namespace orvana {

void Form1::RingCycle()
{
    // A cycle that can ring nothing more ends now: a count below 1, a negative length, or a
    // count that a later bell time lowered to what has already rung.
    if (RingCount < 1 || RingLength < 0 || RingsDone >= RingCount) {
        if (RingTick > 0) { // cut off in the middle of a ring
            Label19->setText(QStringLiteral("0"));
            Label2->setText(QStringLiteral(" "));
            for (PictureBox* face : ringPictures())
                face->hide();
            m_bellLine.LineOff();
        }
        RingTick = 0;
        RingsDone = 0;
        Timer2->setEnabled(false);
        StartFoldAway();
        return;
    }

    // 1. - 3.
    const int tick = RingTick + 1;
    RingTick = qint16(qMin(tick, 32767));
    Label19->setText(QString::number(tick));
    Label20->setText(QString::number(RingsDone));

    // 4. Start of a ring.
    if (tick == 1) {
        Label2->setText(Texts::ringing());
        Label2->show();
        for (PictureBox* face : ringPictures())
            face->show();
        m_bellLine.LineOn();
        Label19->setText(QString::number(tick));
    }

    // 5. End of a ring (a length lowered below the seconds already rung ends it too).
    if (tick >= RingLength + 1) {
        Label19->setText(QStringLiteral("0"));
        RingsDone = qint16(RingsDone + 1);
        RingTick = 0;
        Label20->setText(QString::number(RingsDone));
        Label2->setText(QStringLiteral(" "));
        for (PictureBox* face : ringPictures())
            face->hide();
        m_bellLine.LineOff();
    }

    // 6. End of the cycle.
    if (RingsDone >= RingCount) {
        RingsDone = 0;
        Timer2->setEnabled(false);
        StartFoldAway();
    }
}

} // namespace orvana
