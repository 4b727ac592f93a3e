// What the window shows of a failing store: the notice (through the message-box port, never
// a modal box), the red line in place of the wish line while no bell time is in use, and the
// editor's controls, which keep what the user typed when a save is refused.
#include "harness.h"

#include "core/schedule/period_table.h"

#include <QComboBox>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

void press(PictureBox* picture)
{
    QTest::mousePress(picture, Qt::LeftButton);
    QTest::mouseRelease(picture, Qt::LeftButton);
}

} // namespace

class StoreNoticesTest : public QObject {
    Q_OBJECT
private slots:
    void anUnreadableStoreIsShownUntilACancelReadsIt()
    {
        Harness h;
        writeDefaultSchedule(h.store);
        h.store.failReads = true;
        Form1& f = h.startShown();

        QCOMPARE(h.messages.shown.size(), 1);
        const ScriptedMessageBoxes::Shown notice = h.messages.shown.first();
        QCOMPARE(notice.kind, QStringLiteral("notice"));
        QCOMPARE(notice.title, QStringLiteral("Orvana"));
        QVERIFY(notice.text.startsWith(QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ")));
        QVERIFY(notice.text.contains(h.store.path));
        QVERIFY(f.bellStateLine->isVisible());
        QCOMPARE(f.bellStateLine->caption(), QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้ จึงไม่มีเวลาออดที่ใช้งาน"));
        QCOMPARE(f.bellStateLine->textColour(), QColor(255, 0, 0));
        QVERIFY(!f.wishLabel->isVisible());
        QVERIFY(f.rect().contains(f.bellStateLine->geometry()));
        for (int p = 1; p <= kPeriods; ++p)
            QCOMPARE(f.period(p).boardSlot->caption(), QStringLiteral(" ไม่ใช้งาน "));

        h.store.failReads = false;
        f.openEditor();
        h.advanceMs(3000);
        press(f.cancelPicture);
        QVERIFY(!f.bellStateLine->isVisible());
        QVERIFY(f.wishLabel->isVisible());
        QCOMPARE(f.period(1).boardSlot->caption(), QStringLiteral("8:00:00"));
        QCOMPARE(h.messages.shown.size(), 2);
        QCOMPARE(h.messages.shown.last().kind, QStringLiteral("notice"));
        QCOMPARE(h.messages.shown.last().text, QString()); // the notice goes
    }

    void aRefusedSaveKeepsWhatWasTypedInTheControls()
    {
        Harness h;
        writeDefaultSchedule(h.store);
        Form1& f = h.startShown();
        QVERIFY(h.messages.shown.isEmpty());
        QVERIFY(!f.bellStateLine->isVisible());

        h.store.failWrites = true;
        f.period(2).countField->setText(QStringLiteral("7"));
        f.period(3).countField->setText(QStringLiteral("abc"));
        Form1::putText(f.period(5).hourSelector, QStringLiteral("no"));
        press(f.savePicture);

        QCOMPARE(h.messages.shown.size(), 1);
        QCOMPARE(h.messages.shown.first().kind, QStringLiteral("notice"));
        QVERIFY(h.messages.shown.first().text.startsWith(QStringLiteral("ไม่ได้บันทึกตารางเวลา: ")));
        QCOMPARE(f.period(2).countField->text(), QStringLiteral("7"));
        QCOMPARE(f.period(3).countField->text(), QStringLiteral("abc"));
        QCOMPARE(f.period(3).hourSelector->currentText(), QStringLiteral("10"));
        QCOMPARE(f.period(5).hourSelector->currentText(), QStringLiteral("no"));
        QCOMPARE(f.period(5).boardSlot->caption(), QStringLiteral("12:00:00"));

        h.store.failWrites = false;
        press(f.savePicture);
        QCOMPARE(h.messages.shown.size(), 2);
        QCOMPARE(h.messages.shown.last().text,
                 QStringLiteral("ปิดช่วงเหล่านี้แล้ว เพราะออดจะไม่ดัง:\nช่วงที่ 3: ครั้ง \"abc\" ไม่มีตัวเลข"));
        QCOMPARE(f.period(3).countField->text(), QStringLiteral("0"));
        QCOMPARE(f.period(3).hourSelector->currentText(), QStringLiteral("no"));
        QCOMPARE(f.period(5).boardSlot->caption(), QStringLiteral(" ไม่ใช้งาน "));
        QCOMPARE(f.period(2).countField->text(), QStringLiteral("7"));
    }
};

QTEST_MAIN(StoreNoticesTest)
#include "tst_store_notices.moc"
