// The scheduled shutdown on virtual time: the countdown, its two buttons, the command, and the
// switch and time that the editor's check box and selectors set. The bell controller alone:
// what the window shows is what the controller says it shows, the buttons and the editor's
// edits go to its slots.
#include "core_harness.h"

#include "core/schedule/period_table.h"
#include "texts/texts.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// The program started at 17:29:00 with the shutdown slot as given in the store.
struct Shutdown {
    CoreHarness h { QDateTime(QDate(2026, 3, 2), QTime(17, 29, 0)) };

    explicit Shutdown(const QString& hour = QStringLiteral("17"), const QString& minute = QStringLiteral("30"),
                      const QString& switchedOn = QStringLiteral("1"))
    {
        writeDefaultSchedule(h.store);
        h.store.set(QStringLiteral("Time"), QStringLiteral("h25"), hour);
        h.store.set(QStringLiteral("Time"), QStringLiteral("m25"), minute);
        h.store.set(QStringLiteral("Number"), QStringLiteral("number25"), switchedOn);
        h.startCoreShown();
    }

    void at(int hour, int minute, int second, int ms = 0) { h.advanceTo(QTime(hour, minute, second, ms)); }

    bool labelShown() const { return h.shown.countdownVisible; }
    bool buttonsShown() const { return h.shown.shutdownButtonsVisible; }
    bool buttonsHidden() const { return !h.shown.shutdownButtonsVisible; }
    // The editor's shutdown row: the check box, the hour and minute selectors.
    bool switchedOn() { return h.schedule().shutdownSwitch(); }
    QString hourShown() { return h.schedule().row(kShutdownSlot).hour; }
    QString minuteShown() { return h.schedule().row(kShutdownSlot).minute; }
    int commands() const { return int(h.commands.calls.size()); }
};

} // namespace

class ShutdownTest : public QObject {
    Q_OBJECT
private slots:
    void countdownEndsInTheCommand()
    {
        Shutdown s;
        QVERIFY(s.switchedOn());
        s.h.core.hideToTray();
        s.h.advanceMs(2000);
        QVERIFY(!s.h.shown.windowVisible);

        s.at(17, 30, 0);
        QVERIFY(!s.h.core.countdown().running);
        s.h.advanceMs(1); // the clock's tick in the first millisecond of 17:30:00
        QVERIFY(s.h.core.countdown().running);
        QCOMPARE(s.h.core.countdown().seconds, qint16(120));
        QVERIFY((s.h.core.presence().phase == WindowPresence::Phase::Rising)); // the pop-up
        QVERIFY(!s.labelShown());
        s.at(17, 30, 0, 990);
        QVERIFY(s.h.shown.windowVisible);
        QVERIFY(!s.labelShown());
        QVERIFY(s.buttonsHidden());

        s.at(17, 30, 1, 500);
        QVERIFY(s.labelShown());
        QCOMPARE(s.h.shown.countdownSeconds, 119);
        QVERIFY(s.buttonsShown());

        s.at(17, 31, 59, 900);
        QCOMPARE(s.h.shown.countdownSeconds, 1);
        QCOMPARE(s.commands(), 0);

        s.at(17, 32, 0, 500);
        QCOMPARE(s.h.shown.countdownSeconds, 0);
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.commands.calls[0].program, QStringLiteral("systemctl"));
        QCOMPARE(s.h.commands.calls[0].arguments, QStringList { QStringLiteral("poweroff") });
        QCOMPARE(s.h.core.countdown().seconds, qint16(-1));
        QVERIFY(!s.h.core.countdown().running);
        QVERIFY(s.buttonsShown());

        // Done: nothing more of its own.
        s.at(17, 40, 0);
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.shown.countdownSeconds, 0);
    }

    void cancelStopsItUntilTheNextDay()
    {
        Shutdown s;
        s.at(17, 31, 0, 500);
        QCOMPARE(s.h.shown.countdownSeconds, 60);
        s.h.core.cancelShutdown();
        QVERIFY(!s.labelShown());
        QVERIFY(s.buttonsHidden());
        QVERIFY(!s.h.core.countdown().running);
        QCOMPARE(s.h.core.countdown().seconds, qint16(120));
        // The box, the selectors and the store are as they were.
        QVERIFY(s.switchedOn());
        QCOMPARE(s.hourShown(), QStringLiteral("17"));
        QCOMPARE(s.minuteShown(), QStringLiteral("30"));

        s.at(17, 35, 0);
        QCOMPARE(s.commands(), 0);
        QVERIFY(!s.labelShown());

        s.at(17, 29, 59, 900); // the next day
        QVERIFY(!s.h.core.countdown().running);
        s.at(17, 30, 1, 500);
        QVERIFY(s.labelShown());
        QCOMPARE(s.h.shown.countdownSeconds, 119);
        QCOMPARE(s.commands(), 0);
    }

    void shutDownNowDoesNotStopTheCountdown()
    {
        Shutdown s;
        s.at(17, 30, 10, 500);
        s.h.core.shutDownNow();
        QCOMPARE(s.commands(), 1);
        QVERIFY(s.buttonsHidden());
        QVERIFY(s.h.core.countdown().running);

        s.at(17, 30, 11, 500);
        QVERIFY(s.buttonsShown());
        QCOMPARE(s.h.shown.countdownSeconds, 109);
        QCOMPARE(s.commands(), 1);

        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands(), 2);
        QCOMPARE(s.h.core.countdown().seconds, qint16(-1));
    }

    // A command that cannot be started: its reason takes the countdown's place, the countdown
    // ends with its buttons, and the bell goes on.
    void failingCommandLeavesTheProgramRunning()
    {
        Shutdown s;
        s.h.commands.outcome = CommandOutcome::notStarted(QStringLiteral("No such file or directory"));
        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.core.countdown().seconds, qint16(-1));
        QVERIFY(!s.h.core.countdown().running);
        QCOMPARE(s.h.shown.countdownSeconds, 0);
        QVERIFY(s.buttonsShown());
        s.h.commands.finishCommands();
        QVERIFY(s.labelShown());
        QVERIFY(s.h.shown.shutdownFailure);
        QCOMPARE(s.h.shown.shutdownFailure->kind, CommandOutcome::Kind::NotStarted);
        QCOMPARE(Texts::shutdownFailed(*s.h.shown.shutdownFailure), QStringLiteral("ปิดเครื่องไม่ได้: เรียกคำสั่งไม่ได้"));
        QCOMPARE(s.h.shown.shutdownFailure->errorText, QStringLiteral("No such file or directory"));
        QVERIFY(s.buttonsHidden());

        s.at(18, 0, 30);
        QCOMPARE(s.commands(), 1);
        QCOMPARE(s.h.edges().size(), 10); // period 11 at 18:00: five rings
        QVERIFY(s.h.core.clockRunning());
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
    void selectorOnNoNeverMatches()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, shutdownTime);
        Shutdown s(hour, minute);
        QVERIFY(s.switchedOn());
        s.at(17, 31, 0);
        QCOMPARE(s.h.shown.shutdownTime, shutdownTime);
        s.at(23, 59, 59);
        QVERIFY(!s.h.core.countdown().running);
        QCOMPARE(s.h.core.countdown().seconds, qint16(0));
        QVERIFY(!s.labelShown());
        QCOMPARE(s.commands(), 0);
    }

    // Edits of the box and the selectors act at the next tick, saved or not.
    void uncheckingActsWithoutSaving()
    {
        Shutdown s;
        s.at(17, 29, 59, 500);
        s.h.schedule().setShutdownSwitch(false);
        QVERIFY(!s.switchedOn()); // the selectors can no longer be picked
        QCOMPARE(s.hourShown(), QStringLiteral("no"));
        QCOMPARE(s.minuteShown(), QStringLiteral("no"));
        s.at(17, 32, 30);
        QCOMPARE(s.h.shown.shutdownTime, QStringLiteral("no:no:00"));
        QVERIFY(!s.h.core.countdown().running);
        QCOMPARE(s.commands(), 0);
        QCOMPARE(s.h.store.get(QStringLiteral("Number"), QStringLiteral("number25")), QStringLiteral("1"));

        // Ticked again, the selectors stay on "no" until a time is picked.
        s.h.schedule().setShutdownSwitch(true);
        QVERIFY(s.switchedOn());
        QCOMPARE(s.hourShown(), QStringLiteral("no"));
        s.h.schedule().setHour(kShutdownSlot, QStringLiteral("17"));
        s.h.schedule().setMinute(kShutdownSlot, QStringLiteral("33"));
        s.at(17, 33, 1, 500);
        QCOMPARE(s.h.shown.countdownSeconds, 119);
    }

    void bellAndCountdownStartInTheSameTick()
    {
        Shutdown s(QStringLiteral("18"), QStringLiteral("00"));
        s.at(18, 0, 0);
        s.h.advanceMs(1);
        QVERIFY(s.h.core.ringCycle().running());
        QVERIFY(s.h.core.countdown().running);
        s.at(18, 0, 30, 500);
        QCOMPARE(s.h.edges().size(), 10);
        QCOMPARE(s.h.shown.countdownSeconds, 90);
    }
};

QTEST_GUILESS_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
