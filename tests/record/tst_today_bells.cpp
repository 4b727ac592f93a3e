// Today's bells as a window lists them: a day the bell controller went through (rung, failed,
// late, missed, the emergency bell and the line test, and a bell of yesterday that rang past
// midnight), kept by the record's keeper, written to a real file with a line that is no entry,
// read back and turned into rows in the day's own zone; the words of each outcome; an empty
// record and one that cannot be read; and the list that reads only while it is open, one fetch
// at a time, from any thread, and drops what comes after it was closed or gone.
#include "bell_fixture.h"
#include "core_harness.h"
#include "record/record_keeper.h"
#include "record/today_bells.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace orvana;
using namespace orvana::record;
using namespace orvana::test;

namespace {

// Seven hours east of UTC: the record's instants are in UTC, its day is the local one.
const QTimeZone kZone(7 * 3600);

struct Kept : CoreHarness {
    QList<Entry> entries;
    RecordKeeper keeper { core, [this](const Entry& e) { entries.append(e); } };

    explicit Kept(const QDateTime& start) : CoreHarness(start, kZone)
    {
        startCore();
        clearBoard(*this);
        advanceMs(100);
        entries.clear();
    }
};

// A row as "time | what | outcome | result".
QString shown(const TodayRow& row)
{
    static const char* const outcomes[] = { "rang", "late", "partly", "failed", "missed", "nothing" };
    return QStringLiteral("%1 | %2 | %3 | %4").arg(row.time, row.what, QLatin1String(outcomes[int(row.outcome)]), row.result);
}

QStringList shown(const QList<TodayRow>& rows)
{
    QStringList out;
    for (const TodayRow& row : rows)
        out << shown(row);
    return out;
}

QString writeFile(const QString& path, const QList<Entry>& entries, qsizetype badLineAfter = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        file.write(toLine(entries[i]));
        if (i == badLineAfter)
            file.write("{\"at\":\"2026-03-02T01:00:00.000Z\",\"kind\":\"bell\",\"period\":\n"); // cut short
    }
    return {};
}

// A fetch the test answers itself: each call kept, with its `done`.
struct ScriptedFetch {
    struct Call {
        QDateTime since;
        bool userAsked = false;
        TodayBells::Done done;
    };
    QList<Call> calls;
    TodayBells::Fetch fetch()
    {
        return [this](const QDateTime& since, bool userAsked, TodayBells::Done done) {
            calls.append({ since, userAsked, std::move(done) });
        };
    }
};

Entry entryAt(const QDateTime& at, const QString& kind, const QJsonObject& fields)
{
    return { at, kind, fields };
}

} // namespace

class TodayBellsTest : public QObject {
    Q_OBJECT
private slots:
    // The whole way, from what the controller said to the rows: yesterday's last bell rang on
    // past midnight and is not today's; the line that is no entry is skipped; each row is at its
    // local time, in the order the bells began (the emergency bell before the bell it rang
    // over, though recorded first).
    void aDayOfTheBellAsRows()
    {
        Kept k(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 0), kZone));
        setPeriod(k, 1, QStringLiteral("23:59:58"), QStringLiteral("2"), QStringLiteral("3"));
        k.advanceTo(QTime(0, 0, 30));
        QCOMPARE(k.entries.size(), 1);
        QCOMPARE(k.entries[0].at.toTimeZone(kZone).date(), QDate(2026, 3, 2)); // recorded today
        clearBoard(k);

        setPeriod(k, 3, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("1"));
        setPeriod(k, 4, QStringLiteral("8:01:00"), QStringLiteral("3"), QStringLiteral("2"));
        setPeriod(k, 5, QStringLiteral("8:03:00"), QStringLiteral("1"), QStringLiteral("1"));
        setPeriod(k, 6, QStringLiteral("8:05:00"), QStringLiteral("1"), QStringLiteral("1"));
        setPeriod(k, 7, QStringLiteral("9:00:00"), QStringLiteral("2"), QStringLiteral("2"));
        k.advanceTo(QTime(8, 0, 30));
        k.serial.failOpen = true;
        k.advanceTo(QTime(8, 1, 30));
        k.serial.failOpen = false;
        k.advanceTo(QTime(8, 2, 50));
        k.timers.suspendMs(20'000); // the 8:03 bell found 10 s late
        k.advanceTo(QTime(8, 4, 0));
        k.timers.suspendMs(150'000); // the 8:05 bell found too late to ring
        k.advanceTo(QTime(9, 0, 1));
        k.core.emergencyBellDown(); // while the 9:00 bell rings
        k.advanceMs(1500);
        k.core.emergencyBellUp();
        k.advanceTo(QTime(9, 0, 30));
        k.serial.failOpen = true;
        k.core.lineTestDown();
        k.advanceMs(1000);
        k.core.lineTestUp();
        k.serial.failOpen = false;
        k.advanceTo(QTime(9, 1, 0));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.jsonl"));
        QCOMPARE(writeFile(path, k.entries, 2), QString());
        const QDateTime now = k.now();
        const Reading reading = readFile(path, startOfDay(now), -1);
        QCOMPARE(reading.skipped, 1);
        const Fetched fetched = fetchedOf(reading, path);
        QCOMPARE(fetched.problem, QString());
        const QList<TodayRow> rows = todayRows(fetched.entries, now);
        const QStringList got = shown(rows);
        QCOMPARE(got.size(), 7);
        QCOMPARE(got[0], QStringLiteral("8:00:00 | ช่วงที่ 3 | rang | ดังครบ 2 ครั้ง ครั้งละ 1 วินาที"));
        QCOMPARE(got[1], QStringLiteral("8:01:00 | ช่วงที่ 4 | failed | ไม่ได้ดัง: ไม่พบพอร์ตของออด"));
        QVERIFY2(got[2].startsWith(QStringLiteral("8:03:00 | ช่วงที่ 5 | late | ดังช้าไป ")), qPrintable(got[2]));
        QVERIFY2(got[2].endsWith(QStringLiteral(" วินาที: ดังครบ 1 ครั้ง ครั้งละ 1 วินาที")), qPrintable(got[2]));
        QCOMPARE(got[3], QStringLiteral("8:05:00 | ออดตามเวลา | missed | ไม่ได้ดัง: เครื่องไม่ได้ทำงานในเวลานั้น"));
        QCOMPARE(got[4], QStringLiteral("9:00:00 | ช่วงที่ 7 | rang | ดังครบ 2 ครั้ง ครั้งละ 2 วินาที"));
        QCOMPARE(got[5], QStringLiteral("9:00:01 | ออดฉุกเฉิน | rang | กดค้าง 1.5 วินาที"));
        QCOMPARE(got[6], QStringLiteral("9:00:30 | ทดสอบสายออด | failed | ไม่ได้ดัง: ไม่พบพอร์ตของออด"));
        QCOMPARE(rows[5].kind, TodayRow::Kind::EmergencyBell);
        QCOMPARE(rows[6].kind, TodayRow::Kind::LineTest);
        QCOMPARE(rows[3].kind, TodayRow::Kind::Missed);
        for (const TodayRow& row : rows)
            QCOMPARE(row.at.date(), QDate(2026, 3, 2));

        // Tomorrow none of them is today's.
        QVERIFY(todayRows(fetched.entries, now.addDays(1)).isEmpty());
    }

    // What each outcome says, and the outcome a window colours it by.
    void outcomeWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("result");
        const auto bell = [](const QString& result, int rang, QJsonObject more = {}) {
            QJsonObject f { { "time", "10:00:00" }, { "period", 9 }, { "count", 3 }, { "length", 2 }, { "rang", rang }, { "result", result }, { "start", "2026-03-02T03:00:00.200Z" } };
            for (auto it = more.begin(); it != more.end(); ++it)
                f.insert(it.key(), it.value());
            return f;
        };
        using O = TodayRow::Outcome;
        QTest::newRow("cut short by the next bell time")
            << "bell" << bell("partly", 1, { { "taken_over", true } }) << int(O::Partly)
            << "ดัง 1 จาก 3 ครั้ง ครั้งละ 2 วินาที (เวลาออดถัดไปมาแทนระหว่างดัง)";
        QTest::newRow("failed after two rings")
            << "bell" << bell("failed", 2, { { "fault", "busy" } }) << int(O::Failed)
            << "ดัง 2 จาก 3 ครั้ง แล้วขัดข้อง: พอร์ตของออดถูกโปรแกรมอื่นใช้อยู่";
        QTest::newRow("late and failed: the failure is what it is")
            << "bell" << bell("failed", 0, { { "fault", "not_allowed" }, { "late_seconds", 12 } }) << int(O::Failed)
            << "ไม่ได้ดัง: ไม่มีสิทธิ์ใช้พอร์ตของออด (ดังช้าไป 12 วินาที)";
        QTest::newRow("nothing to ring") << "bell" << bell("none", 0, { { "count", 0 } }) << int(O::Nothing)
                                         << "ไม่มีสิ่งที่ต้องดัง (จำนวนครั้ง 0 ความยาว 2)";
        QTest::newRow("missed over a clock set on")
            << "missed" << QJsonObject { { "time", "10:00:00" }, { "why", "clock_set_on" } } << int(O::Missed)
            << "ไม่ได้ดัง: นาฬิกาถูกตั้งเดินหน้าข้ามเวลานี้ไป";
        QTest::newRow("line test whose lines were refused")
            << "press"
            << QJsonObject { { "source", "line_test" }, { "start", "2026-03-02T03:00:00.200Z" }, { "seconds", 0.4 }, { "result", "failed" }, { "fault", "control_lines_refused" } }
            << int(O::Failed) << "ไม่ได้ดัง: พอร์ตไม่ยอมตั้งสาย RTS/DTR";
    }
    void outcomeWords()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, fields);
        QFETCH(int, outcome);
        QFETCH(QString, result);
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), kZone);
        const QList<TodayRow> rows = todayRows({ entryAt(now.addSecs(-3600), kind, fields) }, now);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].result, result);
        QCOMPARE(int(rows[0].outcome), outcome);
        QCOMPARE(rows[0].time, QStringLiteral("10:00:00"));
        // What is no bell is no row.
        for (const char* other : { "fault", "shutdown", "schedule", "clock", "record" })
            QVERIFY(todayRows({ entryAt(now, QLatin1String(other), fields) }, now).isEmpty());
    }

    // No record yet, an empty one: read, and nothing to show. One that cannot be read (a folder
    // where the file should be, a file that may not be opened) says why in Thai, with where.
    void emptyAndUnreadableRecords()
    {
        QTemporaryDir dir;
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), kZone);
        const QString none = dir.filePath(QStringLiteral("none.jsonl"));
        const QString empty = dir.filePath(QStringLiteral("empty.jsonl"));
        QCOMPARE(writeFile(empty, {}), QString());
        for (const QString& path : { none, empty }) {
            const Fetched fetched = fetchedOf(readFile(path, startOfDay(now), -1), path);
            QCOMPARE(fetched.problem, QString());
            QVERIFY(todayRows(fetched.entries, now).isEmpty());
        }
        const QString folder = dir.filePath(QStringLiteral("folder.jsonl"));
        QVERIFY(QDir().mkpath(folder));
        const QString locked = dir.filePath(QStringLiteral("locked.jsonl"));
        QCOMPARE(writeFile(locked, { entryAt(now, QStringLiteral("bell"), {}) }), QString());
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        for (const QString& path : { folder, locked }) {
            if (path == locked && QFile(locked).open(QIODevice::ReadOnly))
                continue; // root reads it anyway
            const Fetched fetched = fetchedOf(readFile(path, startOfDay(now), -1), path);
            QVERIFY2(fetched.problem.startsWith(QStringLiteral("อ่านประวัติออดไม่ได้: ")), qPrintable(fetched.problem));
            QVERIFY2(fetched.problem.contains(path), qPrintable(fetched.problem));
            QVERIFY(fetched.entries.isEmpty());
        }
    }

    // Opened, it reads since the day's start, as the user asked; refreshes meanwhile make one
    // more fetch after the answer, never two at once, and none while closed; an answer that
    // comes after the list was closed is dropped; a record that cannot be read shows no rows.
    void theListReadsOnlyWhileOpen()
    {
        VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30), kZone), kZone);
        ScriptedFetch script;
        TodayBells list(script.fetch(), clock);
        QSignalSpy changed(&list, &TodayBells::changed);
        list.refresh();
        QCOMPARE(script.calls.size(), 0);
        QCOMPARE(list.state(), TodayBells::State::NotRead);

        list.follow(true);
        QCOMPARE(script.calls.size(), 1);
        QVERIFY(script.calls[0].userAsked);
        QCOMPARE(script.calls[0].since, QDateTime(QDate(2026, 3, 2), QTime(0, 0), kZone));
        QCOMPARE(list.state(), TodayBells::State::Reading);
        list.refresh();
        list.refresh();
        QCOMPARE(script.calls.size(), 1);

        const QJsonObject rang { { "time", "8:00:00" }, { "period", 1 }, { "count", 1 }, { "length", 1 }, { "rang", 1 }, { "result", "rang" } };
        script.calls[0].done({ { entryAt(clock.now().addSecs(-60), QStringLiteral("bell"), rang) }, {} });
        QCOMPARE(list.state(), TodayBells::State::Reading); // taken on the list's own turn
        QTRY_COMPARE(list.state(), TodayBells::State::Read);
        QCOMPARE(list.rows().size(), 1);
        QCOMPARE(list.day(), QDate(2026, 3, 2));
        QCOMPARE(script.calls.size(), 2); // the refreshes asked for meanwhile, once
        QVERIFY(!script.calls[1].userAsked);

        script.calls[1].done({ {}, QStringLiteral("อ่านประวัติออดไม่ได้: ดิสก์เสีย") });
        QTRY_COMPARE(list.state(), TodayBells::State::Failed);
        QCOMPARE(list.problem(), QStringLiteral("อ่านประวัติออดไม่ได้: ดิสก์เสีย"));
        QVERIFY(list.rows().isEmpty());

        // Closed while a fetch is on its way: its answer shows nothing.
        list.refresh();
        QCOMPARE(script.calls.size(), 3);
        list.follow(false);
        QCOMPARE(list.state(), TodayBells::State::NotRead);
        const int changes = int(changed.size());
        script.calls[2].done({ { entryAt(clock.now(), QStringLiteral("bell"), rang) }, {} });
        QTest::qWait(20);
        QCOMPARE(list.state(), TodayBells::State::NotRead);
        QVERIFY(list.rows().isEmpty());
        QCOMPARE(int(changed.size()), changes);
        list.refresh();
        QCOMPARE(script.calls.size(), 3);
    }

    // The answer comes from another thread (the record's, in the program): the list takes it on
    // its own. One that comes after the list has gone finds nothing.
    void answersFromAnotherThread()
    {
        VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30), kZone), kZone);
        ScriptedFetch script;
        auto list = std::make_unique<TodayBells>(script.fetch(), clock);
        list->follow(true);
        QCOMPARE(script.calls.size(), 1);
        const QJsonObject press { { "source", "emergency" }, { "seconds", 2.0 }, { "result", "rang" } };
        std::thread([done = script.calls[0].done, at = clock.now(), press] { done({ { entryAt(at, QStringLiteral("press"), press) }, {} }); }).join();
        QTRY_COMPARE(list->state(), TodayBells::State::Read);
        QCOMPARE(list->rows().size(), 1);
        QCOMPARE(list->rows()[0].what, QStringLiteral("ออดฉุกเฉิน"));

        list->refresh();
        QCOMPARE(script.calls.size(), 2);
        const TodayBells::Done late = script.calls[1].done;
        list.reset();
        std::thread([late] { late({}); }).join();
        QTest::qWait(20); // nothing is delivered to the list that has gone
    }
};

QTEST_GUILESS_MAIN(TodayBellsTest)
#include "tst_today_bells.moc"
