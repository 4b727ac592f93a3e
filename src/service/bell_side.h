#pragma once

#include "core/bell/bell_controller.h"
#include "platform/ini_settings_store.h"
#include "platform/process_command_starter.h"
#include "platform/qt_serial_line.h"
#include "platform/real_timer_driver.h"
#include "platform/system_clock_sync.h"
#include "platform/system_port_inspector.h"

#include <QObject>
#include <QString>

namespace orvana {

// Where the service keeps what it keeps: its store (the same INI file, format and keys as a
// user's) in the state folder, and what lives only while the machine runs in the runtime folder.
struct ServiceFolders {
    QString state;
    QString runtime;
    QString storePath() const { return state + QStringLiteral("/settings.ini"); }
};

// The bell's side of the service: the core with the real ports, exactly as the desktop program
// builds them, on a thread of its own. It is made, used and taken apart on that thread only:
// its timers and the serial port belong to it. Nothing else in the service touches it except
// through queued calls.
class BellSide : public QObject {
    Q_OBJECT
public:
    explicit BellSide(const ServiceFolders& folders, QObject* parent = nullptr);
    ~BellSide() override;

    BellController& core() { return m_core; }
    SettingsStore& store() { return m_store; }

    // The schedule read from the store, the port set up and checked, and the clock started.
    void start();
    // The line off, whatever it was doing: the last thing before the service ends.
    void stop();

private:
    void logCoreSignals();

    ServiceFolders m_folders;
    RealTimerDriver m_timers;
    QtSerialLine m_serial { QtSerialLine::LastClose::HangUp };
    SystemPortInspector m_ports;
    SystemClockSync m_clockSync;
    ProcessCommandStarter m_commands;
    IniSettingsStore m_store;
    BellController m_core;
};

} // namespace orvana
