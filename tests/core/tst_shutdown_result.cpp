// What became of the shutdown command, told through the command port in virtual time: a
// command that exits with an error, is refused for want of the right, cannot be started or
// crashes; at the countdown's end and from "shut down now"; and what the user is shown.
#include "core/bell/bell_controller.h"
#include "texts/texts.h"
#include "core_harness.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "virtual_time.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;


namespace {

const QDate kDay(2026, 3, 2);

// The controller with the shutdown time at 17:30 and one bell, period 2 at 18:00 (3 rings of
// 2 s), started at 17:29:50.
struct Shutdown {
    Shutdown() : clock(QDateTime(kDay, QTime(17, 29, 50), QTimeZone::utc()), QTimeZone::utc()), timers(clock),
                 serial([this] { return clock.wallNs(); })
    {
        for (int n = 1; n <= kPeriods; ++n) {
            store.set(QStringLiteral("Time"), Key::hour(n), n == 2 ? QStringLiteral("18") : noText());
            store.set(QStringLiteral("Time"), Key::minute(n), QStringLiteral("00"));
            store.set(QStringLiteral("Number"), Key::count(n), QStringLiteral("3"));
            store.set(QStringLiteral("sond"), Key::length(n), QStringLiteral("2"));
        }
        store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("17"));
        store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("30"));
        store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("1"));
        core.Load();
    }

    // Today at the given time, or the next day when it has passed.
    void at(int hour, int minute, int second, int ms = 0)
    {
        QDateTime target(clock.now().date(), QTime(hour, minute, second, ms), QTimeZone::utc());
        if (target <= clock.now())
            target = target.addDays(1);
        timers.advanceToLocal(target);
    }

    bool buttonsShown() const { return shown.shutdownButtonsVisible; }
    // What the window shows for the n-th failure, and its detail under the pointer.
    QString failureShown(int n) const { return Texts::shutdownFailed(failures.at(n).first().value<CommandOutcome>()); }
    QString failureDetail(int n) const { return failures.at(n).first().value<CommandOutcome>().errorText; }

    VirtualClock clock;
    VirtualTimerDriver timers;
    MemorySettingsStore store;
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    BellController core { timers, serial, commands, store };
    ShownByCore shown { core };
    QSignalSpy failures { &core, &BellController::shutdownFailed };
};

// The failures and what the countdown label says for each.
void addFailures()
{
    QTest::addColumn<CommandOutcome>("outcome");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("ปิดเครื่องไม่ได้: ระบบไม่อนุญาต");
    QTest::newRow("refused by polkit: access denied")
        << CommandOutcome::exited(1, QStringLiteral("Failed to power off system via logind: Access denied")) << refused;
    QTest::newRow("refused by polkit: no one to ask")
        << CommandOutcome::exited(1, QStringLiteral("Failed to power off system via logind: Interactive authentication required."))
        << refused;
    QTest::newRow("refused by logind on the bus")
        << CommandOutcome::exited(1, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: Operation refused"))
        << refused;
    QTest::newRow("refused by logind on the bus: no one to ask")
        << CommandOutcome::exited(1, QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired: Ask"))
        << refused;
    QTest::newRow("another error of logind")
        << CommandOutcome::exited(1, QStringLiteral("org.freedesktop.login1.OperationInProgress: There's already a shutdown"))
        << QStringLiteral("ปิดเครื่องไม่ได้: ข้อผิดพลาด 1");
    QTest::newRow("refused on Windows") << CommandOutcome::exited(5, QStringLiteral("Access is denied.(5)")) << refused;
    QTest::newRow("exits with an error, saying nothing")
        << CommandOutcome::exited(1) << QStringLiteral("ปิดเครื่องไม่ได้: ข้อผิดพลาด 1");
    QTest::newRow("exits with an error of its own")
        << CommandOutcome::exited(3, QStringLiteral("Failed to connect to bus: No such file or directory"))
        << QStringLiteral("ปิดเครื่องไม่ได้: ข้อผิดพลาด 3");
    QTest::newRow("cannot be started")
        << CommandOutcome::notStarted(QStringLiteral("execve: No such file or directory"))
        << QStringLiteral("ปิดเครื่องไม่ได้: เรียกคำสั่งไม่ได้");
    QTest::newRow("crashes") << CommandOutcome::crashed(QStringLiteral("Process crashed"))
                             << QStringLiteral("ปิดเครื่องไม่ได้: คำสั่งหยุดกลางคัน");
}

} // namespace

class ShutdownResultTest : public QObject {
    Q_OBJECT
private slots:
    // The countdown runs out into a command that fails: the tick that started it returns with
    // the command still running; when it ends, its reason takes the countdown's place and the
    // countdown ends with its buttons. The bell goes on, and the next day's countdown is as
    // ever, its command succeeding this time.
    void failureAtTheCountdownsEnd_data() { addFailures(); }
    void failureAtTheCountdownsEnd()
    {
        QFETCH(CommandOutcome, outcome);
        QFETCH(QString, message);
        Shutdown s;
        s.commands.outcome = outcome;
        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands.calls.size(), 1);
        QCOMPARE(s.commands.running(), 1);
        QCOMPARE(s.shown.countdownSeconds, 0);
        QVERIFY(s.buttonsShown());
        QVERIFY(s.failures.isEmpty());

        s.timers.advanceMs(300);
        s.commands.finishCommands();
        QCOMPARE(s.failures.size(), 1);
        QCOMPARE(s.failureShown(0), message);
        QCOMPARE(s.failureDetail(0), outcome.errorText);
        QVERIFY(!s.buttonsShown());
        QVERIFY(!s.core.countdown().running);
        QCOMPARE(s.core.countdown().seconds, qint16(120));

        // Nothing more of it: no retry, no countdown text over the message.
        const int shown = s.shown.countdownShows;
        s.at(18, 0, 30);
        QCOMPARE(s.commands.calls.size(), 1);
        QCOMPARE(s.shown.countdownShows, shown);
        QCOMPARE(s.failures.size(), 1);
        QCOMPARE(s.serial.edges().size(), 6);
        QVERIFY(s.core.clockRunning());

        // The next day.
        s.commands.outcome = CommandOutcome::exited(0);
        s.at(17, 30, 1, 500);
        QVERIFY(s.core.countdown().running);
        QCOMPARE(s.shown.countdownSeconds, 119);
        QVERIFY(s.buttonsShown());
        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands.calls.size(), 2);
        s.commands.finishCommands();
        QCOMPARE(s.failures.size(), 1); // success is not a failure, and says nothing
        QCOMPARE(s.shown.countdownSeconds, 0);
        QVERIFY(s.buttonsShown());
    }

    // "Shut down now" fails: its reason takes the countdown's place and stays there, while the
    // countdown runs on underneath with its buttons and tries again at 0. A second failure
    // there ends it; a success leaves it in Done, waiting for the computer to go down.
    void failedShutDownNowKeepsTheCountdown_data()
    {
        QTest::addColumn<bool>("againFails");
        QTest::newRow("fails again at 0") << true;
        QTest::newRow("succeeds at 0") << false;
    }
    void failedShutDownNowKeepsTheCountdown()
    {
        QFETCH(bool, againFails);
        Shutdown s;
        s.commands.outcome = CommandOutcome::exited(1, QStringLiteral("Access denied"));
        s.at(17, 30, 10, 500);
        s.core.shutDownNow();
        QCOMPARE(s.commands.calls.size(), 1);
        QVERIFY(!s.buttonsShown());
        s.timers.advanceMs(200);
        s.commands.finishCommands();
        QCOMPARE(s.failures.size(), 1);
        QCOMPARE(s.failureShown(0), QStringLiteral("ปิดเครื่องไม่ได้: ระบบไม่อนุญาต"));
        QVERIFY(s.core.countdown().running);

        const int shown = s.shown.countdownShows;
        s.at(17, 30, 11, 500);
        QVERIFY(s.buttonsShown());
        QCOMPARE(s.core.countdown().seconds, qint16(109));
        s.at(17, 31, 59, 900);
        QCOMPARE(s.shown.countdownShows, shown); // the message stays
        QCOMPARE(s.commands.calls.size(), 1);

        if (!againFails)
            s.commands.outcome = CommandOutcome::exited(0);
        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands.calls.size(), 2);
        QCOMPARE(s.core.countdown().seconds, qint16(-1));
        QVERIFY(s.buttonsShown());
        s.commands.finishCommands();
        QCOMPARE(s.failures.size(), againFails ? 2 : 1);
        QCOMPARE(s.buttonsShown(), !againFails);
        QCOMPARE(s.core.countdown().seconds, qint16(againFails ? 120 : -1));
        QCOMPARE(s.shown.countdownShows, shown);
    }

    // A command that ends after the user gave up on its countdown tells no one: a cancel, and
    // a command still running from the day before when the next countdown starts.
    void anEndNoOneWaitsForIsNotShown()
    {
        Shutdown s;
        s.commands.outcome = CommandOutcome::exited(1, QStringLiteral("Access denied"));
        s.at(17, 30, 10, 500);
        s.core.shutDownNow();
        s.core.cancelShutdown();
        s.commands.finishCommands();
        QVERIFY(s.failures.isEmpty());
        const int shown = s.shown.countdownShows;
        s.at(17, 35, 0);
        QCOMPARE(s.shown.countdownShows, shown);
        QCOMPARE(s.commands.calls.size(), 1);

        s.at(17, 32, 0, 500); // the next day: the countdown runs out, its command never ends
        QCOMPARE(s.commands.calls.size(), 2);
        s.at(17, 30, 0, 500); // the day after, a new countdown; then yesterday's command fails
        s.commands.finishCommands();
        QVERIFY(s.failures.isEmpty());
        QVERIFY(s.core.countdown().running);
        s.at(17, 30, 1, 500);
        QCOMPARE(s.shown.countdownSeconds, 119);
        QVERIFY(s.buttonsShown());
    }

    // "Shut down now" pressed just before 0, its command failing only after the countdown has
    // run out into a second one: the countdown ends with the last of them, not before.
    void theCountdownEndsWithItsLastCommand()
    {
        Shutdown s;
        s.commands.outcome = CommandOutcome::exited(1);
        s.at(17, 31, 59, 800);
        s.core.shutDownNow();
        s.at(17, 32, 0, 500);
        QCOMPARE(s.commands.calls.size(), 2);
        QCOMPARE(s.commands.running(), 2);

        // The first fails while the second is still under way: said, but the buttons stay.
        s.commands.finishNextCommand();
        QCOMPARE(s.failures.size(), 1);
        QVERIFY(s.buttonsShown());
        QCOMPARE(s.core.countdown().seconds, qint16(-1));
        s.commands.finishNextCommand();
        QCOMPARE(s.failures.size(), 2);
        QVERIFY(!s.buttonsShown());
        QCOMPARE(s.core.countdown().seconds, qint16(120));
    }
};

QTEST_GUILESS_MAIN(ShutdownResultTest)
#include "tst_shutdown_result.moc"
