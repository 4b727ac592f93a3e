// The schedule editor's controls bound to the schedule. Every edit goes to the schedule as it
// happens, saved or not (the days of each time too, chosen with the mouse or the keyboard); whatever the schedule holds after a start, a save or a cancel is what
// the controls and the board show, and showing it is never taken for an edit; the shutdown
// selectors can be picked only while the check box is ticked; the save and cancel pictures
// answer either mouse button. What a save or a cancel does with the store is the schedule's
// (tests/core/tst_save_cancel.cpp).
#include "harness.h"

#include "core/schedule/period_table.h"
#include "texts/texts.h"
#include "ui/days_control.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace orvana;
using namespace orvana::test;

namespace {

const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

using Prepare = std::function<void(MemorySettingsStore&)>;

// The program started on the default schedule (changed by `prepare`), with the store's log
// emptied.
struct Editor {
    Harness h;
    MainWindow* f = nullptr;

    explicit Editor(const Prepare& prepare = {})
    {
        writeDefaultSchedule(h.store);
        if (prepare)
            prepare(h.store);
        f = &h.startShown();
        h.store.log.clear();
        h.store.batches.clear();
    }

    // The mouse goes down and up on a picture, as the user presses it.
    void press(PictureBox* picture, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(picture, button);
        QTest::mouseRelease(picture, button);
    }
    void save(Qt::MouseButton button = Qt::LeftButton) { press(f->savePicture, button); }
    void cancel(Qt::MouseButton button = Qt::LeftButton) { press(f->cancelPicture, button); }

    // Every control of the editor and every slot of the board, one line each.
    QStringList controls() const
    {
        QStringList lines;
        for (int p = 1; p <= kPeriods; ++p) {
            MainWindow::Period& row = f->period(p);
            lines << QStringLiteral("%1: %2 %3 [%4] [%5] {%6} slot [%7] %8 <%9>")
                         .arg(p)
                         .arg(row.hourSelector->currentText(), row.minuteSelector->currentText(),
                              row.countField->text(), row.lengthField->text(), row.daysButton->text(),
                              row.boardSlot->caption(), row.boardSlot->textColour().name(), row.boardSlot->toolTip());
        }
        lines << QStringLiteral("shutdown: %1 %2 %3 %4 %5 {%6}")
                     .arg(f->shutdownSwitch->isChecked())
                     .arg(f->shutdownHourSelector->currentText(), f->shutdownMinuteSelector->currentText())
                     .arg(f->shutdownHourSelector->isEnabled())
                     .arg(f->shutdownMinuteSelector->isEnabled())
                     .arg(f->shutdownDaysButton->text());
        return lines;
    }

    // The same lines from what the schedule holds: a slot in use in yellow, one not in use in
    // red, the shutdown selectors open only while it is switched on.
    QStringList schedule()
    {
        Schedule& s = h.schedule();
        QStringList lines;
        for (int p = 1; p <= kPeriods; ++p) {
            const Schedule::Row& row = s.row(p);
            const Days board = s.boardDays(p);
            lines << QStringLiteral("%1: %2 %3 [%4] [%5] {%6} slot [%7] %8 <%9>")
                         .arg(p)
                         .arg(row.hour, row.minute, row.count, row.length, Texts::daysShort(row.days), s.boardText(p),
                              (s.boardInUse(p) ? kYellow : kRed).name(),
                              board.isEveryDay() ? QString() : Texts::ringsOnlyOn(board));
        }
        const Schedule::Row& slot = s.row(kShutdownSlot);
        lines << QStringLiteral("shutdown: %1 %2 %3 %4 %5 {%6}")
                     .arg(s.shutdownSwitch())
                     .arg(slot.hour, slot.minute)
                     .arg(s.shutdownSwitch())
                     .arg(s.shutdownSwitch())
                     .arg(Texts::daysShort(slot.days));
        return lines;
    }

    bool anySaveLogged() const
    {
        for (const MemorySettingsStore::Op& op : h.store.log)
            if (op.kind == QStringLiteral("save"))
                return true;
        return false;
    }
};

using Act = std::function<void(Editor&)>;

// Every edit signal of the editor, to see that what the schedule shows is not sent back as one.
struct EditSpies {
    explicit EditSpies(MainWindow& f)
        : hours(&f, &MainWindow::hourEdited)
        , minutes(&f, &MainWindow::minuteEdited)
        , counts(&f, &MainWindow::countEdited)
        , lengths(&f, &MainWindow::lengthEdited)
        , switches(&f, &MainWindow::shutdownSwitchEdited)
        , days(&f, &MainWindow::daysEdited)
    {
    }
    qsizetype total() const
    {
        return hours.size() + minutes.size() + counts.size() + lengths.size() + switches.size() + days.size();
    }
    QSignalSpy hours, minutes, counts, lengths, switches, days;
};

} // namespace

Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Act)

class EditorTest : public QObject {
    Q_OBJECT
private slots:
    // After a start, a save or a cancel the controls and the board show the schedule, row by
    // row, and showing it sends no edit back.
    void controlsShowTheSchedule_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<Act>("edit"); // through the controls
        QTest::addColumn<Act>("then");
        const Prepare none;
        const Act nothing = [](Editor&) {};
        const Act save = [](Editor& e) { e.save(); };
        QTest::newRow("start") << none << nothing << nothing;
        QTest::newRow("start, odd store")
            << Prepare([](MemorySettingsStore& s) {
                   s.set(QStringLiteral("Time"), QStringLiteral("h3"), QStringLiteral("08")); // no entry of its list
                   s.remove(QStringLiteral("Time"), QStringLiteral("m6"));
                   s.set(QStringLiteral("Number"), QStringLiteral("number2"), QStringLiteral("05"));
                   s.set(QStringLiteral("sond"), QStringLiteral("sond3"), QStringLiteral("123456"));
                   s.set(QStringLiteral("Time"), QStringLiteral("h25"), QStringLiteral("16"));
                   s.set(QStringLiteral("Time"), QStringLiteral("m25"), QStringLiteral("30"));
                   s.set(QStringLiteral("Number"), QStringLiteral("number25"), QStringLiteral("1"));
               })
            << nothing << nothing;
        QTest::newRow("save that cleans up") << none
                                             << Act([](Editor& e) {
                                                    e.f->period(2).countField->setText(QStringLiteral("05"));
                                                    e.f->period(11).lengthField->setText(QStringLiteral("2.5"));
                                                    e.f->period(4).countField->setText(QStringLiteral("0"));
                                                    e.f->period(9).countField->setText(QStringLiteral(".4"));
                                                    QTest::mouseClick(e.f->shutdownSwitch, Qt::LeftButton);
                                                    MainWindow::putText(e.f->shutdownHourSelector, QStringLiteral("16"));
                                                    MainWindow::putText(e.f->shutdownMinuteSelector, QStringLiteral("30"));
                                                })
                                             << save;
        QTest::newRow("save, store unreadable") << none << nothing << Act([](Editor& e) {
            e.h.store.failReads = true;
            e.save();
        });
        QTest::newRow("cancel of edits") << none
                                         << Act([](Editor& e) {
                                                MainWindow::putText(e.f->period(5).hourSelector, noText());
                                                MainWindow::putText(e.f->period(3).minuteSelector, QStringLiteral("45"));
                                                e.f->period(12).lengthField->setText(QStringLiteral("7"));
                                                QTest::mouseClick(e.f->shutdownSwitch, Qt::LeftButton);
                                            })
                                         << Act([](Editor& e) { e.cancel(); });
        QTest::newRow("start with days")
            << Prepare([](MemorySettingsStore& s) {
                   s.set(Section::days(), Key::days(1), QStringLiteral("Mon-Fri"));
                   s.set(Section::days(), Key::days(14), QStringLiteral("sat,sun"));
                   s.set(Section::days(), Key::days(20), QStringLiteral("Mon-Fry")); // no days: every day
                   s.set(Section::days(), Key::days(kShutdownSlot), QStringLiteral("Wed"));
               })
            << nothing << nothing;
        QTest::newRow("save of days") << none << Act([](Editor& e) {
            e.f->period(3).daysButton->chooseDays(Days::mondayToFriday());
            e.f->shutdownDaysButton->chooseDays(Days::none().with(6, true));
        }) << save;
        QTest::newRow("cancel of days")
            << Prepare([](MemorySettingsStore& s) { s.set(Section::days(), Key::days(2), QStringLiteral("Tue")); })
            << Act([](Editor& e) {
                   e.f->period(2).daysButton->chooseDays(Days::everyDay());
                   e.f->period(5).daysButton->chooseDays(Days::mondayToFriday());
               })
            << Act([](Editor& e) { e.cancel(); });
        QTest::newRow("cancel, switch stored as x")
            << Prepare([](MemorySettingsStore& s) {
                   s.set(QStringLiteral("Time"), QStringLiteral("h25"), QStringLiteral("16"));
                   s.set(QStringLiteral("Number"), QStringLiteral("number25"), QStringLiteral("1"));
               })
            << nothing
            << Act([](Editor& e) {
                   e.h.store.set(QStringLiteral("Number"), QStringLiteral("number25"), QStringLiteral("x"));
                   e.cancel();
               });
    }
    void controlsShowTheSchedule()
    {
        QFETCH(Prepare, prepare);
        QFETCH(Act, edit);
        QFETCH(Act, then);
        Editor e(prepare);
        edit(e);
        EditSpies spies(*e.f);
        then(e);
        QCOMPARE(e.controls(), e.schedule());
        QCOMPARE(spies.total(), 0);
    }

    // Every control hands its edit over at once; nothing is stored until a save.
    void editsReachTheScheduleAsTheyHappen()
    {
        Editor e;
        MainWindow::Period& row = e.f->period(7);
        MainWindow::putText(row.hourSelector, QStringLiteral("no"));
        MainWindow::putText(row.minuteSelector, QStringLiteral("45"));
        row.countField->setText(QStringLiteral("2x"));
        row.lengthField->setText(QStringLiteral(".5"));
        const Schedule::Row& edited = e.h.schedule().row(7);
        QCOMPARE(edited.hour, noText());
        QCOMPARE(edited.minute, QStringLiteral("45"));
        QCOMPARE(edited.count, QStringLiteral("2x"));
        QCOMPARE(edited.length, QStringLiteral(".5"));
        row.hourSelector->setCurrentIndex(-1); // a list left on nothing
        QCOMPARE(e.h.schedule().row(7).hour, QString());
        QCOMPARE(e.f->period(7).boardSlot->caption(), QStringLiteral("14:00:00")); // the board waits for a save

        QVERIFY(!e.h.schedule().shutdownSwitch());
        QTest::mouseClick(e.f->shutdownSwitch, Qt::LeftButton);
        QVERIFY(e.h.schedule().shutdownSwitch());
        MainWindow::putText(e.f->shutdownHourSelector, QStringLiteral("17"));
        MainWindow::putText(e.f->shutdownMinuteSelector, QStringLiteral("33"));
        QCOMPARE(e.h.schedule().shutdownTimeText(), QStringLiteral("17:33:00"));
        QVERIFY(!e.anySaveLogged());
    }

    // Unticked, the selectors close and show "no"; ticked again, they open still showing "no"
    // until a time is picked.
    void theCheckBoxOpensAndClosesTheSelectors()
    {
        Editor e([](MemorySettingsStore& s) {
            s.set(QStringLiteral("Time"), QStringLiteral("h25"), QStringLiteral("17"));
            s.set(QStringLiteral("Time"), QStringLiteral("m25"), QStringLiteral("30"));
            s.set(QStringLiteral("Number"), QStringLiteral("number25"), QStringLiteral("1"));
        });
        QVERIFY(e.f->shutdownSwitch->isChecked());
        QVERIFY(e.f->shutdownHourSelector->isEnabled());
        QCOMPARE(e.f->shutdownHourSelector->currentText(), QStringLiteral("17"));
        QTest::mouseClick(e.f->shutdownSwitch, Qt::LeftButton);
        QVERIFY(!e.f->shutdownSwitch->isChecked());
        QVERIFY(!e.f->shutdownHourSelector->isEnabled());
        QVERIFY(!e.f->shutdownMinuteSelector->isEnabled());
        QCOMPARE(e.f->shutdownHourSelector->currentText(), QStringLiteral("no"));
        QCOMPARE(e.f->shutdownMinuteSelector->currentText(), QStringLiteral("no"));
        QTest::mouseClick(e.f->shutdownSwitch, Qt::LeftButton);
        QVERIFY(e.f->shutdownHourSelector->isEnabled());
        QVERIFY(e.f->shutdownMinuteSelector->isEnabled());
        QCOMPARE(e.f->shutdownHourSelector->currentText(), QStringLiteral("no"));
        QCOMPARE(e.controls(), e.schedule());
    }

    // The save picture saves and the cancel picture cancels, with either button; a second save
    // leaves the store and the controls as the first did.
    void theSaveAndCancelPictures_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left button") << int(Qt::LeftButton);
        QTest::newRow("right button") << int(Qt::RightButton);
    }
    void theSaveAndCancelPictures()
    {
        QFETCH(int, button);
        const auto b = Qt::MouseButton(button);
        Editor e;
        MainWindow::putText(e.f->period(2).hourSelector, QStringLiteral("9"));
        MainWindow::putText(e.f->period(2).minuteSelector, QStringLiteral("45"));
        e.f->period(2).countField->setText(QStringLiteral("7"));
        e.save(b);
        QCOMPARE(e.h.store.batches, (QList<qsizetype> { 99 })); // the whole schedule in one durable step
        QCOMPARE(e.h.store.get(QStringLiteral("TIME"), QStringLiteral("h2")), QStringLiteral("9"));
        QCOMPARE(e.f->period(2).boardSlot->caption(), QStringLiteral("9:45:00"));
        const QStringList once = e.controls();
        e.save(b);
        QCOMPARE(e.h.store.batches.size(), 2);
        QCOMPARE(e.controls(), once);

        e.f->period(2).countField->setText(QStringLiteral("3"));
        e.cancel(b);
        QCOMPARE(e.f->period(2).countField->text(), QStringLiteral("7"));
        QCOMPARE(e.h.store.batches.size(), 2); // a cancel writes nothing
        QCOMPARE(e.controls(), once);
    }

    // ---------------------------------------------------------------- the days of the week

    // With the mouse: the button opens the list of days, each click on a day goes to the
    // schedule at once and shows on the button; the last day cannot be taken away; the board
    // says the days when the save has made them its own.
    void theDaysByMouse()
    {
        Editor e;
        e.f->openEditor();
        e.h.advanceMs(3000);
        DaysButton* days = e.f->period(3).daysButton;
        DaysChooser* chooser = days->chooser();
        QCOMPARE(days->text(), QStringLiteral("ทุกวัน"));
        QVERIFY(!chooser->isVisible());
        QTest::mouseClick(days, Qt::LeftButton);
        QVERIFY(chooser->isVisible());
        for (int d = 1; d <= 7; ++d)
            QVERIFY(chooser->dayBox(d)->isChecked());
        const QPoint onBox(8, chooser->dayBox(1)->height() / 2); // where its box is drawn

        QTest::mouseClick(chooser->dayBox(6), Qt::LeftButton, {}, onBox); // Saturday off
        QCOMPARE(e.h.schedule().row(3).days, Days::everyDay().with(6, false));
        QCOMPARE(days->text(), QStringLiteral("จ-ศ อา"));
        QTest::mouseClick(chooser->mondayToFridayButton(), Qt::LeftButton);
        QCOMPARE(days->text(), QStringLiteral("จ-ศ"));
        QVERIFY(!chooser->dayBox(7)->isChecked());
        for (int d = 2; d <= 5; ++d)
            QTest::mouseClick(chooser->dayBox(d), Qt::LeftButton, {}, onBox);
        QCOMPARE(days->text(), QStringLiteral("จ"));
        QVERIFY(chooser->refusal()->isHidden());
        QTest::mouseClick(chooser->dayBox(1), Qt::LeftButton, {}, onBox); // the last day: refused
        QVERIFY(chooser->dayBox(1)->isChecked());
        QVERIFY(chooser->refusal()->isVisible());
        QCOMPARE(e.h.schedule().row(3).days, Days::none().with(1, true));
        QTest::keyClick(chooser, Qt::Key_Escape);
        QVERIFY(!chooser->isVisible());

        QCOMPARE(e.f->period(3).boardSlot->toolTip(), QString()); // the board waits for the save
        QVERIFY(!e.anySaveLogged());
        e.save();
        QCOMPARE(e.f->period(3).boardSlot->toolTip(), QStringLiteral("ดังเฉพาะวันจันทร์"));
        QCOMPARE(e.h.store.get(Section::days(), Key::days(3)), QStringLiteral("Mon"));
    }

    // Without a mouse: Tab reaches the days after the row's length; Space, Enter or the down
    // arrow opens the list on its first ticked day; Space ticks, Tab and the arrows move, Enter
    // or Escape close it and leave the focus on the button.
    void theDaysByKeyboard()
    {
        Editor e;
        e.f->openEditor();
        e.h.advanceMs(3000);
        QApplication::setActiveWindow(e.f);
        e.f->period(4).lengthField->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        DaysButton* days = e.f->period(4).daysButton;
        QCOMPARE(QApplication::focusWidget(), days);
        DaysChooser* chooser = days->chooser();

        QTest::keyClick(days, Qt::Key_Space);
        QVERIFY(chooser->isVisible());
        QCOMPARE(QApplication::focusWidget(), chooser->dayBox(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Monday off
        QCOMPARE(e.h.schedule().row(4).days, Days::everyDay().with(1, false));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), chooser->dayBox(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chooser->dayBox(3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Wednesday off
        QCOMPARE(days->text(), QStringLiteral("อ พฤ-อา"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!chooser->isVisible());
        QCOMPARE(QApplication::focusWidget(), days);

        QTest::keyClick(days, Qt::Key_Down); // opens on its first ticked day, Tuesday
        QVERIFY(chooser->isVisible());
        QCOMPARE(QApplication::focusWidget(), chooser->dayBox(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!chooser->isVisible());
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(chooser->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(e.h.schedule().row(4).days, Days::everyDay().with(1, false).with(3, false));
    }

    // Every days control has a Thai name for screen readers that says whose days they are and
    // which; the days in the list are named in full.
    void theDaysHaveThaiNames()
    {
        Editor e([](MemorySettingsStore& s) { s.set(Section::days(), Key::days(7), QStringLiteral("Mon-Fri")); });
        const auto nameOf = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        QCOMPARE(nameOf(e.f->period(7).daysButton), QStringLiteral("ช่วงที่ 7 วัน: วันจันทร์ถึงวันศุกร์"));
        QCOMPARE(nameOf(e.f->period(8).daysButton), QStringLiteral("ช่วงที่ 8 วัน: ทุกวัน"));
        QCOMPARE(nameOf(e.f->shutdownDaysButton), QStringLiteral("เวลาปิดคอมพิวเตอร์ วัน: ทุกวัน"));
        QCOMPARE(e.f->period(7).daysButton->toolTip(), QStringLiteral("วันจันทร์ถึงวันศุกร์"));
        e.f->period(8).daysButton->chooseDays(Days::none().with(2, true).with(4, true));
        QCOMPARE(nameOf(e.f->period(8).daysButton), QStringLiteral("ช่วงที่ 8 วัน: วันอังคาร วันพฤหัสบดี"));
        QCOMPARE(nameOf(e.f->mondayToFridayButton), QStringLiteral("ให้ทุกช่วงดังเฉพาะวันจันทร์ถึงวันศุกร์"));
        const QStringList dayNames { "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์", "วันอาทิตย์" };
        DaysChooser* chooser = e.f->period(8).daysButton->chooser();
        for (int d = 1; d <= 7; ++d)
            QCOMPARE(nameOf(chooser->dayBox(d)), dayNames[d - 1]);
        QCOMPARE(nameOf(chooser), QStringLiteral("ช่วงที่ 8 เลือกวัน"));
        QCOMPARE(nameOf(chooser->mondayToFridayButton()), QStringLiteral("วันจันทร์ถึงวันศุกร์"));
    }

    // One action gives every bell time Monday to Friday (not the shutdown time); saved, it is
    // one durable step with the rest, and every board slot says it.
    void mondayToFridayForEveryBellTime()
    {
        Editor e;
        QTest::mouseClick(e.f->mondayToFridayButton, Qt::LeftButton);
        for (int p = 1; p <= kPeriods; ++p) {
            QCOMPARE(e.h.schedule().row(p).days, Days::mondayToFriday());
            QCOMPARE(e.f->period(p).daysButton->text(), QStringLiteral("จ-ศ"));
        }
        QCOMPARE(e.h.schedule().row(kShutdownSlot).days, Days::everyDay());
        QVERIFY(!e.anySaveLogged());
        e.save();
        QCOMPARE(e.h.store.batches, (QList<qsizetype> { 99 + kPeriods }));
        for (int p = 1; p <= kPeriods; ++p)
            QCOMPARE(e.f->period(p).boardSlot->toolTip(), QStringLiteral("ดังเฉพาะวันจันทร์ถึงวันศุกร์"));
        QCOMPARE(e.controls(), e.schedule());
    }
};

QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
