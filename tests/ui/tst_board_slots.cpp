// The bell board's slots as the window draws them: the schedule's text, yellow while the period
// is in use and red when not, right-aligned on the right edge the design gives it, however long
// the text. What the text is, and whether it rings, is the schedule's
// (tests/core/tst_render_board.cpp).
#include "harness.h"

#include "ui/twips.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QString kNotInUse = QStringLiteral(" ไม่ใช้งาน ");
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

int rightEdgeOfDesign(int p)
{
    // Slots are designed 75 twips wide with their left edge at 1980 or 4260.
    const QRect design = twipsRect(p <= 12 ? 1980 : 4260, 0, 75, 240);
    return design.x() + design.width();
}

} // namespace

class BoardSlotsTest : public QObject {
    Q_OBJECT
private slots:
    // Rendered from the stored texts (every other period switched off), each slot of either
    // column shows the text in its colour at its edge.
    void slotShowsTheSchedulesText_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("7/05") << "7" << "05" << "7:05:00" << kYellow;
        QTest::newRow("23/59") << "23" << "59" << "23:59:00" << kYellow;
        QTest::newRow("no/30") << "no" << "30" << kNotInUse << kRed;
        QTest::newRow("07/05, not an entry") << "07" << "05" << kNotInUse << kRed;
        QTest::newRow("9/missing minute") << "9" << "" << "9::00" << kYellow;
    }
    void slotShowsTheSchedulesText()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);

        for (int p : { 1, 13 }) { // one slot of each column
            Harness h;
            h.start();
            MainWindow& f = h.form();
            for (int q = 1; q <= 24; ++q) {
                h.store.set(QStringLiteral("Time"), QStringLiteral("h%1").arg(q), q == p ? hour : QStringLiteral("no"));
                h.store.set(QStringLiteral("Time"), QStringLiteral("m%1").arg(q), q == p ? minute : QStringLiteral("00"));
            }
            h.core.CancelEdit();

            const CaptionLabel* slot = f.period(p).boardSlot;
            QCOMPARE(slot->caption(), caption);
            QCOMPARE(slot->textColour(), colour);
            QCOMPARE(slot->x() + slot->width(), rightEdgeOfDesign(p));
            for (int q = 1; q <= 24; ++q) {
                if (q != p) {
                    QCOMPARE(f.period(q).boardSlot->caption(), kNotInUse);
                    QCOMPARE(f.period(q).boardSlot->textColour(), kRed);
                }
            }
        }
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
        MainWindow& f = h.startShown();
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

QTEST_MAIN(BoardSlotsTest)
#include "tst_board_slots.moc"
