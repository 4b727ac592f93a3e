// The days off's window: entries added, changed and removed with the keyboard and the mouse;
// dates typed in Thai with Buddhist Era years, and what is refused, beside its field, with the
// list unchanged; the limit of the list; a school's calendar taken in and the list written out;
// Enter, Escape and Tab; a Thai name for every control. And its button in the schedule editor:
// where it stands (over no other control), what it asks for, and the window it opens.
#include "harness.h"

#include "core/holidays/ical_calendar.h"
#include "ui/holidays_window.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QDate kToday(2026, 12, 1);

DayOff day(int y, int m, int d, const QString& name = {})
{
    return { QDate(y, m, d), QDate(y, m, d), name };
}

DayOff run(const QDate& first, const QDate& last, const QString& name = {})
{
    return { first, last, name };
}

// Types text as a Thai keyboard layout sends it: a key event carrying each character (QTest's
// own typing takes Latin-1 only).
void keyClicks(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}

bool thai(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F)
            return true;
    return false;
}

// The window on its own, on a virtual clock, its file dialogs answered from `toOpen` and
// `toSave`, and what it told recorded.
struct Window {
    VirtualClock clock { QDateTime(kToday, QTime(9, 0), QTimeZone::utc()), QTimeZone::utc() };
    HolidaysWindow w { clock };
    QString toOpen;
    QString toSave;
    int opensAsked = 0;
    int savesAsked = 0;
    QList<QList<DayOff>> accepted;
    int cancelled = 0;

    explicit Window(const QList<DayOff>& start = {})
    {
        w.setFileChooser({ [this](QWidget*, const QString&) { ++opensAsked; return toOpen; },
                           [this](QWidget*, const QString&) { ++savesAsked; return toSave; } });
        QObject::connect(&w, &HolidaysWindow::accepted, &w,
                         [this](const Holidays& h) { accepted.append(h.entries()); });
        QObject::connect(&w, &HolidaysWindow::cancelled, &w, [this] { ++cancelled; });
        w.open(Holidays::fromEntries(start));
        QApplication::setActiveWindow(&w);
    }

    // The list as shown: "dates | name" a row.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < w.list->topLevelItemCount(); ++i)
            out << w.list->topLevelItem(i)->text(0) + QStringLiteral(" | ") + w.list->topLevelItem(i)->text(1);
        return out;
    }

    // Types into a field as the user does, replacing what it held.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        keyClicks(field, text);
    }

    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void clickRow(int row)
    {
        QTreeWidgetItem* item = w.list->topLevelItem(row);
        QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.list->visualItemRect(item).center());
    }
};

QString fixture(const char* name)
{
    return QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(name));
}

} // namespace

class HolidaysWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Typed in Thai, the BE year; Enter in a field adds. A refused date leaves the list as it was
    // and says why beside the field at fault, and nothing else.
    void datesTyped_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("shown");        // the new row, when taken
        QTest::addColumn<QString>("firstProblem"); // else why, beside each field
        QTest::addColumn<QString>("lastProblem");
        const QString none;
        QTest::newRow("a day, the month's short name") << "17 ธ.ค. 2569" << "" << "17 ธ.ค. 2569 | วันหยุดทดสอบ" << none << none;
        QTest::newRow("a day, Thai digits") << "๕/๑๒/๒๕๖๙" << "" << "5 ธ.ค. 2569 | วันหยุดทดสอบ" << none << none;
        QTest::newRow("a good range") << "20/3/2570" << "15 พฤษภาคม 2570"
                                      << "20 มี.ค. 2570 – 15 พ.ค. 2570 | วันหยุดทดสอบ" << none << none;
        QTest::newRow("30 February") << "30 ก.พ. 2569" << "" << none << "ไม่มีวันที่ 30 เดือน 2 ปี 2569 ในปฏิทิน" << none;
        QTest::newRow("a CE year") << "17/12/2026" << "" << none
                                   << "ปี 2026 ดูเหมือนเป็นปีคริสต์ศักราช ให้ใช้ปีพุทธศักราช เช่น 2569" << none;
        QTest::newRow("end before start") << "15 พ.ค. 2570" << "20 มี.ค. 2570" << none << none
                                          << "วันสุดท้าย (20 มี.ค. 2570) มาก่อนวันแรก (15 พ.ค. 2570)";
        QTest::newRow("the end unreadable") << "1/1/2570" << "32/1/2570" << none << none
                                            << "ไม่มีวันที่ 32 เดือน 1 ปี 2570 ในปฏิทิน";
        QTest::newRow("both wrong") << "17/12/2026" << "1 มกรา 2570" << none
                                    << "ปี 2026 ดูเหมือนเป็นปีคริสต์ศักราช ให้ใช้ปีพุทธศักราช เช่น 2569"
                                    << "อ่านวันที่ไม่ได้ ให้พิมพ์เช่น 17 ธ.ค. 2569 หรือ 17/12/2569 (ปีพุทธศักราช)";
        QTest::newRow("a year out of range") << "1/1/2700" << "" << none << "ปี พ.ศ. 2700 อยู่นอกช่วงที่ใช้ได้ (พ.ศ. 2543 ถึง 2643)"
                                             << none;
        QTest::newRow("no date") << "" << "" << none << "พิมพ์วันที่หยุด เช่น 17 ธ.ค. 2569" << none;
    }
    void datesTyped()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, shown);
        QFETCH(QString, firstProblem);
        QFETCH(QString, lastProblem);
        Window t({ day(2027, 1, 1, QStringLiteral("วันขึ้นปีใหม่")) });
        const QStringList before = t.rows();
        // A problem left from an earlier try is cleared by the next.
        t.type(t.w.firstField, QStringLiteral("x"));
        QTest::keyClick(t.w.firstField, Qt::Key_Return);
        QVERIFY(!t.w.firstProblem->text().isEmpty());

        t.type(t.w.firstField, first);
        t.type(t.w.lastField, last);
        t.type(t.w.nameField, QStringLiteral("วันหยุดทดสอบ"));
        QTest::keyClick(t.w.nameField, Qt::Key_Return);

        QCOMPARE(t.w.firstProblem->text(), firstProblem);
        QCOMPARE(t.w.lastProblem->text(), lastProblem);
        QCOMPARE(t.w.firstField->accessibleDescription(), firstProblem);
        QCOMPARE(t.w.lastField->accessibleDescription(), lastProblem);
        if (shown.isEmpty()) {
            QCOMPARE(t.rows(), before);
            // What was typed stays, to be put right.
            QCOMPARE(t.w.firstField->text(), first);
            QCOMPARE(t.w.lastField->text(), last);
        } else {
            QVERIFY2(t.rows().contains(shown), qPrintable(t.rows().join(QLatin1Char('\n'))));
            QCOMPARE(t.rows().size(), 2);
            QVERIFY(t.w.firstField->text().isEmpty()); // ready for the next
            QVERIFY(t.w.firstField->hasFocus());
        }
        QCOMPARE(t.accepted.size(), 0);
    }

    // With the keyboard alone: add (Enter in a field), choose a row on the list, Enter to take it
    // into the fields, change it (Enter), remove another (Delete), confirm (Enter on OK).
    void keyboard()
    {
        Window t({ day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) });
        QVERIFY(t.w.firstField->hasFocus()); // ready to type on opening
        keyClicks(t.w.firstField, QStringLiteral("5/12/2569"));
        QTest::keyClick(t.w.firstField, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), t.w.nameField);
        keyClicks(t.w.nameField, QStringLiteral("วันพ่อ"));
        QTest::keyClick(t.w.nameField, Qt::Key_Return);
        QCOMPARE(t.rows(), (QStringList { "5 ธ.ค. 2569 | วันพ่อ", "31 ธ.ค. 2569 | วันสิ้นปี" }));

        // The row of the entry just added is the list's current one; Space chooses it, and Enter
        // takes it into the fields.
        t.w.list->setFocus(Qt::TabFocusReason);
        QVERIFY(t.w.firstField->text().isEmpty());
        QTest::keyClick(t.w.list, Qt::Key_Space);
        QCOMPARE(t.w.firstField->text(), QStringLiteral("5 ธ.ค. 2569"));
        QCOMPARE(t.w.nameField->text(), QStringLiteral("วันพ่อ"));
        QTest::keyClick(t.w.list, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), t.w.firstField);
        QCOMPARE(t.w.firstField->selectedText(), QStringLiteral("5 ธ.ค. 2569"));
        keyClicks(t.w.firstField, QStringLiteral("10/12/2569")); // over the selection
        t.type(t.w.nameField, QStringLiteral("วันรัฐธรรมนูญ"));
        QTest::keyClick(t.w.nameField, Qt::Key_Return);
        QCOMPARE(t.rows(), (QStringList { "10 ธ.ค. 2569 | วันรัฐธรรมนูญ", "31 ธ.ค. 2569 | วันสิ้นปี" }));

        // Delete on the list removes the chosen row, and the next one is chosen.
        t.w.list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t.w.list, Qt::Key_End);
        QTest::keyClick(t.w.list, Qt::Key_Delete);
        QCOMPARE(t.rows(), (QStringList { "10 ธ.ค. 2569 | วันรัฐธรรมนูญ" }));
        QCOMPARE(t.w.list->currentItem(), t.w.list->topLevelItem(0));
        QTest::keyClick(t.w.list, Qt::Key_Delete);
        QVERIFY(t.rows().isEmpty());
        QTest::keyClick(t.w.list, Qt::Key_Delete); // nothing chosen: nothing happens
        QVERIFY(t.rows().isEmpty());

        t.type(t.w.firstField, QStringLiteral("10/12/2569"));
        QTest::keyClick(t.w.firstField, Qt::Key_Return);
        t.w.okButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t.w.okButton, Qt::Key_Return);
        QCOMPARE(t.accepted.size(), 1);
        QCOMPARE(t.accepted[0], (QList<DayOff> { day(2026, 12, 10) }));
        QCOMPARE(t.cancelled, 0);
        QVERIFY(!t.w.isVisible());
    }

    // With the mouse: a row clicked goes into the fields; change, add and remove by their
    // buttons; OK hands the list over.
    void mouse()
    {
        Window t({ day(2026, 12, 5, QStringLiteral("วันพ่อ")), day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) });
        QVERIFY(!t.w.changeButton->isEnabled() && !t.w.removeButton->isEnabled()); // nothing chosen yet
        t.clickRow(1);
        QCOMPARE(t.w.firstField->text(), QStringLiteral("31 ธ.ค. 2569"));
        QVERIFY(t.w.changeButton->isEnabled() && t.w.removeButton->isEnabled());
        t.type(t.w.lastField, QStringLiteral("2 ม.ค. 2570"));
        t.click(t.w.changeButton);
        QCOMPARE(t.rows(), (QStringList { "5 ธ.ค. 2569 | วันพ่อ", "31 ธ.ค. 2569 – 2 ม.ค. 2570 | วันสิ้นปี" }));

        // An entry that overlaps another is merged into it.
        t.type(t.w.firstField, QStringLiteral("1/1/2570"));
        t.type(t.w.lastField, QStringLiteral("3/1/2570"));
        t.type(t.w.nameField, QStringLiteral("วันขึ้นปีใหม่"));
        t.click(t.w.addButton);
        QCOMPARE(t.rows(), (QStringList { "5 ธ.ค. 2569 | วันพ่อ", "31 ธ.ค. 2569 – 3 ม.ค. 2570 | วันสิ้นปี, วันขึ้นปีใหม่" }));

        t.clickRow(0);
        t.click(t.w.removeButton);
        QCOMPARE(t.rows(), (QStringList { "31 ธ.ค. 2569 – 3 ม.ค. 2570 | วันสิ้นปี, วันขึ้นปีใหม่" }));
        t.click(t.w.okButton);
        QCOMPARE(t.accepted.size(), 1);
        QCOMPARE(t.accepted[0],
                 (QList<DayOff> { run(QDate(2026, 12, 31), QDate(2027, 1, 3), QStringLiteral("วันสิ้นปี, วันขึ้นปีใหม่")) }));
    }

    // OK puts in first what is still typed (a date never added is not lost without a word);
    // a date refused there keeps the window open and hands nothing over.
    void okTakesWhatIsTyped()
    {
        Window t({ day(2026, 12, 31) });
        t.type(t.w.firstField, QStringLiteral("5 ธ.ค. 2569"));
        t.click(t.w.okButton);
        QCOMPARE(t.accepted.size(), 1);
        QCOMPARE(t.accepted[0], (QList<DayOff> { day(2026, 12, 5), day(2026, 12, 31) }));

        Window refused({ day(2026, 12, 31) });
        refused.type(refused.w.firstField, QStringLiteral("30 ก.พ. 2569"));
        refused.click(refused.w.okButton);
        QVERIFY(refused.accepted.isEmpty());
        QVERIFY(refused.w.isVisible());
        QVERIFY(!refused.w.firstProblem->text().isEmpty());

        // A row chosen and left as it was: OK hands over the list unchanged.
        Window chosen({ day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) });
        chosen.clickRow(0);
        chosen.click(chosen.w.okButton);
        QCOMPARE(chosen.accepted.size(), 1);
        QCOMPARE(chosen.accepted[0], (QList<DayOff> { day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) }));
    }

    // Escape, the cancel button and the window's close button leave without handing anything
    // over, however much was changed; each showing ends in exactly one answer.
    void leavingWithoutAChange_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape in a field") << 0;
        QTest::newRow("cancel button") << 1;
        QTest::newRow("window closed") << 2;
    }
    void leavingWithoutAChange()
    {
        QFETCH(int, how);
        Window t({ day(2026, 12, 31) });
        t.type(t.w.firstField, QStringLiteral("5/12/2569"));
        QTest::keyClick(t.w.firstField, Qt::Key_Return);
        QCOMPARE(t.rows().size(), 2);
        if (how == 0)
            QTest::keyClick(t.w.firstField, Qt::Key_Escape);
        else if (how == 1)
            t.click(t.w.cancelButton);
        else
            t.w.close();
        QVERIFY(!t.w.isVisible());
        QCOMPARE(t.cancelled, 1);
        QVERIFY(t.accepted.isEmpty());
        t.w.close(); // closed again: no second answer
        QCOMPARE(t.cancelled, 1);

        // Opened again: the list it is given, not the one dropped.
        t.w.open(Holidays::fromEntries({ day(2027, 1, 1) }));
        QCOMPARE(t.rows(), (QStringList { "1 ม.ค. 2570 | " }));
        QVERIFY(t.w.firstField->text().isEmpty());
    }

    // Asked for again while it is open, the window keeps what the user is doing.
    void openedAgainKeepsTheEdits()
    {
        Window t({ day(2026, 12, 31) });
        t.type(t.w.firstField, QStringLiteral("5/12/2569"));
        QTest::keyClick(t.w.firstField, Qt::Key_Return);
        t.type(t.w.nameField, QStringLiteral("ยังพิมพ์อยู่"));
        t.w.open(Holidays::fromEntries({ day(2027, 1, 1) }));
        QCOMPARE(t.rows(), (QStringList { "5 ธ.ค. 2569 | ", "31 ธ.ค. 2569 | " }));
        QCOMPARE(t.w.nameField->text(), QStringLiteral("ยังพิมพ์อยู่"));
    }

    // Tab goes down the window, left to right, and round.
    void tabOrder()
    {
        Window t({ day(2026, 12, 31) });
        t.clickRow(0); // change and remove are open to the keyboard only with a row chosen
        t.w.list->setFocus(Qt::TabFocusReason);
        QList<QWidget*> stops;
        for (int i = 0; i < 13; ++i) {
            stops.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QList<QWidget*> expected { t.w.list, t.w.firstField, t.w.lastField, t.w.nameField,
                                         t.w.addButton, t.w.changeButton, t.w.removeButton, t.w.importButton,
                                         t.w.exportButton, t.w.report, t.w.okButton, t.w.cancelButton, t.w.list };
        QCOMPARE(stops, expected);
    }

    // At most 1,000 entries: one more is refused, in Thai, with the list unchanged; an entry that
    // merges into one already there is still taken, and so is a change.
    void atMostAThousand()
    {
        // Every other day from 1 June 2027: none touches another, and none the calendar's days.
        QList<DayOff> full;
        for (int i = 0; i < Holidays::kMaxEntries; ++i) {
            const QDate d = QDate(2027, 6, 1).addDays(2 * i);
            full.append({ d, d, {} });
        }
        Window t(full);
        QCOMPARE(t.w.list->topLevelItemCount(), 1000);
        t.type(t.w.firstField, QStringLiteral("2/6/2570")); // between the first two
        QTest::keyClick(t.w.firstField, Qt::Key_Return);
        QCOMPARE(t.w.list->topLevelItemCount(), 1000);
        QCOMPARE(t.w.report->toPlainText(), QStringLiteral("ไม่ได้เพิ่มวันหยุด: วันหยุดมีได้ไม่เกิน 1,000 รายการ"));
        QCOMPARE(t.w.list->topLevelItem(1)->text(0), QStringLiteral("3 มิ.ย. 2570"));

        t.type(t.w.firstField, QStringLiteral("1/6/2570"));
        t.type(t.w.nameField, QStringLiteral("วันหยุดพิเศษ"));
        QTest::keyClick(t.w.nameField, Qt::Key_Return);
        QCOMPARE(t.w.list->topLevelItemCount(), 1000);
        QCOMPARE(t.w.list->topLevelItem(0)->text(1), QStringLiteral("วันหยุดพิเศษ"));

        // A calendar that would bring more (two days off before them) is refused whole.
        t.toOpen = fixture("school_calendar.ics");
        t.click(t.w.importButton);
        QCOMPARE(t.w.list->topLevelItemCount(), 1000);
        QVERIFY2(t.w.report->toPlainText().contains(QStringLiteral("วันหยุดมีได้ไม่เกิน 1,000 รายการ")),
                 qPrintable(t.w.report->toPlainText()));
        t.click(t.w.okButton);
        QCOMPARE(t.accepted.size(), 1);
        QCOMPARE(t.accepted[0].size(), 1000);
        QCOMPARE(t.accepted[0].first(), day(2027, 6, 1, QStringLiteral("วันหยุดพิเศษ")));
    }

    // A school's calendar: its all-day events join the list with their names; what it left and
    // why is told; nothing is handed over before OK.
    void importsACalendar()
    {
        Window t({ day(2026, 12, 5, QStringLiteral("วันพ่อ")) });
        t.toOpen = fixture("school_calendar.ics");
        QVERIFY(QFile::exists(t.toOpen));
        t.click(t.w.importButton);
        QCOMPARE(t.opensAsked, 1);
        QCOMPARE(t.rows(), (QStringList { "5 ธ.ค. 2569 | วันพ่อ", "31 ธ.ค. 2569 | วันสิ้นปี",
                                          "20 มี.ค. 2570 – 15 พ.ค. 2570 | ปิดภาคเรียน" }));
        const QStringList report = t.w.report->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(report, (QStringList { "นำเข้าจากไฟล์ school_calendar.ics: ได้วันหยุด 2 รายการ รวม 58 วัน",
                                        "ไม่ได้นำเข้า 2 รายการ:",
                                        "• ประชุมผู้ปกครอง: มีเวลาเริ่มและเลิก ไม่ใช่วันหยุดทั้งวัน",
                                        "• วันขึ้นปีใหม่: ผ่านไปแล้ว",
                                        "วันหยุดที่นำเข้าจะใช้เมื่อกด ตกลง" }));
        QVERIFY(t.accepted.isEmpty());
        t.click(t.w.okButton);
        QCOMPARE(t.accepted.size(), 1);
        QCOMPARE(t.accepted[0], (QList<DayOff> { day(2026, 12, 5, QStringLiteral("วันพ่อ")),
                                                 day(2026, 12, 31, QStringLiteral("วันสิ้นปี")),
                                                 run(QDate(2027, 3, 20), QDate(2027, 5, 15), QStringLiteral("ปิดภาคเรียน")) }));
    }

    // A file that cannot be taken changes nothing, and says why in Thai.
    void importRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // what the file holds; empty: no such file
        QTest::addColumn<QString>("said");
        QTest::newRow("not a calendar") << QByteArray("BEGIN:VCARD\r\nFN:ครู\r\nEND:VCARD\r\n")
                                        << "bad.ics: ไฟล์นี้ไม่ใช่ปฏิทิน iCalendar (.ics) ไม่ได้นำเข้าสิ่งใด";
        QTest::newRow("no such file") << QByteArray() << "เปิดไฟล์ bad.ics ไม่ได้";
        QTest::newRow("too large")
            << QByteArray("BEGIN:VCALENDAR\r\n") + QByteArray(CalendarImport::kMaxBytes, ' ')
            << "bad.ics: ไฟล์ปฏิทินใหญ่เกินไป (เกิน 16 MB) ไม่ได้นำเข้าสิ่งใด";
        QTest::newRow("timed events only")
            << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20261210T090000\r\n"
                          "SUMMARY:ประชุม\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            << "ไฟล์ bad.ics ไม่มีวันหยุดทั้งวันที่นำเข้าได้ วันหยุดไม่เปลี่ยน";
    }
    void importRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("bad.ics"));
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        Window t({ day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) });
        t.toOpen = path;
        t.click(t.w.importButton);
        QCOMPARE(t.rows(), (QStringList { "31 ธ.ค. 2569 | วันสิ้นปี" }));
        QVERIFY2(t.w.report->toPlainText().startsWith(said), qPrintable(t.w.report->toPlainText()));
        t.click(t.w.okButton);
        QCOMPARE(t.accepted[0], (QList<DayOff> { day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) }));

        // The dialog closed without a file: nothing at all.
        Window none({ day(2026, 12, 31) });
        none.toOpen.clear();
        none.click(none.w.importButton);
        QCOMPARE(none.opensAsked, 1);
        QCOMPARE(none.rows().size(), 1);
        QVERIFY(none.w.report->toPlainText().isEmpty());
    }

    // The list written as a calendar reads back as the same list; a name without its ending gets
    // ".ics".
    void exportsTheList()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<DayOff> list { day(2026, 12, 31, QStringLiteral("วันสิ้นปี")),
                                   run(QDate(2027, 3, 20), QDate(2027, 5, 15), QStringLiteral("ปิดภาคเรียน")),
                                   day(2027, 6, 1) };
        Window t(list);
        t.toSave = dir.filePath(QStringLiteral("วันหยุดโรงเรียน"));
        t.click(t.w.exportButton);
        QCOMPARE(t.savesAsked, 1);
        const QString written = t.toSave + QStringLiteral(".ics");
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const CalendarImport back = importCalendar(file.readAll(), kToday);
        QVERIFY(back.ok());
        QCOMPARE(back.taken, list);
        QCOMPARE(t.w.report->toPlainText(), QStringLiteral("ส่งออกวันหยุด 3 รายการไปที่ไฟล์ %1 แล้ว").arg(written));
        QVERIFY(t.accepted.isEmpty() && t.cancelled == 0); // still open
    }

    // A file that cannot be written is told in Thai, never as written; an empty list is not
    // written at all.
    void exportFailureIsTold()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Window t({ day(2026, 12, 31) });
        t.toSave = dir.filePath(QStringLiteral("no such folder/วันหยุด.ics"));
        t.click(t.w.exportButton);
        const QString said = t.w.report->toPlainText();
        QVERIFY2(said.startsWith(QStringLiteral("บันทึกไฟล์ ")) && said.endsWith(QStringLiteral("ยังไม่ได้ส่งออกวันหยุด")),
                 qPrintable(said));
        QVERIFY(!said.contains(QStringLiteral("แล้ว")));
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        Window empty;
        empty.toSave = dir.filePath(QStringLiteral("x.ics"));
        empty.click(empty.w.exportButton);
        QCOMPARE(empty.savesAsked, 0);
        QCOMPARE(empty.w.report->toPlainText(), QStringLiteral("ยังไม่มีวันหยุดให้ส่งออก"));
        QVERIFY(!QFile::exists(empty.toSave));
    }

    // The program's own file dialogs are modal to the days off's window alone, which has no
    // parent: the main window, with its emergency bell, is never blocked by them. Closed without
    // a file, they change nothing.
    void fileDialogsBlockOnlyThisWindow()
    {
        Harness h;
        MainWindow& f = h.startShown();
        f.showHolidays(Holidays::fromEntries({ day(2026, 12, 31) }));
        HolidaysWindow* w = f.holidaysWindow();
        QVERIFY(w && !w->parentWidget());
        w->setFileChooser(HolidaysWindow::fileDialogs());
        for (QPushButton* button : { w->importButton, w->exportButton }) {
            bool fileDialog = false;
            QWidget* parent = nullptr;
            Qt::WindowModality modality = Qt::NonModal;
            QTimer closer;
            connect(&closer, &QTimer::timeout, &closer, [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                        fileDialog = dialog == QApplication::activeModalWidget();
                        parent = dialog->parentWidget();
                        modality = dialog->windowModality();
                        dialog->reject();
                    }
                }
            });
            closer.start(10);
            button->click();
            QVERIFY(fileDialog);
            QCOMPARE(parent, w);
            QCOMPARE(modality, Qt::WindowModal);
        }
        QCOMPARE(w->list->topLevelItemCount(), 1);
        QVERIFY(w->report->toPlainText().isEmpty());
    }

    // Every control of the window has a Thai name a screen reader says.
    void thaiNames()
    {
        Window t({ day(2026, 12, 31) });
        QVERIFY(thai(t.w.windowTitle()));
        t.clickRow(0); // every button open
        QList<QWidget*> controls;
        for (QWidget* w : t.w.findChildren<QWidget*>()) {
            if (w->focusPolicy() & Qt::TabFocus)
                controls.append(w);
        }
        QCOMPARE(controls.size(), 12); // the three fields, seven buttons, the list and the report
        for (QWidget* w : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QVERIFY2(thai(a->text(QAccessible::Name)), qPrintable(w->objectName()));
        }
    }

    // ---- the button in the schedule editor

    // It stands inside the editor and within the window's height, over no other control of the
    // editor; its text is Thai and it says what it is.
    void buttonCoversNothing()
    {
        Harness h;
        MainWindow& f = h.startShown();
        f.openEditor();
        h.advanceMs(3000);
        PictureButton* button = f.findChild<PictureButton*>(QStringLiteral("HolidaysButton"));
        QVERIFY(button);
        QCOMPARE(button, f.holidaysButton);
        QCOMPARE(button->parentWidget(), f.editorFrame);
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("วันหยุด"));
        QVERIFY(thai(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name)));
        QVERIFY(f.editorFrame->rect().contains(button->geometry()));
        QVERIFY(button->mapTo(&f, QPoint(0, button->height())).y() < px(6165));
        int others = 0;
        for (QWidget* w : f.editorFrame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == button || !w->isVisible())
                continue;
            ++others;
            QVERIFY2(!w->geometry().intersects(button->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(w->objectName())
                                    .arg(w->x())
                                    .arg(w->y())
                                    .arg(w->width())
                                    .arg(w->height())));
        }
        QVERIFY(others > 100); // the editor's rows, headings, the shutdown row, save and cancel
    }

    // Clicked, or pressed with Space, it asks for the days off; what the window is given comes
    // up there, and what the user confirms comes back from the main window. The store is not
    // touched.
    void buttonOpensTheWindow()
    {
        Harness h;
        MainWindow& f = h.startShown();
        QSignalSpy asked(&f, &MainWindow::holidaysEditRequested);
        f.openEditor();
        h.advanceMs(3000);
        QTest::mouseClick(f.holidaysButton, Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QApplication::setActiveWindow(&f);
        f.holidaysButton->setFocus(Qt::TabFocusReason);
        QVERIFY(f.holidaysButton->hasFocus());
        QTest::keyClick(f.holidaysButton, Qt::Key_Space);
        h.advanceMs(KeyHold::kReleaseConfirmMs);
        QCOMPARE(asked.size(), 2);
        // The button opened the days off the editor holds (none here); left as it was.
        QVERIFY(f.holidaysWindow() && f.holidaysWindow()->isVisible());
        QCOMPARE(f.holidaysWindow()->list->topLevelItemCount(), 0);
        f.holidaysWindow()->cancel();

        QList<QList<DayOff>> confirmed;
        connect(&f, &MainWindow::holidaysAccepted, &f, [&](const Holidays& list) { confirmed.append(list.entries()); });
        h.store.log.clear();
        f.showHolidays(Holidays::fromEntries({ day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) }));
        HolidaysWindow* window = f.holidaysWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->list->topLevelItem(0)->text(0), QStringLiteral("31 ธ.ค. 2569"));
        window->firstField->setText(QStringLiteral("5/12/2569"));
        window->addEntry();
        QTest::mouseClick(window->okButton, Qt::LeftButton);
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed[0], (QList<DayOff> { day(2026, 12, 5), day(2026, 12, 31, QStringLiteral("วันสิ้นปี")) }));
        QVERIFY(h.store.log.isEmpty());
        // The same window the next time.
        f.showHolidays(Holidays());
        QCOMPARE(f.holidaysWindow(), window);
        QCOMPARE(window->list->topLevelItemCount(), 0);
    }

    // The whole way: the button opens the days off the store holds, what the user confirms is
    // stored by the editor's save with the rest of the schedule, and from then on no bell rings
    // on it; a cancel throws an unsaved list away.
    void confirmedDaysOffAreSavedAndKeepTheBellQuiet()
    {
        Harness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)));
        writeDefaultSchedule(h.store);
        h.store.set(Holidays::storeSection(), Holidays::storeKey(1), QStringLiteral("2026-12-31 วันสิ้นปี"));
        MainWindow& f = h.startShown();
        f.openEditor();
        h.advanceMs(3000);
        QTest::mouseClick(f.holidaysButton, Qt::LeftButton);
        HolidaysWindow* window = f.holidaysWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->list->topLevelItemCount(), 1); // the stored one

        // Tomorrow off: confirmed, then cancelled in the editor: not stored, and the button
        // opens the stored list again.
        keyClicks(window->firstField, QStringLiteral("3/3/2569"));
        keyClicks(window->nameField, QStringLiteral("วันหยุดชดเชย"));
        QTest::mouseClick(window->okButton, Qt::LeftButton);
        emit f.cancelRequested();
        QVERIFY(h.store.get(Holidays::storeSection(), Holidays::storeKey(2)).isEmpty());
        QTest::mouseClick(f.holidaysButton, Qt::LeftButton);
        QCOMPARE(window->list->topLevelItemCount(), 1);
        QVERIFY(window->isVisible());

        // Again, and saved: in the store with the schedule, in one durable step.
        keyClicks(window->firstField, QStringLiteral("3/3/2569"));
        keyClicks(window->nameField, QStringLiteral("วันหยุดชดเชย"));
        QTest::mouseClick(window->okButton, Qt::LeftButton);
        const qsizetype savesBefore = h.store.batches.size();
        emit f.saveRequested();
        QCOMPARE(h.store.batches.size(), savesBefore + 1);
        QCOMPARE(h.store.get(Holidays::storeSection(), Holidays::storeKey(1)), QStringLiteral("2026-03-03 วันหยุดชดเชย"));
        QCOMPARE(h.store.get(Holidays::storeSection(), Holidays::storeKey(2)), QStringLiteral("2026-12-31 วันสิ้นปี"));

        // Today's bells ring; tomorrow, the day off, none does.
        h.advanceTo(QTime(23, 59, 0));
        h.advanceTo(QTime(23, 58, 0)); // the next day, all of it
        QCOMPARE(h.now().date(), QDate(2026, 3, 3));
        int today = 0, dayOff = 0;
        for (const CoreHarness::Edge& e : h.edges())
            (e.at.date() == QDate(2026, 3, 2) ? today : dayOff) += e.on ? 1 : 0;
        QVERIFY(today > 0);
        QCOMPARE(dayOff, 0);
    }
};

QTEST_MAIN(HolidaysWindowTest)
#include "tst_holidays_window.moc"
