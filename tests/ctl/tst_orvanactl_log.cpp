// `orvanactl log` on a machine in the desktop mode: it reads the desktop program's record
// ($XDG_STATE_HOME/orvana/record.jsonl, else ~/.local/state/orvana/record.jsonl) directly, in
// Thai with local times or as JSON, from a time on with --since, skipping a torn line; no record
// yet is an empty answer and makes nothing; one that cannot be read, and a bad --since, fail.
// The file here is written by hand, as the record's format says, not by the record's own code.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compact JSON holds no line breaks, so each entry takes exactly one line of the record.
QByteArray line(const QJsonObject& entry)
{
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

// Four entries and a line torn by a crash.
QByteArray recordBytes()
{
    using O = QJsonObject;
    // Times are in UTC. The last entry is cut to 40 bytes, which end just after "kind": and so
    // leave neither a whole object nor a newline.
    return line(O { { "at", "2026-03-02T01:00:04.004Z" }, { "kind", "bell" }, { "start", "2026-03-02T01:00:00.002Z" },
                    { "time", "8:00:00" }, { "period", 3 }, { "count", 2 }, { "length", 1 }, { "rang", 2 }, { "result", "rang" } })
        + line(O { { "at", "2026-03-02T01:05:00.500Z" }, { "kind", "fault" }, { "event", "onset" }, { "fault", "missing" },
                   { "port", "/dev/ttyS0" } })
        + line(O { { "at", "2026-03-02T03:00:01.000Z" }, { "kind", "missed" }, { "time", "10:00:00" }, { "why", "not_seen" } })
        + line(O { { "at", "2026-03-02T04:00:00.000Z" }, { "kind", "schedule" }, { "event", "saved" }, { "revision", "12" },
                   { "uid", 1000 }, { "user", "teacher" } })
        + line(O { { "at", "2026-03-02T05:00:00.000Z" }, { "kind", "bell" }, { "time", "12:00:00" } }).left(40);
}

struct Run {
    int status = -1;
    QString out;
    QString err;
};

} // namespace

// The tests write a record or leave it out, run the program with a chosen state folder and home,
// and compare what it prints. Entries go to standard output, while notes such as "nothing yet" go
// to standard error with status 0; 1 means an unreadable record and 64 a command line that was
// refused.
class OrvanactlLogTest : public QObject {
    Q_OBJECT
private:
    QString m_bin = qEnvironmentVariable("ORVANACTL");
    QTemporaryDir m_dir;

    // orvanactl with the given state folder (none: XDG_STATE_HOME unset) and home.
    Run run(const QStringList& args, const QString& stateHome, const QString& home)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, so that a value inherited from the user's session cannot reach the rows
        // that expect it unset.
        env.remove(QStringLiteral("XDG_STATE_HOME"));
        // A null string means "leave unset"; an empty one that is not null would be set as an
        // empty value.
        if (!stateHome.isNull())
            env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        // Fixes local time at UTC+7, on which the expected texts and the --since limits depend.
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Bangkok"));
        p.setProcessEnvironment(env);
        p.start(m_bin, args);
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
    }
    // QVERIFY returns from this function alone: a failure here is recorded, but the calling test
    // goes on to its next line.
    static void put(const QString& path, const QByteArray& bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(m_bin).isExecutable());
        QVERIFY(m_dir.isValid());
    }

    // Where the record is looked for: XDG_STATE_HOME when it is an absolute path, else the
    // home's .local/state.
    void readsTheRecord_data()
    {
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("file");
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QTest::newRow("XDG_STATE_HOME") << m_dir.filePath(QStringLiteral("state")) << m_dir.filePath(QStringLiteral("state/orvana/record.jsonl"));
        // QString() is null, which run() takes as "do not set the variable".
        QTest::newRow("unset") << QString() << home + QStringLiteral("/.local/state/orvana/record.jsonl");
        // A relative path is passed over, so the record is expected in the same place as when the
        // variable is unset.
        QTest::newRow("relative") << QStringLiteral("state") << home + QStringLiteral("/.local/state/orvana/record.jsonl");
    }
    void readsTheRecord()
    {
        QFETCH(QString, stateHome);
        QFETCH(QString, file);
        const QString home = m_dir.filePath(QStringLiteral("home"));
        // Clears what the previous row left, or a record at the old place could be read by
        // mistake. This deletes the temporary folder itself as well; the mkpath() below makes it
        // again.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(home));
        put(file, recordBytes());

        Run r = run({ QStringLiteral("log") }, stateHome, home);
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Four lines for five written: the torn one is dropped without changing the status.
        // 01:00:04.004Z shows as 08:00:04, taken from "at" and not from "start", and 2026 as 2569.
        QCOMPARE(lines, (QStringList {
                            QStringLiteral("2569-03-02 08:00:04  ออดช่วงที่ 3 เวลา 8:00:00 ดังครบ 2 ครั้ง ครั้งละ 1 วินาที"),
                            QStringLiteral("2569-03-02 08:05:00  สายออดขัดข้อง: ไม่พบพอร์ต ออดจะไม่ดัง"),
                            QStringLiteral("2569-03-02 10:00:01  ออดเวลา 10:00:00 ไม่ได้ดัง (เครื่องไม่ได้ทำงานในช่วงนั้น)"),
                            QStringLiteral("2569-03-02 11:00:00  บันทึกตารางเวลาใหม่ โดย teacher (uid 1000)"),
                        }));

        // The limit is local time: 08:05:00 is 01:05:00Z, so the bell at 01:00:04 falls out and
        // the fault at 01:05:00.500 stays, leaving three entries.
        r = run({ QStringLiteral("log"), QStringLiteral("--json"), QStringLiteral("--since"), QStringLiteral("2026-03-02 08:05:00") },
                stateHome, home);
        QCOMPARE(r.status, 0);
        const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(json.value(QStringLiteral("record")).toString(), file);
        QCOMPARE(json.value(QStringLiteral("since")).toString(), QStringLiteral("2026-03-02T08:05:00"));
        QCOMPARE(json.value(QStringLiteral("more")).toBool(), false);
        const QJsonArray entries = json.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 3);
        QStringList seen;
        // The record as written has no "level"; the program adds it to each entry it prints.
        for (const QJsonValue& e : entries)
            seen << e[QStringLiteral("kind")].toString() + QLatin1Char('/') + e[QStringLiteral("level")].toString();
        QCOMPARE(seen, (QStringList { QStringLiteral("fault/err"), QStringLiteral("missed/err"), QStringLiteral("schedule/notice") }));
        // Unlike the text form, JSON keeps the stored UTC time with its milliseconds.
        QCOMPARE(entries[0][QStringLiteral("at")].toString(), QStringLiteral("2026-03-02T01:05:00.500Z"));
        QCOMPARE(entries[0][QStringLiteral("port")].toString(), QStringLiteral("/dev/ttyS0"));

        // A date alone counts from local midnight, here 17:00Z on 2 March, after the last whole
        // entry at 04:00Z.
        r = run({ QStringLiteral("log"), QStringLiteral("--since"), QStringLiteral("2026-03-03") }, stateHome, home);
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QStringLiteral("ไม่มีรายการตั้งแต่เวลานั้น")), qPrintable(r.err));
    }

    // No record yet: an empty answer, and nothing made. A folder in its place: status 1, and why.
    void noRecordAndUnreadable()
    {
        const QString state = m_dir.filePath(QStringLiteral("empty-state"));
        const QString home = m_dir.filePath(QStringLiteral("empty-home"));
        QVERIFY(QDir().mkpath(home));
        Run r = run({ QStringLiteral("log"), QStringLiteral("--json") }, state, home);
        QCOMPARE(r.status, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("entries")).toArray().size(), 0);
        // Has to come before the mkpath() below, which makes this folder for the second half of
        // the test.
        QVERIFY(!QFileInfo::exists(state));
        r = run({ QStringLiteral("log") }, state, home);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains(QStringLiteral("ยังไม่มีรายการ")), qPrintable(r.err));

        // The path now exists but is a folder, so this is a failed read and not the "no record
        // yet" case.
        QVERIFY(QDir().mkpath(state + QStringLiteral("/orvana/record.jsonl")));
        r = run({ QStringLiteral("log") }, state, home);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("อ่านประวัติออด")), qPrintable(r.err));
    }

    void badSince_data()
    {
        QTest::addColumn<QStringList>("args");
        // 2026 is not a leap year, so the form is right but the day does not exist.
        QTest::newRow("no such day") << QStringList { QStringLiteral("log"), QStringLiteral("--since"), QStringLiteral("2026-02-29") };
        // The value is joined with "=" here, so this form has to be parsed before minute 60 can be
        // refused.
        QTest::newRow("no such time") << QStringList { QStringLiteral("log"), QStringLiteral("--since=2026-03-02 08:60:00") };
        QTest::newRow("another form") << QStringList { QStringLiteral("log"), QStringLiteral("--since"), QStringLiteral("2/3/2026") };
        QTest::newRow("before 1970") << QStringList { QStringLiteral("log"), QStringLiteral("--since"), QStringLiteral("1969-12-31") };
        QTest::newRow("missing") << QStringList { QStringLiteral("log"), QStringLiteral("--since") };
        QTest::newRow("twice") << QStringList { QStringLiteral("log"), QStringLiteral("--since"), QStringLiteral("2026-03-02"),
                                                 QStringLiteral("--since"), QStringLiteral("2026-03-03") };
        // The value is good; it is the command that does not take the option.
        QTest::newRow("not with next") << QStringList { QStringLiteral("next"), QStringLiteral("--since"), QStringLiteral("2026-03-02") };
    }
    void badSince()
    {
        QFETCH(QStringList, args);
        const Run r = run(args, m_dir.filePath(QStringLiteral("state")), m_dir.path());
        QCOMPARE(r.status, 64);
        // A refused command line prints no entries, so a script reading standard output gets
        // nothing to mistake for an answer.
        QVERIFY(r.out.isEmpty());
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(OrvanactlLogTest)
#include "tst_orvanactl_log.moc"
