// orvanactl's days off, as built: `holidays` lists the store's days off (and names each entry it
// cannot read), `holidays check FILE.ics` says what an import would take and leave, and why;
// neither changes a file or makes one.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Given as --at on each run, so that "today" stays put. It falls on holiday4's day, which is why
// that entry is the one marked (วันนี้).
const QString kAt = QStringLiteral("2026-12-17 10:00:00");

// Five entries come out as three periods: holiday5 names 30 February and is reported as damaged,
// and holiday6 lies inside holiday1, whose line then carries both names. The keys do not run in
// date order, so the listing has to sort them.
const QByteArray kStore = "[Orvana]\nFirstStart=2026-03-01T07:00:00\n\n[Holidays]\n"
                          "holiday1=2027-03-20/2027-05-15 ปิดภาคเรียน\n"
                          "holiday2=2026-12-31 วันสิ้นปี\n"
                          "holiday4=2026-12-17\n" // a gap before it: still read
                          "holiday5=2027-02-30 ผิด\n"
                          "holiday6=2027-04-13/2027-04-15 สงกรานต์\n"; // inside the term break: merged

// DTEND is exclusive in iCalendar, so 20261231 to 20270102 covers two days, 31 December and 1
// January. The second event has clock times instead of whole dates and is the one left out.
const QByteArray kCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//school//TH\r\n"
                             "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20261231\r\nDTEND;VALUE=DATE:20270102\r\n"
                             "SUMMARY:ปีใหม่\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20270105T090000Z\r\nDTEND:20270105T100000Z\r\n"
                             "SUMMARY:ประชุม\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";

// A run that timed out, crashed or never started keeps status -1, which no test expects, so the
// first status comparison fails.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Describes the tree under root as sorted "path time digest" lines, so that comparing two lists
// shows what was added, removed or rewritten. The root itself is not listed; an empty root gives
// an empty list.
QStringList snapshot(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        // Stays empty for folders and for files that cannot be opened; those are compared by path
        // and time alone.
        QByteArray digest;
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        // The modification time shows a file written again with the same bytes, which the digest
        // alone would miss.
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch())
                + QLatin1Char(' ') + QString::fromLatin1(digest);
    }
    // QDirIterator promises no order, so unsorted lists could differ with nothing changed.
    out.sort();
    return out;
}

} // namespace

// Each test gives the program its own configuration folder inside one temporary folder, runs it as
// a separate process and judges it by exit status and output. The expected statuses are 0 for an
// answer, 2 for a listing with a damaged entry, 1 for a file that cannot be checked and 64 for a
// missing file name.
class OrvanactlHolidays : public QObject {
    Q_OBJECT
private:
    QString m_bin = qEnvironmentVariable("ORVANACTL");
    QTemporaryDir m_dir;

    Run run(const QString& config, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables point at the test's folder, so neither the user's own configuration
        // folder nor a fallback through HOME is used.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("HOME"), config);
        p.setProcessEnvironment(env);
        p.start(m_bin, QStringList { QStringLiteral("--at"), kAt } + args);
        // waitForFinished() is also false when the program could not start. After a crash the exit
        // code means nothing, hence the second condition.
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
    }

    // Makes the parent folders too, and returns the full path, or an empty string if the file
    // could not be opened or written whole. The file is closed on return, before the program reads
    // it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(m_bin).isExecutable(), "ORVANACTL names no program");
        QVERIFY(m_dir.isValid());
    }

    void theStoresDaysOffAreListed()
    {
        const QString config = m_dir.filePath(QStringLiteral("listed"));
        QVERIFY(!writeFile(QStringLiteral("listed/kavro programmingqep/settings.ini"), kStore).isEmpty());
        const QStringList before = snapshot(config);

        const Run text = run(config, { QStringLiteral("holidays") });
        QCOMPARE(text.status, 2); // one entry cannot be read
        // mid(1, 3) passes over the first line of the output. Years are Buddhist Era: 2026 + 543 =
        // 2569.
        QCOMPARE(text.out.split(QLatin1Char('\n')).mid(1, 3),
                 (QStringList { QStringLiteral("  17 ธ.ค. 2569  (วันนี้)"), QStringLiteral("  31 ธ.ค. 2569  วันสิ้นปี"),
                                QStringLiteral("  20 มี.ค. 2570 ถึง 15 พ.ค. 2570  ปิดภาคเรียน, สงกรานต์") }));
        QVERIFY2(text.err.contains(QStringLiteral("Holidays/holiday5")), qPrintable(text.err));

        const Run json = run(config, { QStringLiteral("holidays"), QStringLiteral("--json") });
        QCOMPARE(json.status, 2);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        const QJsonArray list = o.value(QStringLiteral("holidays")).toArray();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("first")).toString(), QStringLiteral("2026-12-17"));
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("today")).toBool(), true);
        // Still holiday1's last day: the merged holiday6 ends on 15 April, a month earlier.
        QCOMPARE(list.at(2).toObject().value(QStringLiteral("last")).toString(), QStringLiteral("2027-05-15"));
        QCOMPARE(o.value(QStringLiteral("damaged")).toArray().at(0).toObject().value(QStringLiteral("key")).toString(),
                 QStringLiteral("holiday5"));
        QCOMPARE(snapshot(config), before);
    }

    // The next bell passes over the days off: the store's bell times, the break in the way.
    void theNextBellPassesOverDaysOff()
    {
        const QString config = m_dir.filePath(QStringLiteral("next"));
        QVERIFY(!writeFile(QStringLiteral("next/kavro programmingqep/settings.ini"),
                           "[Holidays]\nholiday1=2026-12-17/2027-01-03 ปิดภาคเรียน\n") // the default schedule
                     .isEmpty());
        const Run r = run(config, { QStringLiteral("--json"), QStringLiteral("next") });
        QCOMPARE(r.status, 0);
        const QJsonObject bell = QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("next_bell")).toObject();
        // The break includes its last day, 3 January, so the first day with bells is the 4th.
        QCOMPARE(bell.value(QStringLiteral("date")).toString(), QStringLiteral("2027-01-04"));
        QCOMPARE(bell.value(QStringLiteral("time")).toString(), QStringLiteral("0:00:00"));
    }

    void aStoreWithoutDaysOffHasNone()
    {
        const QString config = m_dir.filePath(QStringLiteral("none"));
        QVERIFY(QDir().mkpath(config));
        const Run r = run(config, { QStringLiteral("holidays") });
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("ไม่มีวันหยุด")));
        QCOMPARE(snapshot(config), QStringList {}); // no store made
    }

    // What an import would take and leave, without a change anywhere: the calendar and the
    // store's folder as they were, and no store made.
    void aCalendarIsCheckedWithoutAChange()
    {
        const QString config = m_dir.filePath(QStringLiteral("check"));
        QVERIFY(QDir().mkpath(config));
        const QString ics = writeFile(QStringLiteral("school.ics"), kCalendar);
        // Taken of the whole temporary folder once the calendar and the empty configuration folder
        // exist, so that one comparison covers both.
        const QStringList before = snapshot(m_dir.path());

        const Run text = run(config, { QStringLiteral("holidays"), QStringLiteral("check"), ics });
        QCOMPARE(text.status, 0);
        QVERIFY2(text.out.contains(QStringLiteral("31 ธ.ค. 2569 ถึง 1 ม.ค. 2570  ปีใหม่")), qPrintable(text.out));
        QVERIFY(text.out.contains(QStringLiteral("ประชุม: มีเวลาเริ่มและเลิก ไม่ใช่วันหยุดทั้งวัน")));

        const Run json = run(config, { QStringLiteral("--json"), QStringLiteral("holidays"), QStringLiteral("check"), ics });
        QCOMPARE(json.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // The key must be there with a JSON null: a missing key, or output that is not JSON, gives
        // an undefined value, for which isNull() is false.
        QVERIFY(o.value(QStringLiteral("error")).isNull());
        QCOMPARE(o.value(QStringLiteral("taken")).toArray().size(), 1);
        QCOMPARE(o.value(QStringLiteral("left")).toArray().at(0).toObject().value(QStringLiteral("summary")).toString(),
                 QStringLiteral("ประชุม"));
        QCOMPARE(snapshot(m_dir.path()), before);
    }

    void whatCannotBeCheckedSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errHas");
        QTest::newRow("not a calendar") << "notes.txt" << 1 << "ไม่ใช่ปฏิทิน";
        QTest::newRow("no such file") << "missing.ics" << 1 << "อ่านไฟล์ปฏิทิน";
        QTest::newRow("no file named") << "" << 64 << "ต้องตามด้วยชื่อไฟล์";
    }
    void whatCannotBeCheckedSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, errHas);
        writeFile(QStringLiteral("notes.txt"), "just some notes\n");
        QStringList args { QStringLiteral("holidays"), QStringLiteral("check") };
        // An empty name stands for no argument at all, so the command line ends at "check".
        if (!file.isEmpty())
            args << m_dir.filePath(file);
        const Run r = run(m_dir.filePath(QStringLiteral("unused")), args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
        // This folder is never made by the test, so finding it would mean that a failed check had
        // created something.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("unused"))));
    }
};

QTEST_GUILESS_MAIN(OrvanactlHolidays)
#include "tst_orvanactl_holidays.moc"
