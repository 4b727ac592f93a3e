#include "core/schedule/bell_times.h"

#include "core/schedule/field_number.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace orvana {

namespace {

constexpr qint64 kDayS = 24 * 60 * 60;
// How far back a hold of the clock by period 1 is looked for, and how far ahead a bell: a
// week and a day, so that a bell of one day of the week is found even when a change back from
// summer time makes the week an hour longer.
constexpr qint64 kLookBackS = kDayS;
constexpr qint64 kLookAheadS = 8 * kDayS;

qint64 floorMod(qint64 a, qint64 b)
{
    return (a % b + b) % b;
}

// The second `s` since the epoch, in the time zone (or UTC, or the fixed offset) of `like`.
QDateTime atSecond(const QDateTime& like, qint64 s)
{
    if (like.timeSpec() == Qt::TimeZone)
        return QDateTime::fromSecsSinceEpoch(s, like.timeZone());
    return QDateTime::fromSecsSinceEpoch(s, like.timeSpec(), like.offsetFromUtc());
}

// A time of day the clock can show, with the texts that come at it.
struct Candidate {
    qint64 second; // since the epoch
    int text;      // index into the texts
};

// Every second in [from, to) whose local time of day in `zone` is one of `ofDay` (seconds after
// midnight), unordered. Worked out stretch by stretch between the zone's changes of offset, so
// that a time of day skipped by a change does not come that day and one repeated comes twice.
QList<Candidate> secondsAt(const QTimeZone& zone, const QList<int>& ofDay, qint64 from, qint64 to)
{
    QList<Candidate> found;
    qint64 s = from;
    while (s < to) {
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
        const int offset = zone.offsetFromUtc(utc);
        qint64 end = to;
        if (zone.hasTransitions()) {
            const QTimeZone::OffsetData change = zone.nextTransition(utc);
            if (change.atUtc.isValid())
                end = qBound(s + 1, change.atUtc.toSecsSinceEpoch(), to);
        }
        const qint64 localOfDay = floorMod(s + offset, kDayS);
        for (int i = 0; i < ofDay.size(); ++i)
            for (qint64 x = s + floorMod(ofDay[i] - localOfDay, kDayS); x < end; x += kDayS)
                found.append({ x, i });
        s = end;
    }
    return found;
}

// Goes through every second from a day before `after` to eight days after it in which a bell or
// the shutdown time comes on its day and the clock sees it, in time order, and hands each one after the
// second of `after` to `visit` until it says stop.
template<typename Visit>
void walk(const BellTimes& times, const QDateTime& after, Visit visit)
{
    // The texts that can come: each board text and the shutdown time that is a clock text.
    QStringList texts;
    QList<int> ofDay;
    const auto add = [&](const QString& text) {
        if (texts.contains(text))
            return;
        if (const std::optional<QTime> t = clockTimeOf(text)) {
            texts.append(text);
            ofDay.append(t->msecsSinceStartOfDay() / 1000);
        }
    };
    for (int p = 1; p <= kPeriods; ++p)
        add(times.period(p).boardText);
    add(times.shutdownTime());
    if (texts.isEmpty())
        return;

    const qint64 afterS = after.toSecsSinceEpoch();
    QList<Candidate> seconds = secondsAt(after.timeZone(), ofDay, afterS - kLookBackS + 1, afterS + kLookAheadS + 1);
    std::sort(seconds.begin(), seconds.end(), [](const Candidate& a, const Candidate& b) { return a.second < b.second; });

    qint64 heldThrough = std::numeric_limits<qint64>::min(); // the clock stands through this second
    for (const Candidate& c : seconds) {
        const QString& text = texts[c.text];
        // What the clock itself would show then decides; a second the zone's rules read
        // otherwise than the stretch's offset said is not taken.
        const QDateTime local = atSecond(after, c.second);
        if (timeText(local.time()) != text)
            continue;
        if (c.second <= heldThrough)
            continue; // period 1's cycle holds the clock: nothing comes
        const int day = local.date().dayOfWeek();
        const BellsAt bells = times.bellsOn(text, local.date());
        const bool shutdown = times.isShutdownTime(text, day);
        if (c.second > afterS && (bells.any() || shutdown) && visit(c.second, text, bells, shutdown))
            return;
        if (bells.holdsClock)
            heldThrough = c.second + bells.cycleSeconds();
    }
}

} // namespace

qint64 BellsAt::cycleSeconds() const
{
    if (count < 1 || length < 0)
        return 1;
    return qint64(count) * (qint64(length) + 1);
}

qint16 ringNumber(const QString& text)
{
    return fieldNumber(text).value_or(qint16(-1));
}

std::optional<QTime> clockTimeOf(const QString& text)
{
    // Hour, minute and second as digits between two colons; the time is taken only if its own
    // clock text is the text again (no leading zero in the hour, two digits elsewhere).
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > 2)
            return std::nullopt;
        values[i] = 0;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            values[i] = values[i] * 10 + (c.unicode() - '0');
        }
    }
    const QTime time(values[0], values[1], values[2]);
    if (!time.isValid() || timeText(time) != text)
        return std::nullopt;
    return time;
}

BellTimes::BellTimes() : m_shutdownTime(slotText(noText(), noText()))
{
    for (Period& p : m_periods)
        p.boardText = notInUseText();
}

BellTimes::BellTimes(const std::array<Period, kPeriods>& periods, const QString& shutdownTime, Days shutdownDays)
    : m_periods(periods), m_shutdownTime(shutdownTime), m_shutdownDays(shutdownDays)
{
}

BellsAt BellTimes::bellsAt(const QString& clockText, int dayOfWeek) const
{
    BellsAt bells;
    for (int p = 1; p <= kPeriods; ++p) {
        if (period(p).boardText != clockText || !period(p).days.contains(dayOfWeek))
            continue;
        bells.periods.append(p);
        bells.period = p;
        bells.holdsClock = bells.holdsClock || p == 1;
    }
    if (bells.any()) {
        bells.count = ringNumber(period(bells.period).count);
        bells.length = ringNumber(period(bells.period).length);
    }
    return bells;
}

std::optional<NextBell> BellTimes::nextBell(const QDateTime& after) const
{
    std::optional<NextBell> next;
    const auto ringing = [&](const QDateTime& from) {
        walk(*this, from, [&](qint64 second, const QString& text, const BellsAt& bells, bool) {
            if (!bells.rings())
                return false;
            next = NextBell { atSecond(after, second), text, bells };
            return true;
        });
    };
    ringing(after);
    if (next || m_holidays.isEmpty())
        return next;
    // Nothing in the days ahead: either nothing rings at all, or days off stand in the way. Then
    // on, from where the look stopped, over the days off.
    BellTimes withoutDaysOff = *this;
    withoutDaysOff.m_holidays = {};
    if (!withoutDaysOff.nextBell(after))
        return std::nullopt;
    constexpr int kLooks = 2 * 366 / 8;
    QDateTime from = after;
    for (int look = 0; look < kLooks && !next; ++look) {
        from = from.addSecs(kLookAheadS);
        ringing(from);
    }
    return next;
}

std::optional<QDateTime> BellTimes::nextShutdown(const QDateTime& after) const
{
    std::optional<QDateTime> next;
    walk(*this, after, [&](qint64 second, const QString&, const BellsAt&, bool shutdown) {
        if (!shutdown)
            return false;
        next = atSecond(after, second);
        return true;
    });
    return next;
}

} // namespace orvana
