#include "ui/platform/desktop_announcer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

#include <cstdio>

namespace orvana {

namespace {

// Only a session bus that is there already: without an address, libdbus would start one of
// its own (autolaunch), which outlives the program and notifies no one.
bool sessionBusConfigured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

void announceToDesktop(const QString& title, const QString& text)
{
    std::fprintf(stderr, "orvana: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);

    if (!sessionBusConfigured())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical: the bell is at stake
    notify << QStringLiteral("Orvana") << uint(0) << QStringLiteral("dialog-warning") << title << text
           << QStringList() << hints << int(-1);
    // Sent, not awaited: a missing or slow service costs nothing here. A bus without the service
    // answers with an error, which nobody needs.
    bus.send(notify);
}

} // namespace orvana
