#pragma once

#include "service/bell_bus.h"
#include "service/caller_rights.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <functional>

namespace orvana {

class BellSide;
class BusFront;
namespace record {
class RecordWriter;
}

// The service's one interface on the system bus (bell_bus.h lists its calls). Only this adaptor
// is exported: no property, no other object, nothing of the core. Every call goes to its front.
class BellAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvana.Bell1")
public:
    explicit BellAdaptor(BusFront* front);

public slots:
    QVariantMap GetState();
    qulonglong SaveSchedule(qulonglong revision, const orvana::bus::PeriodRows& periods,
                            const orvana::bus::ShutdownRow& shutdown, const orvana::bus::DayOffRows& holidays,
                            const QDBusMessage& call, QStringList& notices);
    void ChoosePort(const QString& path, const QDBusMessage& call);
    QStringList ListPorts(const QDBusMessage& call, QStringList& descriptions);
    uint Press(const QString& kind, const QDBusMessage& call);
    void Renew(uint id, const QDBusMessage& call);
    void Release(uint id, const QDBusMessage& call);
    void CancelShutdown(const QDBusMessage& call);
    void ShutDownNow(const QDBusMessage& call);
    QStringList GetRecord(qlonglong since, uint limit, const QDBusMessage& call, bool& more);

signals:
    void StateChanged(const QVariantMap& changes);

private:
    BusFront& m_front;
};

// Where the bus's callers meet the bell: on the bus's own thread, at normal priority. It checks
// every call (its form first, then who sends it, from the bus's own word), keeps the work of one
// call bounded and the calls waiting for the bell few (a caller that floods gets Busy, and the
// bell's thread never holds a queue of them), hands what is allowed to the bell's thread, and
// answers when the bell has done it. It keeps the bell's state as last said, so that reading it
// never waits for the bell.
class BusFront : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWaiting = 32;          // calls being checked or done, all callers
    static constexpr int kMaxWaitingPerCaller = 4;
    static constexpr qsizetype kMaxGoneKept = 1024; // callers seen to go, kept to refuse late presses
    // StateChanged goes out at most once in this many milliseconds, whatever a caller does (a
    // flood of presses changes the state at each); what changes in between goes out together.
    static constexpr int kStateGapMs = 50;

    // `record` lives on a thread of its own and outlives this front's last call.
    BusFront(QDBusConnection connection, BellSide* bell, record::RecordWriter* record, const QString& adminGroup,
             QObject* parent = nullptr);

    // Exports the adaptor at the object path; false when the bus would not.
    bool publish();
    // No call reaches the bell from now on (the service is ending).
    void close();
    // The bell's state has changed: kept at once, and said on the bus (within kStateGapMs).
    void takeState(const QVariantMap& changes);

    // ---- the calls, from the adaptor
    QVariantMap state() const { return m_state; }
    void saveSchedule(const QDBusMessage& call, quint64 revision, const bus::PeriodRows& periods,
                      const bus::ShutdownRow& shutdown, const bus::DayOffRows& holidays);
    void choosePort(const QDBusMessage& call, const QString& path);
    void listPorts(const QDBusMessage& call);
    void press(const QDBusMessage& call, const QString& kind);
    void renew(const QDBusMessage& call, uint id);
    void release(const QDBusMessage& call, uint id);
    void cancelShutdown(const QDBusMessage& call);
    void shutDownNow(const QDBusMessage& call);
    void getRecord(const QDBusMessage& call, qint64 since, uint limit);

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // The work done on the bell's thread, and the reply it makes.
    using BellWork = std::function<QDBusMessage(BellSide&)>;

    // Counts the call in, or answers Busy (or that the service is starting or ending).
    bool admit(const QDBusMessage& call);
    // Checks the caller against `action`, then runs `work` on the bell's thread and answers.
    void allowedThen(const QDBusMessage& call, const QString& action, BellWork work);
    void onBell(const QDBusMessage& call, BellWork work);
    void finish(const QDBusMessage& call, const QDBusMessage& reply);
    void sayChanges();

    QDBusConnection m_connection;
    BellSide* m_bell;
    record::RecordWriter* m_record;
    CallerRights m_rights;
    BellAdaptor* m_adaptor;
    QVariantMap m_state;
    QVariantMap m_unsaid;     // changes kept but not yet said
    QElapsedTimer m_lastSaid; // when StateChanged last went out
    QTimer m_sayLater;
    bool m_ready = false;  // the bell has said its state: it has started
    bool m_closed = false;
    int m_waiting = 0;
    QHash<QString, int> m_waitingBy;
    QSet<QString> m_gone;
    // The look for the ports under way (its callers wait for it), and when the last ended.
    bool m_portLookRunning = false;
    QList<QDBusMessage> m_portLookCalls;
    QElapsedTimer m_lastPortLook;
    QPair<QStringList, QStringList> m_lastPorts; // what it found
};

} // namespace orvana
