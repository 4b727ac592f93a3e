// The machine's mode followed while the program runs: when a change of the mode file counts (the
// settling rule, on a table of readings in virtual time), and the watch on a real file that is
// switched the ways the machine's tools and people switch it.
#include "platform/machine_mode_watch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>

using namespace orvana;

namespace {

constexpr qint64 kSettle = 1000;
constexpr MachineMode D = MachineMode::Desktop;
constexpr MachineMode S = MachineMode::Service;

// One reading of the file: when, and what it read as.
struct Reading {
    qint64 atMs;
    MachineMode mode;
};

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

} // namespace

Q_DECLARE_METATYPE(QList<Reading>)
Q_DECLARE_METATYPE(std::optional<MachineMode>)

class MachineModeTest : public QObject {
    Q_OBJECT

private slots:
    // Each reading is given to the rule in turn; a reading is also taken at each time the rule
    // asks to be read again, reading as the last reading read. What it settles on, and when.
    void settlesOnlyOnAChangeThatLasts_data()
    {
        QTest::addColumn<MachineMode>("running");
        QTest::addColumn<QList<Reading>>("readings");
        QTest::addColumn<qint64>("settledAt"); // -1: never
        QTest::addColumn<MachineMode>("settledOn");

        QTest::newRow("switched to the service: settles a settling time after it is first read")
            << D << QList<Reading> { { 100, S } } << qint64(1100) << S;
        QTest::newRow("switched back: the same")
            << S << QList<Reading> { { 0, D }, { 300, D } } << qint64(1000) << D;
        QTest::newRow("a file missing for a moment (read as desktop), then the service again: no change")
            << S << QList<Reading> { { 0, D }, { 40, S } } << qint64(-1) << S;
        QTest::newRow("half-written twice, then whole: no change")
            << S << QList<Reading> { { 0, D }, { 900, S }, { 950, D }, { 990, S } } << qint64(-1) << S;
        QTest::newRow("back and forth: counted from the last change")
            << D << QList<Reading> { { 0, S }, { 500, D }, { 700, S } } << qint64(1700) << S;
        QTest::newRow("the same mode read again and again: nothing")
            << D << QList<Reading> { { 0, D }, { 5000, D } } << qint64(-1) << D;
    }

    void settlesOnlyOnAChangeThatLasts()
    {
        QFETCH(MachineMode, running);
        QFETCH(QList<Reading>, readings);
        QFETCH(qint64, settledAt);
        QFETCH(MachineMode, settledOn);

        ModeSettle rule(running, kSettle);
        qint64 at = -1;
        MachineMode last = running;
        const auto read = [&](MachineMode mode, qint64 now) {
            if (const std::optional<MachineMode> settled = rule.read(mode, now)) {
                QCOMPARE(at, qint64(-1)); // said once
                at = now;
                QCOMPARE(*settled, settledOn);
            }
        };
        for (int i = 0; i < readings.size(); ++i) {
            // Read again when it asked to, before the next change of the file.
            const qint64 next = i + 1 < readings.size() ? readings[i + 1].atMs : std::numeric_limits<qint64>::max();
            read(readings[i].mode, readings[i].atMs);
            last = readings[i].mode;
            while (const std::optional<qint64> due = rule.dueAt()) {
                if (*due >= next)
                    break;
                read(last, *due);
            }
        }
        QCOMPARE(at, settledAt);
        QCOMPARE(rule.settled(), settledAt < 0 ? running : settledOn);
        QVERIFY(!rule.dueAt());
    }

    // The watch on a real file, switched as `orvanactl service` switches it (a whole new file
    // renamed over the old), written over in place, and taken away for a moment.
    void theWatchFollowsTheFileAsItIsSwitched()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("mode"));
        QVERIFY(writeMachineMode(D, nullptr, path));
        MachineModeWatch watch(D, path, 300);
        QSignalSpy settled(&watch, &MachineModeWatch::settledOn);

        QVERIFY(writeMachineMode(S, nullptr, path));
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.last().at(0).value<MachineMode>(), S);
        QCOMPARE(watch.settled(), S);

        // Away for a moment and back: nothing, however long it is watched after.
        QVERIFY(QFile::remove(path));
        QTest::qWait(50);
        writeFile(path, "service\n");
        QTest::qWait(900);
        QCOMPARE(settled.size(), 1);

        // Written over in place, without a new file: seen all the same.
        writeFile(path, "desktop\n");
        QTRY_COMPARE(settled.size(), 2);
        QCOMPARE(settled.last().at(0).value<MachineMode>(), D);
    }
};

QTEST_GUILESS_MAIN(MachineModeTest)
#include "tst_machine_mode.moc"
