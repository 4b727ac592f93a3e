#pragma once

#include "core/bell/bell_state.h"
#include "core/bell/line_fault.h"
#include "core/ports/clock_sync.h"
#include "core/schedule/schedule_report.h"
#include "service/bell_bus.h"
#include "service/face_state.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace orvana {

// The bell service as a window sees it: it follows org.orvana.Bell1 on a bus and says what the
// service says in the values the bell controller says them in (the same signals, where the
// controller has them), and it hands the user's actions to the service as calls. It rings
// nothing and decides nothing: the service does.
//
// Whom it believes: only the connection that owns the service's name now, and only once the bus
// has said that this connection runs as the service's user (anyone may send a signal on the
// system bus, and a name's owner changes). Every value it takes is checked (face_state.h); one
// that is not what it must be is left out. The name's owner is followed: the service away (not
// running, or its name held by another user's program), it says so at once, lets go of all it
// showed of the bell, and comes back by itself when the service does.
//
// The bus itself is followed too: a bus that goes (its daemon restarted or gone) is the service
// away, and a new connection is tried every second until a bus is there again, when the
// service is looked for as at the start.
//
// Every call is asynchronous: waiting for an administrator's password (polkit, at least two
// minutes) never holds the window. A press of the emergency bell or the line test is renewed
// every second while it is held and released at its end, whatever the order of the answers;
// should the window stall or end, the service lets go of it within 3 s.
class RemoteBell : public QObject {
    Q_OBJECT
public:
    enum class Reach {
        Looking,  // not yet known
        Reached,  // the service answers, and its values are shown
        Away,     // nothing owns its name, or it did not answer
        Impostor, // the name's owner does not run as the service's user
    };

    struct SaveOutcome {
        enum class Kind { Saved, OutOfDate, NotAllowed, NotSaved, Refused, Unreachable };
        Kind kind = Kind::Saved;
        quint64 revision = 0; // Saved: the schedule's revision now
        QStringList notices;  // Saved: what the save said (periods switched off ...)
        QString why;          // otherwise: the service's or the bus's words
    };

    // How long a call may wait for its answer; one that may ask for a password waits longer.
    static constexpr int kCallTimeoutMs = 25'000;
    static constexpr int kAuthorisedCallTimeoutMs = 5 * 60 * 1000;
    static constexpr int kRenewEveryMs = 1000;

    static constexpr int kBusCheckMs = 1000;

    // A new connection to the bus, each time with a name of its own (a connection that could not
    // be made is one that is not connected).
    using Connector = std::function<QDBusConnection()>;

    // `serviceUid`: the user the service must run as (serviceUserId()). With a connector, a bus
    // that goes is connected to again when it is back; with a connection alone, a bus that goes
    // leaves the service away.
    RemoteBell(Connector connector, uint serviceUid, QObject* parent = nullptr);
    RemoteBell(QDBusConnection bus, uint serviceUid, QObject* parent = nullptr);
    ~RemoteBell() override;

    // The user id of the service's user (orvanad), where the machine has one.
    static std::optional<uint> serviceUserId(const QString& name = QStringLiteral("orvanad"));

    // How often a held press is renewed (kRenewEveryMs; well within the 3 s a press lives).
    void setRenewInterval(int ms) { m_renew.setInterval(ms); }
    // How often the bus is looked at, and connected to again while it is gone (kBusCheckMs).
    void setBusCheckInterval(int ms) { m_busCheck.setInterval(ms); }

    // What the service answered when asked for its record (GetRecord).
    struct RecordAnswer {
        enum class Kind { Read, NotAllowed, Unreachable, Refused };
        Kind kind = Kind::Read;
        QStringList lines; // Read: its entries, a JSON line each, as sent (each to be checked)
        QString why;       // otherwise: the service's or the bus's words
    };

    // Looks for the service and follows it from now on.
    void start();
    Reach reach() const { return m_reach; }
    // The unique name of the connection believed to be the service (empty: none).
    QString owner() const { return m_owner; }
    // Signals on the service's interface that were not taken (sender not the service, or the
    // service not yet checked).
    int signalsIgnored() const { return m_signalsIgnored; }
    // The login name of this window's user, as what it says names it.
    const QString& userName() const { return m_user; }
    // Presses held now (the service has answered them and they are not released).
    int pressesHeld() const;

    // ---- what the user does
    void saveSchedule(quint64 revision, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                      const bus::DayOffRows& holidays);
    void choosePort(const QString& path);
    // The ports looked for again (the device panel opens): shown as portsShown when the answer
    // is a list of ports; an answer that is not, or none, leaves the list as it was.
    void listPorts();
    // `source`: RingSource::EmergencyBell or RingSource::LineTest.
    void pressDown(RingSource source);
    void pressUp(RingSource source);
    void cancelShutdown();
    void shutDownNow();
    // The record's entries from `since` on, answered on this thread. `userAsked`: the user
    // asked just now (an administrator's password may then be asked for, and waited for).
    void readRecord(const QDateTime& since, bool userAsked, std::function<void(const RecordAnswer&)> answer);

signals:
    // ---- the service's values, as the bell controller says them
    void clockChanged(const QString& time);
    void shutdownTimeChanged(const QString& time);
    void ringCycleTicked(const orvana::RingCycleState& cycle);
    void lineSwitched(const orvana::LineSwitch& change);
    void countdownStarted(const orvana::CountdownState& countdown);
    void countdownTicked(const orvana::CountdownState& countdown);
    void countdownCancelled();
    void shutdownStarted(bool askedNow);
    void shutdownFailed(const orvana::CommandOutcome& outcome, bool countdownOver);
    void unseenSecondsFound(const orvana::UnseenSeconds& found);
    void lineFaultChanged(const orvana::LineFault& fault);
    void clockSyncChanged(orvana::ClockSync::State state);
    // ---- what only the service's state says
    // The service's window has begun to pop up (Rising) or to fold away (Sinking).
    void presenceStarted(orvana::WindowPresence::Phase phase);
    void nextBellTextChanged(const QString& text);
    void portsShown(const QStringList& paths, const QStringList& descriptions, const QString& chosen);
    // What the service's own store says: each word as it comes (the empty text: a lasting one
    // is over); to a window arriving late, a lasting one (or the empty text: none lasts).
    void storeNoticeSaid(const QString& text, bool lasting);
    // Whether the bell rings by the service's store.
    void scheduleStateSaid(orvana::ScheduleState state);
    // Why the service's record of what rang cannot be written (the empty text: it is again).
    void recordFaultChanged(const QString& text);
    // The saved schedule, checked as a save is checked.
    void scheduleChanged(quint64 revision, const orvana::bus::PeriodRows& periods,
                         const orvana::bus::ShutdownRow& shutdown, const orvana::bus::DayOffRows& holidays);
    void reachChanged(orvana::RemoteBell::Reach reach);
    // ---- the answers to what the user did
    void saveAnswered(const orvana::RemoteBell::SaveOutcome& outcome);
    void portNotSaved();
    // An action the user may not take, or that the service refused or never got: in Thai,
    // with what to do.
    void refused(const QString& text);

private slots:
    void stateSignal(const QVariantMap& changes, const QDBusMessage& message);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Press {
        bool asking = false;   // the Press call has not been answered yet
        bool released = false; // released while asking: let go as soon as the id comes
        quint32 id = 0;
        quint64 generation = 0;
        bool active() const { return asking || id != 0; }
    };

    // A call to the service (the connection believed), answered on this thread; none when there
    // is no such connection (the answer is then an error, at once).
    using Answer = std::function<void(const QDBusMessage& reply)>;
    void callService(const QString& method, const QList<QVariant>& arguments, bool authorised, Answer answer);
    void callBus(const QString& method, const QList<QVariant>& arguments, Answer answer);
    void watch(const QDBusPendingCall& call, Answer answer);

    void attach();
    void checkBus();
    void verify(const QString& owner);
    void askState();
    void apply(const QVariantMap& state, bool arriving);
    void applySchedule(const QVariantMap& state, bool arriving);
    void applyPorts(const QVariantMap& state, bool arriving);
    void setReach(Reach reach);
    void goneAway(Reach reach);
    void renewPresses();
    Press& pressOf(RingSource source);
    // Why a call failed, said to the user; NotAllowed answers get `notAllowed`.
    void sayFailure(const QDBusMessage& reply, const QString& notAllowed);
    static bool isNotAllowed(const QString& error);
    static bool isUnreachable(const QString& error);

    QDBusConnection m_bus;
    Connector m_connect;
    bool m_busMade = false; // m_bus was made by m_connect (and is let go of when it goes)
    QTimer m_busCheck;
    uint m_serviceUid;
    QString m_user; // the login name of this window's user, for what it says
    QDBusServiceWatcher* m_watcher = nullptr;
    Reach m_reach = Reach::Looking;
    QString m_owner;
    quint64 m_generation = 0; // counts up at each change of the name's owner
    int m_signalsIgnored = 0;
    std::array<Press, 2> m_presses; // the emergency bell, the line test
    QTimer m_renew;

    // What the service said last, as taken (none: not said yet, or said what it must not).
    std::optional<QString> m_clock;
    std::optional<QString> m_shutdownTime;
    std::optional<QString> m_nextBellText;
    std::optional<bus::PresenceWire> m_presence;
    std::optional<RingCycleState> m_ring;
    std::optional<LineSwitch> m_line;
    std::optional<bus::CountdownWire> m_countdown;
    std::optional<bus::ShutdownStartWire> m_started;
    std::optional<bus::ShutdownOutcomeWire> m_outcome;
    std::optional<bus::UnseenWire> m_unseen;
    std::optional<LineFault> m_fault;
    std::optional<bus::StoreNoticeWire> m_storeNotice;
    std::optional<ScheduleState> m_scheduleState;
    std::optional<QString> m_recordFault;
    std::optional<QString> m_shutdownRequest;
    std::optional<ClockSync::State> m_clockSync;
    std::optional<QStringList> m_ports;
    std::optional<QStringList> m_portDescriptions;
    std::optional<QString> m_port;
    std::optional<quint64> m_revision;
    bus::PeriodRows m_periods;
    bus::ShutdownRow m_shutdown;
    bus::DayOffRows m_holidays;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::RemoteBell::Reach)
Q_DECLARE_METATYPE(orvana::RemoteBell::SaveOutcome)
