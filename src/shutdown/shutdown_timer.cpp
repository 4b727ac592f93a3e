// The scheduled shutdown: the check box switches the shutdown time on and off; when the clock
// reaches it (see the clock tick) a 120-second countdown runs and ends in the shutdown command
// unless it is cancelled.
#include "core/ports/command_starter.h"
#include "core/schedule/period_table.h"
#include "window/form1.h"

#include <QCheckBox>
#include <QComboBox>

namespace orvana {

namespace {
void startShutdownCommand(Platform& platform)
{
    // Started detached, without a shell; a command that cannot be started changes nothing.
    const ShutdownCommand command = shutdownCommand();
    platform.commands.startDetached(command.program, command.arguments);
}
} // namespace

void Form1::applyShutdownCheckRule()
{
    if (Check26->isChecked()) {
        Combo49->setEnabled(true);
        Combo50->setEnabled(true);
    } else {
        Combo49->setEnabled(false);
        Combo50->setEnabled(false);
        putText(Combo49, noText());
        putText(Combo50, noText());
    }
}

void Form1::putShutdownSwitch(const QString& stored)
{
    const bool ticked = stored == QStringLiteral("1");
    if (Check26->isChecked() != ticked) {
        Check26->setChecked(ticked); // the box's change runs the rule
        return;
    }
    // No change of the box, but the selectors have just been filled from the store: an unticked
    // box must not leave a shutdown time behind them (a store changed by other means can hold
    // a time with the switch off, or a switch that is neither "0" nor "1").
    applyShutdownCheckRule();
}

void Form1::shutdownCountdownTick()
{
    ShutdownCountdown = qint16(ShutdownCountdown - 1);
    Label28778->show();
    Label28778->setText(Texts::countdown(ShutdownCountdown));
    if (ShutdownCountdown <= 0) {
        startShutdownCommand(m_platform);
        ShutdownCountdown = -1;
        Timer23->setEnabled(false);
    }
    Command3xx2a->show();
    Command3xxa->show();
}

void Form1::shutDownNow()
{
    Command3xx2a->hide();
    Command3xxa->hide();
    startShutdownCommand(m_platform);
}

void Form1::cancelShutdown()
{
    ShutdownCountdown = 120;
    Label28778->show();
    Label28778->hide();
    Timer23->setEnabled(false);
    Command3xxa->hide();
    Command3xx2a->hide();
}

} // namespace orvana
