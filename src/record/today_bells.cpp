/*
 * Builds the rows of today's bells and keeps them for a window. todayRows is a plain function of
 * the entries and `now`: it picks the bells, missed bells and presses that began on that day,
 * words each one and sorts them. TodayBells drives it: follow and refresh lead to fetch, the
 * answer may come on any thread and is posted back to the list's own, and take turns it into rows
 * or a problem and emits changed. A generation number and the shared Door keep late answers from
 * reaching a list that was closed or destroyed.
 */
#include "record/today_bells.h"

#include "core/ports/clock.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace orvana::record {

namespace {

// `instant` in the zone `now` is in.
QDateTime seenAs(const QDateTime& instant, const QDateTime& now)
{
    // Each way a QDateTime can hold its zone needs its own conversion; without it, dates of the
    // two could be compared in different zones.
    switch (now.timeSpec()) {
    case Qt::LocalTime:
        return instant.toLocalTime();
    case Qt::UTC:
        return instant.toUTC();
    case Qt::OffsetFromUTC:
        return instant.toOffsetFromUtc(now.offsetFromUtc());
    case Qt::TimeZone:
        return instant.toTimeZone(now.timeZone());
    }
    return instant.toLocalTime();
}

QString text(const QJsonObject& f, const char* key)
{
    return f.value(QLatin1String(key)).toString();
}

int number(const QJsonObject& f, const char* key)
{
    return f.value(QLatin1String(key)).toInt();
}

// What stopped the line, said of a bell that has been: the record names the failure only.
QString faultWords(const QJsonObject& f)
{
    // An unknown or missing fault name still gets a general phrase, so the row's result is not
    // left hanging after the colon.
    const QString fault = text(f, "fault");
    if (fault == QStringLiteral("missing"))
        return QStringLiteral("ไม่พบพอร์ตของออด");
    if (fault == QStringLiteral("busy"))
        return QStringLiteral("พอร์ตของออดถูกโปรแกรมอื่นใช้อยู่");
    if (fault == QStringLiteral("not_allowed"))
        return QStringLiteral("ไม่มีสิทธิ์ใช้พอร์ตของออด");
    if (fault == QStringLiteral("control_lines_refused"))
        return QStringLiteral("พอร์ตไม่ยอมตั้งสาย RTS/DTR");
    return QStringLiteral("สายออดขัดข้อง");
}

// "8:00:00", as the bell's clock shows a time.
QString clockText(const QDateTime& at)
{
    return at.time().toString(QStringLiteral("H:mm:ss"));
}

// When an entry's bell began: its "start" where it has one (a bell and a press are recorded when
// they end), else when it was recorded.
QDateTime beganAt(const Entry& entry)
{
    const QString start = text(entry.fields, "start");
    if (!start.isEmpty()) {
        // A start that does not parse is passed over, and the time of recording serves instead.
        const QDateTime at = QDateTime::fromString(start, Qt::ISODateWithMs);
        if (at.isValid())
            return at;
    }
    return entry.at;
}

// Lateness changes the outcome only for a full ring, where it also leads the text. For other
// results the outcome stays Failed, Nothing or Partly and the late words follow in brackets.
TodayRow bellRow(const QJsonObject& f)
{
    TodayRow row;
    row.kind = TodayRow::Kind::Bell;
    row.time = text(f, "time");
    row.what = QStringLiteral("ช่วงที่ %1").arg(number(f, "period"));
    const int count = number(f, "count");
    const int length = number(f, "length");
    const int rang = number(f, "rang");
    const QString result = text(f, "result");
    const bool late = f.contains(QStringLiteral("late_seconds"));
    const QString lateWords = QStringLiteral("ดังช้าไป %1 วินาที").arg(number(f, "late_seconds"));
    if (result == QStringLiteral("rang")) {
        row.outcome = late ? TodayRow::Outcome::Late : TodayRow::Outcome::Rang;
        row.result = QStringLiteral("ดังครบ %1 ครั้ง ครั้งละ %2 วินาที").arg(count).arg(length);
        if (late)
            row.result = lateWords + QStringLiteral(": ") + row.result;
        return row;
    }
    if (result == QStringLiteral("failed")) {
        row.outcome = TodayRow::Outcome::Failed;
        // With rang 1 of count 2 the row says that one ring was heard before the fault; only rang
        // 0 says it did not ring at all.
        row.result = rang == 0 ? QStringLiteral("ไม่ได้ดัง: %1").arg(faultWords(f))
                               : QStringLiteral("ดัง %1 จาก %2 ครั้ง แล้วขัดข้อง: %3").arg(rang).arg(count).arg(faultWords(f));
    } else if (result == QStringLiteral("none")) {
        row.outcome = TodayRow::Outcome::Nothing;
        row.result = QStringLiteral("ไม่มีสิ่งที่ต้องดัง (จำนวนครั้ง %1 ความยาว %2)").arg(count).arg(length);
    } else {
        // Takes every other result, a missing one too, and tells it by the numbers.
        row.outcome = TodayRow::Outcome::Partly;
        row.result = QStringLiteral("ดัง %1 จาก %2 ครั้ง ครั้งละ %3 วินาที").arg(rang).arg(count).arg(length);
        if (f.value(QStringLiteral("taken_over")).toBool())
            row.result += QStringLiteral(" (เวลาออดถัดไปมาแทนระหว่างดัง)");
    }
    if (late)
        row.result += QStringLiteral(" (") + lateWords + QLatin1Char(')');
    return row;
}

TodayRow missedRow(const QJsonObject& f)
{
    TodayRow row;
    row.kind = TodayRow::Kind::Missed;
    row.outcome = TodayRow::Outcome::Missed;
    row.time = text(f, "time");
    row.what = QStringLiteral("ออดตามเวลา");
    row.result = text(f, "why") == QStringLiteral("clock_set_on")
        ? QStringLiteral("ไม่ได้ดัง: นาฬิกาถูกตั้งเดินหน้าข้ามเวลานี้ไป")
        : QStringLiteral("ไม่ได้ดัง: เครื่องไม่ได้ทำงานในเวลานั้น");
    return row;
}

// A press has its time worked out from `began`, which todayRows has already put in the zone of
// `now`.
TodayRow pressRow(const QJsonObject& f, const QDateTime& began)
{
    TodayRow row;
    const bool emergency = text(f, "source") == QStringLiteral("emergency");
    row.kind = emergency ? TodayRow::Kind::EmergencyBell : TodayRow::Kind::LineTest;
    row.time = clockText(began);
    row.what = emergency ? QStringLiteral("ออดฉุกเฉิน") : QStringLiteral("ทดสอบสายออด");
    if (text(f, "result") == QStringLiteral("rang")) {
        row.outcome = TodayRow::Outcome::Rang;
        row.result = QStringLiteral("กดค้าง %1 วินาที").arg(f.value(QStringLiteral("seconds")).toDouble(), 0, 'f', 1);
    } else {
        row.outcome = TodayRow::Outcome::Failed;
        row.result = QStringLiteral("ไม่ได้ดัง: %1").arg(faultWords(f));
    }
    return row;
}

} // namespace

// A named zone has to be passed as a QTimeZone; the other kinds go by their spec, and the offset
// counts only for OffsetFromUTC. The result is the day's first valid moment, which a clock change
// can move off 00:00.
QDateTime startOfDay(const QDateTime& now)
{
    if (now.timeSpec() == Qt::TimeZone)
        return now.date().startOfDay(now.timeZone());
    return now.date().startOfDay(now.timeSpec(), now.timeSpec() == Qt::OffsetFromUTC ? now.offsetFromUtc() : 0);
}

// Rows that began at the same instant keep the order of their entries, as the sort is stable.
QList<TodayRow> todayRows(const QList<Entry>& entries, const QDateTime& now)
{
    QList<TodayRow> rows;
    for (const Entry& entry : entries) {
        const bool bell = entry.kind == QStringLiteral("bell");
        const bool missed = entry.kind == QStringLiteral("missed");
        const bool press = entry.kind == QStringLiteral("press");
        if (!bell && !missed && !press)
            continue;
        // Converted before the dates are compared: an entry begun at 18:30 UTC belongs to the next
        // day, 01:30, when `now` is at UTC+7.
        const QDateTime began = seenAs(beganAt(entry), now);
        if (began.date() != now.date())
            continue;
        TodayRow row = bell ? bellRow(entry.fields) : missed ? missedRow(entry.fields)
                                                             : pressRow(entry.fields, began);
        row.at = began;
        // A bell or missed entry without a recorded time falls back to the moment it began.
        if (row.time.isEmpty())
            row.time = clockText(began);
        rows.append(row);
    }
    // In the order they began: a bell is recorded when it ends, after a press made while it rang.
    std::stable_sort(rows.begin(), rows.end(), [](const TodayRow& a, const TodayRow& b) { return a.at < b.at; });
    return rows;
}

Fetched fetchedOf(const Reading& reading, const QString& where)
{
    Fetched fetched;
    // On an error any entries that did come are left out, so a Fetched from here has either
    // entries or a problem, not both.
    if (!reading.error.isEmpty()) {
        fetched.problem = QStringLiteral("อ่านประวัติออดไม่ได้: %1 (%2)").arg(reading.error, where);
        return fetched;
    }
    fetched.entries = reading.entries;
    return fetched;
}

// ---------------------------------------------------------------- the list

struct TodayBells::Door {
    // Guards `list`. The list and each pending answer share the Door, so the mutex is still there
    // for an answer that comes after the list has gone.
    QMutex mutex;
    TodayBells* list = nullptr;
};

TodayBells::TodayBells(Fetch fetch, const Clock& clock, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_clock(clock), m_door(std::make_shared<Door>())
{
    m_door->list = this;
}

TodayBells::~TodayBells()
{
    // An answer still on its way finds nobody; one already posted goes with this object.
    const QMutexLocker lock(&m_door->mutex);
    // Cleared under the lock, so an answer being posted from another thread finishes first and a
    // later one sees null.
    m_door->list = nullptr;
}

void TodayBells::follow(bool on)
{
    if (on == m_following) {
        if (on)
            fetch(true); // opened again while open: the user wants it read now
        return;
    }
    m_following = on;
    // Answers to earlier fetches no longer match and are dropped. That is why m_asking can be
    // reset here: reopening starts a new fetch at once, even if the old one has not answered.
    ++m_generation;
    m_asking = false;
    m_again = false;
    if (on) {
        fetch(true);
        return;
    }
    m_state = State::NotRead;
    m_rows.clear();
    m_problem.clear();
    emit changed();
}

void TodayBells::refresh()
{
    if (m_following)
        fetch(false);
}

void TodayBells::fetch(bool userAsked)
{
    // However many requests come while one is out, they become a single further fetch, made by
    // take.
    if (m_asking) {
        m_again = true;
        return;
    }
    // Set before changed() is emitted and the fetch starts, so a refresh made from a slot is noted
    // in m_again and does not start a second fetch.
    m_asking = true;
    ++m_fetches;
    // Only a list with nothing read shows Reading; a later fetch leaves the present rows or
    // problem in view until its answer comes.
    if (m_state == State::NotRead) {
        m_state = State::Reading;
        emit changed();
    }
    // Copied into locals so that the answer holds the Door and not `this`, which may be gone by
    // then.
    const std::shared_ptr<Door> door = m_door;
    const quint64 generation = m_generation;
    const QDateTime since = startOfDay(m_clock.now());
    m_fetch(since, userAsked, [door, generation](const Fetched& fetched) {
        const QMutexLocker lock(&door->mutex);
        TodayBells* list = door->list;
        if (!list)
            return;
        // Queued, so take runs on the list's thread and not under the lock, even if the answer
        // comes before m_fetch returns. The generation is compared there too, on the thread that
        // changes it.
        QMetaObject::invokeMethod(
            list,
            [list, generation, fetched] {
                if (generation == list->m_generation)
                    list->take(fetched);
            },
            Qt::QueuedConnection);
    });
}

void TodayBells::take(const Fetched& fetched)
{
    m_asking = false;
    // The clock is read again: if midnight passed while the fetch was out, the rows are those of
    // the new day, and entries of the old one are filtered out.
    const QDateTime now = m_clock.now();
    m_day = now.date();
    if (fetched.problem.isEmpty()) {
        m_state = State::Read;
        m_problem.clear();
        m_rows = todayRows(fetched.entries, now);
    } else {
        // Nothing stale is shown as if it were read: the rows go with the record that is gone.
        m_state = State::Failed;
        m_problem = fetched.problem;
        m_rows.clear();
    }
    emit changed();
    // Comes after changed(), so a slot that closes the list clears m_again and no further fetch is
    // made. The flag is reset before fetching, or each answer would start another fetch.
    if (std::exchange(m_again, false))
        fetch(false);
}

} // namespace orvana::record
