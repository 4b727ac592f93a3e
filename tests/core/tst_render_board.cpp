// The bell board: each slot's text is its period's firing key, so what RenderBoard writes is
// exactly what rings. The schedule and the bell controller alone: whether a slot is in use is
// what its colour shows; how a slot is drawn is the window's (tests/ui/tst_board_slots.cpp).
#include "core_harness.h"

#include "core/schedule/period_table.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QString kNotInUse = QStringLiteral(" ไม่ใช้งาน ");

// Renders the board with period `p` given the stored texts `hour` and `minute`, every other
// period switched off, the way the callers do it: texts read from the store, hour selectors
// set, then render.
void renderOne(CoreHarness& h, int p, const QString& hour, const QString& minute)
{
    for (int q = 1; q <= 24; ++q) {
        h.store.set(QStringLiteral("Time"), QStringLiteral("h%1").arg(q), q == p ? hour : QStringLiteral("no"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m%1").arg(q), q == p ? minute : QStringLiteral("00"));
    }
    h.schedule().CancelEdit();
}

QStringList boardState(Schedule& s)
{
    QStringList out;
    for (int p = 1; p <= 24; ++p)
        out << QStringLiteral("%1|%2").arg(s.boardText(p)).arg(s.boardInUse(p) ? "in use" : "not in use");
    return out;
}

} // namespace

class RenderBoardTest : public QObject {
    Q_OBJECT
private slots:
    void slotFromStoredTexts_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("inUse"); // yellow, or red
        QTest::addColumn<QTime>("around"); // the time at which it would ring
        QTest::addColumn<bool>("rings");

        QTest::newRow("7/05") << "7" << "05" << "7:05:00" << true << QTime(7, 5) << true;
        QTest::newRow("0/30") << "0" << "30" << "0:30:00" << true << QTime(0, 30) << true;
        QTest::newRow("23/59") << "23" << "59" << "23:59:00" << true << QTime(23, 59) << true;
        QTest::newRow("no/30") << "no" << "30" << kNotInUse << false << QTime(0, 30) << false;
        QTest::newRow("missing hour/00") << "" << "00" << kNotInUse << false << QTime(0, 0) << false;
        QTest::newRow("07/05, not an entry") << "07" << "05" << kNotInUse << false << QTime(7, 5) << false;
        QTest::newRow("9/missing minute") << "9" << "" << "9::00" << true << QTime(9, 0) << false;
        QTest::newRow("NO in capitals") << "NO" << "00" << kNotInUse << false << QTime(0, 0) << false;
    }
    void slotFromStoredTexts()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, caption);
        QFETCH(bool, inUse);
        QFETCH(QTime, around);
        QFETCH(bool, rings);

        for (int p : { 1, 13 }) { // one slot of each column
            CoreHarness h(QDateTime(QDate(2026, 3, 2), around.addSecs(-20), QTimeZone::utc()));
            h.startCore();
            renderOne(h, p, hour, minute);

            QCOMPARE(h.schedule().boardText(p), caption);
            QCOMPARE(h.schedule().boardInUse(p), inUse);
            for (int q = 1; q <= 24; ++q)
                if (q != p)
                    QCOMPARE(h.schedule().boardText(q), kNotInUse);

            // Count 5, length 4: five rings when the slot's time comes, nothing otherwise.
            h.advanceTo(around.addSecs(40));
            QCOMPARE(h.serial.edges().size(), rings ? 10 : 0);
            if (rings) {
                const int late = around.addSecs(1).msecsTo(h.edges().first().at.time());
                QVERIFY2(late >= 0 && late < 5, qPrintable(QString::number(late)));
            }
        }
    }

    // Off, on, off again through the editor's save; and on through the store and a re-read.
    void slotFollowsTheStore()
    {
        CoreHarness h;
        h.startCoreShown();
        Schedule& s = h.schedule();
        QCOMPARE(s.boardText(5), QStringLiteral("12:00:00"));

        s.setHour(5, QStringLiteral("no"));
        h.core.SaveSchedule();
        QCOMPARE(s.boardText(5), kNotInUse);
        QVERIFY(!s.boardInUse(5));
        QCOMPARE(h.store.get(QStringLiteral("TIME"), QStringLiteral("h5")), QStringLiteral("no"));

        s.setHour(5, QStringLiteral("10"));
        s.setMinute(5, QStringLiteral("15"));
        h.core.SaveSchedule();
        QCOMPARE(s.boardText(5), QStringLiteral("10:15:00"));
        QVERIFY(s.boardInUse(5));

        s.setHour(5, QStringLiteral("no"));
        h.core.SaveSchedule();
        QCOMPARE(s.boardText(5), kNotInUse);
        QVERIFY(!s.boardInUse(5));

        // Changed in the store by other means, then read back by the editor's cancel.
        h.store.set(QStringLiteral("Time"), QStringLiteral("h5"), QStringLiteral("13"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m5"), QStringLiteral("45"));
        h.core.CancelEdit();
        QCOMPARE(s.boardText(5), QStringLiteral("13:45:00"));
        QVERIFY(s.boardInUse(5));
    }

    // Picking another time in the editor changes nothing on the board until it is saved.
    void editorChoicesDoNotTouchTheBoard()
    {
        CoreHarness h(QDateTime(QDate(2026, 3, 2), QTime(8, 59, 50), QTimeZone::utc()));
        h.startCoreShown();
        QSignalSpy announced(&h.schedule(), &Schedule::boardSlotShown);
        const QStringList before = boardState(h.schedule());
        h.schedule().setHour(2, QStringLiteral("no"));
        h.schedule().setMinute(3, QStringLiteral("30"));
        QCOMPARE(boardState(h.schedule()), before);
        QVERIFY(announced.isEmpty()); // nothing for the window to redraw
        h.advanceTo(QTime(9, 0, 20));
        QCOMPARE(h.serial.edges().size(), 6); // period 2 still rings as the board shows
    }

    void twoRenderingsAreIdentical()
    {
        CoreHarness h;
        h.store.set(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("no"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("h2"), QStringLiteral("9"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("h14"), QStringLiteral("21"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m14"), QStringLiteral("45"));
        h.startCoreShown();
        const QStringList first = boardState(h.schedule());
        h.schedule().RenderBoard();
        QCOMPARE(boardState(h.schedule()), first);
        h.core.CancelEdit();
        QCOMPARE(boardState(h.schedule()), first);
        QCOMPARE(first[1].section(QLatin1Char('|'), 0, 0), QStringLiteral("9::00"));
        QCOMPARE(first[13].section(QLatin1Char('|'), 0, 0), QStringLiteral("21:45:00"));
    }
};

QTEST_GUILESS_MAIN(RenderBoardTest)
#include "tst_render_board.moc"
