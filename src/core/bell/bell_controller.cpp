#include "core/bell/bell_controller.h"

#include "core/ports/clock.h"
#include "core/ports/command_starter.h"
#include "core/ports/port_inspector.h"
#include "core/ports/settings_store.h"

#include <QTimeZone>

#include <algorithm>

namespace orvana {

namespace {

constexpr qint64 kNsPerS = 1'000'000'000;
constexpr qint64 kDayS = 24 * 60 * 60;

// The day of the week (1 Monday ... 7 Sunday) of the local date of a second since the epoch,
// for a local time `offset` seconds ahead of UTC. 1 January 1970 was a Thursday.
int dayOfWeekAt(qint64 second, int offset)
{
    const qint64 local = second + offset;
    const qint64 days = local >= 0 ? local / kDayS : -((-local + kDayS - 1) / kDayS);
    return int(((days + 3) % 7 + 7) % 7) + 1;
}

// The local date of a second, at a zone offset of `offset` seconds.
QDate dateAt(qint64 second, int offset)
{
    const qint64 local = second + offset;
    const qint64 days = local >= 0 ? local / kDayS : -((-local + kDayS - 1) / kDayS);
    return QDate(1970, 1, 1).addDays(days);
}

// A bell time that went by while the program could not run still rings when the program finds
// it at most this many seconds late; a later one is reported as missed.
constexpr qint64 kLateRingLimitS = 60;
// How far back the seconds no tick saw are gone through: each time of day once.
constexpr qint64 kLookBackS = 24 * 60 * 60;

// How far the wall clock and the boot clock may part over a stretch the program could not run
// and it still counts as time passing: time synchronisation slews the wall clock by at most
// 0.05 %. A clock set by hand or stepped by time synchronisation parts them by the step, which
// is at least a second when it hides a whole second from the ticks.
qint64 stallToleranceNs(qint64 bootMovedNs)
{
    return kNsPerS / 2 + bootMovedNs / 1000;
}

// The ring cycle's ticks are due at whole seconds after the match that started it, so they
// fall on the same instants as the clock's ticks, a hair behind them on a real machine.
constexpr qint64 kSameInstantNs = 5'000'000;

// A ring tick due at the very instant of a match belongs to the running cycle: it runs first.
// Otherwise which of two timers due together the event loop delivers first would decide
// whether a cycle that ends in the second of the next bell time swallows that bell (the new
// count and length taking over its last tick) or lets it ring in full.
void runDueRingTick(Timer& ringTimer)
{
    if (ringTimer.isDueWithin(kSameInstantNs))
        ringTimer.fire();
}

// The window's full height and its place when shown, and where it folds away to, in the
// design's units; a frame moves it one step. Hide and exit start their fold-away from where the
// design puts the window for them.
constexpr qint16 kFullHeight = 6165;
constexpr qint16 kShownTop = 1200;
constexpr qint16 kHiddenTop = 7500;
constexpr qint16 kStep = 100;
constexpr qint16 kFoldFromHeight = 5895;
constexpr qint16 kFoldFromTop = 1245;

// Where the chosen bell port is kept; absent or empty is serial port 1.
const QString kPortSection = QStringLiteral("Orvana");
const QString kPortKey = QStringLiteral("Port");

// While a fault found without opening the port stands, it is looked at again this often (in
// clock ticks), so that a port plugged back in clears it before the next bell.
constexpr int kCheckEveryTicks = 10;

} // namespace

BellController::BellController(TimerDriver& timers, SerialLine& serial, CommandStarter& commands,
                               SettingsStore& store, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_commands(commands)
    , m_store(store)
    , m_schedule(store, this)
    , m_bellLine(serial)
{
    qRegisterMetaType<LineFault>();
    qRegisterMetaType<ClockSync::State>();
    qRegisterMetaType<Days>();
    qRegisterMetaType<LineSwitch>();
    qRegisterMetaType<RingCycleState>();
    qRegisterMetaType<CountdownState>();
    qRegisterMetaType<WindowPresence>();
    qRegisterMetaType<UnseenSeconds>();
    qRegisterMetaType<NextBellInfo>();
    qRegisterMetaType<BellState>();
    qRegisterMetaType<CommandOutcome>();
    qRegisterMetaType<QList<PortInspector::Port>>();
    using P = Timer::Pacing;
    m_clockTick = std::make_unique<Timer>(timers, QStringLiteral("Timer1"), 500, P::WallAligned);
    m_ringTick = std::make_unique<Timer>(timers, QStringLiteral("Timer2"), 1000, P::Periodic);
    m_countdownTick = std::make_unique<Timer>(timers, QStringLiteral("Timer23"), 1000, P::Periodic);
    // The design's 1 ms interval: the animations step once a frame, no faster.
    m_growTick = std::make_unique<Timer>(timers, QStringLiteral("Timer8"), 1, P::Frame);
    m_riseTick = std::make_unique<Timer>(timers, QStringLiteral("Timer19"), 1, P::Frame);
    m_shrinkTick = std::make_unique<Timer>(timers, QStringLiteral("Timer9"), 1, P::Frame);
    m_sinkTick = std::make_unique<Timer>(timers, QStringLiteral("Timer18"), 1, P::Frame);
    m_exitWatch = std::make_unique<Timer>(timers, QStringLiteral("Timer17"), 1, P::Frame);

    connect(m_clockTick.get(), &Timer::timeout, this, &BellController::ClockTick);
    connect(m_ringTick.get(), &Timer::timeout, this, [this] {
        RingCycle();
        emit ringTickDone();
    });
    connect(m_countdownTick.get(), &Timer::timeout, this, &BellController::shutdownCountdownTick);
    connect(m_growTick.get(), &Timer::timeout, this, &BellController::popUpGrowthTick);
    connect(m_riseTick.get(), &Timer::timeout, this, &BellController::popUpRiseTick);
    connect(m_shrinkTick.get(), &Timer::timeout, this, &BellController::foldAwayShrinkTick);
    connect(m_sinkTick.get(), &Timer::timeout, this, &BellController::foldAwaySinkTick);
    connect(m_exitWatch.get(), &Timer::timeout, this, &BellController::exitWatchTick);
}

BellController::~BellController()
{
    // A bell that never stops is the worst fault there is: whatever ends the core, the line
    // ends off.
    m_bellLine.LineOff();
}

QList<Timer*> BellController::timerList() const
{
    return { m_clockTick.get(), m_ringTick.get(), m_countdownTick.get(), m_growTick.get(), m_riseTick.get(),
             m_shrinkTick.get(), m_sinkTick.get(), m_exitWatch.get() };
}

// ---------------------------------------------------------------- what a face reads

WindowPresence BellController::presence() const
{
    WindowPresence presence;
    presence.phase = m_presencePhase;
    presence.unfolded = double(m_windowHeight) / kFullHeight;
    presence.raised = double(kHiddenTop - m_windowTop) / (kHiddenTop - kShownTop);
    presence.step = m_presenceStep;
    return presence;
}

BellState BellController::state() const
{
    BellState state;
    state.clock = m_clockText;
    state.clockRunning = clockRunning();
    state.shutdownTime = m_shutdownTimeText;
    state.bellTimes = m_schedule.bellTimes();
    state.scheduleRevision = m_schedule.revision();
    state.cycle = m_cycle;
    state.lineOn = m_lineOn;
    state.lineHeldBy = m_lineHeldBy;
    state.countdown = m_countdown;
    state.presence = presence();
    state.ending = ending();
    state.fault = m_fault;
    state.clockSync = m_clockSyncState;
    state.nextBell = m_nextBellSaid.valid ? m_nextBellSaid.info : nextBellFrom(state.bellTimes, m_timers.clock().now());
    return state;
}

// ---------------------------------------------------------------- start-up

void BellController::Load()
{
    // Where the window stands: out of sight below, with no height.
    m_windowTop = kHiddenTop;
    m_windowHeight = 0;
    m_presencePhase = WindowPresence::Phase::Hidden;
    m_schedule.Load();
    m_lastTick = {};
    updateNextBell(m_timers.clock().now());
    // The serial line: the chosen port and its settings, closed; checked without opening it.
    m_bellLine.setUp(m_store.get(kPortSection, kPortKey).trimmed());
    checkPort();
    listPorts();
    checkClockSync();
    // The clock runs from the start; every other timer waits for an event.
    m_clockTick->setEnabled(true);
}

void BellController::continueAfterTick(qint64 second, qint64 wallNs, qint64 bootNs)
{
    m_lastTick = LastTick { true, second, wallNs, bootNs };
}

void BellController::SaveSchedule()
{
    m_schedule.SaveSchedule();
    updateNextBell(m_timers.clock().now());
}

void BellController::CancelEdit()
{
    m_schedule.CancelEdit();
    updateNextBell(m_timers.clock().now());
}

// ---------------------------------------------------------------- the clock

// Twice a second: show the time and see whether a bell time or the shutdown time has come. The
// board's texts are the bell times; the count and length are the editor's at the moment of the
// match, saved or not.
void BellController::ClockTick()
{
    const Clock& clock = m_timers.clock();
    const QDateTime nowTime = clock.now();
    const qint64 wallNs = clock.wallNs();
    const qint64 bootNs = clock.bootNs();
    const QString now = timeText(nowTime.time());
    if (now != m_clockText) {
        m_clockText = now;
        emit clockChanged(now);
    }

    // The schedule as the clock uses it now, which says what this second (and any second no
    // tick saw) starts.
    const BellTimes& times = clockBellTimes();

    // Seconds that went by while the program could not run come first, as their ticks would have.
    catchUpUnseenSeconds(times, nowTime, wallNs, bootNs);

    // The bells of this second, on the day of its own date: one ring cycle, however many
    // periods share it.
    // A day off rings no bell time.
    const int today = nowTime.date().dayOfWeek();
    if (const BellsAt bells = times.bellsOn(now, nowTime.date()); bells.any())
        startRingCycle(bells);

    // The shutdown time.
    const QString& shutdownTime = times.shutdownTime();
    if (shutdownTime != m_shutdownTimeText) {
        m_shutdownTimeText = shutdownTime;
        emit shutdownTimeChanged(shutdownTime);
    }
    if (times.isShutdownTime(now, today))
        startShutdownCountdown();

    updateNextBell(nowTime);

    // Only a clock that goes on ticking has a next tick to compare with this one.
    m_lastTick = LastTick { m_clockTick->isEnabled(), nowTime.toSecsSinceEpoch(), wallNs, bootNs };

    // Last, so that no ring tick run above waits for it.
    if (++m_ticksSinceCheck >= kCheckEveryTicks) {
        m_ticksSinceCheck = 0;
        // A fault that only the line's use can find (busy, refused lines) stands until the
        // line works again; a missing or forbidden port is watched for its return.
        if (!m_fault.isFault() || m_faultFoundByCheck)
            checkPort();
        checkClockSync();
    }
    emit clockTickDone();
}

void BellController::checkClockSync()
{
    if (!m_clockSync)
        return;
    const ClockSync::State state = m_clockSync->state();
    if (state == m_clockSyncState)
        return;
    m_clockSyncState = state;
    emit clockSyncChanged(state);
}

// The cycle of a bell second, with the count and length the schedule says it takes. Matching
// each of several periods of one second in turn would do the same: the later ones overwrite
// the count and length, and the ring tick due at the match has run at the first.
void BellController::startRingCycle(const BellsAt& bells)
{
    runDueRingTick(*m_ringTick);
    if (bells.holdsClock)
        m_clockTick->setEnabled(false); // period 1 holds the clock until its cycle has folded away
    StartPopUp();
    // The clock ticks twice a second: its second tick in the bell's second matches again, and
    // takes over the cycle with the same values. Only a start or a real take-over is said.
    const bool said = m_cycle.running() && m_cycle.period == bells.period && m_cycle.count == bells.count
        && m_cycle.length == bells.length;
    m_cycle.length = bells.length;
    m_cycle.count = bells.count;
    m_cycle.period = bells.period;
    if (!m_cycle.running())
        m_cycle.phase = RingCycleState::Phase::Silent; // before its first ring
    m_ringTick->setEnabled(true);
    if (!said)
        emit ringCycleStarted(m_cycle);
}

// The seconds between the last tick and this one that no tick showed. When the wall clock got
// there because time passed (the process stopped or starved, the machine asleep), each of them
// is matched as its own tick would have matched it: a bell or the shutdown time found at most a
// minute late starts now and says how late; an older one is reported as missed. When the wall
// clock was set on instead (by hand, by time synchronisation), the seconds it jumped over never
// came: nothing in them rings or starts, and each bell and shutdown time among them is reported
// as missed, with the step of the clock (the last day of them, for a step of days).
void BellController::catchUpUnseenSeconds(const BellTimes& times, const QDateTime& now, qint64 wallNs, qint64 bootNs)
{
    const qint64 nowSecond = now.toSecsSinceEpoch();
    if (!m_lastTick.valid || nowSecond - m_lastTick.second < 2)
        return;
    const qint64 bootMoved = bootNs - m_lastTick.bootNs;
    const qint64 wallMoved = wallNs - m_lastTick.wallNs;
    if (bootMoved <= 0)
        return;
    // The wall clock went further than time did: it was set on, and the seconds it jumped over
    // never came. Their bells do not ring, but none goes by without a word. A clock set back
    // is not looked at here: its seconds come again, and their bells with them.
    const bool setOn = wallMoved - bootMoved > stallToleranceNs(bootMoved);
    if (!setOn && qAbs(wallMoved - bootMoved) > stallToleranceNs(bootMoved))
        return;

    // The clock text of each second as the clock would have shown it. Without a change of the
    // zone's offset in between (the common case), by arithmetic rather than a look-up each.
    const qint64 first = qMax(m_lastTick.second + 1, nowSecond - kLookBackS);
    const int offset = now.offsetFromUtc();
    const bool oneOffset = now.addSecs(first - nowSecond).offsetFromUtc() == offset;
    const auto textOf = [&](qint64 second) {
        if (!oneOffset)
            return timeText(now.addSecs(second - nowSecond).time());
        const qint64 ofDay = ((second + offset) % 86400 + 86400) % 86400;
        return timeText(QTime(0, 0).addSecs(int(ofDay)));
    };
    // And the day of its own date: a bell found late rings only if that was one of its days.
    const auto dayOf = [&](qint64 second) {
        if (!oneOffset)
            return now.addSecs(second - nowSecond).date().dayOfWeek();
        return dayOfWeekAt(second, offset);
    };
    const auto isDayOff = [&](qint64 second) {
        if (times.holidays().isEmpty())
            return false;
        return times.isDayOff(oneOffset ? dateAt(second, offset) : now.addSecs(second - nowSecond).date());
    };

    UnseenSeconds found;
    for (qint64 second = first; second < nowSecond; ++second) {
        const QString text = textOf(second);
        const int day = dayOf(second);
        const qint64 lateBy = nowSecond - second;
        if (const BellsAt bells = isDayOff(second) ? BellsAt {} : times.bellsAt(text, day); bells.any()) {
            if (lateBy <= kLateRingLimitS && !setOn) {
                startRingCycle(bells);
                found.late.append({ text, int(lateBy), false });
            } else if (!found.missedBells.contains(text)) {
                found.missedBells.append(text);
            }
        }
        if (times.isShutdownTime(text, day)) {
            if (lateBy <= kLateRingLimitS && !setOn) {
                startShutdownCountdown();
                found.late.append({ text, int(lateBy), true });
            } else {
                found.missedShutdown = text;
            }
        }
    }

    if (found.isEmpty())
        return;
    if (setOn) {
        found.clockSetOn = true;
        found.setFrom = textOf(m_lastTick.second);
        found.setTo = timeText(now.time());
    }
    StartPopUp(); // so that what was missed is seen
    emit unseenSecondsFound(found);
}

// The next bell that rings, seen from the day of `now`.
NextBellInfo BellController::nextBellFrom(const BellTimes& times, const QDateTime& now) const
{
    NextBellInfo info;
    info.today = now.date();
    info.next = times.nextBell(now);
    if (const DayOff* off = times.holidays().dayOff(info.today)) {
        info.dayOffToday = true;
        info.dayOffName = off->name;
    } else {
        // Whether any bell rings today at all, those gone by included.
        const std::optional<NextBell> first = times.nextBell(info.today.startOfDay(now.timeZone()).addSecs(-1));
        info.noBellToday = !first || first->at.date() != info.today;
    }
    return info;
}

const BellTimes& BellController::clockBellTimes()
{
    ClockBellTimes& made = m_clockBellTimes;
    if (!made.valid || made.revision != m_schedule.revision())
        made = { true, m_schedule.revision(), m_schedule.bellTimes() };
    return made.times;
}

// The next bell that rings, worked out again only when what was said no longer holds: the
// schedule changed, its bell second or midnight has come, or the clock was set back.
void BellController::updateNextBell(const QDateTime& now)
{
    const qint64 second = now.toSecsSinceEpoch();
    NextBellSaid& said = m_nextBellSaid;
    if (said.valid && second >= said.from && second < said.until && said.revision == m_schedule.revision())
        return;
    const NextBellInfo info = nextBellFrom(m_schedule.bellTimes(), now);
    qint64 until = info.today.addDays(1).startOfDay(now.timeZone()).toSecsSinceEpoch();
    if (info.next)
        until = qMin(until, info.next->at.toSecsSinceEpoch());
    const bool changed = !said.valid || !(info == said.info);
    said = { true, m_schedule.revision(), second, until, info };
    if (changed)
        emit nextBellChanged(info);
}

// ---------------------------------------------------------------- the ring cycle

// Once a second: ring RingCount times for RingLength seconds each, with one second of silence
// between rings, then fold the window away. Every cycle ends, and the line is off when it ends:
//  - a count below 1 or a length below 0 (typed, or too large to hold) rings nothing: the cycle
//    ends at its next tick;
//  - when a later bell time takes over a running cycle with a smaller count or length, a limit
//    already passed counts as reached.
void BellController::RingCycle()
{
    using Phase = RingCycleState::Phase;
    RingCycleState& c = m_cycle;
    if (c.count < 1 || c.length < 0 || c.done >= c.count) {
        if (c.tick > 0) { // cut off in the middle of a ring
            c.tick = 0;
            switchLineOff(RingSource::Schedule);
            RingCycleState ended = c;
            ended.phase = Phase::Ended;
            emit ringCycleTicked(ended);
        }
        endCycle();
        return;
    }

    const int tick = c.tick + 1;
    c.tick = qint16(qMin(tick, 32767));
    c.phase = Phase::Ringing;
    // The start of a ring (the line first: nothing said may delay it).
    if (tick == 1)
        switchLineOn(RingSource::Schedule);

    // The end of a ring (a length lowered below the seconds already rung ends it too).
    if (tick >= c.length + 1) {
        c.done = qint16(c.done + 1);
        c.tick = 0;
        c.phase = Phase::Silent;
        switchLineOff(RingSource::Schedule);
    }

    // The end of the cycle: said with the rings it rang.
    if (c.done >= c.count) {
        RingCycleState ended = c;
        ended.phase = Phase::Ended;
        emit ringCycleTicked(ended);
        endCycle();
        return;
    }
    emit ringCycleTicked(c);
}

void BellController::endCycle()
{
    m_cycle.phase = RingCycleState::Phase::Idle;
    m_cycle.tick = 0;
    m_cycle.done = 0;
    m_ringTick->setEnabled(false);
    StartFoldAway();
}

// ---------------------------------------------------------------- the hold buttons

// The emergency bell rings while its button is held, with the indicator; the line test the
// same without it. The window reports a press however it ends, once.
void BellController::emergencyBellDown()
{
    switchLineOn(RingSource::EmergencyBell);
}

void BellController::emergencyBellUp()
{
    switchLineOff(RingSource::EmergencyBell);
}

void BellController::lineTestDown()
{
    switchLineOn(RingSource::LineTest);
}

void BellController::lineTestUp()
{
    switchLineOff(RingSource::LineTest);
}

void BellController::forceLineOff()
{
    m_bellLine.LineOff();
    m_lineOn = false;
}

// ---------------------------------------------------------------- the bell port and its faults

PortFailure BellController::switchLineOn(RingSource source)
{
    const PortFailure result = m_bellLine.LineOn();
    m_lineOn = true;
    m_lineHeldBy = source;
    emit lineSwitched({ source, true, result });
    noteLineResult(result);
    return result;
}

void BellController::switchLineOff(RingSource source)
{
    m_bellLine.LineOff();
    m_lineOn = false;
    emit lineSwitched({ source, false, PortFailure::None });
}

void BellController::noteLineResult(PortFailure result)
{
    LineFault fault = LineFault::of(result, m_bellLine.portPath());
    if (m_inspector && result != PortFailure::None && result != PortFailure::ControlLinesRefused) {
        // The check without opening names the group and the user for the fix, and tells a
        // port that is not allowed from one that is busy where the open could not.
        const LineFault checked = checkedFault(fault.port);
        if (checked.kind == PortFailure::NotAllowed || checked.kind == PortFailure::Missing)
            fault = checked;
    }
    setFault(fault, false);
}

LineFault BellController::checkedFault(const QString& port) const
{
    const PortInspector::Check check = m_inspector->check(port);
    LineFault fault = LineFault::of(check.failure, port);
    if (check.failure != PortFailure::None) {
        fault.group = check.group;
        fault.user = check.user;
        fault.memberNotYet = check.memberNotYet;
    }
    return fault;
}

void BellController::checkPort()
{
    if (!m_inspector)
        return;
    const LineFault fault = checkedFault(m_bellLine.portPath());
    if (!fault.isFault()) {
        if (m_faultFoundByCheck || m_fault.port != fault.port)
            setFault(fault, false);
        return;
    }
    setFault(fault, true);
}

void BellController::setFault(const LineFault& fault, bool foundByCheck)
{
    // A fault that the line's use confirms stays one the check may clear.
    m_faultFoundByCheck = fault.isFault() && (foundByCheck || (fault == m_fault && m_faultFoundByCheck));
    if (fault == m_fault)
        return;
    const bool wasFault = m_fault.isFault();
    m_fault = fault;
    // Nothing to say when a port without fault gives way to another without fault.
    if (fault.isFault() || wasFault)
        emit lineFaultChanged(fault);
}

void BellController::listPorts()
{
    const auto portAt = [](const QString& path) {
        PortInspector::Port port;
        port.path = path;
        return port;
    };
    QList<PortInspector::Port> ports { portAt(serialPortName(1)) };
    const auto offered = [&ports](const QString& path) {
        return std::any_of(ports.cbegin(), ports.cend(), [&path](const PortInspector::Port& p) { return p.path == path; });
    };
    if (m_inspector) {
        for (const PortInspector::Port& port : m_inspector->listPorts())
            if (!offered(port.path))
                ports << port;
    }
    // A chosen port that is not there now stays offered: it is still the one in use.
    if (!offered(m_bellLine.portPath()))
        ports << portAt(m_bellLine.portPath());
    emit portsListed(ports, m_bellLine.portPath());
}

void BellController::choosePort(const QString& path)
{
    const QString chosen = path.trimmed().isEmpty() ? serialPortName(1) : path.trimmed();
    if (!m_store.save(kPortSection, kPortKey, chosen))
        emit portChoiceNotSaved();
    m_bellLine.setUp(chosen);
    // Whatever was wrong was wrong with the port before; the new one starts from its check.
    if (m_fault.port != chosen && !m_inspector)
        setFault(LineFault::of(PortFailure::None, chosen), false);
    checkPort();
    listPorts();
}

// ---------------------------------------------------------------- the window's pop-up and fold-away

// Small fixed steps, one a frame. The state variables are the only record of where the window
// stands; a step always starts from them.
void BellController::StartPopUp()
{
    // A fold-away cut short here never gets to start the clock again. If it was folding away
    // with the clock stopped and no ring cycle is left to wait for (period 1's cycle has
    // ended), start the clock now. Not when period 1's own match, which has just stopped the
    // clock, cuts short a fold-away that began with the clock running.
    if (m_presencePhase == WindowPresence::Phase::Sinking && m_foldAwayFoundClockStopped && !m_clockTick->isEnabled()
        && !m_cycle.running())
        m_clockTick->setEnabled(true);
    m_shrinkTick->setEnabled(false);
    m_sinkTick->setEnabled(false);
    m_growTick->setEnabled(true);
    m_presencePhase = WindowPresence::Phase::Rising;
    m_presenceStep = 0;
    sayPresence();
}

void BellController::StartFoldAway()
{
    m_growTick->setEnabled(false);
    m_riseTick->setEnabled(false);
    m_foldAwayFoundClockStopped = !m_clockTick->isEnabled();
    m_shrinkTick->setEnabled(true);
    // A hold on the window's buttons ends here (a face ends it when it is told the fold-away
    // has begun), not when the window is gone.
    m_presencePhase = WindowPresence::Phase::Sinking;
    m_presenceStep = 0;
    sayPresence();
}

void BellController::sayPresence()
{
    emit presenceChanged(presence());
}

void BellController::popUpGrowthTick()
{
    m_riseTick->setEnabled(true);
    m_windowHeight = qint16(m_windowHeight + kStep);
    if (m_windowHeight >= kFullHeight) {
        m_growTick->setEnabled(false);
        m_windowHeight = kFullHeight;
    }
    ++m_presenceStep;
    if (!m_growTick->isEnabled() && !m_riseTick->isEnabled())
        m_presencePhase = WindowPresence::Phase::Shown;
    sayPresence();
}

void BellController::popUpRiseTick()
{
    m_windowTop = qint16(m_windowTop - kStep);
    if (m_windowTop <= kShownTop) {
        m_riseTick->setEnabled(false);
        m_windowTop = kShownTop;
    }
    ++m_presenceStep;
    if (!m_growTick->isEnabled() && !m_riseTick->isEnabled())
        m_presencePhase = WindowPresence::Phase::Shown;
    sayPresence();
}

void BellController::foldAwayShrinkTick()
{
    m_sinkTick->setEnabled(true);
    m_windowHeight = qint16(m_windowHeight - kStep);
    ++m_presenceStep;
    if (m_windowHeight <= 0) {
        m_windowHeight = 0;
        m_shrinkTick->setEnabled(false);
        m_clockTick->setEnabled(true);
        // Out of sight: what is left of the sinking goes on unseen.
        m_presencePhase = WindowPresence::Phase::Hidden;
    }
    sayPresence();
}

void BellController::foldAwaySinkTick()
{
    m_windowTop = qint16(m_windowTop + kStep);
    if (m_windowTop >= kHiddenTop) {
        m_sinkTick->setEnabled(false);
        m_windowTop = kHiddenTop;
    }
    ++m_presenceStep;
    sayPresence();
}

// ---------------------------------------------------------------- hide and exit

void BellController::hideToTray()
{
    m_windowTop = kFoldFromTop;
    m_windowHeight = kFoldFromHeight;
    StartFoldAway();
}

void BellController::exitProgram()
{
    m_windowTop = kFoldFromTop;
    m_windowHeight = kFoldFromHeight;
    StartFoldAway();
    m_exitWatch->setEnabled(true);
}

void BellController::exitWatchTick()
{
    if (m_windowHeight > 0)
        return;
    m_exitWatch->setEnabled(false);
    // The program may be ending in the middle of a ring: the bell stops with it.
    forceLineOff();
    emit programEndWanted();
}

// ---------------------------------------------------------------- the shutdown

void BellController::startShutdownCountdown()
{
    StartPopUp();
    // The clock's second tick in the shutdown's second starts it again, from where it stands.
    const bool said = m_countdown.running && m_countdown.seconds == 120;
    m_countdown.seconds = 120;
    if (!m_countdown.running) {
        // A countdown of its own: what became of an earlier one's command is no longer told.
        ++m_countdown.run;
        m_countdown.commandsRunning = 0;
        m_countdown.failure.reset();
    }
    m_countdown.running = true;
    m_countdownTick->setEnabled(true);
    if (!said)
        emit countdownStarted(m_countdown);
}

void BellController::startShutdownCommand()
{
    // Without a shell; its end is told later, and nothing here waits for it.
    const ShutdownCommand command = shutdownCommand();
    const quint32 run = m_countdown.run;
    ++m_countdown.commandsRunning;
    m_commands.start(command.program, command.arguments, this,
                     [this, run](const CommandOutcome& outcome) { shutdownCommandEnded(run, outcome); });
}

// A command that switched nothing off is said, with its reason. One started by "shut down now"
// leaves the countdown running, to try again at 0; when the last one of a countdown that has run
// out fails, the countdown ends there, and the same time starts a new one the next day.
void BellController::shutdownCommandEnded(quint32 countdownRun, const CommandOutcome& outcome)
{
    if (countdownRun != m_countdown.run)
        return; // cancelled since, or a new countdown under way: no one waits on this one
    --m_countdown.commandsRunning;
    if (outcome.succeeded())
        return; // the computer is on its way down
    m_countdown.failure = outcome;
    const bool over = !m_countdown.running && m_countdown.commandsRunning == 0;
    if (over)
        m_countdown.seconds = 120;
    emit shutdownFailed(outcome, over);
}

// Once a second: the countdown's seconds, said as they are counted; at 0 the command.
void BellController::shutdownCountdownTick()
{
    m_countdown.seconds = qint16(m_countdown.seconds - 1);
    CountdownState said = m_countdown;
    if (m_countdown.seconds <= 0) {
        startShutdownCommand();
        m_countdown.seconds = -1;
        m_countdown.running = false;
        m_countdownTick->setEnabled(false);
        said.running = false;
        said.commandsRunning = m_countdown.commandsRunning;
        emit shutdownStarted(false);
    }
    emit countdownTicked(said);
}

void BellController::shutDownNow()
{
    startShutdownCommand();
    emit shutdownStarted(true);
}

void BellController::cancelShutdown()
{
    m_countdown.seconds = 120;
    ++m_countdown.run;
    m_countdown.commandsRunning = 0;
    m_countdown.failure.reset();
    m_countdown.running = false;
    m_countdownTick->setEnabled(false);
    emit countdownCancelled();
}

} // namespace orvana
