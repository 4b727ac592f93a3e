// Whether the bell's clock can be trusted: the machine's word on its synchronisation, told at the
// start and at each change, and a clock set on across bell times. Virtual time, recording doubles.
#include "bell_fixture.h"
#include "core_harness.h"
#include "recording_clock_sync.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

Q_DECLARE_METATYPE(QList<orvana::ClockSync::State>)

namespace {
using State = ClockSync::State;
} // namespace

class ClockChecked : public QObject {
    Q_OBJECT
private slots:
    // The state is said once at the start, then only when it changes; it is asked again every
    // few seconds, so that a clock that becomes synchronised is seen before long. A clock that
    // is not synchronised still rings its bells.
    void synchronisationToldAtStartAndAtEachChange_data()
    {
        QTest::addColumn<State>("atStart");
        QTest::addColumn<State>("later");
        QTest::addColumn<QList<State>>("told");
        QTest::newRow("not synchronised, then synchronised")
            << State::NotSynchronised << State::Synchronised << QList<State> { State::NotSynchronised, State::Synchronised };
        QTest::newRow("synchronised, then lost")
            << State::Synchronised << State::NotSynchronised << QList<State> { State::Synchronised, State::NotSynchronised };
        QTest::newRow("never changes") << State::NotSynchronised << State::NotSynchronised << QList<State> { State::NotSynchronised };
        QTest::newRow("unknown, as on a machine that cannot say")
            << State::Unknown << State::Unknown << QList<State> {};
    }
    void synchronisationToldAtStartAndAtEachChange()
    {
        QFETCH(State, atStart);
        QFETCH(State, later);
        QFETCH(QList<State>, told);
        CoreHarness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)));
        RecordingClockSync sync;
        sync.current = atStart;
        h.core.setClockSync(&sync);
        QList<State> said;
        QObject::connect(&h.core, &BellController::clockSyncChanged, [&](State s) { said.append(s); });

        h.startCoreShown();
        QCOMPARE(said, told.mid(0, atStart == State::Unknown ? 0 : 1));
        h.advanceMs(30'000);
        QCOMPARE(said.size(), atStart == State::Unknown ? 0 : 1); // asked again, not said again
        QVERIFY2(sync.reads >= 6, qPrintable(QString::number(sync.reads)));

        sync.current = later;
        h.advanceMs(6'000);
        QCOMPARE(said, told);

        // The bell rings on whatever clock the machine keeps.
        h.advanceTo(QTime(8, 0, 30));
        QVERIFY(!edgesAfter(h, at(h, QTime(8, 0))).isEmpty());
    }

    // Without anything to ask, nothing is said and the bell rings as ever.
    void withoutAnAnswerNothingIsSaid()
    {
        CoreHarness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 50)));
        QSignalSpy said(&h.core, &BellController::clockSyncChanged);
        h.startCoreShown();
        h.advanceTo(QTime(8, 0, 30));
        QCOMPARE(said.count(), 0);
        QVERIFY(!edgesAfter(h, at(h, QTime(8, 0))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ClockChecked)
#include "tst_clock_checked.moc"
