#pragma once

// A stand-in for the bell service on a private bus of the test's own (a dbus-daemon it starts):
// it owns org.orvana.Bell1 on a connection of its own, answers the service's calls as the test
// sets, records every call, and says StateChanged when told. Never the machine's system bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvana::test {

// A bus of the test's own: dbus-daemon with the session bus's configuration.
class PrivateBus {
public:
    // `listenAt`: the address it listens at (a new one of its own when empty), so that a bus
    // can be started again where another was.
    explicit PrivateBus(const QString& listenAt = QString());
    ~PrivateBus();
    // The daemon killed, as a bus that goes under its connections.
    void kill();
    bool started() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // A new connection to it, by a name of the test's choosing.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

class BellServiceStandIn final : public QDBusVirtualObject {
public:
    BellServiceStandIn(const PrivateBus& bus, const QString& connectionName);
    ~BellServiceStandIn() override;

    QDBusConnection& connection() { return m_connection; }
    // Takes the service's name (and exports its object); lets go of it.
    bool own();
    void disown();

    // The whole state GetState answers; say() changes it and signals the changes.
    QVariantMap state;
    void say(const QVariantMap& changes);
    // A signal of the service's interface sent from another connection (broadcast, or to one
    // connection only).
    static void forge(QDBusConnection& from, const QVariantMap& changes, const QString& to = QString());

    // Every call received, in order.
    QList<QDBusMessage> calls;
    QList<QDBusMessage> callsOf(const QString& method) const;
    // How a call is answered: the test's answer (an invalid message: the test answers it later
    // itself), or none to answer as a working service would
    // (a press gets a new id; Renew and Release answer for a press it holds; the rest succeed).
    std::function<std::optional<QDBusMessage>(const QDBusMessage& call)> answer;
    // The presses it holds.
    QSet<uint> presses;
    // Answers to Press wait this long.
    int pressAnswerDelayMs = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    QDBusConnection m_connection;
    uint m_nextPress = 1;
};

} // namespace orvana::test
