#include "service/logind_power_off.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>

namespace orvana {

namespace {

// The call could not be made or had no answer: nothing was decided.
bool notAsked(QDBusError::ErrorType type)
{
    switch (type) {
    case QDBusError::NoMemory:
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::LimitsExceeded:
        return true;
    default:
        return false;
    }
}

} // namespace

LogindPowerOff::LogindPowerOff(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{
    qRegisterMetaType<CommandOutcome>();
}

QString LogindPowerOff::callText()
{
    return QStringLiteral("org.freedesktop.login1.Manager.PowerOff(false)");
}

void LogindPowerOff::start(const QString& program, const QStringList& arguments, QObject* context, Done done)
{
    const QPointer<QObject> guard(context);
    const auto tell = [this, guard, done](const CommandOutcome& outcome) {
        emit answered(outcome);
        if (guard)
            QMetaObject::invokeMethod(
                guard.data(), [guard, done, outcome] { if (guard) done(outcome); }, Qt::QueuedConnection);
    };

    const ShutdownCommand shutdown = shutdownCommand();
    if (program != shutdown.program || arguments != shutdown.arguments) {
        // Always later, as a started command's end would be.
        QMetaObject::invokeMethod(
            this, [tell, program] { tell(CommandOutcome::notStarted(QStringLiteral("the service starts no command (%1)").arg(program))); },
            Qt::QueuedConnection);
        return;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("PowerOff"));
    // No one sits at the service to type a password: polkit's rule says yes, or it is no.
    call << false;
    call.setInteractiveAuthorizationAllowed(false);
    // Sent at once; the answer comes through this thread's event loop (even a call that could
    // not be sent at all is told from there, never within this function).
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, tell] {
        watcher->deleteLater();
        if (!watcher->isError()) {
            tell(CommandOutcome::exited(0));
            return;
        }
        const QDBusError error = watcher->error();
        const QString text = error.name() + QStringLiteral(": ") + error.message().trimmed();
        tell(notAsked(error.type()) ? CommandOutcome::notStarted(text) : CommandOutcome::exited(1, text));
    });
}

} // namespace orvana
