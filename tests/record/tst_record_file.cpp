// The record's file: what a line holds and gives back, the bounds (in entries and in bytes, the
// oldest dropped first, never more on disk than the bound), torn lines, reading since a time, and
// a file that refuses: told once, nothing lost that could wait, the end of it told.
#include "record/record.h"
#include "record/record_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvana::record;

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(8, 0, 0, 4), QTimeZone(7 * 3600));

// Entry n: a bell, n seconds after the start.
Entry bell(int n)
{
    return { kStart.addSecs(n), QStringLiteral("bell"),
             { { QStringLiteral("n"), n }, { QStringLiteral("time"), QStringLiteral("8:00:00") },
               { QStringLiteral("count"), 2 }, { QStringLiteral("length"), 3 }, { QStringLiteral("result"), QStringLiteral("rang") } } };
}

QList<int> numbers(const QList<Entry>& entries)
{
    QList<int> n;
    for (const Entry& e : entries)
        n.append(e.fields.value(QStringLiteral("n")).toInt());
    return n;
}

qsizetype lineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count('\n');
}

} // namespace

class RecordFileTest : public QObject {
    Q_OBJECT
private slots:
    void lineGivesBackWhatItHolds()
    {
        const Entry thai { kStart, QStringLiteral("schedule"),
                           { { QStringLiteral("event"), QStringLiteral("saved") }, { QStringLiteral("user"), QStringLiteral("ครูสมชาย") },
                             { QStringLiteral("uid"), 1000 } } };
        const QByteArray line = toLine(thai);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        // The instant, in UTC: whatever the zone's offset (some are not whole minutes).
        QVERIFY(line.contains("\"at\":\"2026-03-02T01:00:00.004Z\""));
        const std::optional<Entry> back = fromLine(line);
        QVERIFY(back);
        QCOMPARE(*back, thai);
        QCOMPARE(back->at.toMSecsSinceEpoch(), kStart.toMSecsSinceEpoch());
        const Entry oddZone { QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0), QTimeZone(7 * 3600 + 17)), QStringLiteral("bell"), {} };
        QCOMPARE(fromLine(toLine(oddZone))->at.toMSecsSinceEpoch(), oddZone.at.toMSecsSinceEpoch());

        // A long text is cut: no line grows without bound.
        const Entry longReason { kStart, QStringLiteral("shutdown"), { { QStringLiteral("reason"), QString(5000, QLatin1Char('x')) } } };
        QCOMPARE(fromLine(toLine(longReason))->fields.value(QStringLiteral("reason")).toString().size(), kMaxTextChars);

        for (const char* bad : { "", "{", "[]", "{\"kind\":\"bell\"}", "{\"at\":\"yesterday\",\"kind\":\"bell\"}",
                                 "{\"at\":\"2026-03-02T08:00:00.004+07:00\"}" })
            QVERIFY2(!fromLine(QByteArray(bad)), bad);
    }

    // Past either bound, the oldest entries go first, and the file never holds more than the
    // bound; what stays is the newest run, without a gap, and no less than about three quarters
    // of the bound that binds.
    void boundedOldestDroppedFirst_data()
    {
        QTest::addColumn<qsizetype>("maxEntries");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("written");
        QTest::newRow("by entries") << qsizetype(100) << qint64(1 << 20) << 450;
        QTest::newRow("by bytes") << qsizetype(100000) << qint64(8192) << 600;
    }
    void boundedOldestDroppedFirst()
    {
        QFETCH(qsizetype, maxEntries);
        QFETCH(qint64, maxBytes);
        QFETCH(int, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.jsonl"));
        RecordFile file(path, { maxEntries, maxBytes });
        qint64 largest = 0;
        qsizetype mostLines = 0;
        for (int n = 0; n < written; ++n) {
            QCOMPARE(file.append(bell(n)), QString());
            largest = qMax(largest, QFileInfo(path).size());
            mostLines = qMax(mostLines, lineCount(path));
            QCOMPARE(file.bytes(), QFileInfo(path).size());
            QCOMPARE(file.entries(), lineCount(path));
        }
        QVERIFY2(largest <= maxBytes, qPrintable(QString::number(largest)));
        QVERIFY(mostLines <= maxEntries);

        const Reading reading = readFile(path, {}, -1);
        const QList<int> kept = numbers(reading.entries);
        QCOMPARE(kept.last(), written - 1);
        for (qsizetype i = 1; i < kept.size(); ++i)
            QCOMPARE(kept[i], kept[i - 1] + 1);
        const qint64 lineBytes = toLine(bell(written - 1)).size();
        const qsizetype boundInEntries = qMin<qsizetype>(maxEntries, maxBytes / lineBytes);
        QVERIFY2(kept.size() >= boundInEntries * 3 / 4 - 1, qPrintable(QString::number(kept.size())));
        QVERIFY(kept.first() > 0); // some were dropped
    }

    // A line torn by a crash is skipped by readers, does not spoil the next entry, and goes at
    // the next replacement of the file.
    void tornLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.jsonl"));
        {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write(toLine(bell(0)) + toLine(bell(1)) + toLine(bell(2)).left(20));
        }
        RecordFile file(path, { 6, 1 << 20 });
        QCOMPARE(file.append(bell(3)), QString());
        Reading reading = readFile(path, {}, -1);
        QCOMPARE(numbers(reading.entries), (QList<int> { 0, 1, 3 }));
        QCOMPARE(reading.skipped, 1);
        for (int n = 4; n < 7; ++n)
            QCOMPARE(file.append(bell(n)), QString());
        reading = readFile(path, {}, -1);
        QCOMPARE(reading.skipped, 0);
        QCOMPARE(numbers(reading.entries).last(), 6);
    }

    void since()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.jsonl"));
        RecordFile file(path);
        for (int n = 0; n < 10; ++n)
            QCOMPARE(file.append(bell(n * 60)), QString());
        // Another zone, the same instants.
        const QDateTime sinceUtc = kStart.addSecs(5 * 60).toUTC();
        Reading reading = readFile(path, sinceUtc, -1);
        QCOMPARE(numbers(reading.entries), (QList<int> { 300, 360, 420, 480, 540 }));
        QVERIFY(!reading.more);
        reading = readFile(path, sinceUtc, 2);
        QCOMPARE(numbers(reading.entries), (QList<int> { 480, 540 }));
        QVERIFY(reading.more);
        QVERIFY(readFile(path, kStart.addDays(1), -1).entries.isEmpty());
        const Reading none = readFile(dir.filePath(QStringLiteral("none.jsonl")), {}, -1);
        QVERIFY(!none.exists);
        QVERIFY(none.error.isEmpty());
    }

    // The file refuses (a folder or a device in its place): each append says why. The writer
    // says it once, keeps the entries, gives them to readers meanwhile, and writes them in order
    // once it can, saying so; what could not wait is counted in the record.
    void refusedWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.jsonl"));
        QVERIFY(QDir().mkdir(path));
        QVERIFY(!RecordFile(path).append(bell(0)).isEmpty());
        QVERIFY(!RecordFile(QStringLiteral("/dev/zero")).append(bell(0)).isEmpty());
        QVERIFY(!readFile(QStringLiteral("/dev/zero"), {}, -1).error.isEmpty());

        RecordWriter writer(path);
        QSignalSpy failed(&writer, &RecordWriter::failed);
        QSignalSpy recovered(&writer, &RecordWriter::recovered);
        const int overflow = 3;
        const int written = int(RecordWriter::kRetainedWhileFailing) + overflow;
        for (int n = 0; n < written; ++n)
            writer.add(bell(n));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QVERIFY(writer.failing());
        QCOMPARE(numbers(writer.read({}, 2).entries), (QList<int> { written - 2, written - 1 }));

        QVERIFY(QDir(path).removeRecursively());
        writer.add(bell(written));
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(failed.size(), 1);
        const Reading reading = readFile(path, {}, -1);
        QCOMPARE(reading.entries.first().kind, QStringLiteral("record"));
        QCOMPARE(reading.entries.first().fields.value(QStringLiteral("count")).toInt(), overflow);
        const QList<int> kept = numbers(reading.entries.mid(1));
        QCOMPARE(kept.size(), RecordWriter::kRetainedWhileFailing + 1);
        QCOMPARE(kept.first(), overflow);
        QCOMPARE(kept.last(), written);
    }
};

QTEST_GUILESS_MAIN(RecordFileTest)
#include "tst_record_file.moc"
