// Hiding the window and leaving the program, as the bell controller counts them: where the
// window stands, how many steps its fold-away takes, when the program may end and that the bell
// is off by then. The bell controller alone on virtual time. The notification-area icon, the
// question before leaving and the buttons that start all this are the window's
// (tests/ui/tst_tray_exit.cpp).
#include "core_harness.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

class HideAndExitTest : public QObject {
    Q_OBJECT
private slots:
    // On a window already up, the pop-up runs one growth tick and stops at full height.
    void popUpWhileShownTwitches()
    {
        CoreHarness h;
        h.startCoreShown();
        QCOMPARE(windowHeight(h.core), 6165);
        h.core.StartPopUp();
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Rising));
        h.advanceMs(100);
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Rising));
        QCOMPARE(windowHeight(h.core), 6165);
    }

    // Hidden from where the hide puts it, out of sight below; back, it grows again from nothing.
    void hideAndComeBack()
    {
        CoreHarness h;
        h.startCoreShown();
        h.core.hideToTray();
        QCOMPARE(windowHeight(h.core), 5895);
        QCOMPARE(h.shown.foldAwayStarts, 1);
        h.advanceMs(2000);
        QVERIFY(!h.shown.windowVisible);
        QCOMPARE(windowHeight(h.core), 0);
        QCOMPARE(windowTop(h.core), 7500);
        QCOMPARE(h.shown.programEnds, 0); // a hide is not the way out
        h.core.StartPopUp();
        h.advanceMs(2000);
        QVERIFY(h.shown.windowVisible);
        QCOMPARE(windowHeight(h.core), 6165);
        QCOMPARE(windowTop(h.core), 1200);
    }

    // The way out: the window shrinks in 59 ticks, and the program may end in the watch's tick
    // after the height has reached 0, once.
    void exitEndsAfterTheFoldAway()
    {
        CoreHarness h;
        h.startCoreShown();
        h.core.exitProgram();
        QVERIFY(h.core.ending());
        QCOMPARE(windowHeight(h.core), 5895);

        int shrinks = 0;
        int stepAtZero = -1;
        int stepAtEnd = -1;
        qint64 nsAtZero = 0;
        for (int i = 0; i < 100000 && h.shown.programEnds == 0; ++i) {
            const int height = windowHeight(h.core);
            QVERIFY(h.timers.step());
            if (windowHeight(h.core) < height) {
                ++shrinks;
                if (windowHeight(h.core) <= 0) {
                    stepAtZero = i;
                    nsAtZero = h.clock.monotonicNs();
                }
            }
            if (h.shown.programEnds != 0)
                stepAtEnd = i;
        }
        QCOMPARE(shrinks, 59);
        QVERIFY(stepAtZero >= 0);
        QVERIFY(stepAtEnd > stepAtZero);
        QVERIFY(h.clock.monotonicNs() - nsAtZero <= 20'000'000); // the next watch tick, not later
        QVERIFY(!h.shown.windowVisible);
        h.advanceMs(1000);
        QCOMPARE(h.shown.programEnds, 1);
        QVERIFY(!h.core.ending());
    }

    // Leaving in the middle of a ring: the program may end only with the bell off.
    void exitDuringARingEndsWithTheLineOff()
    {
        CoreHarness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 50)));
        bool lineOnAtEnd = true;
        QObject::connect(&h.core, &BellController::programEndWanted, &h.core,
                         [&] { lineOnAtEnd = h.serial.lineOn(); });
        h.startCoreShown();
        h.advanceTo(QTime(8, 0, 2));
        QVERIFY(h.serial.lineOn());
        QVERIFY(h.core.ringCycle().running());

        h.core.exitProgram();
        h.advanceMs(1500);
        QCOMPARE(h.shown.programEnds, 1);
        QVERIFY(!lineOnAtEnd);
        QVERIFY(!h.edges().last().on);
    }
};

QTEST_GUILESS_MAIN(HideAndExitTest)
#include "tst_hide_and_exit.moc"
