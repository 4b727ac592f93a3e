// The scheduled shutdown on virtual time: the countdown, its two buttons, the command, and the
// check box and selectors that set the time.
#include "harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// The full caption expected at a given count, so the tests compare the whole text and not just the
// number.
QString countdownText(int seconds)
{
    return QStringLiteral("อีก %1 วินาทีจะปิดคอมพิวเตอร์").arg(seconds);
}

// The program started at 17:29:00 with the shutdown slot as given in the store.
struct Shutdown {
    // Declared before the form pointer, which only borrows the window that the harness starts.
    Harness h { QDateTime(QDate(2026, 3, 2), QTime(17, 29, 0)) };
    Form1* f = nullptr;

    // Slot 25 holds the shutdown's hour, minute and switch. The defaults give 17:30, switched on,
    // one minute after the start.
    explicit Shutdown(const QString& hour = QStringLiteral("17"), const QString& minute = QStringLiteral("30"),
                      const QString& switchedOn = QStringLiteral("1"))
    {
        // The store is filled before the program starts, so it starts with these values; the slot
        // is set after the default schedule so that it overrides it.
        writeDefaultSchedule(h.store);
        h.store.set(QStringLiteral("Time"), QStringLiteral("h25"), hour);
        h.store.set(QStringLiteral("Time"), QStringLiteral("m25"), minute);
        h.store.set(QStringLiteral("Number"), QStringLiteral("number25"), switchedOn);
        f = &h.startShown();
    }

    // A time of day already past means the next day, which the cancel test relies on.
    void at(int hour, int minute, int second, int ms = 0) { h.advanceTo(QTime(hour, minute, second, ms)); }

    bool labelShown() const { return !f->countdownLabel->isHidden(); }
    // Both helpers want the two buttons in the same state, so one button left alone fails either
    // check.
    bool buttonsShown() const { return !f->shutdownNowButton->isHidden() && !f->cancelShutdownButton->isHidden(); }
    bool buttonsHidden() const { return f->shutdownNowButton->isHidden() && f->cancelShutdownButton->isHidden(); }
    int commands() const { return int(h.commands.calls.size()); }
};

} // namespace

// Times are mostly checked half a second past a tick, so the caption is settled: at n seconds and
// a half after 17:30 the count is 120 - n.
class ShutdownTest : public QObject {
    Q_OBJECT
private slots:
    void countdownEndsInTheCommand()
    {
        Shutdown s;
        QVERIFY(s.f->shutdownSwitch->isChecked());
        s.f->hideToTray();
        s.h.advanceMs(2000);
        QVERIFY(!s.f->isVisible());

        s.at(17, 30, 0);
        // At exactly 17:30:00.000 the tick has not run yet, so the countdown must still be off.
        QVERIFY(!s.h.core.Timer23->isEnabled());
        s.h.advanceMs(1); // the clock's tick in the first millisecond of 17:30:00
        QVERIFY(s.h.core.Timer23->isEnabled());
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(120));
        QVERIFY(s.h.core.Timer8->isEnabled()); // the pop-up
        QVERIFY(!s.labelShown());
        // Just short of the first countdown tick: the window is already up, but the label and
        // buttons wait for that tick.
        s.at(17, 30, 0, 990);
        QVERIFY(s.f->isVisible());
        QVERIFY(!s.labelShown());
        QVERIFY(s.buttonsHidden());

        s.at(17, 30, 1, 500);
        QVERIFY(s.labelShown());
        // One tick has passed, so 120 has become 119; the full 120 is not shown.
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(119));
        QVERIFY(s.buttonsShown());

        s.at(17, 31, 59, 900);
        // After 119 ticks the count is 1, and the command must not have been given early.
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(1));
        QCOMPARE(s.commands(), 0);

        s.at(17, 32, 0, 500);
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(0));
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.commands.calls[0].program, QStringLiteral("systemctl"));
        QCOMPARE(s.h.commands.calls[0].arguments, QStringList { QStringLiteral("poweroff") });
        // After the command the counter rests at -1 with the timer off, while the label keeps
        // showing 0.
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(-1));
        QVERIFY(!s.h.core.Timer23->isEnabled());
        QVERIFY(s.buttonsShown());

        // Done: nothing more of its own.
        s.at(17, 40, 0);
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(0));
    }

    // Cancelling drops only the countdown under way; the setting itself stays and starts a new one
    // the next day.
    void cancelStopsItUntilTheNextDay()
    {
        Shutdown s;
        s.at(17, 31, 0, 500);
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(60));
        QTest::mouseClick(s.f->cancelShutdownButton, Qt::LeftButton);
        QVERIFY(!s.labelShown());
        QVERIFY(s.buttonsHidden());
        QVERIFY(!s.h.core.Timer23->isEnabled());
        // The counter is back at its full 120 and not at -1, which marks a countdown that ran to
        // its end.
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(120));
        // The box, the selectors and the store are as they were.
        QVERIFY(s.f->shutdownSwitch->isChecked());
        QCOMPARE(s.f->shutdownHourSelector->currentText(), QStringLiteral("17"));
        QCOMPARE(s.f->shutdownMinuteSelector->currentText(), QStringLiteral("30"));

        // Well past 17:32, when the cancelled countdown would have given its command.
        s.at(17, 35, 0);
        QCOMPARE(s.commands(), 0);
        QVERIFY(!s.labelShown());

        s.at(17, 29, 59, 900); // the next day
        QVERIFY(!s.h.core.Timer23->isEnabled());
        s.at(17, 30, 1, 500);
        QVERIFY(s.labelShown());
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(119));
        QCOMPARE(s.commands(), 0);
    }

    // The button gives the command at once but leaves the timer running, so a machine that stays
    // up gets a second command when the count reaches 0.
    void shutDownNowDoesNotStopTheCountdown()
    {
        Shutdown s;
        s.at(17, 30, 10, 500);
        QTest::mouseClick(s.f->shutdownNowButton, Qt::LeftButton);
        QCOMPARE(s.commands(), 1);
        QVERIFY(s.buttonsHidden());
        QVERIFY(s.h.core.Timer23->isEnabled());

        s.at(17, 30, 11, 500);
        // The buttons hide on the click, and the next tick shows them again. Eleven ticks after
        // 17:30 the count is 109.
        QVERIFY(s.buttonsShown());
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(109));
        QCOMPARE(s.commands(), 1);

        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands(), 2);
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(-1));
    }

    // A command that cannot be started: the countdown stays in Done and the bell goes on.
    void failingCommandLeavesTheProgramRunning()
    {
        Shutdown s;
        s.h.commands.fail = true;
        s.at(17, 32, 0, 500);
        // The failed attempt is counted too, so 1 means it was tried once and not repeated.
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(-1));
        QVERIFY(!s.h.core.Timer23->isEnabled());
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(0));
        QVERIFY(s.buttonsShown());

        s.at(18, 0, 30);
        // The counter is still at -1 after a whole bell cycle, so the ended countdown has not
        // started over.
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(-1));
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.edges().size(), 10); // period 11 at 18:00: five rings
        QVERIFY(s.h.core.Timer1->isEnabled());
    }

    void selectorOnNoNeverMatches_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("shutdownTime");
        QTest::newRow("minute no") << "17" << "no" << "17:no:00";
        QTest::newRow("hour no") << "no" << "30" << "no:30:00";
        QTest::newRow("both no") << "no" << "no" << "no:no:00";
    }
    // The expected caption is the two selector texts joined with ":00". With "no" in either place
    // it equals no time of day.
    void selectorOnNoNeverMatches()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, shutdownTime);
        Shutdown s(hour, minute);
        QVERIFY(s.f->shutdownHourSelector->isEnabled());
        s.at(17, 31, 0);
        QCOMPARE(s.f->shutdownTimeLabel->caption(), shutdownTime);
        // Runs on to the last second of the day, so "no:30:00" has also met half past each hour
        // from 17:30 to 23:30.
        s.at(23, 59, 59);
        QVERIFY(!s.h.core.Timer23->isEnabled());
        // 0 is the counter's value before any countdown, unlike 120 after a cancel or -1 after the
        // command.
        QCOMPARE(s.h.core.ShutdownCountdown, qint16(0));
        QVERIFY(!s.labelShown());
        QCOMPARE(s.commands(), 0);
    }

    // Edits of the box and the selectors act at the next tick, saved or not.
    void uncheckingActsWithoutSaving()
    {
        Shutdown s;
        // Half a second before the shutdown is due, so the change has to count at the very next
        // tick.
        s.at(17, 29, 59, 500);
        QTest::mouseClick(s.f->shutdownSwitch, Qt::LeftButton);
        QVERIFY(!s.f->shutdownSwitch->isChecked());
        QVERIFY(!s.f->shutdownHourSelector->isEnabled());
        QCOMPARE(s.f->shutdownHourSelector->currentText(), QStringLiteral("no"));
        QCOMPARE(s.f->shutdownMinuteSelector->currentText(), QStringLiteral("no"));
        s.at(17, 32, 30);
        QCOMPARE(s.f->shutdownTimeLabel->caption(), QStringLiteral("no:no:00"));
        QVERIFY(!s.h.core.Timer23->isEnabled());
        QCOMPARE(s.commands(), 0);
        // The store still says switched on, which shows that the ticks go by the controls and not
        // by the saved value.
        QCOMPARE(s.h.store.get(QStringLiteral("Number"), QStringLiteral("number25")), QStringLiteral("1"));

        // Ticked again, the selectors stay on "no" until a time is picked.
        QTest::mouseClick(s.f->shutdownSwitch, Qt::LeftButton);
        QVERIFY(s.f->shutdownHourSelector->isEnabled());
        QCOMPARE(s.f->shutdownHourSelector->currentText(), QStringLiteral("no"));
        Form1::putText(s.f->shutdownHourSelector, QStringLiteral("17"));
        Form1::putText(s.f->shutdownMinuteSelector, QStringLiteral("33"));
        // 17:33 is still ahead when it is picked at 17:32:30, so the countdown starts the same day
        // and has made one tick here.
        s.at(17, 33, 1, 500);
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(119));
    }

    // The shutdown is set to the time of period 11. Neither may hold up the other: the five rings
    // give their ten edges, and after 30 ticks the count is 90.
    void bellAndCountdownStartInTheSameTick()
    {
        Shutdown s(QStringLiteral("18"), QStringLiteral("00"));
        s.at(18, 0, 0);
        s.h.advanceMs(1);
        QVERIFY(s.h.core.Timer2->isEnabled());
        QVERIFY(s.h.core.Timer23->isEnabled());
        s.at(18, 0, 30, 500);
        QCOMPARE(s.h.edges().size(), 10);
        QCOMPARE(s.f->countdownLabel->caption(), countdownText(90));
    }
};

// Supplies main() with an application object for the widgets; the moc include below belongs to the
// Q_OBJECT class in this source file.
QTEST_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
