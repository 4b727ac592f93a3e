#pragma once

#include "core/bell/bell_state.h"
#include "core/ports/command_starter.h"
#include "record/record.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvana {
class BellController;
}

namespace orvana::record {

// Turns what the bell controller says into entries of the record, on the controller's thread.
// Its work there is small (a value made and handed on); the writing is the writer's, elsewhere.
// The entries, by kind ("at" is when each happened):
//
//   bell      a bell time's ring cycle, said when it ends: start (when it began), time (the
//             bell time as the clock showed it), period, count, length (asked for), rang (rings
//             that reached the bell), result (rang: all of them; failed: one or more did not,
//             fault the line's fault; partly: fewer rings than asked, cut short or taken over;
//             none: it had nothing to ring), late_seconds (a bell found late, rung late),
//             taken_over (a later bell time took the cycle over)
//   press     the emergency bell or the line test held: source (emergency | line_test), start,
//             seconds (how long it was held), result (rang | failed), fault
//   missed    a bell time that did not ring: time, why (not_seen: the program could not look
//             for over a minute | clock_set_on: the clock was set on over it)
//   fault     the bell line: event (onset | end), fault (missing | busy | not_allowed |
//             control_lines_refused), port
//   shutdown  event: countdown (started; late_seconds when found late) | cancelled | asked (now:
//             "shut down now") | accepted | failed (outcome: exited | not_started | crashed,
//             code, reason) | missed (time)
//   schedule  event: saved (revision) | not_saved (reason), by uid and user
//   clock     the wall clock was set on: from, to
//   record    event lost, count: entries that could not wait for the file (record_writer.h)
class RecordKeeper : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(const Entry&)>;
    RecordKeeper(BellController& core, Post post, QObject* parent = nullptr);
    // A ring or a press under way is recorded as it stands (the program is ending).
    ~RecordKeeper() override;

    // Whose change the schedule's saves are: the desktop program's user, once; the service
    // names each caller just before the save it asked for (and forgets it after).
    void setChangeBy(const std::optional<Who>& who) { m_changeBy = who; }
    // How a shutdown request ended (the command starter says it; the core tells only failures).
    void shutdownAnswered(const CommandOutcome& outcome);

private:
    QDateTime now() const;
    void post(const QString& kind, const QJsonObject& fields);
    void cycleStarted(const RingCycleState& cycle);
    void cycleEnded(const RingCycleState& cycle);
    void lineSwitched(const LineSwitch& change);
    void unseenFound(const UnseenSeconds& found);
    void faultChanged(const LineFault& fault);

    BellController& m_core;
    Post m_post;
    std::optional<Who> m_changeBy;
    QString m_clockText;

    struct Cycle {
        QDateTime start;
        QString time;
        RingCycleState state;
        int rang = 0;
        PortFailure failure = PortFailure::None;
        int lateSeconds = -1;
        bool takenOver = false;
    };
    std::optional<Cycle> m_cycle;

    struct Press {
        QDateTime start;
        PortFailure result = PortFailure::None;
    };
    std::optional<Press> m_emergency;
    std::optional<Press> m_lineTest;
    bool m_faulted = false;
};

// A command starter that also tells how each command ended (the desktop program's starter, for
// the record): `told` runs on the context's thread just before `done`.
class TellingCommandStarter final : public CommandStarter {
public:
    using Told = std::function<void(const CommandOutcome&)>;
    explicit TellingCommandStarter(CommandStarter& inner) : m_inner(inner) {}
    void setTold(Told told) { m_told = std::move(told); }
    void start(const QString& program, const QStringList& arguments, QObject* context, Done done) override
    {
        m_inner.start(program, arguments, context, [told = m_told, done](const CommandOutcome& outcome) {
            if (told)
                told(outcome);
            done(outcome);
        });
    }

private:
    CommandStarter& m_inner;
    Told m_told;
};

} // namespace orvana::record
