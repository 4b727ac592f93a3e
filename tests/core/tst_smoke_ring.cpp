// A first end-to-end look through the core harness: the default schedule rings at 8:00:00.
#include "core_harness.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

// Starts the core ten seconds before 8:00 without writing a schedule, so period 1 must ring from
// the defaults. One jump passes the whole 25 s cycle, and the recorded edges are then checked as
// on/off pairs.
class SmokeRing : public QObject {
    Q_OBJECT
private slots:
    void defaultScheduleRingsPeriodOneAtEight()
    {
        CoreHarness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 50)));
        h.startCoreShown();
        QCOMPARE(h.schedule().boardText(1), QStringLiteral("8:00:00"));
        h.advanceTo(QTime(8, 0, 30));
        const auto edges = h.edges();
        // count 5, length 4: on at +1, off at +5, ... five rings
        QCOMPARE(edges.size(), 10);
        const QDateTime eight(QDate(2026, 3, 2), QTime(8, 0, 0), QTimeZone::utc());
        // Ring 1, for example, must go on at 6 s and off at 10 s after eight; an edge may be less
        // than 5 ms late but not early.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(edges[2 * i].on);
            QVERIFY(!edges[2 * i + 1].on);
            const qint64 onMs = eight.msecsTo(edges[2 * i].at);
            const qint64 offMs = eight.msecsTo(edges[2 * i + 1].at);
            QVERIFY2(onMs >= (i * 5 + 1) * 1000 && onMs < (i * 5 + 1) * 1000 + 5, qPrintable(QString::number(onMs)));
            QVERIFY2(offMs >= (i + 1) * 5 * 1000 && offMs < (i + 1) * 5 * 1000 + 5, qPrintable(QString::number(offMs)));
        }
        QVERIFY(!h.serial.lineOn());
        QVERIFY(!h.serial.isOpen());
    }
};

QTEST_GUILESS_MAIN(SmokeRing)
#include "tst_smoke_ring.moc"
