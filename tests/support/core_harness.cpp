#include "core_harness.h"

#include "core/schedule/period_table.h"
#include "core/texts.h"

namespace orvana::test {

ShownByCore::ShownByCore(BellController& core)
{
    using C = BellController;
    connect(&core, &C::clockShown, this, [this](const QString& time, const QString& tip) {
        clock = time;
        clockTip = tip;
    });
    connect(&core, &C::ringSecondShown, this, [this](const QString& t) { ringSecond = t; });
    connect(&core, &C::ringsDoneShown, this, [this](const QString& t) { ringsDone = t; });
    connect(&core, &C::ringTextShown, this, [this](const QString& t) { ringText = t; });
    connect(&core, &C::ringTextVisible, this, [this](bool v) { ringTextVisible = v; });
    connect(&core, &C::ringFacesVisible, this, [this](bool v) { ringFacesVisible = v; });
    connect(&core, &C::shutdownTimeShown, this, [this](const QString& t) { shutdownTime = t; });
    connect(&core, &C::countdownShown, this, [this](const QString& t) {
        countdown = t;
        countdownVisible = true;
    });
    connect(&core, &C::countdownHidden, this, [this] { countdownVisible = false; });
    connect(&core, &C::shutdownFailureShown, this, [this](const QString& message, const QString& detail) {
        countdown = message;
        countdownTip = detail;
        countdownVisible = true;
    });
    connect(&core, &C::noticeShown, this, [this](const QString& t) { notice = t; });
    connect(&core, &C::shutdownButtonsVisible, this, [this](bool v) { shutdownButtonsVisible = v; });
    connect(&core, &C::windowHeightApplied, this, [this](int twips) { windowHeight = twips; });
    connect(&core, &C::windowTopApplied, this, [this](int twips) { windowTop = twips; });
    connect(&core, &C::windowShowWanted, this, [this] { windowVisible = true; });
    connect(&core, &C::windowHideWanted, this, [this] { windowVisible = false; });
    connect(&core, &C::foldAwayStarted, this, [this] { ++foldAwayStarts; });
    connect(&core, &C::programEndWanted, this, [this] { ++programEnds; });
    connect(&core, &C::nextBellShown, this, [this](const QString& t) {
        nextBell = t;
        ++nextBellsSaid;
    });
}

bool ShownByCore::indicatorShown() const
{
    return ringFacesVisible && ringTextVisible && ringText == Texts::ringing();
}

bool ShownByCore::indicatorHidden() const
{
    return !ringFacesVisible && (!ringTextVisible || ringText.trimmed().isEmpty());
}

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
    if (target <= clock.now())
        target = target.addDays(1);
    timers.advanceToLocal(target);
}

QList<CoreHarness::Edge> CoreHarness::edges() const
{
    QList<Edge> result;
    for (const RecordingSerialLine::Edge& e : serial.edges())
        result.append({ QDateTime::fromMSecsSinceEpoch(e.atNs / 1'000'000, clock.zone()), e.on });
    return result;
}

qint64 CoreHarness::msSince(const QDateTime& t, qint64 atNs) const
{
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
    store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("no"));
    store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("no"));
    store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("0"));
}

} // namespace orvana::test
