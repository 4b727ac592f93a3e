#pragma once

#include "core/ports/command_starter.h"

#include <QDBusConnection>
#include <QObject>

namespace orvana {

// How the bell service switches the computer off: it asks logind on the system bus
// (org.freedesktop.login1.Manager.PowerOff, without interaction) instead of starting a command.
// logind asks polkit, which says yes to the service's user for the power-off actions only
// (packaging/orvana.rules). The core asks for its shutdown command; only that command is taken,
// and no other is started.
//
// The call is made asynchronously on the calling thread (the bell's): nothing waits for the
// answer. A refusal comes back as a command that exited with status 1, its error text the D-Bus
// error's name and message; a call that could not be made or had no answer, as a command that
// could not be started.
class LogindPowerOff final : public QObject, public CommandStarter {
    Q_OBJECT
public:
    // A refusal or a silence is told after this long.
    static constexpr int kAnswerTimeoutMs = 25'000;

    explicit LogindPowerOff(QDBusConnection connection, QObject* parent = nullptr);

    void start(const QString& program, const QStringList& arguments, QObject* context, Done done) override;

    // The call as made, for the service's journal and state.
    static QString callText();

signals:
    // Each answer, a yes (succeeded()) as well as a refusal, just before `done` is told.
    void answered(const orvana::CommandOutcome& outcome);

private:
    QDBusConnection m_connection;
};

} // namespace orvana
