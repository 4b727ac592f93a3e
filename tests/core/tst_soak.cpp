// A week of the program on virtual time: every bell of the schedule rings once a day, in its
// second, with its count and length, and nothing else ever turns the line on. The bell controller
// alone on virtual time: what the window shows is what the controller says it shows.
#include "bell_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace orvana;
using namespace orvana::test;

namespace {

// Runs a default or seeded random schedule through seven virtual days and compares the serial
// line's edges with a computed list. Each data row supplies the bells; the test stores them if
// needed, starts the core, then steps from bell to bell, checking the shown state during and after
// each ring while it builds the ideal edges. The bells have to be in time order, because the clock
// is moved forward along them and the two edge lists are matched by index. Edge times are
// nanoseconds from Monday's midnight.
constexpr qint64 kMs = 1'000'000;
// An edge may come up to 3 ms after its ideal moment, which leaves room for the delivery latency
// set in the test.
constexpr qint64 kToleranceNs = 3 * kMs;
constexpr int kDays = 7;

struct Bell {
    int period;
    QTime time;
    int count;
    int length;
};

QList<Bell> defaultBells()
{
    QList<Bell> bells;
    for (int p = 1; p <= kPeriods; ++p) {
        const DefaultPeriod d = defaultPeriod(p);
        bells.append({ p, QTime(d.hour.toInt(), d.minute.toInt()), d.count.toInt(), d.length.toInt() });
    }
    return bells;
}

// Some periods in use at random minutes at least five minutes apart, the rest not in use.
QList<Bell> randomBells(quint32 seed)
{
    // A fixed seed repeats the same draws, so a failing random row can be run again. The upper
    // bound is exclusive: between 6 and kPeriods bells are used.
    QRandomGenerator random(seed);
    const int used = random.bounded(6, kPeriods + 1);
    QList<int> periods;
    for (int p = 1; p <= kPeriods; ++p)
        periods.append(p);
    // Shuffling keeps period numbers independent of the time of day, and the first entries become
    // the periods in use.
    std::shuffle(periods.begin(), periods.end(), random);
    QList<int> minutes;
    while (minutes.size() < used) {
        const int m = random.bounded(24 * 60);
        const bool clear = std::none_of(minutes.begin(), minutes.end(), [m](int o) {
            const int gap = qAbs(m - o);
            // Distance is measured around midnight: 23:58 and 0:01 are 1437 minutes apart one way
            // but 3 the other, so the second is rejected. This keeps the last bell of a day clear
            // of the next day's first.
            return qMin(gap, 24 * 60 - gap) < 5;
        });
        if (clear)
            minutes.append(m);
    }
    QList<Bell> bells;
    // At most 12 rings of 15 s make a cycle of 12 * 16 = 192 s, which ends well inside the
    // five-minute gap. Length 0 is included as an edge case.
    for (int i = 0; i < used; ++i)
        bells.append({ periods[i], QTime(minutes[i] / 60, minutes[i] % 60), random.bounded(1, 13), random.bounded(0, 16) });
    return bells;
}

void storeSchedule(MemorySettingsStore& store, const QList<Bell>& bells)
{
    const QString time = QStringLiteral("Time");
    // Every period is first put out of use, so those missing from the list cannot ring from a
    // default.
    for (int p = 1; p <= kPeriods; ++p) {
        store.set(time, Key::hour(p), noText());
        store.set(time, Key::minute(p), QStringLiteral("00"));
        store.set(QStringLiteral("Number"), Key::count(p), QStringLiteral("0"));
        store.set(QStringLiteral("sond"), Key::length(p), QStringLiteral("0"));
    }
    for (const Bell& b : bells) {
        store.set(time, Key::hour(b.period), QString::number(b.time.hour()));
        // Minutes are padded to two digits, 5 becoming "05", while the hour is written without
        // padding.
        store.set(time, Key::minute(b.period), QStringLiteral("%1").arg(b.time.minute(), 2, 10, QLatin1Char('0')));
        store.set(QStringLiteral("Number"), Key::count(b.period), QString::number(b.count));
        store.set(QStringLiteral("sond"), Key::length(b.period), QString::number(b.length));
    }
    // With the shutdown slot off, no countdown or command interferes during the week.
    store.set(time, Key::hour(kShutdownSlot), noText());
    store.set(time, Key::minute(kShutdownSlot), noText());
    store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("0"));
}

} // namespace

// Lets the list travel through a test data column and QFETCH; it has to stand outside the
// namespace and before that use.
Q_DECLARE_METATYPE(QList<Bell>)

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void aWeekOfBells_data()
    {
        QTest::addColumn<QList<Bell>>("bells");
        QTest::addColumn<bool>("fromFirstStart");
        QTest::newRow("default schedule") << defaultBells() << true;
        for (quint32 seed : { 11u, 29u, 2026u })
            QTest::newRow(qPrintable(QStringLiteral("random schedule %1").arg(seed))) << randomBells(seed) << false;
    }
    void aWeekOfBells()
    {
        QFETCH(QList<Bell>, bells);
        QFETCH(bool, fromFirstStart);
        std::sort(bells.begin(), bells.end(), [](const Bell& a, const Bell& b) { return a.time < b.time; });
        const QDate monday(2026, 3, 2);
        // Starting 20 s before Monday leaves the core already running when a bell at 0:00 is due.
        CoreHarness h(QDateTime(monday.addDays(-1), QTime(23, 59, 40), QTimeZone::utc()));
        h.timers.setDeliveryLatencyNs(30'000); // handlers never run at their exact instant
        // For the default row the store is left alone, so the core's own defaults are tested
        // against defaultBells().
        if (!fromFirstStart)
            storeSchedule(h.store, bells);
        h.startCoreShown();

        QList<EdgeAt> ideal;
        const QDateTime origin(monday, QTime(0, 0), QTimeZone::utc());
        for (int day = 0; day < kDays; ++day) {
            for (const Bell& b : bells) {
                const QDateTime bellAt(monday.addDays(day), b.time, QTimeZone::utc());
                const qint64 startS = origin.secsTo(bellAt);

                // While it rings: the counters count, the clock shows the time (or stands at the
                // bell time when period 1 holds it).
                h.timers.advanceToLocal(bellAt.addMSecs(1600));
                const QString clock = b.period == 1 ? timeText(b.time) : timeText(b.time.addSecs(1));
                QVERIFY2(h.shown.clock == clock,
                         qPrintable(QStringLiteral("day %1 period %2: clock shows %3").arg(day).arg(b.period).arg(h.shown.clock)));
                QVERIFY2(h.shown.ringSecond == (b.length == 0 ? 0 : 1), qPrintable(QString::number(h.shown.ringSecond)));

                // After it: counters back at 0, line off, window folded away, clock running.
                const qint64 cycleS = qint64(b.count) * (b.length + 1);
                const QDateTime after = bellAt.addSecs(cycleS + 2).addMSecs(100);
                h.timers.advanceToLocal(after);
                const QString where = QStringLiteral("day %1 period %2 at %3").arg(day).arg(b.period).arg(b.time.toString());
                QVERIFY2(h.core.ringCycle().tick == 0 && h.core.ringCycle().done == 0, qPrintable(where));
                QVERIFY2(h.shown.ringSecond == 0 && h.shown.ringsDone == 0, qPrintable(where));
                QVERIFY2(!h.core.ringCycle().running() && h.core.clockRunning() && !h.shown.windowVisible, qPrintable(where));
                QVERIFY2(!h.serial.isOpen(), qPrintable(where));
                QVERIFY2(h.shown.clock == timeText(after.time()), qPrintable(where + QStringLiteral(": clock ") + h.shown.clock));
                // The expected edges are appended in the order the bells ring, with the start in
                // seconds from the same origin as the recorded ones.
                ideal += idealCycle(b.count, b.length, startS);
            }
        }
        h.timers.advanceToLocal(QDateTime(monday.addDays(kDays), QTime(0, 0), QTimeZone::utc()).addSecs(-1));

        const QList<EdgeAt> edges = edgesAfter(h, origin);
        // Equal sizes rule out a missing or extra edge and keep ideal[i] in range below.
        QCOMPARE(edges.size(), ideal.size());
        for (int i = 0; i < edges.size(); ++i) {
            if (edges[i].on != ideal[i].on || edges[i].ns < ideal[i].ns || edges[i].ns > ideal[i].ns + kToleranceNs)
                QFAIL(qPrintable(QStringLiteral("edge %1: %2 at %3 ms, expected %4 at %5 ms")
                                     .arg(i)
                                     .arg(edges[i].on ? "on" : "off")
                                     .arg(double(edges[i].ns) / kMs, 0, 'f', 3)
                                     .arg(ideal[i].on ? "on" : "off")
                                     .arg(double(ideal[i].ns) / kMs, 0, 'f', 3)));
        }
    }
};


QTEST_GUILESS_MAIN(SoakTest)
#include "tst_soak.moc"
