// Bell and shutdown times whose second went by while the program could not look: the process
// stopped or starved (every clock runs on, no timer fires), the machine asleep (on Linux the
// monotonic clock stands still meanwhile), against the clock set on by hand, which skips them
// and says so. What the bell line did and what the user was told.
#include "core/bell/bell_controller.h"
#include "core/ports/timer.h"
#include "core_harness.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "virtual_time.h"

#include <QSignalSpy>
#include "texts/texts.h"

#include <QtTest>

#include <algorithm>

using namespace orvana;
using namespace orvana::test;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kS = 1'000'000'000;
const QDate kDay(2026, 3, 2);

enum class Gap {
    Stalled,    // the process could not run: every clock moves on, the ticks come late
    Asleep,     // the machine slept: wall and boot time move on, the monotonic clock stands
    SetForward, // the wall clock was set on: nothing else moves
};

struct Bell {
    int period;
    QTime at;
    int count = 2;
    int length = 3;
    QString days = {}; // as stored: every day
};

// The controller with only the given bells in use (and the shutdown time, if given).
struct Late {
    explicit Late(const QDateTime& start, const QList<Bell>& bells, const QTime& shutdown = {})
        : clock(start, start.timeZone()), timers(clock), serial([this] { return clock.wallNs(); })
    {
        for (int n = 1; n <= kPeriods; ++n) {
            store.set(QStringLiteral("Time"), Key::hour(n), noText());
            store.set(QStringLiteral("Time"), Key::minute(n), QStringLiteral("00"));
            store.set(QStringLiteral("Number"), Key::count(n), QStringLiteral("1"));
            store.set(QStringLiteral("sond"), Key::length(n), QStringLiteral("1"));
        }
        for (const Bell& b : bells) {
            store.set(QStringLiteral("Time"), Key::hour(b.period), QString::number(b.at.hour()));
            store.set(QStringLiteral("Time"), Key::minute(b.period), b.at.toString(QStringLiteral("mm")));
            store.set(QStringLiteral("Number"), Key::count(b.period), QString::number(b.count));
            store.set(QStringLiteral("sond"), Key::length(b.period), QString::number(b.length));
            store.set(Section::days(), Key::days(b.period), b.days);
        }
        const bool off = shutdown.isNull();
        store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), off ? noText() : QString::number(shutdown.hour()));
        store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), off ? noText() : shutdown.toString(QStringLiteral("mm")));
        store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), off ? QStringLiteral("0") : QStringLiteral("1"));
        core.Load();
        QObject::connect(designTimer(core, "Timer1"), &Timer::aboutToTick, [this] { ticks.append(clock.now()); });
    }

    QDateTime local(const QTime& t) const { return QDateTime(clock.now().date(), t, clock.zone()); }
    void advanceTo(const QTime& t) { timers.advanceToLocal(local(t)); }

    // The program cannot look for `ms`, the way `how` says; then time runs on to the clock's
    // first tick after it, which is returned.
    QDateTime gap(Gap how, qint64 ms)
    {
        const qsizetype before = ticks.size();
        switch (how) {
        case Gap::Stalled:
            timers.suspendMs(ms);
            break;
        case Gap::Asleep:
            clock.sleepMs(ms);
            break;
        case Gap::SetForward:
            clock.stepWall(ms);
            break;
        }
        while (ticks.size() == before && timers.step()) { }
        return ticks.value(before);
    }

    // The bell's edges, in seconds after the first of them (the ring cycle's shape).
    QList<QPair<double, bool>> cycleShape() const
    {
        QList<QPair<double, bool>> out;
        const auto edges = serial.edges();
        for (const RecordingSerialLine::Edge& e : edges)
            out.append({ double(e.atNs - edges.first().atNs) / kS, e.on });
        return out;
    }
    // When the first ring started, on the wall clock.
    QDateTime firstRing() const
    {
        return QDateTime::fromMSecsSinceEpoch(serial.edges().first().atNs / kMs, clock.zone());
    }
    QStringList noticeTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& n : notices)
            out.append(Texts::unseenNotice(n.first().value<UnseenSeconds>()));
        return out;
    }
    // How many times the window was told to come up.
    qsizetype popUps() const
    {
        return std::count_if(presence.cbegin(), presence.cend(), [](const QList<QVariant>& p) {
            const WindowPresence said = p.first().value<WindowPresence>();
            return said.phase == WindowPresence::Phase::Rising && said.step == 0;
        });
    }

    VirtualClock clock;
    VirtualTimerDriver timers;
    MemorySettingsStore store;
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    BellController core { timers, serial, commands, store };
    QSignalSpy notices { &core, &BellController::unseenSecondsFound };
    QSignalSpy presence { &core, &BellController::presenceChanged };
    QList<QDateTime> ticks; // when each clock tick ran
};

// Two rings of three seconds, a second apart.
const QList<QPair<double, bool>> kTwoRingsOfThree { { 0, true }, { 3, false }, { 4, true }, { 7, false } };

QDateTime utcAt(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

} // namespace

Q_DECLARE_METATYPE(Gap)

class LateBellsTest : public QObject {
    Q_OBJECT
private slots:
    // Period 3 at 8:00:00; the tick that should have come at 8:00:00 comes `lateS` seconds late.
    void aTickThatComesLate_data()
    {
        QTest::addColumn<Gap>("how");
        QTest::addColumn<int>("lateS");
        QTest::addColumn<bool>("rings");
        QTest::addColumn<QString>("notice");
        const QString missed = QStringLiteral("ออดเวลา 8:00:00 ไม่ได้ดัง");
        for (Gap how : { Gap::Stalled, Gap::Asleep }) {
            const QByteArray name = how == Gap::Stalled ? "stalled " : "asleep ";
            for (int s : { 2, 5, 59, 60 })
                QTest::newRow(name + QByteArray::number(s) + " s") << how << s << true
                                                                 << QStringLiteral("ออดเวลา 8:00:00 ดังช้าไป %1 วินาที").arg(s);
            QTest::newRow(name + "61 s") << how << 61 << false << missed;
            QTest::newRow(name + "an hour") << how << 3600 << false << missed;
        }
        QTest::newRow("clock set on 5 s") << Gap::SetForward << 5 << false
                                          << QStringLiteral("นาฬิกาถูกตั้งเดินหน้าจาก 7:59:59 เป็น 8:00:05\nออดเวลา 8:00:00 ไม่ได้ดัง");
        QTest::newRow("clock set on an hour") << Gap::SetForward << 3600 << false
                                              << QStringLiteral("นาฬิกาถูกตั้งเดินหน้าจาก 7:59:59 เป็น 9:00:00\nออดเวลา 8:00:00 ไม่ได้ดัง");
    }
    void aTickThatComesLate()
    {
        QFETCH(Gap, how);
        QFETCH(int, lateS);
        QFETCH(bool, rings);
        QFETCH(QString, notice);
        Late c(utcAt(QTime(7, 59, 50)), { { 3, QTime(8, 0) } });
        c.advanceTo(QTime(7, 59, 59, 900));
        QVERIFY(c.serial.edges().isEmpty());
        const qsizetype shownBefore = c.popUps();
        const QDateTime found = c.gap(how, lateS * 1000 + 100);
        QCOMPARE(found.time().second(), lateS % 60);

        c.timers.advanceMs(20'000);
        if (rings) {
            QCOMPARE(c.cycleShape(), kTwoRingsOfThree);
            const qint64 startedAfter = found.msecsTo(c.firstRing());
            QVERIFY2(startedAfter >= 1000 && startedAfter <= 1001, qPrintable(QString::number(startedAfter)));
        } else {
            QVERIFY(c.serial.edges().isEmpty());
        }
        QCOMPARE(c.noticeTexts(), notice.isEmpty() ? QStringList() : QStringList { notice });
        QCOMPARE(c.popUps() > shownBefore, !notice.isEmpty()); // the window comes up to say it

        // Nothing more of it: neither a second ring nor a second word.
        c.timers.advanceMs(120'000);
        QCOMPARE(c.serial.edges().size(), rings ? 4 : 0);
        QCOMPARE(c.notices.size(), notice.isEmpty() ? 0 : 1);
        QVERIFY(!c.serial.lineOn());
    }

    // A tick late, but within the bell's own second: the bell is on time and rings once.
    void aTickLateIntoTheBellsOwnSecondIsOnTime()
    {
        Late c(utcAt(QTime(7, 59, 50)), { { 3, QTime(8, 0) } });
        c.advanceTo(QTime(7, 59, 55, 600));
        c.gap(Gap::Stalled, 4'500); // the 7:59:56 .. 7:59:59 ticks never come; the next at 8:00:00.1
        c.timers.advanceMs(20'000);
        QCOMPARE(c.cycleShape(), kTwoRingsOfThree);
        QCOMPARE(c.firstRing(), c.local(QTime(8, 0, 1, 100)));
        QVERIFY(c.notices.isEmpty());
    }

    // A bell rung in its second is not rung again by a stall that follows within that second.
    void aBellRungOnTimeIsNotRungAgain()
    {
        Late c(utcAt(QTime(7, 59, 50)), { { 3, QTime(8, 0) } });
        c.advanceTo(QTime(8, 0, 0, 100));
        QVERIFY(c.core.ringCycle().running());
        c.gap(Gap::Stalled, 10'000);
        c.timers.advanceMs(20'000);
        QCOMPARE(c.serial.edges().size(), 4);
        QVERIFY(c.notices.isEmpty());
    }

    // Several times in one stall: each is matched in its order, as its tick would have. Two
    // late bells make one cycle with the later one's count and length (as two bells in one
    // tick do), and each is told; one too old is told as missed, first.
    void severalTimesInOneStall()
    {
        // Periods 3 and 7 share 8:00:00: the higher, 7, gives its count and length.
        Late c(utcAt(QTime(7, 58, 0)), { { 5, QTime(7, 59), 1, 1 }, { 3, QTime(8, 0) }, { 7, QTime(8, 0), 1, 2 } });
        c.advanceTo(QTime(7, 58, 59, 900));
        c.gap(Gap::Stalled, 61'100 + 30'000); // found at 8:00:31
        c.timers.advanceMs(10'000);
        QCOMPARE(c.cycleShape(), (QList<QPair<double, bool>> { { 0, true }, { 2, false } }));
        QCOMPARE(c.noticeTexts(),
                 QStringList { QStringLiteral("ออดเวลา 7:59:00 ไม่ได้ดัง\nออดเวลา 8:00:00 ดังช้าไป 31 วินาที") });
    }

    // The shutdown time goes the same way: a countdown started late, or a missed shutdown.
    void theShutdownTimeFollowsTheSameRule_data()
    {
        QTest::addColumn<Gap>("how");
        QTest::addColumn<int>("lateS");
        QTest::addColumn<QString>("notice");
        QTest::newRow("stalled 5 s") << Gap::Stalled << 5 << QStringLiteral("เริ่มนับถอยหลังปิดคอมพิวเตอร์ช้าไป 5 วินาที");
        QTest::newRow("asleep 60 s") << Gap::Asleep << 60 << QStringLiteral("เริ่มนับถอยหลังปิดคอมพิวเตอร์ช้าไป 60 วินาที");
        QTest::newRow("stalled 61 s") << Gap::Stalled << 61 << QStringLiteral("ไม่ได้ปิดคอมพิวเตอร์ตามเวลา 17:30:00");
        QTest::newRow("asleep an hour") << Gap::Asleep << 3600 << QStringLiteral("ไม่ได้ปิดคอมพิวเตอร์ตามเวลา 17:30:00");
        QTest::newRow("clock set on 5 s")
            << Gap::SetForward << 5 << QStringLiteral("นาฬิกาถูกตั้งเดินหน้าจาก 17:29:59 เป็น 17:30:05\nไม่ได้ปิดคอมพิวเตอร์ตามเวลา 17:30:00");
    }
    void theShutdownTimeFollowsTheSameRule()
    {
        QFETCH(Gap, how);
        QFETCH(int, lateS);
        QFETCH(QString, notice);
        Late c(utcAt(QTime(17, 29, 50)), {}, QTime(17, 30));
        QSignalSpy countdown(&c.core, &BellController::countdownTicked);
        c.advanceTo(QTime(17, 29, 59, 900));
        c.gap(how, lateS * 1000 + 100);
        const bool counts = lateS <= 60 && how != Gap::SetForward;
        QCOMPARE(c.core.countdown().running, counts);
        QCOMPARE(c.noticeTexts(), notice.isEmpty() ? QStringList() : QStringList { notice });

        // A countdown started late still gives the full two minutes before the command.
        c.timers.advanceMs(119'500);
        QVERIFY(c.commands.calls.isEmpty());
        c.timers.advanceMs(1'000);
        QCOMPARE(c.commands.calls.size(), counts ? 1 : 0);
        if (counts)
            QCOMPARE(countdown.last().first().value<CountdownState>().seconds, 0);
        QCOMPARE(c.notices.size(), notice.isEmpty() ? 0 : 1);
    }

    // A night or a weekend asleep: every bell of the day told once, the list cut short to its
    // count, first and last; nothing rings.
    void aLongSleepTellsEachTimeOnce_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("notice");
        QTest::newRow("three bells") << 3 << QStringLiteral("ออดเวลา 8:00:00, 9:00:00, 10:00:00 ไม่ได้ดัง");
        QTest::newRow("a working day") << 10 << QStringLiteral("ออด 10 ครั้งไม่ได้ดัง ตั้งแต่ 8:00:00 ถึง 17:00:00");
        QTest::newRow("a weekend") << 60 << QStringLiteral("ออด 24 ครั้งไม่ได้ดัง ตั้งแต่ 20:00:00 ถึง 19:00:00");
    }
    void aLongSleepTellsEachTimeOnce()
    {
        QFETCH(int, hours);
        QFETCH(QString, notice);
        QList<Bell> everyHour;
        for (int p = 1; p <= kPeriods; ++p)
            everyHour.append({ p, QTime((p + 7) % 24, 0), 1, 1 });
        Late c(utcAt(QTime(7, 59, 50)), everyHour);
        c.advanceTo(QTime(7, 59, 59, 900));
        c.gap(Gap::Asleep, qint64(hours) * 3'600'000 - 60'000); // wakes at hh:59:00
        c.timers.advanceMs(5'000);
        QVERIFY(c.serial.edges().isEmpty());
        QCOMPARE(c.noticeTexts(), QStringList { notice });
    }

    // Around midnight from Sunday to Monday: a bell found late rings only if the day of its own
    // second was one of its days, and a bell jumped over is told as missed only then. The
    // program cannot look from 23:58:59.9 and finds the clock at Monday 0:00:00.
    void lateBellsKeepTheirOwnDays_data()
    {
        QTest::addColumn<Gap>("how");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("rings");
        QTest::addColumn<QString>("notice");
        const QTime before(23, 59);
        const QTime midnight(0, 0);
        QTest::newRow("Sunday's 23:59, found on Monday") << Gap::Stalled << before << "Sun" << true
                                                          << "ออดเวลา 23:59:00 ดังช้าไป 60 วินาที";
        QTest::newRow("asleep, the same") << Gap::Asleep << before << "Sun" << true << "ออดเวลา 23:59:00 ดังช้าไป 60 วินาที";
        QTest::newRow("Monday's 23:59 on Sunday") << Gap::Stalled << before << "Mon" << false << "";
        QTest::newRow("Sunday's 0:00 on Monday") << Gap::Stalled << midnight << "Sun" << false << "";
        QTest::newRow("Monday's 0:00, on time") << Gap::Stalled << midnight << "Mon" << true << "";
        QTest::newRow("Sunday's 23:59, clock set on over it")
            << Gap::SetForward << before << "Sun" << false
            << "นาฬิกาถูกตั้งเดินหน้าจาก 23:58:59 เป็น 0:00:00\nออดเวลา 23:59:00 ไม่ได้ดัง";
        QTest::newRow("Monday's 23:59, clock set on over it: nothing missed") << Gap::SetForward << before << "Mon" << false << "";
    }
    void lateBellsKeepTheirOwnDays()
    {
        QFETCH(Gap, how);
        QFETCH(QTime, at);
        QFETCH(QString, days);
        QFETCH(bool, rings);
        QFETCH(QString, notice);
        const QDate sunday = kDay.addDays(6);
        Late c(QDateTime(sunday, QTime(23, 58, 50), QTimeZone::utc()), { { 3, at, 2, 3, days } });
        c.advanceTo(QTime(23, 58, 59, 900));
        const QDateTime found = c.gap(how, 60'100);
        QCOMPARE(found.date(), sunday.addDays(1));
        QCOMPARE(found.time().second(), 0);
        c.timers.advanceMs(20'000);
        QCOMPARE(c.serial.edges().isEmpty(), !rings);
        if (rings)
            QCOMPARE(c.cycleShape(), kTwoRingsOfThree);
        QCOMPARE(c.noticeTexts(), notice.isEmpty() ? QStringList() : QStringList { notice });
    }

    // Period 1 holds the clock through its cycle: what falls into the hold is skipped as it
    // always was, not told as missed.
    void theClockHeldByPeriodOneMissesNothing()
    {
        Late c(utcAt(QTime(7, 59, 50)), { { 1, QTime(8, 0), 10, 9 }, { 2, QTime(8, 1) } });
        c.advanceTo(QTime(8, 0, 0, 100));
        QVERIFY(!c.core.clockRunning());
        c.advanceTo(QTime(8, 3, 0));
        QVERIFY(c.core.clockRunning());
        QCOMPARE(c.serial.edges().size(), 20);
        QVERIFY(c.notices.isEmpty());
    }

    // Across the change to summer time (2:00 becomes 3:00 in Berlin): the seconds a stall hid
    // are matched as the clock would have shown them.
    void aStallAcrossADaylightSavingChange()
    {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("the time zone Europe/Berlin is not known on this machine (tzdata missing)");
        Late c(QDateTime(QDate(2026, 3, 29), QTime(1, 58, 50), berlin), { { 4, QTime(1, 59) }, { 3, QTime(3, 0) } });
        c.advanceTo(QTime(1, 58, 59, 900)); // the stall hides 1:59:00 to 1:59:59, then 3:00:00 on
        QCOMPARE(c.gap(Gap::Stalled, 66'100).time(), QTime(3, 0, 6));
        c.timers.advanceMs(10'000);
        QCOMPARE(c.cycleShape(), kTwoRingsOfThree);
        QCOMPARE(c.noticeTexts(),
                 QStringList { QStringLiteral("ออดเวลา 1:59:00 ไม่ได้ดัง\nออดเวลา 3:00:00 ดังช้าไป 6 วินาที") });
    }
};

QTEST_GUILESS_MAIN(LateBellsTest)
#include "tst_late_bells.moc"
