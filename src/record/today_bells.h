#pragma once

// Today's bells, for a window that lists them: the record's entries of one day turned into rows
// (the time, which bell, what came of it, in Thai), and the list that reads them when asked and
// again whenever it is told a bell has ended. Qt Core only; where the entries come from is the
// caller's (the desktop program's own file, read on the record's thread; the bell service, asked
// over the bus).

#include "record/record.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>

namespace orvana {
class Clock;
}

namespace orvana::record {

struct TodayRow {
    enum class Kind {
        Bell,          // a bell time's ring
        Missed,        // a bell time that did not ring at all (the program did not see it)
        EmergencyBell, // the emergency bell, held
        LineTest,      // the line test, held
    };
    enum class Outcome {
        Rang,    // all of it
        Late,    // all of it, late
        Partly,  // fewer rings than asked (cut short, or taken over by the next bell time)
        Failed,  // the line would not switch
        Missed,  // never rang
        Nothing, // a bell time with nothing to ring (a count or a length of 0)
    };
    Kind kind = Kind::Bell;
    Outcome outcome = Outcome::Rang;
    QDateTime at;   // when it began (a missed bell: when it was found), in the day's own zone
    QString time;   // the clock's time of it, as the clock shows it: "8:00:00"
    QString what;   // "ช่วงที่ 3", "ออดฉุกเฉิน", "ทดสอบสายออด", "ออดตามเวลา"
    QString result; // what came of it, in Thai: "ดังครบ 2 ครั้ง ครั้งละ 3 วินาที"
    bool operator==(const TodayRow&) const = default;
};

// The start of `now`'s day, in `now`'s own zone (local time in the program).
QDateTime startOfDay(const QDateTime& now);

// The rows of `now`'s day, from `entries` (any order, any kinds): the bells, the missed bells, the
// emergency bell and the line test, oldest first. Each is on the day it began (a bell that began
// before midnight is yesterday's, though it ended today).
QList<TodayRow> todayRows(const QList<Entry>& entries, const QDateTime& now);

// What a fetch of the record brought back: its entries from the day's start on, or why there are
// none to show, in Thai.
struct Fetched {
    QList<Entry> entries;
    QString problem; // empty when the record was read (an empty record is no problem)
};
// A reading of a record file (readFile, RecordWriter::read) as fetched; `where` names the file
// in what is said when it could not be read.
Fetched fetchedOf(const Reading& reading, const QString& where);

// The list of today's bells as a window shows it. It reads the record only while it is followed
// (a window that shows it is open), when it is opened and whenever it is told something may have
// been added (refresh()); one fetch at a time, and a refresh asked for meanwhile is made when
// that fetch has answered. Lives on the window's thread.
class TodayBells : public QObject {
    Q_OBJECT
public:
    // Fetches the record's entries from `since` on and calls `done` exactly once, from any thread
    // (the list takes the answer on its own). `userAsked`: the user opened the list just now (the
    // service may then ask for an administrator's password; a refresh never does).
    using Done = std::function<void(const Fetched&)>;
    using Fetch = std::function<void(const QDateTime& since, bool userAsked, Done done)>;

    enum class State {
        NotRead, // never asked, or not followed
        Reading, // asked, no answer yet (nothing read before today)
        Read,    // the rows are today's as last read
        Failed,  // the record could not be read: problem() says why
    };

    TodayBells(Fetch fetch, const Clock& clock, QObject* parent = nullptr);
    ~TodayBells() override;

    // Opened (read now, as the user asked) or closed (nothing read while closed).
    void follow(bool on);
    bool following() const { return m_following; }
    // Something may have been added to the record (a bell ended): read again, while followed.
    void refresh();

    State state() const { return m_state; }
    const QList<TodayRow>& rows() const { return m_rows; }
    const QString& problem() const { return m_problem; }
    // The day the rows are of.
    QDate day() const { return m_day; }
    // Fetches made (each answered or not yet).
    int fetches() const { return m_fetches; }

signals:
    void changed();

private:
    struct Door; // how an answer finds this list, and finds nothing once it has gone
    void fetch(bool userAsked);
    void take(const Fetched& fetched);

    Fetch m_fetch;
    const Clock& m_clock;
    std::shared_ptr<Door> m_door;
    bool m_following = false;
    bool m_asking = false;    // a fetch waits for its answer
    bool m_again = false;     // and another was asked for meanwhile
    quint64 m_generation = 0; // counts up at each opening and closing: older answers are dropped
    int m_fetches = 0;
    State m_state = State::NotRead;
    QList<TodayRow> m_rows;
    QString m_problem;
    QDate m_day;
};

} // namespace orvana::record
