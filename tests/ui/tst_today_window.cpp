// Today's bells in their window: its button in the main window (in the free place between the
// emergency bell and the gear, over no other control, in the Tab chain between them), opened by a
// click and by Space or Enter, put away with Escape (the focus back on the button); the rows of
// the day the bell went through (rung, failed, late, missed, the emergency bell), read again when
// a bell ends while the window is open and never while it is closed; a record that cannot be read
// said in Thai in the list.
#include "bell_fixture.h"
#include "harness.h"

#include "record/today_bells.h"
#include "ui/today_window.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

void key(QWidget* target, QEvent::Type type, int k)
{
    QKeyEvent event(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString(), false);
    QApplication::sendEvent(target, &event);
}

// A key pressed and released on the focused control, and its release believed.
void press(Harness& h, int k)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    key(target, QEvent::KeyPress, k);
    key(target, QEvent::KeyRelease, k);
    h.advanceMs(KeyHold::kReleaseConfirmMs);
}

// The list's rows as shown: "time | bell | result" a row.
QStringList rows(const TodayWindow& w)
{
    QStringList out;
    for (int i = 0; i < w.list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.list->topLevelItem(i);
        out << QStringLiteral("%1 | %2 | %3").arg(item->text(0), item->text(1), item->text(2));
    }
    return out;
}

// The day: 8:00 rang, 8:01 could not ring (the port gone), 8:03 found 10 s late and rung, 8:05
// found too late (missed), the emergency bell held for two seconds at 8:10.
void ringTheMorning(Harness& h)
{
    clearBoard(h);
    setPeriod(h, 1, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("1"));
    setPeriod(h, 2, QStringLiteral("8:01:00"), QStringLiteral("1"), QStringLiteral("1"));
    setPeriod(h, 3, QStringLiteral("8:03:00"), QStringLiteral("1"), QStringLiteral("1"));
    setPeriod(h, 4, QStringLiteral("8:05:00"), QStringLiteral("1"), QStringLiteral("1"));
    h.advanceTo(QTime(8, 0, 30));
    h.serial.failOpen = true;
    h.advanceTo(QTime(8, 1, 30));
    h.serial.failOpen = false;
    h.advanceTo(QTime(8, 2, 50));
    h.timers.suspendMs(20'000);
    h.advanceTo(QTime(8, 4, 0));
    h.timers.suspendMs(150'000);
    h.advanceTo(QTime(8, 10, 0));
    h.core.emergencyBellDown();
    h.advanceMs(2000);
    h.core.emergencyBellUp();
    h.advanceTo(QTime(8, 10, 30));
}

} // namespace

class TodayWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Between the emergency bell and the gear, within the window, over no other control; a
    // picture with a Thai name; in the Tab chain between the two.
    void theButtonStandsInAFreePlace()
    {
        Harness h;
        MainWindow& f = h.startShown();
        PictureButton* button = f.findChild<PictureButton*>(QStringLiteral("TodayButton"));
        QCOMPARE(button, f.todayButton);
        QVERIFY(button->isVisible());
        QCOMPARE(button->parentWidget(), static_cast<QWidget*>(&f));
        QVERIFY(f.rect().contains(button->geometry()));
        QVERIFY(button->geometry().left() > f.emergencyButton->geometry().right());
        QVERIFY(button->geometry().right() < f.editButton->geometry().left());
        for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == button || !w->isVisible() || w == f.editorFrame || w == f.devicePanel)
                continue;
            QVERIFY2(!w->geometry().intersects(button->geometry()), qPrintable(w->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QStringLiteral("ออดวันนี้"));
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.emergencyButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.editButton));
    }

    // Clicked, the window comes up with the morning's rows, oldest first, a bell that did not
    // ring in red; Escape puts it away and the list stops reading.
    void aClickShowsTheMorning()
    {
        Harness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)));
        MainWindow& f = h.startShown();
        ringTheMorning(h);
        QVERIFY(!f.todayWindow());
        QCOMPARE(h.recordFetches, 0);

        QTest::mouseClick(f.todayButton, Qt::LeftButton);
        TodayWindow* w = f.todayWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(h.recordFetches, 1);
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Read);
        const QStringList shown = rows(*w);
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[0], QStringLiteral("8:00:00 | ช่วงที่ 1 | ดังครบ 2 ครั้ง ครั้งละ 1 วินาที"));
        QCOMPARE(shown[1], QStringLiteral("8:01:00 | ช่วงที่ 2 | ไม่ได้ดัง: ไม่พบพอร์ตของออด"));
        QVERIFY2(shown[2].startsWith(QStringLiteral("8:03:00 | ช่วงที่ 3 | ดังช้าไป ")), qPrintable(shown[2]));
        QCOMPARE(shown[3], QStringLiteral("8:05:00 | ออดตามเวลา | ไม่ได้ดัง: เครื่องไม่ได้ทำงานในเวลานั้น"));
        QCOMPARE(shown[4], QStringLiteral("8:10:00 | ออดฉุกเฉิน | กดค้าง 2.0 วินาที"));
        const QColor normal = w->list->topLevelItem(0)->foreground(2).color();
        const QColor failed = w->list->topLevelItem(1)->foreground(2).color();
        QVERIFY(failed != normal);
        QCOMPARE(w->list->topLevelItem(3)->foreground(2).color(), failed);  // missed, as failed
        QVERIFY(w->list->topLevelItem(2)->foreground(2).color() != normal); // late
        QCOMPARE(w->status->text(), QStringLiteral("ทั้งหมด 5 รายการ ไม่ได้ดัง 2 ดังช้า 1"));
        QCOMPARE(w->dayLine->text(), QStringLiteral("วันจันทร์ที่ 2 มี.ค. 2569"));
        QApplication::setActiveWindow(w);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->list));

        press(h, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(!f.todayBells()->following());
        // Closed, it reads nothing when a bell ends.
        setPeriod(h, 5, QStringLiteral("8:20:00"), QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 20, 30));
        QCOMPARE(h.recordFetches, 1);
    }

    // From the keyboard: Tab reaches the button, Space opens the window with the list in the
    // focus, Escape puts it away and the focus is back on the button; Enter opens it too.
    void theKeyboardOpensAndPutsAway()
    {
        Harness h;
        MainWindow& f = h.startShown();
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.emergencyButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.todayButton));
        press(h, Qt::Key_Space);
        TodayWindow* w = f.todayWindow();
        QVERIFY(w && w->isVisible());
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Read);
        // Nothing rang yet: said in the list itself.
        QCOMPARE(rows(*w), QStringList { QStringLiteral("วันนี้ยังไม่มีออดดัง |  | ") });
        QApplication::setActiveWindow(w);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->list));
        press(h, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.todayButton));

        press(h, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QApplication::setActiveWindow(w);
        QTest::keyClick(w->list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->closeButton));
        press(h, Qt::Key_Space); // the close button
        QVERIFY(!w->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.todayButton));
    }

    // Open, it follows the record: a bell that ends is in the list without a word from the user,
    // and the row the keys stand on stays.
    void theOpenListFollowsTheBell()
    {
        Harness h;
        MainWindow& f = h.startShown();
        clearBoard(h);
        setPeriod(h, 1, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("2"));
        setPeriod(h, 2, QStringLiteral("8:02:00"), QStringLiteral("2"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 1, 0));
        QTest::mouseClick(f.todayButton, Qt::LeftButton);
        TodayWindow* w = f.todayWindow();
        QTRY_COMPARE(rows(*w).size(), 1);
        const int fetches = h.recordFetches;
        h.advanceTo(QTime(8, 2, 30));
        QTRY_COMPARE(rows(*w).size(), 2);
        QVERIFY(h.recordFetches > fetches);
        QCOMPARE(rows(*w)[1], QStringLiteral("8:02:00 | ช่วงที่ 2 | ดังครบ 2 ครั้ง ครั้งละ 1 วินาที"));
        QVERIFY(w->isVisible());
    }

    // A record that cannot be read says so, in the list and under it, in Thai; when it can be
    // read again, the rows come back at the next reading.
    void anUnreadableRecordIsSaid()
    {
        Harness h;
        MainWindow& f = h.startShown();
        clearBoard(h);
        setPeriod(h, 1, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 0, 30));
        const QString problem = QStringLiteral("อ่านประวัติออดไม่ได้: Permission denied (/home/teacher/.local/state/orvana/record.jsonl)");
        h.recordProblem = problem;
        f.openTodayList();
        TodayWindow* w = f.todayWindow();
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Failed);
        QCOMPARE(rows(*w), QStringList { problem + QStringLiteral(" |  | ") });
        QCOMPARE(w->status->text(), problem);
        h.recordProblem.clear();
        f.openTodayList(); // again, from the button or the icon's menu
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Read);
        QCOMPARE(rows(*w).size(), 1);
        QVERIFY(rows(*w)[0].startsWith(QStringLiteral("8:00:00 | ช่วงที่ 1 | ")));
    }
};

QTEST_MAIN(TodayWindowTest)
#include "tst_today_window.moc"
