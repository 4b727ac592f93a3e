// What the window shows of a failing store: the notice (through the message-box port, never
// a modal box), the red line in place of the wish line while no bell time is in use, and the
// editor's controls, which keep what the user typed when a save is refused. And the texts the
// window makes of what the schedule reports (what the schedule reports, and when, is the
// core's: tests/core/tst_store_faults.cpp).
#include "harness.h"

#include "core/schedule/period_table.h"
#include "texts/store_notice.h"

#include <QComboBox>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// A full click with the left button, sent as its two halves. The tests use it on the editor's save
// and cancel pictures.
void press(PictureBox* picture)
{
    QTest::mousePress(picture, Qt::LeftButton);
    QTest::mouseRelease(picture, Qt::LeftButton);
}

// The folder name has a space in it, and the expected texts below hold the path whole, so a notice
// that cut or quoted it would fail.
const QString kPath = QStringLiteral("/home/teacher/.config/kavro programmingqep/settings.ini");

// A report with nothing to tell but the file's location. Each row then fills in just the parts it
// is about; left as it is, the report must give an empty text.
ScheduleReport reportOn(const QString& location)
{
    ScheduleReport r;
    r.location = location;
    return r;
}

// Pairs the text exactly as the user typed it with the reason it cannot ring. The notices quote
// that text, so it is kept as a string and not as a number.
ScheduleReport::CannotRing cannotRing(const char* typed, CannotRingNumber why)
{
    return { QString::fromUtf8(typed), why };
}

} // namespace

// The first two tests run the whole window on the harness, whose store fails on demand through
// failReads and failWrites, and read the notices from h.messages.shown. That list only grows
// during a test, so its size shows that no extra notice came up and its last entry is what the
// user sees now. The other tests need no window: they build a report or a state by hand and
// compare the words that Texts makes of it, character for character.
class StoreNoticesTest : public QObject {
    Q_OBJECT
private slots:
    void anUnreadableStoreIsShownUntilACancelReadsIt()
    {
        Harness h;
        // A good schedule has to be in the store before reading is made to fail. The cancel
        // further down then has something to find, such as 8:00:00 for period 1.
        writeDefaultSchedule(h.store);
        // Set before startShown, because the failure under test is that of the reading at the
        // start.
        h.store.failReads = true;
        MainWindow& f = h.startShown();

        QCOMPARE(h.messages.shown.size(), 1);
        const ScriptedMessageBoxes::Shown notice = h.messages.shown.first();
        QCOMPARE(notice.kind, QStringLiteral("notice"));
        QCOMPARE(notice.title, QStringLiteral("Orvana"));
        QVERIFY(notice.text.startsWith(QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ")));
        QVERIFY(notice.text.contains(h.store.path));
        // The red line and the wish line take turns: one is visible only while the other is
        // hidden. Both are checked here, and again the other way round after the cancel.
        QVERIFY(f.bellStateLine->isVisible());
        QCOMPARE(f.bellStateLine->caption(), QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้ จึงไม่มีเวลาออดที่ใช้งาน"));
        QCOMPARE(f.bellStateLine->textColour(), QColor(255, 0, 0));
        QVERIFY(!f.wishLabel->isVisible());
        QVERIFY(f.rect().contains(f.bellStateLine->geometry()));
        for (int p = 1; p <= kPeriods; ++p)
            QCOMPARE(f.period(p).boardSlot->caption(), QStringLiteral(" ไม่ใช้งาน "));

        // The store can be read again from here on. The user's way to make the program read it is
        // to open the editor and press cancel, so the test goes the same way.
        h.store.failReads = false;
        f.openEditor();
        h.advanceMs(3000);
        press(f.cancelPicture);
        QVERIFY(!f.bellStateLine->isVisible());
        QVERIFY(f.wishLabel->isVisible());
        QCOMPARE(f.period(1).boardSlot->caption(), QStringLiteral("8:00:00"));
        QCOMPARE(h.messages.shown.size(), 2);
        QCOMPARE(h.messages.shown.last().kind, QStringLiteral("notice"));
        // A notice is taken away by sending another one with an empty text. That is why the count
        // above goes from 1 to 2 although nothing new is said.
        QCOMPARE(h.messages.shown.last().text, QString()); // the notice goes
    }

    void aRefusedSaveKeepsWhatWasTypedInTheControls()
    {
        Harness h;
        writeDefaultSchedule(h.store);
        MainWindow& f = h.startShown();
        QVERIFY(h.messages.shown.isEmpty());
        QVERIFY(!f.bellStateLine->isVisible());

        // Set only after the start, which must pass without a notice. The one notice counted below
        // therefore belongs to the save.
        h.store.failWrites = true;
        f.period(2).countField->setText(QStringLiteral("7"));
        // This count has no number in it, so a save that succeeds switches the period off. While
        // the save is refused, neither this text nor the period's hour may be changed.
        f.period(3).countField->setText(QStringLiteral("abc"));
        MainWindow::putText(f.period(5).hourSelector, QStringLiteral("no"));
        press(f.savePicture);

        QCOMPARE(h.messages.shown.size(), 1);
        QCOMPARE(h.messages.shown.first().kind, QStringLiteral("notice"));
        QVERIFY(h.messages.shown.first().text.startsWith(QStringLiteral("ไม่ได้บันทึกตารางเวลา: ")));
        QCOMPARE(f.period(2).countField->text(), QStringLiteral("7"));
        QCOMPARE(f.period(3).countField->text(), QStringLiteral("abc"));
        QCOMPARE(f.period(3).hourSelector->currentText(), QStringLiteral("10"));
        QCOMPARE(f.period(5).hourSelector->currentText(), QStringLiteral("no"));
        // The board goes on showing the schedule in force: the selector of period 5 already says
        // "no", but its slot keeps 12:00:00 until a save succeeds.
        QCOMPARE(f.period(5).boardSlot->caption(), QStringLiteral("12:00:00"));

        // The same controls are saved again, untouched, to show that what was kept after the
        // refusal is enough for a second try.
        h.store.failWrites = false;
        press(f.savePicture);
        QCOMPARE(h.messages.shown.size(), 2);
        // Only period 3 is named. Period 5 is off as well, but the user chose that, so it needs no
        // explaining.
        QCOMPARE(h.messages.shown.last().text,
                 QStringLiteral("ปิดช่วงเหล่านี้แล้ว เพราะออดจะไม่ดัง:\nช่วงที่ 3: ครั้ง \"abc\" ไม่มีตัวเลข"));
        // After the successful save the controls show what was made of the input: "abc" has become
        // 0 and the hour "no", while the good count 7 of period 2 stays.
        QCOMPARE(f.period(3).countField->text(), QStringLiteral("0"));
        QCOMPARE(f.period(3).hourSelector->currentText(), QStringLiteral("no"));
        QCOMPARE(f.period(5).boardSlot->caption(), QStringLiteral(" ไม่ใช้งาน "));
        QCOMPARE(f.period(2).countField->text(), QStringLiteral("7"));
    }

    // Each part of a report in Thai, a paragraph each, in the report's order.
    void noticeTexts_data()
    {
        QTest::addColumn<ScheduleReport>("report");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing: an earlier notice goes") << reportOn(kPath) << QString();

        // Builds the report of a refused save. The rows pass "test" as the system's own text, so
        // that it can be seen in which notices it turns up: only StoreProblem::Failed shows it,
        // the other problems have Thai words of their own.
        const auto notSaved = [](StoreProblem problem, const QString& systemText, bool bellStillRings) {
            ScheduleReport r = reportOn(kPath);
            r.notSaved = { problem, systemText };
            r.bellStillRings = bellStillRings;
            return r;
        };
        // The middle of every "not saved" notice, whatever the cause: where the file is, and that
        // the changes are still in the editor and can be saved again.
        const QString notSavedRest = QStringLiteral("\nไฟล์: ") + kPath
            + QStringLiteral("\nสิ่งที่แก้ไขยังอยู่ในหน้าแก้ไขเวลา แก้ปัญหาแล้วกดบันทึกอีกครั้ง");
        const QString stillRings = QStringLiteral("\nออดยังดังตามตารางเวลาที่บันทึกไว้เดิม");
        QTest::newRow("not saved: read-only")
            << notSaved(StoreProblem::ReadOnly, QStringLiteral("test"), true)
            << QStringLiteral("ไม่ได้บันทึกตารางเวลา: ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว") + notSavedRest + stillRings;
        QTest::newRow("not saved: disk full") << notSaved(StoreProblem::DiskFull, QStringLiteral("test"), true)
                                              << QStringLiteral("ไม่ได้บันทึกตารางเวลา: ดิสก์เต็ม") + notSavedRest + stillRings;
        QTest::newRow("not saved: file there but unreadable")
            << notSaved(StoreProblem::Unreadable, QStringLiteral("test"), true)
            << QStringLiteral("ไม่ได้บันทึกตารางเวลา: อ่านไฟล์เดิมไม่ได้ โปรแกรมจึงไม่เขียนทับ") + notSavedRest + stillRings;
        QTest::newRow("not saved: folder in the file's place")
            << notSaved(StoreProblem::NotAFile, QStringLiteral("test"), true)
            << QStringLiteral("ไม่ได้บันทึกตารางเวลา: ที่ตั้งของไฟล์เป็นโฟลเดอร์ ไม่ใช่ไฟล์") + notSavedRest + stillRings;
        QTest::newRow("not saved: other, in the system's words")
            << notSaved(StoreProblem::Failed, QStringLiteral("test"), true)
            << QStringLiteral("ไม่ได้บันทึกตารางเวลา: ระบบแจ้งว่า test") + notSavedRest + stillRings;
        // With no text from the system the notice says so instead of ending in an empty reason.
        // This row also has bellStillRings false, which swaps the last line for the one saying
        // that no bell time is in use.
        QTest::newRow("not saved: the system gave no reason, and nothing rings")
            << notSaved(StoreProblem::Failed, QString(), false)
            << QStringLiteral("ไม่ได้บันทึกตารางเวลา: ระบบไม่บอกสาเหตุ") + notSavedRest
                   + QStringLiteral("\nขณะนี้ไม่มีเวลาออดที่ใช้งาน");

        // Kept in a variable, as is its text, because the last row adds unread days to the same
        // report.
        ScheduleReport notRead = reportOn(kPath);
        notRead.notRead = { StoreProblem::NoPermission, QStringLiteral("test") };
        const QString notReadText = QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ไม่มีสิทธิ์อ่านไฟล์\nไฟล์: ") + kPath
            + QStringLiteral("\nออดจะไม่ดังจนกว่าจะอ่านไฟล์ได้ และโปรแกรมจะไม่เขียนทับไฟล์นี้"
                             "\nแก้ไฟล์แล้วกดยกเลิกในหน้าแก้ไขเวลา หรือเปิดโปรแกรมใหม่");
        QTest::newRow("not read") << notRead << notReadText;

        // The last line expected here says that no bell time is in use, although the report leaves
        // bellStillRings as it was built.
        ScheduleReport defaultNotSaved = reportOn(kPath);
        defaultNotSaved.defaultNotSaved = { StoreProblem::ReadOnly, QStringLiteral("test") };
        QTest::newRow("default schedule not saved")
            << defaultNotSaved
            << QStringLiteral("ไม่ได้บันทึกตารางเวลาเริ่มต้น: ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว\nไฟล์: ") + kPath
                   + QStringLiteral("\nตารางเวลาเริ่มต้นอยู่ในหน้าแก้ไขเวลา แก้ปัญหาแล้วกดบันทึก"
                                    "\nขณะนี้ไม่มีเวลาออดที่ใช้งาน");

        ScheduleReport copied = reportOn(kPath);
        copied.damagedCopy = kPath + QStringLiteral(".damaged-2026-12-17");
        QTest::newRow("a damaged copy kept")
            << copied << QStringLiteral("ไฟล์ตารางเวลามีส่วนที่เสีย จึงเก็บสำเนาไฟล์เดิมไว้ที่:\n") + copied.damagedCopy;

        // Wraps one switched-off period in a report. The entry holds the period, then the problem
        // with its count, then the one with its length; std::nullopt stands for a value that is in
        // order and must not be mentioned.
        const auto switchedOff = [](const ScheduleReport::SwitchedOff& off) {
            ScheduleReport r = reportOn(kPath);
            r.switchedOff = { off };
            return r;
        };
        const QString heading = QStringLiteral("ปิดช่วงเหล่านี้แล้ว เพราะออดจะไม่ดัง:\n");
        QTest::newRow("count below one")
            << switchedOff({ 3, cannotRing("-3", CannotRingNumber::BelowOne), std::nullopt })
            << heading + QStringLiteral("ช่วงที่ 3: ครั้ง \"-3\" น้อยกว่า 1");
        QTest::newRow("count no number") << switchedOff({ 3, cannotRing("abc", CannotRingNumber::NoNumber), std::nullopt })
                                         << heading + QStringLiteral("ช่วงที่ 3: ครั้ง \"abc\" ไม่มีตัวเลข");
        // An empty field counts as having no number, and its empty quotes are still shown, so the
        // user can see that nothing was typed.
        QTest::newRow("count empty") << switchedOff({ 3, cannotRing("", CannotRingNumber::NoNumber), std::nullopt })
                                     << heading + QStringLiteral("ช่วงที่ 3: ครั้ง \"\" ไม่มีตัวเลข");
        QTest::newRow("count too large")
            << switchedOff({ 3, cannotRing("99999", CannotRingNumber::TooLarge), std::nullopt })
            << heading + QStringLiteral("ช่วงที่ 3: ครั้ง \"99999\" มากเกินไป");
        // A half is less than one, so ".5" is refused as too small and not as unreadable. The
        // notice quotes it as typed, without a leading zero.
        QTest::newRow("length below one")
            << switchedOff({ 3, std::nullopt, cannotRing(".5", CannotRingNumber::BelowOne) })
            << heading + QStringLiteral("ช่วงที่ 3: ความยาว \".5\" น้อยกว่า 1");
        // Two problems of one period share its line: the period is named once, and count and
        // length follow, parted by a comma.
        QTest::newRow("both")
            << switchedOff({ 3, cannotRing("x", CannotRingNumber::NoNumber), cannotRing("0", CannotRingNumber::BelowOne) })
            << heading + QStringLiteral("ช่วงที่ 3: ครั้ง \"x\" ไม่มีตัวเลข, ความยาว \"0\" น้อยกว่า 1");
        ScheduleReport two = reportOn(kPath);
        two.switchedOff = { { 7, std::nullopt, cannotRing("x", CannotRingNumber::NoNumber) },
                            { 15, cannotRing("-1", CannotRingNumber::BelowOne), std::nullopt } };
        QTest::newRow("several periods, a line each")
            << two << heading + QStringLiteral("ช่วงที่ 7: ความยาว \"x\" ไม่มีตัวเลข\nช่วงที่ 15: ครั้ง \"-1\" น้อยกว่า 1");

        // A start that finds everything at once: each part a paragraph, in order.
        ScheduleReport all = reportOn(kPath);
        // Both entries stand in one list, but the slot decides the sentence: period 1 is said to
        // ring every day, while kShutdownSlot is said to shut the computer down every day. Each
        // sentence quotes the key and the value found in the file.
        all.daysNotRead = { { 1, QStringLiteral("days1"), QStringLiteral("Mon-Fry") },
                            { kShutdownSlot, QStringLiteral("days25"), QStringLiteral("weekdays") } };
        // The two kinds get different words: "2027-02-30" has the form of a date but February has
        // no 30th, whereas "x" cannot be read as a date at all. They share one heading, with a
        // line for each key.
        all.holidaysDropped = { { QStringLiteral("holiday2"), QStringLiteral("2027-02-30"), { .kind = HolidayProblem::Kind::NoSuchDate } },
                                { QStringLiteral("holiday5"), QStringLiteral("x"), { .kind = HolidayProblem::Kind::Unreadable } } };
        all.damagedCopy = kPath + QStringLiteral(".damaged-1");
        QTest::newRow("days, days off and a copy")
            << all
            << QStringLiteral("อ่านวันที่ออดดังของช่วงที่ 1 ในไฟล์ไม่ได้ (days1=Mon-Fry) จึงดังทุกวัน จนกว่าจะเลือกวันแล้วกดบันทึก\n\n"
                              "อ่านวันปิดคอมพิวเตอร์ในไฟล์ไม่ได้ (days25=weekdays) จึงปิดทุกวัน จนกว่าจะเลือกวันแล้วกดบันทึก\n\n"
                              "วันหยุดบางรายการในไฟล์ตั้งค่าอ่านไม่ได้ จึงไม่นับเป็นวันหยุด (บันทึกครั้งต่อไปจะลบออก):\n"
                              "holiday2: วันหยุด \"2027-02-30\" มีวันที่ที่ไม่มีในปฏิทิน\n"
                              "holiday5: วันหยุด \"x\" อ่านไม่ได้\n\n"
                              "ไฟล์ตารางเวลามีส่วนที่เสีย จึงเก็บสำเนาไฟล์เดิมไว้ที่:\n")
                   + all.damagedCopy;
        ScheduleReport notReadWithDays = notRead;
        notReadWithDays.daysNotRead = { { 4, QStringLiteral("days4"), QStringLiteral(";") } };
        // An empty line parts the two paragraphs, and the unread file comes first. The days are
        // added after it and do not change its wording.
        QTest::newRow("not read, then the days")
            << notReadWithDays
            << notReadText
                   + QStringLiteral("\n\nอ่านวันที่ออดดังของช่วงที่ 4 ในไฟล์ไม่ได้ (days4=;) จึงดังทุกวัน จนกว่าจะเลือกวันแล้วกดบันทึก");
    }
    void noticeTexts()
    {
        QFETCH(ScheduleReport, report);
        QFETCH(QString, text);
        QCOMPARE(Texts::storeNotice(report), text);
    }

    void scheduleStateLines()
    {
        // While the bell rings there is nothing to say, so the line is empty. The CannotBeRead
        // text is the one that the first test finds in bellStateLine.
        QCOMPARE(Texts::scheduleStateLine(ScheduleState::Rings), QString());
        QCOMPARE(Texts::scheduleStateLine(ScheduleState::NothingInUse), QStringLiteral("ขณะนี้ไม่มีเวลาออดที่ใช้งาน"));
        QCOMPARE(Texts::scheduleStateLine(ScheduleState::CannotBeRead), QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้ จึงไม่มีเวลาออดที่ใช้งาน"));
    }
};

QTEST_MAIN(StoreNoticesTest)
#include "tst_store_notices.moc"
