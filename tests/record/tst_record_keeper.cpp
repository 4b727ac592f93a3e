// The record's keeper on the bell controller, in virtual time: what a day of the bell leaves in
// the record (a bell rung, one that could not ring, a fault's onset and end, presses, a bell late
// and one missed, a shutdown asked for and its answer, the schedule saved and refused, and by
// whom), each entry at the time it happened.
#include "bell_fixture.h"
#include "core_harness.h"
#include "record/record_keeper.h"
#include "recording_command_starter.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::record;
using namespace orvana::test;

namespace {

struct Kept : CoreHarness {
    QList<Entry> entries;
    RecordKeeper keeper { core, [this](const Entry& e) { entries.append(e); } };

    Kept()
    {
        startCore();
        clearBoard(*this);
        advanceMs(100);
        entries.clear();
    }
    QList<Entry> of(const QString& kind) const
    {
        QList<Entry> found;
        for (const Entry& e : entries)
            if (e.kind == kind)
                found.append(e);
        return found;
    }
    QDateTime local(int h, int m, int s) const { return at(*this, QTime(h, m, s)); }
};

QString field(const Entry& e, const char* key) { return e.fields.value(QLatin1String(key)).toVariant().toString(); }

} // namespace

class RecordKeeperTest : public QObject {
    Q_OBJECT
private slots:
    // A bell that rings, then one that cannot (the port gone): the fault's onset comes before
    // the failed bell, its end when the port is back, and a bell rung again after it.
    void bellsRungAndFailed()
    {
        Kept k;
        setPeriod(k, 3, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("1"));
        setPeriod(k, 4, QStringLiteral("8:01:00"), QStringLiteral("3"), QStringLiteral("2"));
        setPeriod(k, 5, QStringLiteral("8:02:00"), QStringLiteral("1"), QStringLiteral("1"));
        k.advanceTo(QTime(8, 0, 30));
        QCOMPARE(k.of(QStringLiteral("bell")).size(), 1);
        const Entry rung = k.of(QStringLiteral("bell")).first();
        QCOMPARE(field(rung, "period"), QStringLiteral("3"));
        QCOMPARE(field(rung, "time"), QStringLiteral("8:00:00"));
        QCOMPARE(field(rung, "count"), QStringLiteral("2"));
        QCOMPARE(field(rung, "length"), QStringLiteral("1"));
        QCOMPARE(field(rung, "rang"), QStringLiteral("2"));
        QCOMPARE(field(rung, "result"), QStringLiteral("rang"));
        QCOMPARE(priorityOf(rung), Priority::Info);
        const QDateTime start = QDateTime::fromString(field(rung, "start"), Qt::ISODateWithMs);
        QVERIFY2(start >= k.local(8, 0, 0) && start < k.local(8, 0, 1), qPrintable(field(rung, "start")));
        // Two rings of a second with one of silence: the cycle ends 4 s after its first second.
        QVERIFY2(qAbs(start.msecsTo(rung.at) - 4000) <= 1000, qPrintable(rung.at.toString(Qt::ISODateWithMs)));

        k.serial.failOpen = true;
        k.advanceTo(QTime(8, 1, 30));
        const QList<Entry> faults = k.of(QStringLiteral("fault"));
        QVERIFY(!faults.isEmpty());
        QCOMPARE(field(faults.first(), "event"), QStringLiteral("onset"));
        QCOMPARE(field(faults.first(), "fault"), QStringLiteral("missing"));
        QCOMPARE(priorityOf(faults.first()), Priority::Error);
        const Entry failed = k.of(QStringLiteral("bell")).last();
        QCOMPARE(field(failed, "time"), QStringLiteral("8:01:00"));
        QCOMPARE(field(failed, "result"), QStringLiteral("failed"));
        QCOMPARE(field(failed, "fault"), QStringLiteral("missing"));
        QCOMPARE(field(failed, "rang"), QStringLiteral("0"));
        QCOMPARE(priorityOf(failed), Priority::Error);
        QVERIFY(k.entries.indexOf(faults.first()) < k.entries.indexOf(failed));

        k.serial.failOpen = false;
        k.advanceTo(QTime(8, 2, 30));
        QCOMPARE(field(k.of(QStringLiteral("fault")).last(), "event"), QStringLiteral("end"));
        QCOMPARE(field(k.of(QStringLiteral("bell")).last(), "result"), QStringLiteral("rang"));
        QCOMPARE(k.of(QStringLiteral("bell")).size(), 3);
    }

    void presses_data()
    {
        QTest::addColumn<bool>("emergency");
        QTest::newRow("emergency bell") << true;
        QTest::newRow("line test") << false;
    }
    void presses()
    {
        QFETCH(bool, emergency);
        Kept k;
        const QDateTime down = k.now();
        emergency ? k.core.emergencyBellDown() : k.core.lineTestDown();
        k.advanceMs(1500);
        emergency ? k.core.emergencyBellUp() : k.core.lineTestUp();
        QCOMPARE(k.of(QStringLiteral("press")).size(), 1);
        const Entry press = k.of(QStringLiteral("press")).first();
        QCOMPARE(field(press, "source"), emergency ? QStringLiteral("emergency") : QStringLiteral("line_test"));
        QCOMPARE(press.fields.value(QStringLiteral("seconds")).toDouble(), 1.5);
        QCOMPARE(field(press, "result"), QStringLiteral("rang"));
        QCOMPARE(QDateTime::fromString(field(press, "start"), Qt::ISODateWithMs), down);
    }

    // The program could not look for 20 s over one bell (rung late) and for two and a half
    // minutes over another (missed).
    void lateAndMissed()
    {
        Kept k;
        setPeriod(k, 3, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        setPeriod(k, 4, QStringLiteral("8:05:00"), QStringLiteral("1"), QStringLiteral("1"));
        k.advanceTo(QTime(7, 59, 50));
        k.timers.suspendMs(20'000);
        k.advanceTo(QTime(8, 0, 30));
        QCOMPARE(k.of(QStringLiteral("bell")).size(), 1);
        const Entry late = k.of(QStringLiteral("bell")).first();
        QCOMPARE(field(late, "time"), QStringLiteral("8:00:00"));
        QVERIFY2(qAbs(late.fields.value(QStringLiteral("late_seconds")).toInt() - 10) <= 1, qPrintable(field(late, "late_seconds")));
        QCOMPARE(field(late, "result"), QStringLiteral("rang"));
        QCOMPARE(priorityOf(late), Priority::Warning);

        k.advanceTo(QTime(8, 4, 0));
        k.timers.suspendMs(150'000);
        k.advanceTo(QTime(8, 7, 0));
        QCOMPARE(k.of(QStringLiteral("bell")).size(), 1);
        QCOMPARE(k.of(QStringLiteral("missed")).size(), 1);
        const Entry missed = k.of(QStringLiteral("missed")).first();
        QCOMPARE(field(missed, "time"), QStringLiteral("8:05:00"));
        QCOMPARE(field(missed, "why"), QStringLiteral("not_seen"));
        QCOMPARE(priorityOf(missed), Priority::Error);
    }

    // A shutdown asked for now, and what the command starter said of it (the desktop program's
    // starter tells through TellingCommandStarter, before the core hears of it).
    void shutdownAskedAndAnswered()
    {
        Kept k;
        RecordingCommandStarter inner;
        TellingCommandStarter telling(inner);
        QList<QString> order;
        telling.setTold([&](const CommandOutcome& outcome) {
            order << QStringLiteral("told");
            k.keeper.shutdownAnswered(outcome);
        });
        QObject context;
        telling.start(QStringLiteral("systemctl"), { QStringLiteral("poweroff") }, &context,
                      [&](const CommandOutcome&) { order << QStringLiteral("done"); });
        QCOMPARE(inner.calls.size(), 1);
        inner.outcome = CommandOutcome::exited(1, QStringLiteral("Access denied"));
        inner.finishCommands();
        QCOMPARE(order, (QList<QString> { QStringLiteral("told"), QStringLiteral("done") }));
        const Entry failed = k.of(QStringLiteral("shutdown")).last();
        QCOMPARE(field(failed, "event"), QStringLiteral("failed"));
        QCOMPARE(field(failed, "outcome"), QStringLiteral("exited"));
        QCOMPARE(field(failed, "code"), QStringLiteral("1"));
        QCOMPARE(field(failed, "reason"), QStringLiteral("Access denied"));
        QCOMPARE(priorityOf(failed), Priority::Error);

        k.core.shutDownNow();
        const Entry asked = k.of(QStringLiteral("shutdown")).last();
        QCOMPARE(field(asked, "event"), QStringLiteral("asked"));
        QCOMPARE(field(asked, "now"), QStringLiteral("true"));
        k.keeper.shutdownAnswered(CommandOutcome::exited(0));
        QCOMPARE(field(k.of(QStringLiteral("shutdown")).last(), "event"), QStringLiteral("accepted"));
    }

    // Saves by whom the keeper was told; a save the store refuses, with its reason.
    void scheduleChanges()
    {
        Kept k;
        k.keeper.setChangeBy(Who { 1000, QStringLiteral("teacher") });
        setPeriod(k, 3, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        k.core.SaveSchedule();
        QCOMPARE(k.of(QStringLiteral("schedule")).size(), 1);
        const Entry saved = k.of(QStringLiteral("schedule")).first();
        QCOMPARE(field(saved, "event"), QStringLiteral("saved"));
        QCOMPARE(field(saved, "uid"), QStringLiteral("1000"));
        QCOMPARE(field(saved, "user"), QStringLiteral("teacher"));
        QCOMPARE(field(saved, "revision"), QString::number(k.schedule().revision()));
        QCOMPARE(saved.at, k.now());

        k.store.failWrites = true;
        k.core.SaveSchedule();
        QCOMPARE(k.of(QStringLiteral("schedule")).size(), 2);
        const Entry refused = k.of(QStringLiteral("schedule")).last();
        QCOMPARE(field(refused, "event"), QStringLiteral("not_saved"));
        QVERIFY(!field(refused, "reason").isEmpty());
        QCOMPARE(priorityOf(refused), Priority::Error);
    }
};

QTEST_GUILESS_MAIN(RecordKeeperTest)
#include "tst_record_keeper.moc"
