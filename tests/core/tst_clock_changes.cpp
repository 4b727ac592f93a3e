// The bells when the wall clock does not simply run on: set forward or back by hand, a
// daylight-saving change, a suspend and resume. Ring cycles run on monotonic seconds; the clock
// label and the bell times follow the wall clock, whatever it does. The bell controller alone:
// the clock label is what the controller says it shows.
#include "core_harness.h"

#include "core/schedule/period_table.h"

#include "texts/texts.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kHalfSecondNs = 500 * kMs;

struct Bell {
    int period;
    QTime at;
    int count = 1;
    int length = 2;
    const char* days = ""; // as stored: every day
};

// The program on a schedule of only the given bells, with every clock tick and every start of
// a ring cycle recorded.
struct Clockwork {
    CoreHarness h;
    QList<qint64> tickWallNs;
    QList<qint64> tickMonoNs;
    QStringList cycles;          // the clock text of the tick that started each ring cycle
    QList<qint64> cycleWallNs;   // when it started, on the wall clock
    QList<qint64> cycleMonoNs;
    bool wasRinging = false; // the ring timer, as a clock tick began
    QStringList notices;     // what the user was told of bells not rung

    Clockwork(const QDateTime& start, const QList<Bell>& bells, const QTimeZone& zone = QTimeZone::utc())
        : h(start, zone)
    {
        writeDefaultSchedule(h.store);
        for (int p = 1; p <= kPeriods; ++p)
            h.store.set(QStringLiteral("Time"), Key::hour(p), noText());
        for (const Bell& b : bells) {
            h.store.set(QStringLiteral("Time"), Key::hour(b.period), QString::number(b.at.hour()));
            h.store.set(QStringLiteral("Time"), Key::minute(b.period), b.at.toString(QStringLiteral("mm")));
            h.store.set(QStringLiteral("Number"), Key::count(b.period), QString::number(b.count));
            h.store.set(QStringLiteral("sond"), Key::length(b.period), QString::number(b.length));
            h.store.set(Section::days(), Key::days(b.period), QString::fromLatin1(b.days));
        }
        h.startCoreShown();
        QObject::connect(&h.core, &BellController::unseenSecondsFound,
                         [this](const UnseenSeconds& found) { notices.append(Texts::unseenNotice(found)); });
        QObject::connect(designTimer(h.core, "Timer1"), &Timer::aboutToTick, [this] {
            tickWallNs.append(h.clock.wallNs());
            tickMonoNs.append(h.clock.monotonicNs());
            wasRinging = h.core.ringCycle().running();
        });
        // Connected after the controller's own handler: runs when the tick has run.
        QObject::connect(designTimer(h.core, "Timer1"), &Timer::timeout, [this] {
            if (!wasRinging && h.core.ringCycle().running()) {
                cycles.append(h.shown.clock);
                cycleWallNs.append(h.clock.wallNs());
                cycleMonoNs.append(h.clock.monotonicNs());
            }
        });
    }

    void at(const QTime& local) { h.advanceTo(local); }
    void runTo(qint64 monoNs) { h.timers.advanceNs(monoNs - h.clock.monotonicNs()); }

    // Ticks from index `from` on fall 0.2 ms after a half second of the wall clock, and none
    // comes later than one interval (plus the lag) of monotonic time after the tick before it.
    void checkTicks(qsizetype from) const
    {
        QVERIFY(tickWallNs.size() > from + 4);
        for (qsizetype i = from; i < tickWallNs.size(); ++i) {
            const qint64 phase = ((tickWallNs[i] % kHalfSecondNs) + kHalfSecondNs) % kHalfSecondNs;
            QVERIFY2(phase == Timer::kAlignmentLagNs,
                     qPrintable(QStringLiteral("tick %1 is %2 ns into its half second").arg(i).arg(phase)));
        }
        for (qsizetype i = qMax<qsizetype>(from, 1); i < tickMonoNs.size(); ++i) {
            const qint64 gap = tickMonoNs[i] - tickMonoNs[i - 1];
            QVERIFY2(gap > 0 && gap <= kHalfSecondNs + Timer::kAlignmentLagNs,
                     qPrintable(QStringLiteral("%1 ns between ticks %2 and %3").arg(gap).arg(i - 1).arg(i)));
        }
    }

    // Every cycle of a one-ring bell rang once, on time: on a second after its match, off two
    // seconds later (valid when no clock change falls inside a cycle). The match's tick runs a
    // little after its half second, and the ring keeps the half second's own phase.
    void checkRingsOnTime() const
    {
        const auto edges = h.serial.edges();
        QCOMPARE(edges.size(), 2 * cycles.size());
        for (qsizetype i = 0; i < cycles.size(); ++i) {
            QVERIFY(edges[2 * i].on);
            QVERIFY(!edges[2 * i + 1].on);
            const qint64 on = edges[2 * i].atNs - cycleWallNs[i];
            const qint64 off = edges[2 * i + 1].atNs - cycleWallNs[i];
            const qint64 early = Timer::kAlignmentLagNs;
            QVERIFY2(on >= 1000 * kMs - early && on <= 1001 * kMs, qPrintable(QString::number(on)));
            QVERIFY2(off >= 3000 * kMs - early && off <= 3001 * kMs, qPrintable(QString::number(off)));
        }
        QVERIFY(!h.serial.lineOn());
    }

    // The clock runs and shows the wall clock (checked a quarter second into a second).
    void checkClockShowsNow()
    {
        h.advanceMs(1000 - h.now().time().msec() + 250);
        QVERIFY(h.core.clockRunning());
        QCOMPARE(h.shown.clock, timeText(h.now().time()));
    }
};

QTime ms(int h, int m, int s, int msec) { return QTime(h, m, s, msec); }

// Bells of one ring of two seconds, at 9:00, 9:05, 10:00 and 11:00.
const QList<Bell> kDay { { 2, QTime(9, 0) }, { 5, QTime(9, 5) }, { 9, QTime(10, 0) }, { 12, QTime(11, 0) } };

// Line state of count 3, length 4 half a second after each whole second of the cycle.
bool ringing(int second)
{
    return (second >= 1 && second < 5) || (second >= 6 && second < 10) || (second >= 11 && second < 15);
}

} // namespace

class ClockChanges : public QObject {
    Q_OBJECT
private slots:
    void steppedForward_data()
    {
        QTest::addColumn<QTime>("stepAt");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<QStringList>("rung");
        QTest::addColumn<QStringList>("told"); // the notice of the step, if any
        const QStringList later { "9:05:00", "10:00:00", "11:00:00" };
        QTest::newRow("one second, over 9:00:00")
            << ms(8, 59, 59, 600) << qint64(1000) << later
            << QStringList { "นาฬิกาถูกตั้งเดินหน้าจาก 8:59:59 เป็น 9:00:01\nออดเวลา 9:00:00 ไม่ได้ดัง" };
        QTest::newRow("a minute, off the half-second grid")
            << ms(8, 59, 59, 900) << qint64(63'317) << later
            << QStringList { "นาฬิกาถูกตั้งเดินหน้าจาก 8:59:59 เป็น 9:01:03\nออดเวลา 9:00:00 ไม่ได้ดัง" };
        QTest::newRow("an hour and a quarter, over three bells")
            << ms(8, 59, 30, 0) << qint64(4'500'123) << QStringList { "11:00:00" }
            << QStringList { "นาฬิกาถูกตั้งเดินหน้าจาก 8:59:29 เป็น 10:14:30\nออดเวลา 9:00:00, 9:05:00, 10:00:00 ไม่ได้ดัง" };
        QTest::newRow("landing inside 9:00:00") << ms(8, 59, 50, 100) << qint64(9'650)
                                                << QStringList { "9:00:00", "9:05:00", "10:00:00", "11:00:00" }
                                                << QStringList {};
        QTest::newRow("over no bell: nothing to tell") << ms(9, 10, 0, 300) << qint64(600'000)
                                                       << QStringList { "9:00:00", "9:05:00", "10:00:00", "11:00:00" }
                                                       << QStringList {};
        QTest::newRow("over a whole day and more: the last day's bells")
            << ms(8, 59, 0, 300) << qint64(26 * 3'600'000) << QStringList { "11:00:00" }
            << QStringList { "นาฬิกาถูกตั้งเดินหน้าจาก 8:59:00 เป็น 10:59:00\nออด 4 ครั้งไม่ได้ดัง ตั้งแต่ 11:00:00 ถึง 10:00:00" };
    }
    void steppedForward()
    {
        QFETCH(QTime, stepAt);
        QFETCH(qint64, stepMs);
        QFETCH(QStringList, rung);
        QFETCH(QStringList, told);
        Clockwork c(QDateTime(QDate(2026, 3, 2), QTime(8, 58, 0)), kDay);
        c.at(stepAt);
        const qsizetype before = c.tickWallNs.size();
        c.h.clock.stepWall(stepMs);
        c.at(QTime(11, 0, 10));

        QCOMPARE(c.cycles, rung);
        QCOMPARE(c.notices, told);
        c.checkRingsOnTime();
        c.checkTicks(before + 1); // the tick armed before the step may be off the grid, no later one
        c.checkClockShowsNow();
    }

    void steppedBack_data()
    {
        QTest::addColumn<QTime>("stepAt");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<QStringList>("rung");
        QTest::newRow("four minutes, over 9:00:00")
            << ms(9, 3, 0, 300) << qint64(-240'123)
            << QStringList { "9:00:00", "9:00:00", "9:05:00", "10:00:00", "11:00:00" };
        QTest::newRow("two hours, over three bells")
            << ms(10, 30, 0, 0) << qint64(-7'199'777)
            << QStringList { "9:00:00", "9:05:00", "10:00:00", "9:00:00", "9:05:00", "10:00:00", "11:00:00" };
        QTest::newRow("five seconds, onto the bell's second after its cycle")
            << ms(9, 0, 5, 0) << qint64(-5'000)
            << QStringList { "9:00:00", "9:00:00", "9:05:00", "10:00:00", "11:00:00" };
    }
    void steppedBack()
    {
        QFETCH(QTime, stepAt);
        QFETCH(qint64, stepMs);
        QFETCH(QStringList, rung);
        Clockwork c(QDateTime(QDate(2026, 3, 2), QTime(8, 58, 0)), kDay);
        c.at(stepAt);
        const qsizetype before = c.tickWallNs.size();
        c.h.clock.stepWall(stepMs);
        c.at(QTime(11, 0, 10));

        QCOMPARE(c.cycles, rung);
        QCOMPARE(c.notices, QStringList {}); // its bells come again: nothing was missed
        c.checkRingsOnTime();
        c.checkTicks(before + 1);
        c.checkClockShowsNow();
    }

    // The date moved by hand, a day on or back, across a school week's end: each bell time rings
    // on the days of the date the clock now shows, and a step on tells only the bells of the
    // day it jumped over that were due that day. Bells at 9:00 on school days, 9:05 on
    // Saturdays, 10:00 every day.
    void theDateMovedByHand_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<QStringList>("rung");
        QTest::addColumn<QStringList>("told");
        const qint64 day = 24 * 3'600'000;
        QTest::newRow("Friday on to Saturday")
            << QDate(2026, 3, 6) << day << QStringList { "9:05:00", "10:00:00" }
            << QStringList { "นาฬิกาถูกตั้งเดินหน้าจาก 8:58:29 เป็น 8:58:30\nออดเวลา 9:00:00, 10:00:00 ไม่ได้ดัง" };
        QTest::newRow("Saturday back to Friday") << QDate(2026, 3, 7) << -day << QStringList { "9:00:00", "10:00:00" } << QStringList {};
        QTest::newRow("Sunday on to Monday")
            << QDate(2026, 3, 8) << day << QStringList { "9:00:00", "10:00:00" }
            << QStringList { "นาฬิกาถูกตั้งเดินหน้าจาก 8:58:29 เป็น 8:58:30\nออดเวลา 10:00:00 ไม่ได้ดัง" };
        QTest::newRow("Monday back to Sunday") << QDate(2026, 3, 9) << -day << QStringList { "10:00:00" } << QStringList {};
    }
    void theDateMovedByHand()
    {
        QFETCH(QDate, from);
        QFETCH(qint64, stepMs);
        QFETCH(QStringList, rung);
        QFETCH(QStringList, told);
        Clockwork c(QDateTime(from, QTime(8, 58, 0)),
                    { { 2, QTime(9, 0), 1, 2, "Mon-Fri" }, { 5, QTime(9, 5), 1, 2, "Sat" }, { 9, QTime(10, 0) } });
        c.at(ms(8, 58, 30, 0));
        c.h.clock.stepWall(stepMs);
        c.at(QTime(10, 0, 10));
        QCOMPARE(c.h.now().date(), from.addDays(stepMs / (24 * 3'600'000)));
        QCOMPARE(c.cycles, rung);
        QCOMPARE(c.notices, told);
        c.checkRingsOnTime();
    }

    // A clock change in the middle of three rings of four seconds: the cycle keeps its monotonic
    // seconds, is not started again, ends with the line off, and the clock and the next bell go on.
    void steppedDuringRingCycle_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<qint64>("stepMs");
        for (int period : { 1, 2 }) {
            const QByteArray p = "period " + QByteArray::number(period) + ", ";
            QTest::newRow(p + "an hour forward") << period << qint64(3'600'300);
            QTest::newRow(p + "an hour back") << period << qint64(-3'600'300);
            QTest::newRow(p + "back over its own bell second") << period << qint64(-7'600);
        }
    }
    void steppedDuringRingCycle()
    {
        QFETCH(int, period);
        QFETCH(qint64, stepMs);
        Clockwork c(QDateTime(QDate(2026, 3, 2), QTime(8, 59, 50)),
                    { { period, QTime(9, 0), 3, 4 }, { 6, QTime(8, 1) }, { 7, QTime(9, 1) }, { 8, QTime(10, 1) } });
        c.at(ms(9, 0, 0, 1));
        QCOMPARE(c.cycles, QStringList { "9:00:00" });
        const qint64 match = c.cycleMonoNs[0];

        for (int second = 0; second <= 16; ++second) {
            if (second == 7) {
                c.runTo(match + 7'300 * kMs);
                c.h.clock.stepWall(stepMs);
            }
            c.runTo(match + second * 1000 * kMs + 500 * kMs);
            QVERIFY2(c.h.serial.lineOn() == ringing(second), qPrintable(QString::number(second)));
            QCOMPARE(c.h.core.ringCycle().running(), second < 15);
        }
        QCOMPARE(c.cycles.size(), 1);
        QCOMPARE(c.h.serial.edges().size(), 6);
        QVERIFY(!c.h.serial.isOpen());

        c.h.advanceMs(3000); // the fold-away
        c.checkClockShowsNow();
        const QString next = timeText(QTime(c.h.now().time().hour(), 1, 0));
        c.h.advanceMs(120'000);
        QCOMPARE(c.cycles, (QStringList { "9:00:00", next }));
        QVERIFY(!c.h.serial.lineOn());
    }

    // Local time in Berlin: 2:00 becomes 3:00 on 29 March 2026, 3:00 becomes 2:00 on 25 October.
    void daylightSaving_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("rung");
        QTest::newRow("spring forward: 2:30 never comes") << QDate(2026, 3, 29) << QStringList { "3:30:00", "4:00:00" };
        QTest::newRow("autumn back: 2:30 comes twice")
            << QDate(2026, 10, 25) << QStringList { "2:30:00", "2:30:00", "3:30:00", "4:00:00" };
    }
    void daylightSaving()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, rung);
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("the time zone Europe/Berlin is not known on this machine (tzdata missing)");
        Clockwork c(QDateTime(day, QTime(1, 58, 0)), { { 2, QTime(2, 30) }, { 3, QTime(3, 30) }, { 4, QTime(4, 0) } },
                    berlin);
        QVERIFY(c.h.now().isDaylightTime() == (day.month() == 10));
        c.h.advanceMs((3 * 60 + 5) * 60'000LL);
        QVERIFY(c.h.now().isDaylightTime() == (day.month() == 3));

        QCOMPARE(c.cycles, rung);
        if (rung.count(QStringLiteral("2:30:00")) == 2)
            QCOMPARE(c.cycleWallNs[1] - c.cycleWallNs[0], 3'600'000 * kMs);
        c.checkRingsOnTime();
        c.checkTicks(0); // a change of the zone's offset leaves the ticks where they were
        c.checkClockShowsNow();
    }

    // A suspend of an hour. Where the monotonic clock runs on through a suspend, every timer that
    // came due fires once on resume; on Linux it stands still while the wall and boot clocks run
    // on. Either way no bell more than a minute before the wake rings, a running cycle ends with
    // its rings and the line off, and the clock runs again and shows the right time.
    void suspendAndResume_data()
    {
        QTest::addColumn<bool>("monotonicRuns");
        QTest::addColumn<int>("ringingPeriod"); // 0: nothing rings when the machine sleeps
        QTest::addColumn<QTime>("sleepAt");
        QTest::addColumn<QStringList>("rung");
        for (bool runs : { true, false }) {
            const QByteArray clock = runs ? ", monotonic clock runs on" : ", monotonic clock stands";
            QTest::newRow("idle" + clock) << runs << 0 << ms(8, 59, 30, 250)
                                          << QStringList { "10:02:00", "10:05:00" };
            QTest::newRow("in period 2's cycle" + clock) << runs << 2 << ms(9, 0, 7, 300)
                                                         << QStringList { "9:00:00", "10:02:00", "10:05:00" };
            QTest::newRow("in period 1's cycle, clock held" + clock)
                << runs << 1 << ms(9, 0, 7, 300) << QStringList { "9:00:00", "10:02:00", "10:05:00" };
        }
    }
    void suspendAndResume()
    {
        QFETCH(bool, monotonicRuns);
        QFETCH(int, ringingPeriod);
        QFETCH(QTime, sleepAt);
        QFETCH(QStringList, rung);
        const int count = ringingPeriod ? 3 : 1;
        const int length = ringingPeriod ? 4 : 2;
        Clockwork c(QDateTime(QDate(2026, 3, 2), QTime(8, 58, 0)),
                    { { ringingPeriod ? ringingPeriod : 2, QTime(9, 0), count, length },
                      { 3, QTime(9, 30) },
                      { 4, QTime(10, 2) },
                      { 5, QTime(10, 5) } });
        c.at(sleepAt);
        QCOMPARE(c.h.serial.lineOn(), ringingPeriod != 0); // mid-ring: the line is on as it sleeps
        const qsizetype before = c.tickWallNs.size();
        if (monotonicRuns)
            c.h.timers.suspendMs(3'600'000);
        else
            c.h.clock.sleepMs(3'600'000);

        c.h.advanceMs(600);
        if (ringingPeriod != 1)
            QCOMPARE(c.h.shown.clock, timeText(c.h.now().time()));
        else
            QCOMPARE(c.h.shown.clock, QStringLiteral("9:00:00")); // held by period 1's cycle

        // What was ringing has finished its rings; what fell into the sleep has not rung.
        c.h.advanceMs(10'000);
        QVERIFY(!c.h.core.ringCycle().running());
        QVERIFY(!c.h.serial.lineOn());
        const auto edges = c.h.serial.edges();
        QCOMPARE(edges.size(), ringingPeriod ? 2 * count : 0);
        if (ringingPeriod) { // the last ring, wholly after the wake, lasts its four seconds
            const qint64 lastRing = edges[5].atNs - edges[4].atNs;
            QVERIFY2(lastRing >= 4000 * kMs && lastRing <= 4001 * kMs, qPrintable(QString::number(lastRing)));
        }
        QCOMPARE(c.cycles, rung.mid(0, ringingPeriod ? 1 : 0));
        c.checkClockShowsNow();

        c.at(QTime(10, 5, 10));
        QCOMPARE(c.cycles, rung);
        QVERIFY(!c.h.serial.lineOn());
        if (ringingPeriod == 0) {
            c.checkRingsOnTime();
            c.checkTicks(before + 1);
        }
    }
};

QTEST_GUILESS_MAIN(ClockChanges)
#include "tst_clock_changes.moc"
