#pragma once

#include "core/bell/line_fault.h"
#include "core/schedule/schedule.h"
#include "service/bell_bus.h"
#include "service/schedule_store.h"
#include "ui/remote/face_presence.h"
#include "ui/remote/remote_bell.h"

#include <QObject>

#include <optional>

namespace orvana {

class MainWindow;
class TrayWindow;
class WindowFace;

// The windows as the bell service's face: what the service says (through a RemoteBell) shown as
// the desktop program shows its own bell, and what the user does handed to the service. Only
// what belongs to this window stays here: its pop-up and fold-away (it follows the service's,
// and hides or ends on its own), the editor's unsaved edits, the notices of what this user was
// refused.
//
// The schedule is shown through two Schedules read from the service's saved schedule (kept in a
// store in memory): the board's, read again whenever the service's schedule changes, so that a
// save made anywhere is on every board at once; and the editor's, which holds this window's
// edits and is read again only when it holds none (a save from elsewhere never throws this
// user's unsaved edits away; their save then says that the schedule has changed meanwhile).
class RemoteFace : public QObject {
    Q_OBJECT
public:
    RemoteFace(TrayWindow& tray, RemoteBell& bell, QObject* parent = nullptr);
    ~RemoteFace() override;

    // The window pops up (as the program does at its start), and the service is looked for.
    // `popUp` false: the window stays out of sight until the service's bell time or the tray
    // brings it.
    void start(bool popUp = true);

    FacePresence& presence() { return m_presence; }
    const Schedule& editorSchedule() const { return m_editor; }
    // The revision the editor's rows were read at (a save is made against it).
    quint64 editorRevision() const { return m_editorRevision; }

private:
    void connectWindows();
    void takeSchedule(quint64 revision, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                      const bus::DayOffRows& holidays);
    bool editorHoldsEdits() const;
    void save();
    void saveAnswered(const RemoteBell::SaveOutcome& outcome);
    void showFaults();
    void showStoreNotice(const QString& text, bool lasting);
    void showRecordFault(const QString& text);
    void showScheduleState();
    MainWindow& window();

    TrayWindow& m_tray;
    RemoteBell& m_bell;
    bus::MemoryStore m_store;
    Schedule m_board;
    Schedule m_editor;
    FacePresence m_presence;
    WindowFace* m_face = nullptr;
    bool m_loaded = false;         // the service's schedule has come
    quint64 m_revision = 0;        // the service's schedule, as last said
    quint64 m_editorRevision = 0;  // the one the editor's rows were read at
    bool m_saving = false;         // a save waits for its answer
    bus::PeriodRows m_sentPeriods; // what it sent
    std::optional<quint64> m_reloadEditorAt; // the editor is read again when the service says this revision
    LineFault m_lineFault;
    bool m_storeFaultShown = false; // the notice box shows a lasting word of the service's store
    QString m_recordFault;
    ScheduleState m_boardState = ScheduleState::Rings;
    std::optional<ScheduleState> m_serviceState;
    bool m_wasAway = false;
};

} // namespace orvana
