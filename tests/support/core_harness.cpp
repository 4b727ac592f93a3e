/*
 * Drives a bell controller on virtual time and keeps what it reports for tests to read. The
 * harness joins clock, timers, serial line, commands and store to the controller; as the timers
 * are moved forward the controller emits signals, and ShownByCore folds them into plain fields. A
 * schedule meant to be found at the start has to be in the store before startCore loads it. The
 * other functions turn recorded or reported numbers into times and positions that a test can
 * compare.
 */
#include "core_harness.h"

#include "core/schedule/period_table.h"
#include "texts/texts.h"

namespace orvana::test {

ShownByCore::ShownByCore(BellController& core)
{
    using C = BellController;
    connect(&core, &C::clockChanged, this, [this](const QString& time) { clock = time; });
    connect(&core, &C::shutdownTimeChanged, this, [this](const QString& time) { shutdownTime = time; });
    connect(&core, &C::ringCycleTicked, this, [this](const RingCycleState& cycle) {
        ringSecond = cycle.tick;
        ringsDone = cycle.done;
    });
    connect(&core, &C::lineSwitched, this, [this](const LineSwitch& change) {
        if (change.source != RingSource::LineTest)
            indicator = change;
    });
    // A failure message belongs to one countdown run. It is dropped when the run number changes,
    // and stays through further ticks of the same run.
    const auto newRun = [this](const CountdownState& countdown) {
        if (countdown.run != m_countdownRun) {
            m_countdownRun = countdown.run;
            shutdownFailure.reset();
        }
    };
    connect(&core, &C::countdownStarted, this, newRun);
    connect(&core, &C::countdownTicked, this, [this, newRun](const CountdownState& countdown) {
        newRun(countdown);
        // While a failure is shown in the countdown's place, ticks neither replace the seconds nor
        // count as shows.
        if (!shutdownFailure) {
            countdownSeconds = countdown.seconds;
            ++countdownShows;
        }
        countdownVisible = true;
        shutdownButtonsVisible = true;
    });
    connect(&core, &C::countdownCancelled, this, [this] {
        shutdownFailure.reset();
        countdownVisible = false;
        shutdownButtonsVisible = false;
    });
    connect(&core, &C::shutdownStarted, this, [this](bool askedNow) {
        if (askedNow)
            shutdownButtonsVisible = false;
    });
    // The buttons go only when the countdown is over; otherwise they stay as they were.
    connect(&core, &C::shutdownFailed, this, [this](const CommandOutcome& outcome, bool countdownOver) {
        shutdownFailure = outcome;
        countdownVisible = true;
        if (countdownOver)
            shutdownButtonsVisible = false;
    });
    connect(&core, &C::unseenSecondsFound, this, [this](const UnseenSeconds& found) {
        unseen = found;
        notice = Texts::unseenNotice(found);
    });
    connect(&core, &C::presenceChanged, this, [this](const WindowPresence& p) {
        using Phase = WindowPresence::Phase;
        if (p.step == 0 && p.phase == Phase::Sinking)
            ++foldAwayStarts;
        if (p.step > 0 && (p.phase == Phase::Rising || p.phase == Phase::Shown))
            windowVisible = true;
        // The stored presence is still the previous one here, so this acts once on the change to
        // Hidden and not on repeated Hidden reports.
        if (p.step > 0 && p.phase == Phase::Hidden && presence.phase != Phase::Hidden) {
            ringsDone = 0;
            windowVisible = false;
        }
        // Has to come last: the check above compares against the old value.
        presence = p;
    });
    connect(&core, &C::programEndWanted, this, [this] { ++programEnds; });
    connect(&core, &C::nextBellChanged, this, [this](const NextBellInfo& said) {
        next = said;
        nextBell = Texts::nextBellText(said);
        ++nextBellsSaid;
    });
}

Timer* designTimer(const BellController& core, const char* name)
{
    for (Timer* t : core.timerList())
        if (t->name() == QLatin1String(name))
            return t;
    // Ends the test program on an unknown name, so callers never get a null pointer.
    qFatal("no timer named %s", name);
}

int windowHeight(const BellController& core)
{
    return qRound(core.presence().unfolded * 6165);
}

int windowTop(const BellController& core)
{
    // Raising lowers the top: 0 gives 7500, 0.5 gives 4350 and 1 gives 1200.
    return 7500 - qRound(core.presence().raised * 6300);
}

// The serial line gets a function rather than a fixed time, so each reading follows the virtual
// clock as it moves.
CoreHarness::CoreHarness(const QDateTime& start, const QTimeZone& zone)
    : clock(start, zone)
    , timers(clock)
    , serial([this] { return clock.wallNs(); })
    , core(timers, serial, commands, store)
{
}

CoreHarness::~CoreHarness() = default;

void CoreHarness::startCore()
{
    core.Load();
    core.StartPopUp();
}

void CoreHarness::startCoreShown()
{
    startCore();
    // The pop-up takes 63 frames; let it finish.
    advanceMs(2000);
}

void CoreHarness::advanceTo(const QTime& local)
{
    QDateTime target(clock.now().date(), local, clock.zone());
    // The present moment counts as past: at 07:59:00, asking for 07:59 moves a whole day, while
    // 08:00 moves one minute.
    if (target <= clock.now())
        target = target.addDays(1);
    timers.advanceToLocal(target);
}

QList<CoreHarness::Edge> CoreHarness::edges() const
{
    QList<Edge> result;
    // Whole milliseconds only: the division drops the rest, so 1,999,999 ns becomes 1 ms.
    for (const RecordingSerialLine::Edge& e : serial.edges())
        result.append({ QDateTime::fromMSecsSinceEpoch(e.atNs / 1'000'000, clock.zone()), e.on });
    return result;
}

qint64 CoreHarness::msSince(const QDateTime& t, qint64 atNs) const
{
    // Negative when the instant lies before t.
    return atNs / 1'000'000 - t.toMSecsSinceEpoch();
}

void writeDefaultSchedule(MemorySettingsStore& store)
{
    for (int n = 1; n <= kPeriods; ++n) {
        const DefaultPeriod d = defaultPeriod(n);
        store.set(QStringLiteral("Time"), Key::hour(n), d.hour);
        store.set(QStringLiteral("Time"), Key::minute(n), d.minute);
        store.set(QStringLiteral("Number"), Key::count(n), d.count);
        store.set(QStringLiteral("sond"), Key::length(n), d.length);
    }
    // The shutdown slot has no default period: its time is the text "no" and its count 0, and no
    // length is written.
    store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("no"));
    store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("no"));
    store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("0"));
}

} // namespace orvana::test
