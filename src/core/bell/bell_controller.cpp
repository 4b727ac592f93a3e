#include "core/bell/bell_controller.h"

#include "core/ports/clock.h"
#include "core/ports/command_starter.h"
#include "core/ports/port_inspector.h"
#include "core/ports/settings_store.h"
#include "core/texts.h"

#include <QTimeZone>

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

// The window's full height and its place when shown, and where it folds away to, in twips.
constexpr qint16 kFullHeight = 6165;
constexpr qint16 kShownTop = 1200;
constexpr qint16 kHiddenTop = 7500;
constexpr qint16 kStep = 100;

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
    using P = Timer::Pacing;
    Timer1 = std::make_unique<Timer>(timers, QStringLiteral("Timer1"), 500, P::WallAligned);
    Timer2 = std::make_unique<Timer>(timers, QStringLiteral("Timer2"), 1000, P::Periodic);
    Timer23 = std::make_unique<Timer>(timers, QStringLiteral("Timer23"), 1000, P::Periodic);
    // The design's 1 ms interval: the animations step once a frame, no faster.
    Timer8 = std::make_unique<Timer>(timers, QStringLiteral("Timer8"), 1, P::Frame);
    Timer19 = std::make_unique<Timer>(timers, QStringLiteral("Timer19"), 1, P::Frame);
    Timer9 = std::make_unique<Timer>(timers, QStringLiteral("Timer9"), 1, P::Frame);
    Timer18 = std::make_unique<Timer>(timers, QStringLiteral("Timer18"), 1, P::Frame);
    Timer17 = std::make_unique<Timer>(timers, QStringLiteral("Timer17"), 1, P::Frame);

    connect(Timer1.get(), &Timer::timeout, this, &BellController::ClockTick);
    connect(Timer2.get(), &Timer::timeout, this, &BellController::RingCycle);
    connect(Timer23.get(), &Timer::timeout, this, &BellController::shutdownCountdownTick);
    connect(Timer8.get(), &Timer::timeout, this, &BellController::popUpGrowthTick);
    connect(Timer19.get(), &Timer::timeout, this, &BellController::popUpRiseTick);
    connect(Timer9.get(), &Timer::timeout, this, &BellController::foldAwayShrinkTick);
    connect(Timer18.get(), &Timer::timeout, this, &BellController::foldAwaySinkTick);
    connect(Timer17.get(), &Timer::timeout, this, &BellController::exitWatchTick);
}

BellController::~BellController()
{
    // A bell that never stops is the worst fault there is: whatever ends the core, the line
    // ends off.
    m_bellLine.LineOff();
}

QList<Timer*> BellController::timerList() const
{
    return { Timer1.get(), Timer2.get(), Timer23.get(), Timer8.get(), Timer19.get(), Timer9.get(), Timer18.get(),
             Timer17.get() };
}

// ---------------------------------------------------------------- start-up

void BellController::Load()
{
    // Where the window stands: out of sight below, with no height.
    WindowTop = kHiddenTop;
    WindowHeight = 0;
    applyWindowHeight(0);
    m_schedule.Load();
    m_lastTick = {};
    showNextBell(m_timers.clock().now());
    // The serial line: the chosen port and its settings, closed; checked without opening it.
    m_bellLine.setUp(m_store.get(kPortSection, kPortKey).trimmed());
    checkPort();
    listPorts();
    checkClockSync();
    // The clock runs from the start; every other timer waits for an event.
    Timer1->setEnabled(true);
}

void BellController::continueAfterTick(qint64 second, qint64 wallNs, qint64 bootNs)
{
    m_lastTick = LastTick { true, second, wallNs, bootNs };
}

void BellController::SaveSchedule()
{
    m_schedule.SaveSchedule();
    showNextBell(m_timers.clock().now());
}

void BellController::CancelEdit()
{
    m_schedule.CancelEdit();
    showNextBell(m_timers.clock().now());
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
    const QString tip = Texts::clockTipPrefix() + now;
    if (now != m_clockText || tip != m_clockTip) {
        m_clockText = now;
        m_clockTip = tip;
        emit clockShown(now, tip);
    }

    // The schedule as the clock uses it now, which says what this second (and any second no
    // tick saw) starts.
    const BellTimes times = m_schedule.bellTimes();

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
        emit shutdownTimeShown(shutdownTime);
    }
    if (times.isShutdownTime(now, today))
        startShutdownCountdown();

    showNextBell(nowTime);

    // Only a clock that goes on ticking has a next tick to compare with this one.
    m_lastTick = LastTick { Timer1->isEnabled(), nowTime.toSecsSinceEpoch(), wallNs, bootNs };

    // Last, so that no ring tick run above waits for it.
    if (++m_ticksSinceCheck >= kCheckEveryTicks) {
        m_ticksSinceCheck = 0;
        // A fault that only the line's use can find (busy, refused lines) stands until the
        // line works again; a missing or forbidden port is watched for its return.
        if (!m_fault.isFault() || m_faultFoundByCheck)
            checkPort();
        checkClockSync();
    }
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
    runDueRingTick(*Timer2);
    if (bells.holdsClock)
        Timer1->setEnabled(false); // period 1 holds the clock until its cycle has folded away
    StartPopUp();
    RingLength = bells.length;
    RingCount = bells.count;
    Timer2->setEnabled(true);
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

    QStringList missedBells;
    QString missedShutdown;
    QStringList late;
    for (qint64 second = first; second < nowSecond; ++second) {
        const QString text = textOf(second);
        const int day = dayOf(second);
        const qint64 lateBy = nowSecond - second;
        if (const BellsAt bells = isDayOff(second) ? BellsAt {} : times.bellsAt(text, day); bells.any()) {
            if (lateBy <= kLateRingLimitS && !setOn) {
                startRingCycle(bells);
                late.append(Texts::bellRangLate(text, int(lateBy)));
            } else if (!missedBells.contains(text)) {
                missedBells.append(text);
            }
        }
        if (times.isShutdownTime(text, day)) {
            if (lateBy <= kLateRingLimitS && !setOn) {
                startShutdownCountdown();
                late.append(Texts::countdownStartedLate(int(lateBy)));
            } else {
                missedShutdown = text;
            }
        }
    }

    QStringList lines;
    if (setOn && (!missedBells.isEmpty() || !missedShutdown.isEmpty()))
        lines.append(Texts::clockSetOn(textOf(m_lastTick.second), timeText(now.time())));
    if (!missedBells.isEmpty())
        lines.append(Texts::bellsMissed(missedBells));
    if (!missedShutdown.isEmpty())
        lines.append(Texts::shutdownMissed(missedShutdown));
    lines.append(late);
    if (lines.isEmpty())
        return;
    StartPopUp(); // so that what was missed is seen
    emit noticeShown(lines.join(QLatin1Char('\n')));
}

// The next bell that rings, worked out again only when what was said no longer holds: the
// schedule changed, its bell second or midnight has come, or the clock was set back.
void BellController::showNextBell(const QDateTime& now)
{
    const qint64 second = now.toSecsSinceEpoch();
    NextBellSaid& said = m_nextBellSaid;
    if (said.valid && second >= said.from && second < said.until && said.revision == m_schedule.revision())
        return;
    const BellTimes times = m_schedule.bellTimes();
    const QDate today = now.date();
    const QTimeZone zone = now.timeZone();
    const std::optional<NextBell> next = times.nextBell(now);
    // Whether any bell rings today at all, those gone by included.
    const std::optional<NextBell> first = times.nextBell(today.startOfDay(zone).addSecs(-1));
    const bool noBellToday = !first || first->at.date() != today;
    qint64 until = today.addDays(1).startOfDay(zone).toSecsSinceEpoch();
    if (next)
        until = qMin(until, next->at.toSecsSinceEpoch());
    QString text = Texts::nextBellLine(today, next ? &*next : nullptr, noBellToday);
    if (const DayOff* off = times.holidays().dayOff(today))
        text = Texts::dayOffToday(off->name) + QStringLiteral("  ") + Texts::nextBellLine(today, next ? &*next : nullptr, false);
    const bool changed = !said.valid || text != said.text;
    said = { true, m_schedule.revision(), second, until, text };
    if (changed)
        emit nextBellShown(text);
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
    if (RingCount < 1 || RingLength < 0 || RingsDone >= RingCount) {
        if (RingTick > 0) { // cut off in the middle of a ring
            emit ringSecondShown(QStringLiteral("0"));
            showRingText(QStringLiteral(" "));
            emit ringFacesVisible(false);
            m_bellLine.LineOff();
        }
        RingTick = 0;
        RingsDone = 0;
        Timer2->setEnabled(false);
        StartFoldAway();
        return;
    }

    const int tick = RingTick + 1;
    RingTick = qint16(qMin(tick, 32767));
    emit ringSecondShown(QString::number(tick));
    emit ringsDoneShown(QString::number(RingsDone));

    // The start of a ring (the line first: nothing shown may delay it).
    if (tick == 1)
        showRingStart(switchLineOn());

    // The end of a ring (a length lowered below the seconds already rung ends it too).
    if (tick >= RingLength + 1) {
        emit ringSecondShown(QStringLiteral("0"));
        RingsDone = qint16(RingsDone + 1);
        RingTick = 0;
        emit ringsDoneShown(QString::number(RingsDone));
        showRingText(QStringLiteral(" "));
        emit ringFacesVisible(false);
        m_bellLine.LineOff();
    }

    // The end of the cycle.
    if (RingsDone >= RingCount) {
        RingsDone = 0;
        Timer2->setEnabled(false);
        StartFoldAway();
    }
}

void BellController::showRingText(const QString& text)
{
    emit ringTextShown(text);
}

// ---------------------------------------------------------------- the hold buttons

// The emergency bell rings while its button is held, with the indicator; the line test the
// same without it. The window reports a press however it ends, once.
void BellController::emergencyBellDown()
{
    showRingStart(switchLineOn());
}

void BellController::emergencyBellUp()
{
    showRingText(Texts::ringing());
    emit ringTextVisible(false);
    emit ringFacesVisible(false);
    m_bellLine.LineOff();
}

void BellController::lineTestDown()
{
    switchLineOn();
}

void BellController::lineTestUp()
{
    m_bellLine.LineOff();
}

void BellController::forceLineOff()
{
    m_bellLine.LineOff();
}

// ---------------------------------------------------------------- the bell port and its faults

PortFailure BellController::switchLineOn()
{
    const PortFailure result = m_bellLine.LineOn();
    noteLineResult(result);
    return result;
}

// A ring that did not switch the line shows no ringing pictures: the user must not take it for
// a bell that rang.
void BellController::showRingStart(PortFailure result)
{
    const bool rang = result == PortFailure::None;
    showRingText(rang ? Texts::ringing() : Texts::notRung());
    emit ringTextVisible(true);
    emit ringFacesVisible(rang);
}

void BellController::noteLineResult(PortFailure result)
{
    LineFault fault = LineFault::of(result, m_bellLine.portPath());
    if (m_inspector && result != PortFailure::None && result != PortFailure::ControlLinesRefused) {
        // The check without opening names the group and the user for the fix, and tells a
        // port that is not allowed from one that is busy where the open could not.
        const PortInspector::Check check = m_inspector->check(fault.port);
        if (check.failure == PortFailure::NotAllowed || check.failure == PortFailure::Missing) {
            fault.kind = check.failure;
            fault.group = check.group;
            fault.user = check.user;
            fault.memberNotYet = check.memberNotYet;
        }
    }
    setFault(fault, false);
}

void BellController::checkPort()
{
    if (!m_inspector)
        return;
    const PortInspector::Check check = m_inspector->check(m_bellLine.portPath());
    if (check.failure == PortFailure::None) {
        if (m_faultFoundByCheck || m_fault.port != m_bellLine.portPath())
            setFault(LineFault::of(PortFailure::None, m_bellLine.portPath()), false);
        return;
    }
    LineFault fault = LineFault::of(check.failure, m_bellLine.portPath());
    fault.group = check.group;
    fault.user = check.user;
    fault.memberNotYet = check.memberNotYet;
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
    QStringList paths;
    QStringList descriptions;
    const QString first = serialPortName(1);
    paths << first;
    descriptions << Texts::portDescription(portAt(first), true);
    if (m_inspector) {
        for (const PortInspector::Port& port : m_inspector->listPorts()) {
            if (paths.contains(port.path))
                continue;
            paths << port.path;
            descriptions << Texts::portDescription(port, false);
        }
    }
    // A chosen port that is not there now stays offered: it is still the one in use.
    if (!paths.contains(m_bellLine.portPath())) {
        paths << m_bellLine.portPath();
        descriptions << Texts::portDescription(portAt(m_bellLine.portPath()), false);
    }
    emit portsListed(paths, descriptions, m_bellLine.portPath());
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
    if (Timer9->isEnabled() && m_foldAwayFoundClockStopped && !Timer1->isEnabled() && !Timer2->isEnabled())
        Timer1->setEnabled(true);
    Timer9->setEnabled(false);
    Timer18->setEnabled(false);
    Timer8->setEnabled(true);
}

void BellController::StartFoldAway()
{
    Timer8->setEnabled(false);
    Timer19->setEnabled(false);
    m_foldAwayFoundClockStopped = !Timer1->isEnabled();
    Timer9->setEnabled(true);
    // A hold on the window's buttons ends here, not when the window is gone. A press during
    // the fold-away itself ends when the window is hidden.
    emit foldAwayStarted();
}

void BellController::applyWindowHeight(int twips)
{
    if (twips >= 0) // a negative height is not applied
        emit windowHeightApplied(twips);
}

void BellController::popUpGrowthTick()
{
    emit windowShowWanted();
    Timer19->setEnabled(true);
    WindowHeight = qint16(WindowHeight + kStep);
    applyWindowHeight(WindowHeight);
    if (WindowHeight >= kFullHeight) {
        Timer8->setEnabled(false);
        applyWindowHeight(kFullHeight);
        WindowHeight = kFullHeight;
    }
}

void BellController::popUpRiseTick()
{
    WindowTop = qint16(WindowTop - kStep);
    emit windowTopApplied(WindowTop);
    if (WindowTop <= kShownTop) {
        emit windowTopApplied(kShownTop);
        Timer19->setEnabled(false);
        WindowTop = kShownTop;
    }
}

void BellController::foldAwayShrinkTick()
{
    Timer18->setEnabled(true);
    WindowHeight = qint16(WindowHeight - kStep);
    applyWindowHeight(WindowHeight);
    if (WindowHeight <= 0) {
        WindowHeight = 0;
        Timer9->setEnabled(false);
        emit ringsDoneShown(QStringLiteral("0"));
        emit windowHideWanted();
        Timer1->setEnabled(true);
    }
}

void BellController::foldAwaySinkTick()
{
    WindowTop = qint16(WindowTop + kStep);
    emit windowTopApplied(WindowTop);
    if (WindowTop >= kHiddenTop) {
        emit windowTopApplied(kHiddenTop);
        Timer18->setEnabled(false);
        WindowTop = kHiddenTop;
    }
}

// ---------------------------------------------------------------- hide and exit

void BellController::hideToTray()
{
    WindowTop = 1245;
    WindowHeight = 5895;
    StartFoldAway();
}

void BellController::exitProgram()
{
    WindowTop = 1245;
    WindowHeight = 5895;
    StartFoldAway();
    Timer17->setEnabled(true);
}

void BellController::exitWatchTick()
{
    if (WindowHeight > 0)
        return;
    Timer17->setEnabled(false);
    // The program may be ending in the middle of a ring: the bell stops with it.
    m_bellLine.LineOff();
    emit programEndWanted();
}

// ---------------------------------------------------------------- the shutdown

void BellController::startShutdownCountdown()
{
    StartPopUp();
    ShutdownCountdown = 120;
    if (!Timer23->isEnabled()) {
        // A countdown of its own: what became of an earlier one's command is no longer told.
        ++m_countdownRun;
        m_shutdownCommandsRunning = 0;
        m_shutdownFailureShown = false;
    }
    Timer23->setEnabled(true);
}

void BellController::startShutdownCommand()
{
    // Without a shell; its end is told later, and nothing here waits for it.
    const ShutdownCommand command = shutdownCommand();
    const quint32 run = m_countdownRun;
    ++m_shutdownCommandsRunning;
    m_commands.start(command.program, command.arguments, this,
                     [this, run](const CommandOutcome& outcome) { shutdownCommandEnded(run, outcome); });
}

// A command that switched nothing off is said in the countdown's place, with its reason. One
// started by "shut down now" leaves the countdown running, to try again at 0; when the last one
// of a countdown that has run out fails, the countdown ends there with its buttons, and the
// same time starts a new one the next day.
void BellController::shutdownCommandEnded(quint32 countdownRun, const CommandOutcome& outcome)
{
    if (countdownRun != m_countdownRun)
        return; // cancelled since, or a new countdown under way: no one waits on this one
    --m_shutdownCommandsRunning;
    if (outcome.succeeded())
        return; // the computer is on its way down
    m_shutdownFailureShown = true;
    emit shutdownFailureShown(Texts::shutdownFailed(outcome), outcome.errorText);
    if (!Timer23->isEnabled() && m_shutdownCommandsRunning == 0) {
        ShutdownCountdown = 120;
        emit shutdownButtonsVisible(false);
    }
}

void BellController::shutdownCountdownTick()
{
    ShutdownCountdown = qint16(ShutdownCountdown - 1);
    if (!m_shutdownFailureShown)
        emit countdownShown(Texts::countdown(ShutdownCountdown));
    if (ShutdownCountdown <= 0) {
        startShutdownCommand();
        ShutdownCountdown = -1;
        Timer23->setEnabled(false);
    }
    emit shutdownButtonsVisible(true);
}

void BellController::shutDownNow()
{
    emit shutdownButtonsVisible(false);
    startShutdownCommand();
}

void BellController::cancelShutdown()
{
    ShutdownCountdown = 120;
    ++m_countdownRun;
    m_shutdownCommandsRunning = 0;
    m_shutdownFailureShown = false;
    emit countdownHidden();
    Timer23->setEnabled(false);
    emit shutdownButtonsVisible(false);
}

} // namespace orvana
