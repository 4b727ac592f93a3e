// orvanactl as built, against stores in a private XDG_CONFIG_HOME: for each store, `schedule`,
// `next` and both with --json answer what the program would ring, with the exit status and the
// messages the store calls for, and the store's bytes and folder are the same afterwards (no
// file made where there was none). Then the wrong commands and options.
#include "core/schedule/period_table.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace orvana;

namespace {

// One second before 8:00:00, where period 1 of the default schedule rings, so that bell is 1
// second away. The seconds in the Expect rows, the ISO time and the Thai dates checked below are
// all worked out from this moment and must move with it.
const QString kAt = QStringLiteral("2026-03-02 07:59:59"); // a Monday, in Asia/Bangkok (UTC+7)

// A store as the program writes it: the record of the first start and the default schedule,
// with some values changed and some lines added.
QByteArray storeBytes(const QMap<QString, QString>& changes = {}, const QByteArray& extraLines = {})
{
    // Looks a key up in `changes` and falls back to the normal text. A key that matches none of
    // the names asked for here is ignored silently, so a mistyped one leaves the plain default
    // store.
    const auto value = [&](const QString& key, const QString& normal) { return changes.value(key, normal); };
    QByteArray out = "[Orvana]\nFirstStart=2026-03-01T07:00:00\n\n[Time]\n";
    // The loop runs past kPeriods to the shutdown slot, which has no default period:
    // defaultPeriod() is asked only up to kPeriods, and the slots above it get noText().
    for (int n = 1; n <= kShutdownSlot; ++n)
        out += QStringLiteral("h%1=%2\n").arg(n).arg(value(Key::hour(n), n <= kPeriods ? defaultPeriod(n).hour : noText())).toUtf8();
    for (int n = 1; n <= kShutdownSlot; ++n)
        out += QStringLiteral("m%1=%2\n").arg(n).arg(value(Key::minute(n), n <= kPeriods ? defaultPeriod(n).minute : noText())).toUtf8();
    out += "\n[Number]\n";
    // The shutdown slot's normal count is 0, which leaves the shutdown off; the rows below turn it
    // on with number25=1.
    for (int n = 1; n <= kShutdownSlot; ++n)
        out += QStringLiteral("number%1=%2\n").arg(n).arg(value(Key::count(n), n <= kPeriods ? defaultPeriod(n).count : "0")).toUtf8();
    out += "\n[sond]\n";
    // Lengths stop at kPeriods, since the shutdown slot has none.
    for (int n = 1; n <= kPeriods; ++n)
        out += QStringLiteral("sond%1=%2\n").arg(n).arg(value(Key::length(n), defaultPeriod(n).length)).toUtf8();
    // Extra lines land after the last [sond] key, so keys of another group must bring their own
    // header, as the "\n[Days]\n" rows do.
    return out + extraLines;
}

// What stands at the settings path before the runs: the file, a folder of the file's own name,
// only the folder that would hold it, or nothing.
enum class Place { File, Folder, FolderOnly, Nothing };

// `bytes` is written only for Place::File; the other places leave it empty.
struct Store {
    Place place = Place::File;
    QByteArray bytes;
};

// What orvanactl should say of a store.
struct Expect {
    // The same for all four runs of a store: 0 when it answers cleanly, 1 when the store cannot be
    // read and nothing is answered, 2 when it answers although parts of the store are damaged.
    int status = 0;
    // next: the bell ("" for none), its seconds from kAt, periods, count and length
    QString bell;
    qint64 inSeconds = 0;
    // Every period that rings in that second, in rising order. It must not be empty when `bell` is
    // set, because stores() takes its last entry as the period whose count and length are used.
    QList<int> periods;
    int count = 0;
    int length = 0;
    bool shutdownOn = false;
    QString shutdown; // the next shutdown's time, "" for none
    // Looked at only when `shutdown` is set.
    qint64 shutdownIn = 0;
    // schedule: the state column of some periods
    QMap<int, QString> states;
    // This alone is no damage: the status stays 0, though standard error still says that there is
    // no schedule.
    bool isDefault = false;             // no schedule stored: the default answered
    QStringList damaged;                // problem:key or line:N, in order
    // Left empty, it demands an empty standard error, not merely an unchecked one.
    QStringList stderrHas;              // each must be in every run's standard error
};

// The status of -1 stays when the program does not start, crashes or runs out of time. No row
// expects it, so such a run fails at the first status check.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Every file and folder under `root`: path, kind, mode, size, time and the bytes' digest.
QStringList snapshot(const QString& root)
{
    QStringList out;
    // Hidden and system entries are asked for too, so a lock file or a dot-named temporary file
    // would show up. `root` itself is not listed, only what lies below it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Stays empty for folders and for files that cannot be opened, such as the write-only one
        // in aFileThatMayNotBeRead(); mode, size and time still stand for those.
        QByteArray digest;
        QFile f(info.filePath());
        if (info.isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        // The time in milliseconds shows a file rewritten with the very same bytes, which size and
        // digest would miss.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(info.filePath(), info.isDir() ? QStringLiteral("dir") : QStringLiteral("file"))
                   .arg(int(info.permissions()))
                   .arg(info.size())
                   .arg(info.lastModified().toMSecsSinceEpoch())
                   .arg(QString::fromLatin1(digest));
    }
    // QDirIterator promises no order, so two snapshots of the same tree are comparable only once
    // sorted.
    out.sort();
    return out;
}

} // namespace

// QFETCH and addColumn carry these types through QVariant, which needs them declared as metatypes;
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Store)
Q_DECLARE_METATYPE(Expect)

class OrvanactlTest : public QObject {
    Q_OBJECT
private:
    // Empty when the variable is not set, which initTestCase() then reports.
    QString m_bin = qEnvironmentVariable("ORVANACTL");

    // Runs the program once with `config` as its whole private world and waits for it. Each
    // argument is passed as it stands, with no shell between, so the space inside kAt needs no
    // quoting.
    Run run(const QString& config, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // HOME points to the same folder, so anything written relative to it also lands where
        // snapshot() looks.
        env.insert(QStringLiteral("HOME"), config);
        // kAt carries no zone. Fixing it here makes 07:59:59 mean +07:00 on any machine, as the
        // JSON checks expect.
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Bangkok"));
        p.setProcessEnvironment(env);
        p.start(m_bin, args);
        // waitForFinished() is also false when the program could not be started. The exit code
        // means something only after a normal exit, so the other cases return the default Run with
        // its -1.
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
    }

    // The row of a period in the schedule table.
    static QString tableRow(const QString& table, int period)
    {
        // Compares the whole first field, so asking for 1 does not find the row of 17. With no
        // such row the result is empty, and the checks on its ending or fields then fail.
        for (const QString& line : table.split(QLatin1Char('\n')))
            if (line.section(QLatin1Char(' '), 0, 0) == QString::number(period))
                return line;
        return {};
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the remaining tests, so a wrong path gives one clear
        // message instead of a failure in each row.
        QVERIFY2(QFileInfo(m_bin).isExecutable(), "ORVANACTL names no program");
    }

    // Most rows start from a copy of `byDefault` and change only what their store changes, so an
    // edit to `byDefault` reaches them too.
    void stores_data()
    {
        QTest::addColumn<Store>("store");
        QTest::addColumn<Expect>("expect");
        // The three texts of the state column: in use, not in use, and in use but never ringing.
        // stores() repeats the first two as literals when it derives the JSON flags, so they must
        // change together.
        const QString inUse = QStringLiteral("ใช้งาน");
        const QString notInUse = QStringLiteral("ไม่ใช้งาน");
        const QString neverRings = QStringLiteral("ใช้งาน แต่ไม่ดัง");

        Expect byDefault;
        byDefault.bell = QStringLiteral("8:00:00");
        byDefault.inSeconds = 1;
        byDefault.periods = { 1 };
        byDefault.count = 5;
        byDefault.length = 4;
        byDefault.states = { { 1, inUse }, { 17, inUse }, { 24, inUse } };
        QTest::newRow("default") << Store { Place::File, storeBytes() } << byDefault;

        // Only the hours are taken away; minutes, counts and lengths stay, which shows that a
        // missing hour alone puts a period out of use. The untouched Expect means no bell, no
        // shutdown and status 0.
        Expect allOff;
        QMap<QString, QString> off;
        for (int p = 1; p <= kPeriods; ++p) {
            off[Key::hour(p)] = noText();
            allOff.states[p] = notInUse;
        }
        QTest::newRow("all periods off") << Store { Place::File, storeBytes(off) } << allOff;

        // An hour written "08" is not taken as 8: it counts as damage and period 1 drops out. The
        // next bell is then period 2 at 9:00:00, 1 + 3600 = 3601 seconds on, with that period's
        // count of 3.
        Expect eightHand = byDefault;
        eightHand.status = 2;
        eightHand.bell = QStringLiteral("9:00:00");
        eightHand.inSeconds = 3601;
        eightHand.periods = { 2 };
        eightHand.count = 3;
        eightHand.states = { { 1, notInUse }, { 2, inUse } };
        eightHand.damaged = { QStringLiteral("hour:h1") };
        eightHand.stderrHas = { QStringLiteral("h1 = \"08\"") };
        QTest::newRow("08") << Store { Place::File, storeBytes({ { "h1", "08" } }) } << eightHand;

        // Periods 3 and 8 both move to 8:00:00 with different values (2 times 4 seconds, 5 times 6
        // seconds). Both are listed, but the higher one decides: 5 times, 6 seconds. The "no" in
        // h1 is an ordinary off, unlike "08", so the status stays 0.
        Expect several = byDefault;
        several.periods = { 3, 8 };
        several.count = 5;
        several.length = 6;
        several.states = { { 1, notInUse }, { 3, inUse }, { 8, inUse } };
        QTest::newRow("several periods in one second")
            << Store { Place::File,
                       storeBytes({ { "h1", "no" }, { "h3", "8" }, { "number3", "2" }, { "sond3", "4" }, { "h8", "8" }, { "number8", "5" },
                                    { "sond8", "6" } }) }
            << several;

        // A full shutdown time is stored, yet number25=0 keeps it off, so the answer is exactly
        // the default one.
        Expect shutdownOff = byDefault;
        QTest::newRow("shutdown off") << Store { Place::File, storeBytes({ { "h25", "16" }, { "m25", "30" }, { "number25", "0" } }) }
                                      << shutdownOff;
        Expect shutdownOn = byDefault;
        shutdownOn.shutdownOn = true;
        shutdownOn.shutdown = QStringLiteral("16:30:00");
        // From 07:59:59 to 16:30:00 is 8 hours, 30 minutes and 1 second: 30601.
        shutdownOn.shutdownIn = 8 * 3600 + 30 * 60 + 1;
        QTest::newRow("shutdown on") << Store { Place::File, storeBytes({ { "h25", "16" }, { "m25", "30" }, { "number25", "1" } }) }
                                     << shutdownOn;

        const QByteArray bad = storeBytes({ { "number2", "x" } }, "this line is not INI\n");
        // The unreadable line is the last one and ends in a newline, so the count of newlines is
        // its number counted from 1. This holds only while it stays last.
        const int badLine = int(bad.count('\n'));
        Expect damaged = byDefault;
        damaged.status = 2;
        // A bad count leaves the hour valid, so period 2 is still in use but does not ring. Period
        // 1 is untouched and remains the next bell.
        damaged.states = { { 1, inUse }, { 2, neverRings } };
        // The order counts: the damaged value comes before the unreadable line.
        damaged.damaged = { QStringLiteral("count:number2"), QStringLiteral("line:%1").arg(badLine) };
        damaged.stderrHas = { QStringLiteral("number2 = \"x\""), QStringLiteral("บรรทัดที่ %1 อ่านไม่ได้: this line is not INI").arg(badLine) };
        QTest::newRow("damaged file") << Store { Place::File, bad } << damaged;

        // "Monday" is refused where "Sat" and "fri" are taken in nextCountsTheDays(). The bad
        // value is reported, and the next bell stays the default one.
        Expect noDays = byDefault;
        noDays.status = 2;
        noDays.damaged = { QStringLiteral("days:days3") };
        noDays.stderrHas = { QStringLiteral("days3 = \"Monday\"") };
        QTest::newRow("days that are no days: every day") << Store { Place::File, storeBytes({}, "\n[Days]\ndays3=Monday\n") } << noDays;

        // With status 1 stores() stops after the messages and the untouched folder, so the rest of
        // this Expect is never read.
        Expect folder;
        folder.status = 1;
        folder.stderrHas = { QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ที่ตั้งของไฟล์เป็นโฟลเดอร์ ไม่ใช่ไฟล์"),
                             QStringLiteral("kavro programmingqep/settings.ini") };
        QTest::newRow("a folder in the file's place") << Store { Place::Folder, {} } << folder;

        // Shared by both rows without a file: whether the folder exists makes no difference to the
        // answer.
        Expect none = byDefault;
        none.isDefault = true;
        none.stderrHas = { QStringLiteral("ยังไม่มีตารางเวลา"), QStringLiteral("ตารางเวลาเริ่มต้น") };
        QTest::newRow("no file at all") << Store { Place::Nothing, {} } << none;
        QTest::newRow("a folder without the file") << Store { Place::FolderOnly, {} } << none;
    }

    // Lays out the store, takes a snapshot, runs all four forms, and compares messages and folder
    // before any output. The table and the two JSON answers are then checked against Expect and
    // against each other.
    void stores()
    {
        QFETCH(Store, store);
        QFETCH(Expect, expect);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString folder = config.path() + QStringLiteral("/kavro programmingqep");
        const QString file = folder + QStringLiteral("/settings.ini");
        switch (store.place) {
        case Place::File: {
            QVERIFY(QDir().mkpath(folder));
            // The file lives only inside this case's braces: leaving them closes it and flushes
            // the bytes before the snapshot and the runs.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(store.bytes), store.bytes.size());
            break;
        }
        case Place::Folder:
            // mkpath() on the file's own path makes a folder called settings.ini.
            QVERIFY(QDir().mkpath(file));
            break;
        case Place::FolderOnly:
            QVERIFY(QDir().mkpath(folder));
            break;
        case Place::Nothing:
            break;
        }
        // Has to come after the store is laid out and before the first run, or the comparison
        // below would prove nothing.
        const QStringList before = snapshot(config.path());

        // The four runs also vary where the options stand: --at before or after the command,
        // joined with "=" or apart, and --json on either side of it.
        const QStringList at { QStringLiteral("--at"), kAt };
        const Run schedule = run(config.path(), QStringList { QStringLiteral("schedule") } + at);
        const Run next = run(config.path(), at + QStringList { QStringLiteral("next") });
        const Run scheduleJson = run(config.path(), QStringList { QStringLiteral("--json"), QStringLiteral("schedule") });
        const Run nextJson = run(config.path(), QStringList { QStringLiteral("next"), QStringLiteral("--json"), QStringLiteral("--at=") + kAt });

        for (const Run* r : { &schedule, &next, &scheduleJson, &nextJson }) {
            QCOMPARE(r->status, expect.status);
            for (const QString& part : expect.stderrHas)
                QVERIFY2(r->err.contains(part), qPrintable(r->err));
            if (expect.stderrHas.isEmpty())
                QCOMPARE(r->err, QString());
            // Even a message of several lines must carry the program's name on each of them.
            for (const QString& line : r->err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                QVERIFY2(line.startsWith(QStringLiteral("orvanactl: ")), qPrintable(line));
        }
        // Nothing made, changed or copied aside, whatever the store.
        QCOMPARE(snapshot(config.path()), before);

        if (expect.status == 1) {
            for (const Run* r : { &schedule, &next, &scheduleJson, &nextJson })
                QCOMPARE(r->out, QString());
            return;
        }

        // The table, as the board shows it.
        QVERIFY(schedule.out.contains(file));
        for (auto it = expect.states.cbegin(); it != expect.states.cend(); ++it) {
            const QString row = tableRow(schedule.out, it.key());
            // The two spaces matter: the text for "not in use" ends with the text for "in use", so
            // without them a period that is off would pass as one in use.
            QVERIFY2(row.endsWith(QStringLiteral("  ") + it.value()), qPrintable(row));
        }
        QVERIFY(schedule.out.contains(expect.shutdownOn ? QStringLiteral("ปิดคอมพิวเตอร์: ทุกวัน เวลา ") + expect.shutdown
                                                        : QStringLiteral("ปิดคอมพิวเตอร์: ไม่ได้ตั้งเวลา")));

        // The same as JSON.
        QJsonParseError error;
        const QJsonObject s = QJsonDocument::fromJson(scheduleJson.out.toUtf8(), &error).object();
        // A failed parse yields an empty object, so the error is checked before any value is read
        // from it.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray periods = s.value(QStringLiteral("periods")).toArray();
        QCOMPARE(periods.size(), kPeriods);
        for (int p = 1; p <= kPeriods; ++p) {
            const QJsonObject period = periods[p - 1].toObject();
            QCOMPARE(period.value(QStringLiteral("period")).toInt(), p);
            if (!expect.states.contains(p))
                continue;
            const QString state = expect.states[p];
            // A period that never rings still counts as in use; only the plain "in use" state also
            // sets `rings`.
            QCOMPARE(period.value(QStringLiteral("in_use")).toBool(), state != QStringLiteral("ไม่ใช้งาน"));
            QCOMPARE(period.value(QStringLiteral("rings")).toBool(), state == QStringLiteral("ใช้งาน"));
            // Field 5 is the time as the board shows it: in "1 8 00 5 4 8:00:00 ..." it is
            // 8:00:00. value(5) gives an empty string for a shorter row, where an index would
            // assert.
            QCOMPARE(period.value(QStringLiteral("board")).toString().trimmed(), tableRow(schedule.out, p).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(5));
        }
        const QJsonObject shutdown = s.value(QStringLiteral("shutdown")).toObject();
        QCOMPARE(shutdown.value(QStringLiteral("on")).toBool(), expect.shutdownOn);
        // A null or absent time reads as an empty string, which matches an Expect without a
        // shutdown.
        QCOMPARE(shutdown.value(QStringLiteral("time")).toString(), expect.shutdown);
        const QJsonObject store1 = s.value(QStringLiteral("store")).toObject();
        QCOMPARE(store1.value(QStringLiteral("path")).toString(), file);
        QCOMPARE(store1.value(QStringLiteral("default")).toBool(), expect.isDefault);
        // A folder in the file's place has returned above, so only the two rows without a file
        // expect false here.
        QCOMPARE(store1.value(QStringLiteral("exists")).toBool(), store.place == Place::File);
        QCOMPARE(store1.value(QStringLiteral("damaged")).toBool(), expect.status == 2);

        // The next bell and shutdown, in words and as JSON.
        const QJsonObject n = QJsonDocument::fromJson(nextJson.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(n.value(QStringLiteral("at")).toString(), QStringLiteral("2026-03-02T07:59:59+07:00"));
        // Both commands must describe the store and its damage alike, so the checks on the
        // `schedule` answer cover `next` as well.
        QCOMPARE(n.value(QStringLiteral("store")).toObject(), store1);
        QCOMPARE(n.value(QStringLiteral("damaged")), s.value(QStringLiteral("damaged")));
        QStringList damaged;
        for (const QJsonValue& d : n.value(QStringLiteral("damaged")).toArray()) {
            const QJsonObject o = d.toObject();
            const QString problem = o.value(QStringLiteral("problem")).toString();
            // Rebuilds the short form used in Expect: problem "count" with key "number2" becomes
            // "count:number2", while an unreadable line has no key and becomes "line:N".
            damaged << problem + QLatin1Char(':')
                    + (problem == QStringLiteral("line") ? QString::number(o.value(QStringLiteral("line")).toInt())
                                                         : o.value(QStringLiteral("key")).toString());
        }
        QCOMPARE(damaged, expect.damaged);

        const QJsonValue bell = n.value(QStringLiteral("next_bell"));
        if (expect.bell.isEmpty()) {
            // A missing key would be undefined, not null, so this also demands that `next_bell` is
            // present in the answer.
            QVERIFY(bell.isNull());
            QVERIFY(next.out.contains(QStringLiteral("ออดครั้งต่อไป: ไม่มี")));
        } else {
            const QJsonObject b = bell.toObject();
            QCOMPARE(b.value(QStringLiteral("time")).toString(), expect.bell);
            QCOMPARE(b.value(QStringLiteral("in_seconds")).toInteger(), expect.inSeconds);
            // Compares instants, not texts: `at` must lie exactly in_seconds after kAt, whichever
            // way its offset is written.
            QCOMPARE(QDateTime::fromString(b.value(QStringLiteral("at")).toString(), Qt::ISODate).toSecsSinceEpoch(),
                     QDateTime(QDate(2026, 3, 2), QTime(7, 59, 59), QTimeZone("Asia/Bangkok")).toSecsSinceEpoch() + expect.inSeconds);
            QList<int> periodsRung;
            for (const QJsonValue& p : b.value(QStringLiteral("periods")).toArray())
                periodsRung << p.toInt();
            QCOMPARE(periodsRung, expect.periods);
            QCOMPARE(b.value(QStringLiteral("period")).toInt(), expect.periods.last());
            QCOMPARE(b.value(QStringLiteral("count")).toInt(), expect.count);
            QCOMPARE(b.value(QStringLiteral("length")).toInt(), expect.length);
            // The date is fixed to that Monday, so every bell expected by a row must fall on the
            // same day. The year is in the Buddhist era: 2026 + 543 = 2569.
            QVERIFY2(next.out.startsWith(QStringLiteral("ออดครั้งต่อไป: %1 วันจันทร์ที่ 2 มีนาคม 2569").arg(expect.bell)), qPrintable(next.out));
            QVERIFY2(next.out.contains(QStringLiteral("ดัง %1 ครั้ง ครั้งละ %2 วินาที").arg(expect.count).arg(expect.length)),
                     qPrintable(next.out));
        }
        QCOMPARE(n.value(QStringLiteral("shutdown_on")).toBool(), expect.shutdownOn);
        const QJsonValue shutdownNext = n.value(QStringLiteral("next_shutdown"));
        if (expect.shutdown.isEmpty()) {
            QVERIFY(shutdownNext.isNull());
            QVERIFY(next.out.contains(QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: ไม่มี")));
        } else {
            QCOMPARE(shutdownNext.toObject().value(QStringLiteral("time")).toString(), expect.shutdown);
            QCOMPARE(shutdownNext.toObject().value(QStringLiteral("in_seconds")).toInteger(), expect.shutdownIn);
            QVERIFY(next.out.contains(QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: %1").arg(expect.shutdown)));
        }
    }

    // The days of the week: every bell time on Saturdays only and the shutdown on Fridays, asked
    // on a Monday morning: the next bell and shutdown are days away, and the table shows the days.
    void nextCountsTheDays()
    {
        QTemporaryDir config;
        const QString folder = config.path() + QStringLiteral("/kavro programmingqep");
        QVERIFY(QDir().mkpath(folder));
        QByteArray days = "\n[Days]\n";
        for (int p = 1; p <= kPeriods; ++p)
            days += QStringLiteral("days%1=Sat\n").arg(p).toUtf8();
        // Written in lower case on purpose next to "Sat": both are read, and the JSON below
        // answers with "Fri".
        days += "days25=fri\n";
        QFile f(folder + QStringLiteral("/settings.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(storeBytes({ { "h25", "16" }, { "m25", "30" }, { "number25", "1" } }, days));
        // Here the file stays in scope during the runs, so without this the bytes could still sit
        // in its buffer when the program reads it.
        f.close();

        const Run next = run(config.path(), { QStringLiteral("--at"), kAt, QStringLiteral("next") });
        QCOMPARE(next.status, 0);
        QVERIFY2(next.out.startsWith(QStringLiteral("ออดครั้งต่อไป: 0:00:00 วันเสาร์ที่ 7 มีนาคม 2569")), qPrintable(next.out));
        QVERIFY2(next.out.contains(QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: 16:30:00 วันศุกร์ที่ 6 มีนาคม 2569")), qPrintable(next.out));
        const QJsonObject n = QJsonDocument::fromJson(
                                  run(config.path(), { QStringLiteral("--json"), QStringLiteral("--at"), kAt, QStringLiteral("next") }).out.toUtf8())
                                  .object();
        // Four days lead from Monday to Friday 07:59:59, and 16 hours and 1 second more to
        // Saturday 0:00:00, the first bell of that day: 403201 seconds.
        QCOMPARE(n.value(QStringLiteral("next_bell")).toObject().value(QStringLiteral("in_seconds")).toInteger(), 4 * 86400 + 16 * 3600 + 1);
        // The same four days, then 8 hours, 30 minutes and 1 second to 16:30:00 on Friday: 376201
        // seconds.
        QCOMPARE(n.value(QStringLiteral("next_shutdown")).toObject().value(QStringLiteral("in_seconds")).toInteger(),
                 4 * 86400 + 8 * 3600 + 30 * 60 + 1);

        const Run schedule = run(config.path(), { QStringLiteral("schedule") });
        // Compares the whole row, which also fixes the order of the columns: the days stand
        // between the board's time and the state.
        QCOMPARE(tableRow(schedule.out, 1).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                 (QStringList { "1", "8", "00", "5", "4", "8:00:00", "ส", "ใช้งาน" }));
        QVERIFY(schedule.out.contains(QStringLiteral("ปิดคอมพิวเตอร์: วันศุกร์ เวลา 16:30:00")));
        const QJsonObject s = QJsonDocument::fromJson(run(config.path(), { QStringLiteral("--json"), QStringLiteral("schedule") }).out.toUtf8()).object();
        QCOMPARE(s.value(QStringLiteral("periods")).toArray().first().toObject().value(QStringLiteral("days")).toArray(),
                 QJsonArray { QStringLiteral("Sat") });
        QCOMPARE(s.value(QStringLiteral("shutdown")).toObject().value(QStringLiteral("days")).toArray(), QJsonArray { QStringLiteral("Fri") });
    }

    // Without --at it answers for now: the default schedule rings every full hour.
    void now()
    {
        QTemporaryDir config;
        const Run r = run(config.path(), { QStringLiteral("--json"), QStringLiteral("next") });
        QCOMPARE(r.status, 0);
        const QJsonObject bell = QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("next_bell")).toObject();
        // The fallback of -1 makes a missing value fail the range below instead of passing for a
        // number of seconds.
        const qint64 in = bell.value(QStringLiteral("in_seconds")).toInteger(-1);
        // Never 0: asked exactly on the hour, the next bell is the following one, 3600 seconds
        // away.
        QVERIFY2(in >= 1 && in <= 3600, qPrintable(r.out));
        QVERIFY(bell.value(QStringLiteral("time")).toString().endsWith(QStringLiteral(":00:00")));
        QCOMPARE(snapshot(config.path()), QStringList {});
    }

    void aFileThatMayNotBeRead()
    {
        // Root reads the file whatever its mode, so the run would succeed and the test would fail
        // for no fault of the program.
        if (::geteuid() == 0)
            QSKIP("run as root, whom no permission stops");
        QTemporaryDir config;
        const QString folder = config.path() + QStringLiteral("/kavro programmingqep");
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/settings.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(storeBytes());
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
        // Taken after the mode is changed, since the mode is part of the snapshot.
        const QStringList before = snapshot(config.path());
        const Run r = run(config.path(), { QStringLiteral("next") });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(QStringLiteral("ไม่มีสิทธิ์อ่านไฟล์")), qPrintable(r.err));
        QCOMPARE(snapshot(config.path()), before);
    }

    // Each row gives the arguments, the exit status and the start of the message that follows
    // "orvanactl: ". Wrong usage has a status of its own, 64, apart from the 1 and 2 that speak of
    // the store.
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing") << QStringList {} << 64 << QStringLiteral("ไม่ได้บอกคำสั่ง");
        QTest::newRow("unknown command") << QStringList { "bell" } << 64 << QStringLiteral("ไม่รู้จักคำสั่ง \"bell\"");
        QTest::newRow("ring without its seconds") << QStringList { "ring" } << 64 << QStringLiteral("ring และ test ต้องมี --seconds N");
        QTest::newRow("a ring over a minute") << QStringList { "ring", "--seconds", "61" } << 64 << QStringLiteral("--seconds \"61\" ใช้ไม่ได้");
        QTest::newRow("seconds of no ring") << QStringList { "next", "--seconds", "5" } << 64 << QStringLiteral("ใช้ --seconds กับคำสั่งนี้ไม่ได้");
        QTest::newRow("service without on or off") << QStringList { "service", "up" } << 64 << QStringLiteral("service ต้องตามด้วย on หรือ off");
        QTest::newRow("service on without a user") << QStringList { "service", "on" } << 64 << QStringLiteral("service on ต้องมี --from-user USER");
        QTest::newRow("import without a file") << QStringList { "import" } << 64 << QStringLiteral("export และ import ต้องตามด้วยชื่อไฟล์");
        QTest::newRow("--at with a ring") << QStringList { "test", "--seconds", "2", "--at", kAt } << 64 << QStringLiteral("ใช้ --at กับคำสั่งนี้ไม่ได้");
        QTest::newRow("two commands") << QStringList { "schedule", "next" } << 64 << QStringLiteral("ใช้ได้ครั้งละหนึ่งคำสั่ง");
        QTest::newRow("unknown option") << QStringList { "next", "--yaml" } << 64 << QStringLiteral("ไม่รู้จักตัวเลือก \"--yaml\"");
        QTest::newRow("--at without a time") << QStringList { "next", "--at" } << 64 << QStringLiteral("--at ต้องตามด้วยเวลา");
        // The time must be written in full and exist: these fail for a one-digit hour, a 30
        // February, a "T" in place of the space, an hour of 24 and a word.
        for (const char* bad : { "2026-03-02 7:59:59", "2026-02-30 08:00:00", "2026-03-02T07:59:59", "2026-03-02 24:00:00", "tomorrow" })
            QTest::newRow(bad) << QStringList { "next", "--at", bad } << 64 << QStringLiteral("เวลา \"%1\" ใช้ไม่ได้").arg(QString::fromUtf8(bad));
        // Refused even though both times are equal.
        QTest::newRow("--at twice") << QStringList { "next", "--at", kAt, "--at", kAt } << 64 << QStringLiteral("ใช้ --at ได้ครั้งเดียว");
        QTest::newRow("--help with a command") << QStringList { "--help", "next" } << 64 << QStringLiteral("--help และ --version ใช้ตามลำพัง");
        // `says` stays empty for the two rows that succeed, because usage() compares their output
        // directly.
        QTest::newRow("--help") << QStringList { "--help" } << 0 << QString();
        QTest::newRow("--version") << QStringList { "--version" } << 0 << QString();
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        QTemporaryDir config;
        const Run r = run(config.path(), args);
        QCOMPARE(r.status, status);
        if (status == 64) {
            QCOMPARE(r.out, QString());
            // The reason has to come first; the usage text is only required somewhere after it.
            QVERIFY2(r.err.startsWith(QStringLiteral("orvanactl: ") + says), qPrintable(r.err));
            QVERIFY(r.err.contains(QStringLiteral("วิธีใช้: orvanactl")));
        } else if (args.first() == QStringLiteral("--help")) {
            QVERIFY(r.out.startsWith(QStringLiteral("วิธีใช้: orvanactl")));
            QCOMPARE(r.err, QString());
        } else {
            // Holds the version number itself, so it must be raised along with the program's.
            QCOMPARE(r.out, QStringLiteral("orvanactl 1.0.0\n"));
        }
        // No run here, refused or not, may leave anything behind in the empty config folder.
        QCOMPARE(snapshot(config.path()), QStringList {});
    }
};

// Runs without a GUI application, so no display is needed. The .moc include must follow because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(OrvanactlTest)
#include "tst_orvanactl.moc"
