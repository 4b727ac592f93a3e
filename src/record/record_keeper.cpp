/*
 * Listens to the bell controller and its schedule and hands what they report to the poster as
 * record entries. Single events, such as a fault or a saved schedule, are posted at once. A ring
 * cycle or a held press is gathered first, in m_cycle, m_emergency or m_lineTest, and posted as
 * one entry when it ends. The destructor closes whatever is still under way, and entries take
 * their time from the controller's clock, so the controller must outlive the keeper.
 */
#include "record/record_keeper.h"

#include "core/bell/bell_controller.h"
#include "core/ports/clock.h"

namespace orvana::record {

namespace {

QString stamp(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QString outcomeName(CommandOutcome::Kind kind)
{
    switch (kind) {
    case CommandOutcome::Kind::Exited:
        return QStringLiteral("exited");
    case CommandOutcome::Kind::NotStarted:
        return QStringLiteral("not_started");
    case CommandOutcome::Kind::Crashed:
        return QStringLiteral("crashed");
    }
    return QStringLiteral("exited");
}

} // namespace

RecordKeeper::RecordKeeper(BellController& core, Post poster, QObject* parent)
    : QObject(parent), m_core(core), m_post(std::move(poster))
{
    using C = BellController;
    // cycleStarted copies this text as the bell time, so it has to be up to date before a cycle
    // starts.
    connect(&core, &C::clockChanged, this, [this](const QString& time) { m_clockText = time; });
    connect(&core, &C::ringCycleStarted, this, &RecordKeeper::cycleStarted);
    connect(&core, &C::ringCycleTicked, this, [this](const RingCycleState& cycle) {
        if (cycle.phase == RingCycleState::Phase::Ended)
            cycleEnded(cycle);
    });
    // A cycle with nothing to ring ends without a word: its end is seen after the tick.
    connect(&core, &C::ringTickDone, this, [this] {
        // Both this and the tick above may see the same end; cycleEnded clears m_cycle, so the
        // second finds nothing to post.
        if (m_cycle && !m_core.ringCycle().running())
            cycleEnded(m_core.ringCycle());
    });
    connect(&core, &C::lineSwitched, this, &RecordKeeper::lineSwitched);
    connect(&core, &C::unseenSecondsFound, this, &RecordKeeper::unseenFound);
    connect(&core, &C::lineFaultChanged, this, &RecordKeeper::faultChanged);
    connect(&core, &C::countdownStarted, this,
            [this] { post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("countdown") } }); });
    connect(&core, &C::countdownCancelled, this,
            [this] { post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("cancelled") } }); });
    connect(&core, &C::shutdownStarted, this, [this](bool askedNow) {
        post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("asked") }, { QStringLiteral("now"), askedNow } });
    });

    Schedule& schedule = core.schedule();
    const auto by = [this](QJsonObject fields) {
        // Read when the schedule reports, not when connected, so a setChangeBy just before a save
        // puts the right user on its entry.
        if (m_changeBy) {
            fields.insert(QStringLiteral("uid"), qint64(m_changeBy->uid));
            fields.insert(QStringLiteral("user"), m_changeBy->name);
        }
        return fields;
    };
    connect(&schedule, &Schedule::scheduleSaved, this, [this, by](quint64 revision) {
        // The revision is stored as text because many JSON readers hold numbers as doubles, which
        // are exact for whole numbers only up to 9007199254740992.
        post(QStringLiteral("schedule"),
             by({ { QStringLiteral("event"), QStringLiteral("saved") }, { QStringLiteral("revision"), QString::number(revision) } }));
    });
    connect(&schedule, &Schedule::storeReported, this, [this, by](const ScheduleReport& report) {
        // A good report posts nothing here; scheduleSaved makes the entry for a save.
        if (report.notSaved.ok())
            return;
        QString reason = report.notSaved.systemText;
        if (reason.isEmpty())
            reason = QStringLiteral("the store refused the save");
        post(QStringLiteral("schedule"),
             by({ { QStringLiteral("event"), QStringLiteral("not_saved") }, { QStringLiteral("reason"), reason } }));
    });
}

RecordKeeper::~RecordKeeper()
{
    if (m_cycle)
        cycleEnded(m_cycle->state);
    // A made-up switch-off posts a press that is still held, with its length up to now; with none
    // held, lineSwitched returns at once.
    for (const RingSource source : { RingSource::EmergencyBell, RingSource::LineTest })
        lineSwitched({ source, false, PortFailure::None });
}

// The core's own clock: the wall clock, or a test's.
QDateTime RecordKeeper::now() const
{
    return m_core.timers().clock().now();
}

void RecordKeeper::post(const QString& kind, const QJsonObject& fields)
{
    // The entry's own time is that of posting, so a bell entry carries its cycle's end there and
    // its beginning in start.
    if (m_post)
        m_post(Entry { now(), kind, fields });
}

void RecordKeeper::cycleStarted(const RingCycleState& cycle)
{
    // The start, time, rings and first failure gathered so far stay; count, length and period
    // become those of the later bell.
    if (m_cycle) {
        // A later bell time took the running cycle over: one cycle, with its values now.
        m_cycle->state = cycle;
        m_cycle->takenOver = true;
        return;
    }
    m_cycle = Cycle { now(), m_clockText, cycle };
}

void RecordKeeper::cycleEnded(const RingCycleState& cycle)
{
    if (!m_cycle)
        return;
    const Cycle c = *m_cycle;
    m_cycle.reset();
    QString result;
    // The first match decides. With count 3 and 2 rings that reached the bell, a failure gives
    // failed and no failure gives partly; a count of 0 gives none, even after a failure.
    if (c.state.count < 1 || c.state.length < 0)
        result = QStringLiteral("none");
    else if (c.failure != PortFailure::None)
        result = QStringLiteral("failed");
    else if (c.rang < c.state.count || cycle.done < c.state.count)
        result = QStringLiteral("partly");
    else
        result = QStringLiteral("rang");
    QJsonObject fields {
        { QStringLiteral("start"), stamp(c.start) },
        { QStringLiteral("time"), c.time },
        { QStringLiteral("period"), c.state.period },
        { QStringLiteral("count"), c.state.count },
        { QStringLiteral("length"), c.state.length },
        { QStringLiteral("rang"), c.rang },
        { QStringLiteral("result"), result },
    };
    if (c.failure != PortFailure::None)
        fields.insert(QStringLiteral("fault"), portFailureName(c.failure));
    // lateSeconds starts at -1, for a bell that was not found late, so 0 can still be recorded.
    if (c.lateSeconds >= 0)
        fields.insert(QStringLiteral("late_seconds"), c.lateSeconds);
    if (c.takenOver)
        fields.insert(QStringLiteral("taken_over"), true);
    post(QStringLiteral("bell"), fields);
}

void RecordKeeper::lineSwitched(const LineSwitch& change)
{
    if (change.source == RingSource::Schedule) {
        // Outside a cycle nothing is counted, and only switching on counts as a ring; of several
        // failures the first is kept.
        if (!m_cycle || !change.on)
            return;
        if (change.rang())
            ++m_cycle->rang;
        else if (m_cycle->failure == PortFailure::None)
            m_cycle->failure = change.result;
        return;
    }
    // Each source has its own slot, so an emergency press and a line test can overlap without
    // mixing.
    std::optional<Press>& press = change.source == RingSource::EmergencyBell ? m_emergency : m_lineTest;
    if (change.on) {
        // A repeated switch-on during a press keeps the first start and result.
        if (!press)
            press = Press { now(), change.result };
        return;
    }
    if (!press)
        return;
    const Press p = *press;
    press.reset();
    const qint64 heldMs = p.start.msecsTo(now());
    QJsonObject fields {
        { QStringLiteral("source"), change.source == RingSource::EmergencyBell ? QStringLiteral("emergency") : QStringLiteral("line_test") },
        { QStringLiteral("start"), stamp(p.start) },
        { QStringLiteral("seconds"), double(heldMs) / 1000.0 },
        { QStringLiteral("result"), p.result == PortFailure::None ? QStringLiteral("rang") : QStringLiteral("failed") },
    };
    if (p.result != PortFailure::None)
        fields.insert(QStringLiteral("fault"), portFailureName(p.result));
    post(QStringLiteral("press"), fields);
}

void RecordKeeper::unseenFound(const UnseenSeconds& found)
{
    const QString why = found.clockSetOn ? QStringLiteral("clock_set_on") : QStringLiteral("not_seen");
    if (found.clockSetOn)
        post(QStringLiteral("clock"), { { QStringLiteral("from"), found.setFrom }, { QStringLiteral("to"), found.setTo } });
    for (const QString& time : found.missedBells)
        post(QStringLiteral("missed"), { { QStringLiteral("time"), time }, { QStringLiteral("why"), why } });
    if (!found.missedShutdown.isEmpty())
        post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("missed") },
                                           { QStringLiteral("time"), found.missedShutdown },
                                           { QStringLiteral("why"), why } });
    // A late bell gets no entry here: it marks the running cycle, whose entry comes when it ends.
    // If several are found, the last one's time and seconds stand.
    for (const UnseenSeconds::Late& late : found.late) {
        if (late.shutdown) {
            post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("countdown") },
                                               { QStringLiteral("time"), late.time },
                                               { QStringLiteral("late_seconds"), late.seconds } });
        } else if (m_cycle) {
            // The cycle started in the same handler, for this bell time.
            m_cycle->time = late.time;
            m_cycle->lateSeconds = late.seconds;
        }
    }
}

void RecordKeeper::faultChanged(const LineFault& fault)
{
    // Each reported fault gives an onset, even when one is already open: missing, then busy, then
    // no fault gives two onsets and one end. Without an onset before it, no end is posted.
    if (fault.isFault()) {
        m_faulted = true;
        post(QStringLiteral("fault"), { { QStringLiteral("event"), QStringLiteral("onset") },
                                        { QStringLiteral("fault"), portFailureName(fault.kind) },
                                        { QStringLiteral("port"), fault.port } });
    } else if (m_faulted) {
        m_faulted = false;
        post(QStringLiteral("fault"), { { QStringLiteral("event"), QStringLiteral("end") }, { QStringLiteral("port"), fault.port } });
    }
}

void RecordKeeper::shutdownAnswered(const CommandOutcome& outcome)
{
    // This answer comes by a direct call, not through the connections made in the constructor.
    // Success posts the event alone; a failure adds the outcome, code and reason.
    if (outcome.succeeded()) {
        post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("accepted") } });
        return;
    }
    post(QStringLiteral("shutdown"), { { QStringLiteral("event"), QStringLiteral("failed") },
                                       { QStringLiteral("outcome"), outcomeName(outcome.kind) },
                                       { QStringLiteral("code"), outcome.exitCode },
                                       { QStringLiteral("reason"), outcome.errorText } });
}

} // namespace orvana::record
