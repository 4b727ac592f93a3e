// What the window shows when the bell or the shutdown could not do what the schedule said: a
// bell found late or missed, on its own line; a shutdown that failed, in the countdown's place.
#include "harness.h"

#include "core/schedule/period_table.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// The program on the default schedule (a bell every full hour), started at 7:59:00 and folded
// away into the notification area, the shutdown time at 17:30.
struct Shown {
    Harness h;
    MainWindow* f = nullptr;

    Shown()
    {
        writeDefaultSchedule(h.store);
        h.store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("17"));
        h.store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("30"));
        h.store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("1"));
        f = &h.startShown();
        f->hideToTray();
        h.advanceMs(2000);
    }

    bool noticeShown() const { return !f->noticeLabel->isHidden(); }
};

} // namespace

class NoticesShown : public QObject {
    Q_OBJECT
private slots:
    // Asleep over 8:00 (found 20 s late, it rings), then stalled over 9:00 (missed) and 10:00
    // (found 30 s late): the window comes up each time with the newest word; nothing is said
    // before.
    void lateAndMissedBells()
    {
        Shown s;
        QVERIFY(!s.f->isVisible());
        QVERIFY(!s.noticeShown());
        s.h.advanceTo(QTime(7, 59, 59, 900));
        s.h.clock.sleepMs(20'100);
        s.h.advanceMs(2'000);
        QVERIFY(s.f->isVisible());
        QVERIFY(s.noticeShown());
        QCOMPARE(s.f->noticeLabel->caption(), QStringLiteral("ออดเวลา 8:00:00 ดังช้าไป 20 วินาที"));
        QVERIFY(s.h.core.ringCycle().running());

        s.h.advanceTo(QTime(8, 59, 0));
        QVERIFY(!s.f->isVisible()); // folded away after the ring
        s.h.timers.suspendMs(3'600'000 + 90'000); // found at 10:00:30
        s.h.advanceMs(2'000);
        QVERIFY(s.f->isVisible());
        QCOMPARE(s.f->noticeLabel->caption(), QStringLiteral("ออดเวลา 9:00:00 ไม่ได้ดัง\nออดเวลา 10:00:00 ดังช้าไป 30 วินาที"));
        QVERIFY(s.h.core.ringCycle().running());
    }

    // "Shut down now" refused: the reason stands where the countdown was, with what the command
    // said under the pointer; cancel takes it away, and the next day counts down as ever.
    void aRefusedShutdown()
    {
        Shown s;
        s.h.commands.outcome = CommandOutcome::exited(1, QStringLiteral("Failed to power off system via logind: Access denied"));
        s.h.advanceTo(QTime(17, 30, 5, 500));
        QTest::mouseClick(s.f->shutdownNowButton, Qt::LeftButton);
        s.h.commands.finishCommands();
        QCOMPARE(s.f->countdownLabel->caption(), QStringLiteral("ปิดเครื่องไม่ได้: ระบบไม่อนุญาต"));
        QCOMPARE(s.f->countdownLabel->toolTip(), QStringLiteral("Failed to power off system via logind: Access denied"));
        s.h.advanceMs(3'000);
        QVERIFY(!s.f->countdownLabel->isHidden());
        QCOMPARE(s.f->countdownLabel->caption(), QStringLiteral("ปิดเครื่องไม่ได้: ระบบไม่อนุญาต"));
        QVERIFY(!s.f->cancelShutdownButton->isHidden());

        QTest::mouseClick(s.f->cancelShutdownButton, Qt::LeftButton);
        QVERIFY(s.f->countdownLabel->isHidden());
        s.h.advanceTo(QTime(17, 30, 1, 500));
        QCOMPARE(s.f->countdownLabel->caption(), QStringLiteral("อีก 119 วินาทีจะปิดคอมพิวเตอร์"));
        QVERIFY(s.f->countdownLabel->toolTip().isEmpty());
    }
};

QTEST_MAIN(NoticesShown)
#include "tst_notices_shown.moc"
