/*
 * Gathers the state of the bell into one map of named values and sends out those that changed.
 * Signals from the core, the schedule, the power-off and the press board either leave a value in a
 * member or just report that something moved, and lead to refreshLater(). That queues one
 * refresh(), which builds the map anew with whole(), compares it with m_last and emits
 * stateChanged() with the differences. A new value therefore needs an entry in whole() and a
 * signal that leads to refreshLater().
 */
#include "service/state_view.h"

#include "core/bell/bell_controller.h"
#include "core/ports/clock.h"
#include "texts/store_notice.h"
#include "texts/texts.h"
#include "service/held_line.h"
#include "service/logind_power_off.h"
#include "service/press_board.h"
#include "service/schedule_call.h"

#include <QDBusArgument>
#include <QTimer>

namespace orvana {

namespace {

// The texts are what callers receive under "clock_synchronised". Unknown leaves the switch and
// shares the last return, which also gives any value outside the enum an answer.
QString syncName(ClockSync::State state)
{
    switch (state) {
    case ClockSync::State::Synchronised:
        return QStringLiteral("yes");
    case ClockSync::State::NotSynchronised:
        return QStringLiteral("no");
    case ClockSync::State::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString scheduleStateName(ScheduleState state)
{
    switch (state) {
    case ScheduleState::Rings:
        return QStringLiteral("rings");
    case ScheduleState::NothingInUse:
        return QStringLiteral("nothing_in_use");
    case ScheduleState::CannotBeRead:
        break;
    }
    return QStringLiteral("cannot_be_read");
}

} // namespace

// Connects the signals and sends nothing itself. Values are stored at once in the handlers, while
// the sending waits for the queued refresh.
StateView::StateView(BellController& core, HeldLine& line, PressBoard& presses, LogindPowerOff& powerOff,
                     QObject* parent)
    : QObject(parent), m_core(core), m_line(line), m_presses(presses), m_faceNews(core, [this] { refreshLater(); })
{
    using C = BellController;
    const auto later = [this] { refreshLater(); };
    connect(&m_core, &C::nextBellChanged, this, [this](const NextBellInfo& next) {
        m_nextBellText = Texts::nextBellText(next);
        // Seconds since 1970 in UTC, or -1 when no bell is to come.
        m_nextBell = next.next ? next.next->at.toSecsSinceEpoch() : -1;
        refreshLater();
    });
    connect(&m_core, &C::lineFaultChanged, this, [this](const LineFault& fault) {
        m_fault = fault;
        refreshLater();
    });
    connect(&m_core, &C::portsListed, this, [this](const QList<PortInspector::Port>& ports, const QString&) {
        // Both lists are rebuilt together so that the same index means the same port in each. The
        // first port is marked for its description by i == 0.
        m_ports.clear();
        m_portDescriptions.clear();
        for (qsizetype i = 0; i < ports.size(); ++i) {
            m_ports << ports.at(i).path;
            m_portDescriptions << Texts::portDescription(ports.at(i), i == 0);
        }
        refreshLater();
    });
    // Handed to the handlers below by copy, since this local is gone once the constructor returns.
    // It does not refresh; its callers do.
    const auto forgetShutdown = [this] {
        m_shutdownRequest = QStringLiteral("none");
        m_shutdownFailure.clear();
        m_shutdownFailureReason.clear();
    };
    // The request moves from "none" to "asked" here, then to "accepted" or "failed" in the two
    // handlers that follow.
    connect(&m_core, &C::shutdownStarted, this, [this] {
        m_shutdownRequest = QStringLiteral("asked");
        refreshLater();
    });
    // A yes ends the story (the computer goes down); a refusal is told by the core, after it.
    connect(&powerOff, &LogindPowerOff::answered, this, [this](const CommandOutcome& outcome) {
        if (!outcome.succeeded())
            return;
        m_shutdownRequest = QStringLiteral("accepted");
        m_shutdownFailure.clear();
        m_shutdownFailureReason.clear();
        refreshLater();
    });
    connect(&m_core, &C::shutdownFailed, this, [this](const CommandOutcome& outcome, bool) {
        m_shutdownRequest = QStringLiteral("failed");
        m_shutdownFailure = Texts::shutdownFailed(outcome);
        m_shutdownFailureReason = outcome.errorText;
        refreshLater();
    });
    connect(&m_core, &C::countdownStarted, this, [this, forgetShutdown](const CountdownState& countdown) {
        // Only a new run wipes the outcome of the last shutdown request. If the signal comes again
        // for the same run, a failure already noted stays visible.
        if (countdown.run != m_countdownRun) {
            m_countdownRun = countdown.run;
            forgetShutdown();
        }
        refreshLater();
    });
    connect(&m_core, &C::countdownCancelled, this, [this, forgetShutdown] {
        forgetShutdown();
        refreshLater();
    });
    connect(&m_core, &C::unseenSecondsFound, this, [this](const UnseenSeconds& found) {
        m_notice = Texts::unseenNotice(found);
        refreshLater();
    });
    connect(&m_core.schedule(), &Schedule::storeReported, this, [this](const ScheduleReport& report) {
        m_notice = Texts::storeNotice(report);
        // The count goes up with each report, so the same text reported twice still differs from
        // the last state and is sent again.
        m_storeNotice = bus::storeNoticeWire(m_storeNotice.count + 1, report.isFault(), m_notice);
        refreshLater();
    });
    connect(&m_core.schedule(), &Schedule::scheduleStateReported, this, later);
    connect(&m_core, &C::clockSyncChanged, this, [this](ClockSync::State state) {
        m_clockSync = state;
        refreshLater();
    });
    // These signals carry nothing that is kept here: whole() asks the core, the line and the
    // presses for their current values when the refresh runs.
    connect(&m_core, &C::ringCycleTicked, this, later);
    connect(&m_core, &C::ringCycleStarted, this, later);
    connect(&m_core, &C::countdownTicked, this, later);
    connect(&m_core, &C::lineSwitched, this, later);
    connect(&m_presses, &PressBoard::changed, this, later);
}

// Many calls in one handler cost one refresh: the first sets the flag and queues it, the others
// return at once.
void StateView::refreshLater()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // After the handler that is running now, and whatever else is due: never between a tick and
    // the edge it makes.
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh(), so that a change reported while stateChanged() is being
        // handled queues another refresh and is not lost.
        m_refreshQueued = false;
        refresh();
    });
}

void StateView::setRecordFault(const QString& text)
{
    // Cut to the length limit for face texts; a shorter text stays whole.
    m_recordFault = text.left(bus::kMaxFaceText);
    refreshLater();
}

// Mixes values read from the core at this moment with those the handlers stored. The keys and the
// value types are what callers see, so the casts to fixed types are deliberate: D-Bus tells a
// 16-bit, a 32-bit and a 64-bit number apart.
QVariantMap StateView::whole()
{
    Schedule& schedule = m_core.schedule();
    QVariantMap state;
    state.insert(QStringLiteral("revision"), QVariant::fromValue(qulonglong(scheduleRevision(schedule))));
    state.insert(QStringLiteral("periods"), QVariant::fromValue(periodRowsOf(schedule)));
    state.insert(QStringLiteral("shutdown"), QVariant::fromValue(shutdownRowOf(schedule)));
    state.insert(QStringLiteral("holidays"), QVariant::fromValue(dayOffRowsOf(schedule.holidays())));
    state.insert(QStringLiteral("port"), m_core.bellLine().portPath());
    state.insert(QStringLiteral("ports"), m_ports);
    state.insert(QStringLiteral("port_descriptions"), m_portDescriptions);

    state.insert(QStringLiteral("next_bell"), QVariant::fromValue(qlonglong(m_nextBell)));
    state.insert(QStringLiteral("next_bell_text"), m_nextBellText);

    state.insert(QStringLiteral("line_on"), m_line.isOn());
    state.insert(QStringLiteral("ringing"), m_core.ringCycle().running());
    state.insert(QStringLiteral("presses"), QVariant::fromValue(uint(m_presses.count())));
    state.insert(QStringLiteral("fault"), portFailureName(m_fault.kind));
    state.insert(QStringLiteral("fault_text"), Texts::lineFault(m_fault));
    const CountdownState countdown = m_core.countdown();
    // A countdown that is not running shows -1, because 0 is a value a running one could show.
    state.insert(QStringLiteral("countdown"), QVariant::fromValue(qint16(countdown.running ? countdown.seconds : -1)));
    state.insert(QStringLiteral("shutdown_request"), m_shutdownRequest);
    state.insert(QStringLiteral("shutdown_failure"), m_shutdownFailure);
    state.insert(QStringLiteral("shutdown_failure_reason"), m_shutdownFailureReason);
    state.insert(QStringLiteral("notice"), m_notice);
    state.insert(QStringLiteral("record_fault"), m_recordFault);
    state.insert(QStringLiteral("clock_synchronised"), syncName(m_clockSync));
    state.insert(bus::FaceKey::storeNotice(), QVariant::fromValue(m_storeNotice));
    state.insert(bus::FaceKey::scheduleState(), scheduleStateName(schedule.scheduleState()));
    m_faceNews.insertInto(state);
    return state;
}

// When only the countdown went from 30 to 29, the signal carries that one key. With m_last empty,
// every key counts as changed and the whole state goes out.
void StateView::refresh()
{
    const QVariantMap now = whole();
    QVariantMap changes;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto before = m_last.constFind(it.key());
        // The rows are compared as their D-Bus values would be: by what they hold.
        if (before == m_last.cend() || before.value() != it.value())
            changes.insert(it.key(), it.value());
    }
    // Stored before the signal, so a receiver that causes another refresh is compared with the
    // state just sent.
    m_last = now;
    if (!changes.isEmpty())
        emit stateChanged(changes);
}

} // namespace orvana
