// The record of what rang over three years, written as the service writes it (one append
// per entry, the file's bounds as shipped): how large a year's record is, how much of it the
// bounds keep, how long an append takes (the longest is the one that drops the oldest) and how
// long a reader takes to read it all. Prints figures; decides nothing.
#include "record/record.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvana::record;

namespace {

// One school day: 24 bells (two rings of 5 s), the shutdown's countdown, request and answer;
// on Mondays a fault of the line and its end; on the first of the month a change of the
// schedule.
QList<Entry> day(const QDate& date)
{
    const QTimeZone zone(7 * 3600);
    QList<Entry> entries;
    for (int p = 1; p <= 24; ++p) {
        const QDateTime start(date, QTime(7, 0).addSecs(p * 1800), zone);
        entries.append(Entry { start.addSecs(11), QStringLiteral("bell"),
                         { { QStringLiteral("start"), start.toUTC().toString(Qt::ISODateWithMs) },
                           { QStringLiteral("time"), start.time().toString(QStringLiteral("H:mm:ss")) },
                           { QStringLiteral("period"), p }, { QStringLiteral("count"), 2 }, { QStringLiteral("length"), 5 },
                           { QStringLiteral("rang"), 2 }, { QStringLiteral("result"), QStringLiteral("rang") } } });
    }
    const QDateTime evening(date, QTime(17, 30), zone);
    entries.append(Entry { evening, QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("countdown") } } });
    entries.append(Entry { evening.addSecs(120), QStringLiteral("shutdown"),
                     { { QStringLiteral("event"), QStringLiteral("asked") }, { QStringLiteral("now"), false } } });
    entries.append(Entry { evening.addSecs(121), QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("accepted") } } });
    if (date.dayOfWeek() == 1) {
        for (const char* event : { "onset", "end" })
            entries.append(Entry { QDateTime(date, QTime(9, 0), zone), QStringLiteral("fault"),
                             { { QStringLiteral("event"), QLatin1String(event) }, { QStringLiteral("fault"), QStringLiteral("busy") },
                               { QStringLiteral("port"), QStringLiteral("/dev/ttyS0") } } });
    }
    if (date.day() == 1)
        entries.append(Entry { QDateTime(date, QTime(12, 0), zone), QStringLiteral("schedule"),
                         { { QStringLiteral("event"), QStringLiteral("saved") }, { QStringLiteral("revision"), QStringLiteral("1234") },
                           { QStringLiteral("uid"), 1000 }, { QStringLiteral("user"), QStringLiteral("teacher") } } });
    return entries;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.jsonl"));
    const Limits limits;
    RecordFile file(path, limits);
    std::vector<qint64> appendNs;
    qint64 largest = 0;
    qsizetype mostEntries = 0;
    qint64 written = 0;
    const QDate first(2026, 1, 1);
    for (int year = 1; year <= 3; ++year) {
        for (QDate d = first.addYears(year - 1); d < first.addYears(year); d = d.addDays(1)) {
            for (const Entry& entry : day(d)) {
                QElapsedTimer t;
                t.start();
                if (const QString why = file.append(entry); !why.isEmpty()) {
                    std::fprintf(stderr, "append failed: %s\n", qPrintable(why));
                    return 1;
                }
                appendNs.push_back(t.nsecsElapsed());
                ++written;
                largest = std::max(largest, QFileInfo(path).size());
                mostEntries = std::max(mostEntries, file.entries());
            }
        }
        QElapsedTimer t;
        t.start();
        const Reading all = readFile(path, {}, -1);
        const qint64 readMs = t.elapsed();
        std::sort(appendNs.begin(), appendNs.end());
        std::printf("after year %d: %lld entries written, %lld kept (bound %lld), file %lld bytes (bound %lld, largest seen %lld),\n"
                    "  oldest kept %s, %.0f bytes a line; append median %.1f us, 99.9%% %.1f us, longest %.1f ms;\n"
                    "  reading it all %lld ms\n",
                    year, qlonglong(written), qlonglong(all.entries.size()), qlonglong(limits.maxEntries), qlonglong(file.bytes()),
                    qlonglong(limits.maxBytes), qlonglong(largest), qPrintable(all.entries.first().at.toString(Qt::ISODate)),
                    double(file.bytes()) / double(all.entries.size()), double(appendNs[appendNs.size() / 2]) / 1e3,
                    double(appendNs[appendNs.size() * 999 / 1000]) / 1e3, double(appendNs.back()) / 1e6, qlonglong(readMs));
        appendNs.clear();
    }
    std::printf("entries of one day: %lld on a Monday the first\n", qlonglong(day(QDate(2026, 6, 1)).size()));
    return mostEntries <= limits.maxEntries && largest <= limits.maxBytes ? 0 : 1;
}
