#include "harness.h"

#include "core/schedule/period_table.h"
#include "ui/wiring.h"

namespace orvana::test {

Harness::Harness(const QDateTime& start, const QTimeZone& zone)
    : clock(start, zone)
    , timers(clock)
    , serial([this] { return clock.wallNs(); })
    , platform { timers, messages, tray }
    , core(timers, serial, commands, store)
{
    platform.anotherCopyRunning = [this] { return anotherCopy; };
    platform.endProgram = [this] { ++endProgramCalls; };
}

Harness::~Harness() = default;

bool Harness::start()
{
    form2 = std::make_unique<Form2>(platform);
    if (!form2->Load())
        return false;
    startBell(*form2, core);
    return true;
}

Form1& Harness::startShown()
{
    start();
    // The pop-up takes 63 frames; let it finish.
    advanceMs(2000);
    return form();
}

void Harness::advanceTo(const QTime& local)
{
    QDateTime target(clock.now().date(), local, clock.zone());
    if (target <= clock.now())
        target = target.addDays(1);
    timers.advanceToLocal(target);
}

QList<Harness::Edge> Harness::edges() const
{
    QList<Edge> result;
    for (const RecordingSerialLine::Edge& e : serial.edges())
        result.append({ QDateTime::fromMSecsSinceEpoch(e.atNs / 1'000'000, clock.zone()), e.on });
    return result;
}

qint64 Harness::msSince(const QDateTime& t, qint64 atNs) const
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
