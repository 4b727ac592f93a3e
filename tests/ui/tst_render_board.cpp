// The bell board: each slot's text is its period's firing key, so what RenderBoard writes is
// exactly what rings.
#include "harness.h"

#include "ui/twips.h"

#include <QComboBox>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QString kNotInUse = QStringLiteral(" ไม่ใช้งาน ");
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

// Renders the board with period `p` given the stored texts `hour` and `minute`, every other
// period switched off, the way the callers do it: texts read from the store, hour selectors
// set, then render.
void renderOne(Harness& h, int p, const QString& hour, const QString& minute)
{
    for (int q = 1; q <= 24; ++q) {
        h.store.set(QStringLiteral("Time"), QStringLiteral("h%1").arg(q), q == p ? hour : QStringLiteral("no"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m%1").arg(q), q == p ? minute : QStringLiteral("00"));
    }
    h.schedule().CancelEdit();
}

int rightEdgeOfDesign(int p)
{
    // Slots are designed 75 twips wide with their left edge at 1980 or 4260.
    const QRect design = twipsRect(p <= 12 ? 1980 : 4260, 0, 75, 240);
    return design.x() + design.width();
}

QStringList boardState(Form1& f)
{
    QStringList out;
    for (int p = 1; p <= 24; ++p) {
        const CaptionLabel* slot = f.period(p).boardSlot;
        out << QStringLiteral("%1|%2|%3,%4,%5,%6")
                   .arg(slot->caption(), slot->textColour().name())
                   .arg(slot->x())
                   .arg(slot->y())
                   .arg(slot->width())
                   .arg(slot->height());
    }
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
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QTime>("around"); // the time at which it would ring
        QTest::addColumn<bool>("rings");

        QTest::newRow("7/05") << "7" << "05" << "7:05:00" << kYellow << QTime(7, 5) << true;
        QTest::newRow("0/30") << "0" << "30" << "0:30:00" << kYellow << QTime(0, 30) << true;
        QTest::newRow("23/59") << "23" << "59" << "23:59:00" << kYellow << QTime(23, 59) << true;
        QTest::newRow("no/30") << "no" << "30" << kNotInUse << kRed << QTime(0, 30) << false;
        QTest::newRow("missing hour/00") << "" << "00" << kNotInUse << kRed << QTime(0, 0) << false;
        QTest::newRow("07/05, not an entry") << "07" << "05" << kNotInUse << kRed << QTime(7, 5) << false;
        QTest::newRow("9/missing minute") << "9" << "" << "9::00" << kYellow << QTime(9, 0) << false;
        QTest::newRow("NO in capitals") << "NO" << "00" << kNotInUse << kRed << QTime(0, 0) << false;
    }
    void slotFromStoredTexts()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);
        QFETCH(QTime, around);
        QFETCH(bool, rings);

        for (int p : { 1, 13 }) { // one slot of each column
            Harness h(QDateTime(QDate(2026, 3, 2), around.addSecs(-20), QTimeZone::utc()));
            h.start();
            Form1& f = h.form();
            renderOne(h, p, hour, minute);

            const CaptionLabel* slot = f.period(p).boardSlot;
            QCOMPARE(slot->caption(), caption);
            QCOMPARE(slot->textColour(), colour);
            QCOMPARE(slot->x() + slot->width(), rightEdgeOfDesign(p));
            for (int q = 1; q <= 24; ++q)
                if (q != p)
                    QCOMPARE(f.period(q).boardSlot->caption(), kNotInUse);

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
        Harness h;
        Form1& f = h.startShown();
        CaptionLabel* slot = f.period(5).boardSlot;
        QCOMPARE(slot->caption(), QStringLiteral("12:00:00"));

        Form1::putText(f.period(5).hourSelector, QStringLiteral("no"));
        h.core.SaveSchedule();
        QCOMPARE(slot->caption(), kNotInUse);
        QCOMPARE(slot->textColour(), kRed);
        QCOMPARE(h.store.get(QStringLiteral("TIME"), QStringLiteral("h5")), QStringLiteral("no"));

        Form1::putText(f.period(5).hourSelector, QStringLiteral("10"));
        Form1::putText(f.period(5).minuteSelector, QStringLiteral("15"));
        h.core.SaveSchedule();
        QCOMPARE(slot->caption(), QStringLiteral("10:15:00"));
        QCOMPARE(slot->textColour(), kYellow);

        Form1::putText(f.period(5).hourSelector, QStringLiteral("no"));
        h.core.SaveSchedule();
        QCOMPARE(slot->caption(), kNotInUse);
        QCOMPARE(slot->textColour(), kRed);

        // Changed in the store by other means, then read back by the editor's cancel.
        h.store.set(QStringLiteral("Time"), QStringLiteral("h5"), QStringLiteral("13"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m5"), QStringLiteral("45"));
        h.core.CancelEdit();
        QCOMPARE(slot->caption(), QStringLiteral("13:45:00"));
        QCOMPARE(slot->textColour(), kYellow);
        QCOMPARE(slot->x() + slot->width(), rightEdgeOfDesign(5));
    }

    // Picking another time in the editor changes nothing on the board until it is saved.
    void editorChoicesDoNotTouchTheBoard()
    {
        Harness h(QDateTime(QDate(2026, 3, 2), QTime(8, 59, 50), QTimeZone::utc()));
        Form1& f = h.startShown();
        const QStringList before = boardState(f);
        Form1::putText(f.period(2).hourSelector, QStringLiteral("no"));
        Form1::putText(f.period(3).minuteSelector, QStringLiteral("30"));
        QCOMPARE(boardState(f), before);
        h.advanceTo(QTime(9, 0, 20));
        QCOMPARE(h.serial.edges().size(), 6); // period 2 still rings as the board shows
    }

    void twoRenderingsAreIdentical()
    {
        Harness h;
        h.store.set(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("no"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("h2"), QStringLiteral("9"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("h14"), QStringLiteral("21"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m14"), QStringLiteral("45"));
        Form1& f = h.startShown();
        const QStringList first = boardState(f);
        h.schedule().RenderBoard();
        QCOMPARE(boardState(f), first);
        h.core.CancelEdit();
        QCOMPARE(boardState(f), first);
        QCOMPARE(first[1].section(QLatin1Char('|'), 0, 0), QStringLiteral("9::00"));
        QCOMPARE(first[13].section(QLatin1Char('|'), 0, 0), QStringLiteral("21:45:00"));
    }

    // A slot grows to the left: its right edge stays where the design puts it.
    void slotKeepsItsRightEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("8:00:00") << "8:00:00";
        QTest::newRow("10:30:00") << "10:30:00";
        QTest::newRow("not in use") << kNotInUse;
        QTest::newRow("empty") << "";
        QTest::newRow("long") << "23:59:00 and then some more text";
    }
    void slotKeepsItsRightEdge()
    {
        QFETCH(QString, text);
        Harness h;
        Form1& f = h.startShown();
        for (int p : { 1, 12, 13, 24 }) {
            CaptionLabel* slot = f.period(p).boardSlot;
            slot->setText(QStringLiteral("8:00:00"));
            const int shortWidth = slot->width();
            slot->setText(text);
            QCOMPARE(slot->x() + slot->width(), rightEdgeOfDesign(p));
            QCOMPARE(slot->x() + slot->width(), p <= 12 ? 137 : 289);
            QVERIFY(slot->width() >= QFontMetrics(slot->font()).horizontalAdvance(text));
            if (text.size() > 8)
                QVERIFY(slot->width() > shortWidth);
        }
    }
};

QTEST_MAIN(RenderBoardTest)
#include "tst_render_board.moc"
