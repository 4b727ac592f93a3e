#include "service/bell_side.h"

#include "core/ports/clock.h"
#include "texts/store_notice.h"
#include "texts/texts.h"
#include "service/schedule_call.h"
#include "service/service_log.h"
#include "record/record_writer.h"

#include <QTimer>

namespace orvana {

BellSide::BellSide(const ServiceFolders& folders, record::RecordWriter* record, QObject* parent)
    : QObject(parent)
    , m_folders(folders)
    , m_commands(QDBusConnection::systemBus())
    , m_store(folders.storePath())
    , m_core(m_timers, m_line, m_commands, m_store)
    , m_presses(m_core, m_line, bus::kPressLifetimeMs)
    , m_view(m_core, m_line, m_presses, m_commands)
    , m_ticks(m_core, folders.runtime + QStringLiteral("/last-tick"))
    , m_record(m_core, [record](const record::Entry& entry) { record->post(entry); })
{
    connect(&m_commands, &LogindPowerOff::answered, &m_record, &record::RecordKeeper::shutdownAnswered);
    m_core.setPortInspector(&m_ports);
    m_core.setClockSync(&m_clockSync);
    m_line.onChange = [this] { m_view.refreshLater(); };
    logCoreSignals();
}

BellSide::~BellSide()
{
    stop();
    m_line.onChange = nullptr; // the view goes before the core, whose end switches the line off
}

void BellSide::start()
{
    const std::optional<TickRecord::Record> before = m_ticks.previous();
    const Clock& clock = m_timers.clock();
    if (before && TickRecord::sameSecondAgain(*before, clock.now().toSecsSinceEpoch())) {
        // Started again within the second the run before has looked at: its bells were matched
        // there, and are not to be matched again.
        const qint64 intoSecondMs = (clock.wallNs() / 1'000'000) % 1000;
        QTimer::singleShot(int(1001 - intoSecondMs), this, [this, before] { load(before); });
        return;
    }
    load(before);
}

void BellSide::load(const std::optional<TickRecord::Record>& before)
{
    m_core.Load();
    if (before)
        m_ticks.continueCore(*before);
    m_ticks.start();
    m_view.refreshLater();
}

void BellSide::stop()
{
    m_presses.clear();
    m_core.forceLineOff();
}

BellSide::SaveReply BellSide::saveSchedule(quint64 revision, const bus::PeriodRows& periods,
                                           const bus::ShutdownRow& shutdown, const Holidays& holidays,
                                           const record::Who& by)
{
    Schedule& schedule = m_core.schedule();
    const quint64 now = scheduleRevision(schedule);
    if (revision != now)
        return { SaveReply::Kind::OutOfDate, now, {} };
    // What is saved now, to go back to should the store refuse the new one.
    const bus::PeriodRows savedPeriods = periodRowsOf(schedule);
    const bus::ShutdownRow savedShutdown = shutdownRowOf(schedule);
    const Holidays savedHolidays = schedule.holidays();

    QStringList notices;
    const QMetaObject::Connection told = connect(&schedule, &Schedule::storeReported, this, [&](const ScheduleReport& report) {
        const QString text = Texts::storeNotice(report);
        if (!text.isEmpty())
            notices << text;
    });
    putIntoSchedule(schedule, periods, shutdown, holidays);
    m_record.setChangeBy(by);
    m_core.SaveSchedule();
    m_record.setChangeBy(std::nullopt);
    disconnect(told);
    m_view.refreshLater();
    if (!m_store.lastSaveStatus().ok()) {
        putIntoSchedule(schedule, savedPeriods, savedShutdown, savedHolidays);
        return { SaveReply::Kind::NotSaved, now, notices };
    }
    return { SaveReply::Kind::Saved, scheduleRevision(schedule), notices };
}

QString BellSide::choosePort(const QString& path)
{
    const QString before = m_core.bellLine().portPath();
    bool refused = false;
    const QMetaObject::Connection told = connect(&m_core, &BellController::portChoiceNotSaved, this, [&] { refused = true; });
    m_core.choosePort(path);
    disconnect(told);
    m_view.refreshLater();
    if (!refused)
        return {};
    // Only saved values ring: the port stays the one the store holds.
    m_core.choosePort(before);
    return Texts::portChoiceNotSavedInFull();
}

QPair<QStringList, QStringList> BellSide::listPorts()
{
    // A look reads the system's device list on this thread: never while the bell rings or is
    // held on, where it would come between a tick and its edge. The ports as last looked for
    // stand until the ring has ended.
    const bool ringing = m_core.ringCycle().phase != RingCycleState::Phase::Idle;
    if (!ringing && !m_line.isOn()) {
        m_core.listPorts(); // the view takes them at once (the same thread)
        m_view.refreshLater();
    }
    return { m_view.ports(), m_view.portDescriptions() };
}

bool BellSide::cancelShutdown()
{
    if (!m_core.countdown().running)
        return false;
    m_core.cancelShutdown();
    m_view.refreshLater();
    return true;
}

bool BellSide::shutDownNow()
{
    if (!m_core.countdown().running)
        return false;
    m_core.shutDownNow();
    m_view.refreshLater();
    return true;
}

// Everything the program would show in its window or tell the desktop goes to the journal here:
// the store's notices, bells found late or missed, the line's faults and the shutdown's failures.
void BellSide::logCoreSignals()
{
    using P = record::Priority;
    const auto logLines = [](P priority, const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            serviceLog(priority, line);
    };
    connect(&m_core.schedule(), &Schedule::storeReported, this, [logLines](const ScheduleReport& report) {
        logLines(report.isFault() ? P::Error : P::Notice, Texts::storeNotice(report));
    });
    connect(&m_core.schedule(), &Schedule::scheduleStateReported, this, [logLines](ScheduleState state) {
        logLines(state == ScheduleState::Rings ? P::Info : P::Warning, Texts::scheduleStateLine(state));
    });
    connect(&m_core, &BellController::unseenSecondsFound, this,
            [logLines](const UnseenSeconds& found) { logLines(P::Warning, Texts::unseenNotice(found)); });
    connect(&m_core, &BellController::shutdownFailed, this, [](const CommandOutcome& outcome, bool) {
        const QString message = Texts::shutdownFailed(outcome);
        serviceLog(P::Error, outcome.errorText.isEmpty() ? message : message + QStringLiteral(" (") + outcome.errorText + QLatin1Char(')'));
    });
    connect(&m_core, &BellController::lineFaultChanged, this, [](const LineFault& fault) {
        serviceLog(fault.isFault() ? P::Error : P::Notice, fault.isFault() ? Texts::lineFault(fault) : Texts::lineFaultCleared(fault.port));
    });
    connect(&m_core, &BellController::portChoiceNotSaved, this,
            [] { serviceLog(P::Error, Texts::portChoiceNotSavedInFull()); });
}

} // namespace orvana
