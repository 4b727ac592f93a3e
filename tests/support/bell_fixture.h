#pragma once

// Small helpers for the bell timing tests: put times straight onto the board, and counts and
// lengths into the schedule as the editor hands them over (as a loaded or edited schedule
// would), and read the bell's history as offsets from a bell time. Qt Core only: they serve the
// core's tests and, through the harness that extends it, the window's.

#include "core_harness.h"

#include "core/schedule/period_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvana::test {

// Takes every period out of use (its slot shows the not-in-use text).
inline void clearBoard(CoreHarness& h)
{
    for (int p = 1; p <= kPeriods; ++p)
        h.schedule().putBoardText(p, notInUseText(), false);
}

// Period p fires at `slot` on `days` with the given count and length texts, edited (not saved).
inline void setPeriod(CoreHarness& h, int p, const QString& slot, const QString& count, const QString& length,
                      Days days = Days::everyDay())
{
    h.schedule().putBoardText(p, slot, true, days);
    h.schedule().setCount(p, count);
    h.schedule().setLength(p, length);
}

// A local wall-clock instant of the harness's day.
inline QDateTime at(const CoreHarness& h, const QTime& t)
{
    return QDateTime(h.now().date(), t, h.clock.zone());
}

// An edge of the bell, in nanoseconds after `origin` on the wall clock.
// The calls on the recording serial line, each with its value, and the two sequences the bell
// line makes of them.
struct Call {
    RecordingSerialLine::Op op;
    bool value;
    bool operator==(const Call& o) const { return op == o.op && value == o.value; }
};

inline QList<Call> calls(const RecordingSerialLine& line)
{
    QList<Call> result;
    for (const RecordingSerialLine::Event& e : line.events())
        result.append({ e.op, e.value });
    return result;
}

inline const QList<Call> kLineOn { { RecordingSerialLine::Op::Open, true }, { RecordingSerialLine::Op::SetRts, true },
                                   { RecordingSerialLine::Op::SetDtr, true } };
inline const QList<Call> kLineOff { { RecordingSerialLine::Op::SetRts, false }, { RecordingSerialLine::Op::SetDtr, false },
                                    { RecordingSerialLine::Op::Close, false } };

struct EdgeAt {
    qint64 ns;
    bool on;
    bool operator==(const EdgeAt& o) const { return ns == o.ns && on == o.on; }
};

inline QList<EdgeAt> edgesAfter(const CoreHarness& h, const QDateTime& origin)
{
    QList<EdgeAt> result;
    const qint64 originNs = origin.toMSecsSinceEpoch() * 1'000'000;
    for (const RecordingSerialLine::Edge& e : h.serial.edges())
        result.append({ e.atNs - originNs, e.on });
    return result;
}

// The edges a cycle of `count` rings of `length` seconds produces, counted from the bell time:
// ring i on at second (i-1)(L+1)+1, off at i(L+1), each on its whole second.
inline QList<EdgeAt> idealCycle(int count, int length, qint64 startSecond = 0)
{
    QList<EdgeAt> result;
    for (int i = 1; i <= count; ++i) {
        result.append({ (startSecond + qint64(i - 1) * (length + 1) + 1) * 1'000'000'000, true });
        result.append({ (startSecond + qint64(i) * (length + 1)) * 1'000'000'000, false });
    }
    return result;
}

inline QString describe(const QList<EdgeAt>& edges)
{
    QStringList parts;
    for (const EdgeAt& e : edges)
        parts << QStringLiteral("%1@%2ms").arg(e.on ? QStringLiteral("on") : QStringLiteral("off")).arg(double(e.ns) / 1e6, 0, 'f', 3);
    return parts.join(QLatin1Char(' '));
}

} // namespace orvana::test
