#pragma once

#include "core/bell/bell_controller.h"
#include "platform/ini_settings_store.h"
#include "platform/qt_serial_line.h"
#include "platform/real_timer_driver.h"
#include "platform/system_clock_sync.h"
#include "platform/system_port_inspector.h"
#include "record/record_keeper.h"
#include "service/bell_bus.h"
#include "service/held_line.h"
#include "service/logind_power_off.h"
#include "service/press_board.h"
#include "service/state_view.h"
#include "service/tick_record.h"

#include <QObject>
#include <QString>

namespace orvana {

// Where the service keeps what it keeps: its store (the same INI file, format and keys as a
// user's) in the state folder, and what lives only while the machine runs in the runtime folder.
struct ServiceFolders {
    QString state;
    QString runtime;
    QString storePath() const { return state + QStringLiteral("/settings.ini"); }
    QString recordPath() const { return state + QStringLiteral("/record.jsonl"); }
};

// The bell's side of the service: the core with the real ports, exactly as the desktop program
// builds them, on a thread of its own. It is made, used and taken apart on that thread only:
// its timers and the serial port belong to it. Nothing else in the service touches it except
// through queued calls.
namespace record {
class RecordWriter;
}

class BellSide : public QObject {
    Q_OBJECT
public:
    // The record's entries go to `record`, which lives on a thread of its own and outlives this.
    BellSide(const ServiceFolders& folders, record::RecordWriter* record, QObject* parent = nullptr);
    ~BellSide() override;

    BellController& core() { return m_core; }
    SettingsStore& store() { return m_store; }
    PressBoard& presses() { return m_presses; }
    StateView& view() { return m_view; }
    LogindPowerOff& powerOff() { return m_commands; }

    // The schedule read from the store, the port set up and checked, and the clock started
    // where the run before left it (tick_record.h); then the whole state said.
    void start();
    // Every press let go and the line off, whatever it was doing: the last thing before the
    // service ends.
    void stop();

    // ---- what callers ask, checked and allowed by the bus's side
    // A save of the whole schedule made against `revision`: refused when the schedule has
    // changed since (two administrators never overwrite each other unknowingly). Only saved
    // values ring here: a save the store refuses leaves the schedule as it was saved before.
    struct SaveReply {
        enum class Kind { Saved, OutOfDate, NotSaved } kind = Kind::Saved;
        quint64 revision = 0;  // the schedule's revision now
        QStringList notices;   // what the save said (Thai): periods switched off, why it was refused
    };
    // `by`: the caller, for the record.
    SaveReply saveSchedule(quint64 revision, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                           const Holidays& holidays, const record::Who& by);
    // Empty when the port was chosen and stored; else why not (Thai), and the port stays.
    QString choosePort(const QString& path);
    // The ports looked for again now (as last looked for while the bell rings or is held on):
    // their paths, and what each is (Thai).
    QPair<QStringList, QStringList> listPorts();
    // False when no countdown runs.
    bool cancelShutdown();
    bool shutDownNow();

private:
    void load(const std::optional<TickRecord::Record>& before);
    void logCoreSignals();

    ServiceFolders m_folders;
    RealTimerDriver m_timers;
    QtSerialLine m_serial { QtSerialLine::LastClose::HangUp };
    HeldLine m_line { m_serial };
    SystemPortInspector m_ports;
    SystemClockSync m_clockSync;
    LogindPowerOff m_commands;
    IniSettingsStore m_store;
    BellController m_core;
    PressBoard m_presses;
    StateView m_view;
    TickRecord m_ticks;
    record::RecordKeeper m_record;
};

} // namespace orvana
