#pragma once

#include "core/bell/line_fault.h"
#include "core/ports/clock_sync.h"
#include "core/ports/command_starter.h"
#include "core/schedule/bell_times.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvana {

// What the bell controller says about the bell: values of the bell's own world (bells, rings,
// seconds, the line, the countdown, where the window stands), never captions or geometry. A
// face turns them into what it shows; a face that shows nothing can follow a whole day from them.

// Who switched the line on.
enum class RingSource : quint8 {
    Schedule,      // a ring of a bell time's cycle
    EmergencyBell, // held by the user, with the ring indicator
    LineTest,      // held by the user on the device panel
};

// The line switched on (with the result of the switch) or off, and for whom.
struct LineSwitch {
    RingSource source = RingSource::Schedule;
    bool on = false;
    PortFailure result = PortFailure::None; // switched on: whether the bell could be rung
    bool rang() const { return on && result == PortFailure::None; }
    friend bool operator==(const LineSwitch&, const LineSwitch&) = default;
};

// The ring cycle of a bell time: `count` rings of `length` seconds with a second of silence
// between them. Its counters keep the 16-bit type of the design, with its overflow rules.
struct RingCycleState {
    enum class Phase : quint8 {
        Idle,    // no cycle under way
        Ringing, // a ring under way: `tick` is its second
        Silent,  // between two rings, or before the first
        Ended,   // the cycle has just ended (said once; then Idle)
    };
    Phase phase = Phase::Idle;
    int period = 0;     // whose count and length the cycle takes (0: none)
    qint16 count = 0;   // rings to ring
    qint16 length = 0;  // seconds each
    qint16 tick = 0;    // seconds into the ring under way; 0 between rings
    qint16 done = 0;    // rings done in this cycle (at its end, all it rang)

    bool running() const { return phase == Phase::Ringing || phase == Phase::Silent; }
    friend bool operator==(const RingCycleState&, const RingCycleState&) = default;
};

// The shutdown countdown.
struct CountdownState {
    bool running = false; // counting down
    qint16 seconds = 0;   // seconds left (120 at its start; -1 once it has run out)
    quint32 run = 0;      // which countdown: each new one counts up, so that an old one's news can be told apart
    // Shutdown commands started for this countdown and not yet ended.
    int commandsRunning = 0;
    // The last command of this countdown that did not switch the computer off.
    std::optional<CommandOutcome> failure;
};

// Where the window stands: out of sight, coming up, in sight, or folding away; how far it has
// unfolded (0 nothing, 1 its full height) and risen (0 its place out of sight, 1 its place in
// sight). `step` counts the frames since the pop-up or the fold-away began: 0 when it has just
// begun (nothing has moved yet), then one more at each frame's step, through the phases that
// follow (a pop-up ends shown, a fold-away hidden).
struct WindowPresence {
    enum class Phase : quint8 { Hidden, Rising, Shown, Sinking };
    Phase phase = Phase::Hidden;
    double unfolded = 0;
    double raised = 0;
    int step = 0;
    friend bool operator==(const WindowPresence&, const WindowPresence&) = default;
};

// Bells and shutdown times that came in seconds no clock tick saw: rung or started late, or
// missed (and why: the program could not look for over a minute, or the wall clock was set on
// over them).
struct UnseenSeconds {
    struct Late {
        QString time;   // the clock text of the second it came in
        int seconds = 0; // how late it starts
        bool shutdown = false; // the countdown, not a bell
        friend bool operator==(const Late&, const Late&) = default;
    };
    bool clockSetOn = false;      // the wall clock was set on from `setFrom` to `setTo`
    QString setFrom;
    QString setTo;
    QStringList missedBells;      // clock texts, each once, in the order they came
    QString missedShutdown;       // the clock text of a shutdown time missed, if any
    QList<Late> late;             // in the order they came
    bool isEmpty() const { return missedBells.isEmpty() && missedShutdown.isEmpty() && late.isEmpty(); }
    friend bool operator==(const UnseenSeconds&, const UnseenSeconds&) = default;
};

// The next bell that really rings, seen from a day.
struct NextBellInfo {
    QDate today;
    std::optional<NextBell> next; // none: no bell will ring
    bool noBellToday = false;     // no bell rings today at all, those gone by included
    bool dayOffToday = false;     // today is a day off
    QString dayOffName;           // and its name
    friend bool operator==(const NextBellInfo& a, const NextBellInfo& b)
    {
        const auto same = [](const std::optional<NextBell>& x, const std::optional<NextBell>& y) {
            if (x.has_value() != y.has_value())
                return false;
            return !x || (x->at == y->at && x->time == y->time && x->bells.period == y->bells.period
                          && x->bells.count == y->bells.count && x->bells.length == y->bells.length);
        };
        return a.today == b.today && same(a.next, b.next) && a.noBellToday == b.noBellToday
            && a.dayOffToday == b.dayOffToday && a.dayOffName == b.dayOffName;
    }
};

// Everything a face needs at once, arriving late (a window opened, a client connected): after
// it, the face follows the changes.
struct BellState {
    QString clock;         // the clock's text, as compared with the board
    bool clockRunning = false; // false while period 1's cycle holds it
    QString shutdownTime;  // the shutdown time as compared ("no:no:00" switched off)
    BellTimes bellTimes;   // the schedule as the clock uses it now
    quint64 scheduleRevision = 0;
    RingCycleState cycle;
    bool lineOn = false;
    RingSource lineHeldBy = RingSource::Schedule; // while on
    CountdownState countdown;
    WindowPresence presence;
    bool ending = false;   // the program is on its way out (the window folding away for good)
    LineFault fault;
    ClockSync::State clockSync = ClockSync::State::Unknown;
    NextBellInfo nextBell;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::LineSwitch)
Q_DECLARE_METATYPE(orvana::RingCycleState)
Q_DECLARE_METATYPE(orvana::CountdownState)
Q_DECLARE_METATYPE(orvana::WindowPresence)
Q_DECLARE_METATYPE(orvana::UnseenSeconds)
Q_DECLARE_METATYPE(orvana::NextBellInfo)
Q_DECLARE_METATYPE(orvana::BellState)
Q_DECLARE_METATYPE(orvana::CommandOutcome)
