#include "bell_service_standin.h"

#include "service/bell_bus.h"

#include <QDBusConnectionInterface>
#include <QTimer>

namespace orvana::test {

PrivateBus::PrivateBus(const QString& listenAt)
{
    QStringList arguments { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                            QStringLiteral("--print-address=1") };
    if (!listenAt.isEmpty())
        arguments << QStringLiteral("--address=") + listenAt;
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits at most about 10 seconds (100 turns of 100 ms) for a whole line. If none comes, the
    // address stays empty and started() is false.
    for (int i = 0; i < 100 && !m_daemon.canReadLine(); ++i)
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // Qt keeps connections by name for the whole process, so a name left open here would hand a
    // later bus the old connection.
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

void PrivateBus::kill()
{
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) const
{
    const_cast<QStringList&>(m_names).append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

BellServiceStandIn::BellServiceStandIn(const PrivateBus& bus, const QString& connectionName)
    : m_connection(bus.connect(connectionName))
{
}

BellServiceStandIn::~BellServiceStandIn()
{
    disown();
}

bool BellServiceStandIn::own()
{
    // The object goes up before the name is taken, so a client that sees the name appear can call
    // it at once.
    m_connection.registerVirtualObject(bus::objectPath(), this);
    return m_connection.interface()->registerService(bus::serviceName()).value()
        == QDBusConnectionInterface::ServiceRegistered;
}

void BellServiceStandIn::disown()
{
    m_connection.interface()->unregisterService(bus::serviceName());
    m_connection.unregisterObject(bus::objectPath());
}

void BellServiceStandIn::say(const QVariantMap& changes)
{
    // Merged before the signal goes out, so a GetState prompted by it already answers the new
    // values. Keys not in the changes keep theirs.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        state.insert(it.key(), it.value());
    QDBusMessage signal = QDBusMessage::createSignal(bus::objectPath(), bus::interfaceName(), QStringLiteral("StateChanged"));
    signal.setArguments({ changes });
    m_connection.send(signal);
}

void BellServiceStandIn::forge(QDBusConnection& from, const QVariantMap& changes, const QString& to)
{
    QDBusMessage signal = to.isEmpty()
        ? QDBusMessage::createSignal(bus::objectPath(), bus::interfaceName(), QStringLiteral("StateChanged"))
        : QDBusMessage::createTargetedSignal(to, bus::objectPath(), bus::interfaceName(), QStringLiteral("StateChanged"));
    signal.setArguments({ changes });
    from.send(signal);
}

QList<QDBusMessage> BellServiceStandIn::callsOf(const QString& method) const
{
    QList<QDBusMessage> out;
    for (const QDBusMessage& call : calls)
        if (call.member() == method)
            out.append(call);
    return out;
}

QString BellServiceStandIn::introspect(const QString&) const
{
    return {};
}

bool BellServiceStandIn::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() != bus::interfaceName())
        return false;
    calls.append(message);
    QDBusConnection out = connection;
    if (answer) {
        // An empty optional falls through to the default replies below.
        if (const std::optional<QDBusMessage> reply = answer(message)) {
            if (reply->type() != QDBusMessage::InvalidMessage) // (none: the test answers later)
                out.send(*reply);
            return true;
        }
    }
    const QString method = message.member();
    const uint id = message.arguments().value(0).toUInt();
    if (method == QStringLiteral("GetState")) {
        out.send(message.createReply(QVariant(state)));
    } else if (method == QStringLiteral("Press")) {
        const uint press = m_nextPress++;
        // Held from here on, even while the reply is delayed, so a Renew or Release in between
        // finds it.
        presses.insert(press);
        const QDBusMessage reply = message.createReply(QVariant::fromValue(press));
        if (pressAnswerDelayMs > 0)
            QTimer::singleShot(pressAnswerDelayMs, [out, reply]() mutable { out.send(reply); });
        else
            out.send(reply);
    } else if (method == QStringLiteral("Renew") || method == QStringLiteral("Release")) {
        // Renew leaves the press held; Release takes it out, so a second Release of the same id
        // gets the error.
        const bool held = method == QStringLiteral("Renew") ? presses.contains(id) : presses.remove(id);
        out.send(held ? message.createReply()
                      : message.createErrorReply(bus::Error::noSuchPress(), QStringLiteral("no press %1").arg(id)));
    } else if (method == QStringLiteral("SaveSchedule")) {
        // Answers the first argument plus one: 7 gives 8, and a missing one counts as 0 and gives
        // 1.
        out.send(message.createReply({ QVariant::fromValue(qulonglong(message.arguments().value(0).toULongLong() + 1)),
                                       QStringList() }));
    } else {
        out.send(message.createReply());
    }
    return true;
}

} // namespace orvana::test
