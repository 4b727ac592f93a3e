#include "ui/remote/remote_face.h"

#include "record/today_bells.h"
#include "service/schedule_call.h"
#include "texts/face_texts.h"
#include "texts/texts.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/window_face.h"

namespace orvana {

namespace {

// What the service answered for the list of today's bells: its entries (what is no entry is
// left out), or why there are none, in Thai; the service away as the rest of the window says it.
record::Fetched recordFetched(const RemoteBell& bell, const RemoteBell::RecordAnswer& answer)
{
    using K = RemoteBell::RecordAnswer::Kind;
    record::Fetched fetched;
    switch (answer.kind) {
    case K::Read:
        for (const QString& line : answer.lines)
            if (const std::optional<record::Entry> entry = record::fromLine(line.toUtf8()))
                fetched.entries.append(*entry);
        break;
    case K::NotAllowed:
        fetched.problem = Texts::recordNotAllowed(bell.userName());
        break;
    case K::Unreachable:
        fetched.problem = bell.reach() == RemoteBell::Reach::Impostor ? Texts::serviceImpostor(QStringLiteral("orvanad"))
                                                                      : Texts::serviceAway();
        break;
    case K::Refused:
        fetched.problem = Texts::recordNotSent(answer.why);
        break;
    }
    return fetched;
}

} // namespace

RemoteFace::RemoteFace(TrayWindow& tray, RemoteBell& bell, QObject* parent)
    : QObject(parent)
    , m_tray(tray)
    , m_bell(bell)
    , m_board(m_store)
    , m_editor(m_store)
    , m_presence(tray.mainWindow()->platform().timers)
{
    m_store.setLocation(QStringLiteral("orvanad"));
    m_face = new WindowFace(tray, this);
    connectWindows();
}

RemoteFace::~RemoteFace()
{
    // Its list of today's bells asks this face's service.
    window().setTodayBells(nullptr);
}

MainWindow& RemoteFace::window()
{
    return *m_tray.mainWindow();
}

void RemoteFace::connectWindows()
{
    MainWindow* window = m_tray.mainWindow();
    WindowFace* face = m_face;
    RemoteBell* bell = &m_bell;
    using R = RemoteBell;

    // What the service says, shown as the desktop program shows its own bell.
    connect(bell, &R::clockChanged, face, &WindowFace::showClock);
    connect(bell, &R::shutdownTimeChanged, face, &WindowFace::showShutdownTime);
    connect(bell, &R::ringCycleTicked, face, &WindowFace::showRingCycle);
    connect(bell, &R::lineSwitched, face, &WindowFace::showLineSwitch);
    connect(bell, &R::countdownStarted, face, &WindowFace::showCountdownStart);
    connect(bell, &R::countdownTicked, face, &WindowFace::showCountdownTick);
    connect(bell, &R::countdownCancelled, face, &WindowFace::hideCountdown);
    connect(bell, &R::shutdownStarted, face, &WindowFace::showShutdownStart);
    connect(bell, &R::shutdownFailed, face, &WindowFace::showShutdownFailure);
    connect(bell, &R::unseenSecondsFound, face, &WindowFace::showUnseenSeconds);
    connect(bell, &R::nextBellTextChanged, &m_tray, &TrayWindow::showNextBell);
    connect(bell, &R::portsShown, window, &MainWindow::showPorts);
    connect(bell, &R::portNotSaved, window, &MainWindow::showPortNotSaved);
    connect(bell, &R::clockSyncChanged, window, &MainWindow::showClockSync);
    connect(bell, &R::clockSyncChanged, &m_tray, &TrayWindow::showClockSync);
    connect(bell, &R::refused, window, &MainWindow::showNoticeBox);
    connect(bell, &R::lineFaultChanged, this, [this](const LineFault& fault) {
        m_lineFault = fault;
        showFaults();
    });
    connect(bell, &R::reachChanged, this, &RemoteFace::showFaults);
    connect(bell, &R::storeNoticeSaid, this, &RemoteFace::showStoreNotice);
    connect(bell, &R::recordFaultChanged, this, &RemoteFace::showRecordFault);
    // Today's bells, asked of the service (a password may be asked for when the user opens the
    // list, never when it is read again after a bell); the service away or back, read again.
    window->setTodayBells(std::make_unique<record::TodayBells>(
        [bell](const QDateTime& since, bool userAsked, const record::TodayBells::Done& done) {
            bell->readRecord(since, userAsked,
                             [bell, done](const RemoteBell::RecordAnswer& answer) { done(recordFetched(*bell, answer)); });
        },
        window->platform().timers.clock()));
    connect(bell, &R::reachChanged, window, &MainWindow::todayMayHaveChanged);
    connect(bell, &R::scheduleChanged, this, &RemoteFace::takeSchedule);
    connect(bell, &R::saveAnswered, this, &RemoteFace::saveAnswered);
    connect(bell, &R::presenceStarted, this, [this](WindowPresence::Phase phase) {
        if (phase == WindowPresence::Phase::Rising)
            m_presence.popUp();
        else if (phase == WindowPresence::Phase::Sinking)
            m_presence.foldAway();
    });

    // Where this window stands: its own.
    connect(&m_presence, &FacePresence::presenceChanged, face, &WindowFace::showPresence);
    connect(&m_presence, &FacePresence::programEndWanted, window, [window] { window->platform().session.endProgram(); });
    connect(window, &MainWindow::hideRequested, &m_presence, &FacePresence::hideToTray);
    connect(window, &MainWindow::exitConfirmed, &m_presence, &FacePresence::exitProgram);
    connect(&m_tray, &TrayWindow::popUpRequested, &m_presence, &FacePresence::popUp);

    // The schedule: the board from the service's saved schedule, the editor with this user's edits.
    connect(&m_board, &Schedule::boardSlotShown, window, &MainWindow::showBoardSlot);
    connect(&m_board, &Schedule::boardDaysShown, window, &MainWindow::showBoardDays);
    connect(&m_board, &Schedule::scheduleStateReported, this, [this](ScheduleState state) {
        m_boardState = state;
        showScheduleState();
    });
    connect(bell, &R::scheduleStateSaid, this, [this](ScheduleState state) {
        m_serviceState = state;
        showScheduleState();
    });
    connect(&m_editor, &Schedule::rowShown, window, &MainWindow::showRow);
    connect(&m_editor, &Schedule::shutdownSwitchShown, window, &MainWindow::showShutdownSwitch);
    connect(&m_editor, &Schedule::daysShown, window, &MainWindow::showDays);
    connect(&m_editor, &Schedule::holidaysShown, window, &MainWindow::keepHolidays);
    connect(window, &MainWindow::hourEdited, &m_editor, &Schedule::setHour);
    connect(window, &MainWindow::minuteEdited, &m_editor, &Schedule::setMinute);
    connect(window, &MainWindow::countEdited, &m_editor, &Schedule::setCount);
    connect(window, &MainWindow::lengthEdited, &m_editor, &Schedule::setLength);
    connect(window, &MainWindow::shutdownSwitchEdited, &m_editor, &Schedule::setShutdownSwitch);
    connect(window, &MainWindow::holidaysAccepted, &m_editor, &Schedule::setHolidays);
    connect(window, &MainWindow::daysEdited, &m_editor, &Schedule::setDays);
    connect(window, &MainWindow::saveRequested, this, &RemoteFace::save);
    connect(window, &MainWindow::cancelRequested, this, [this] {
        if (!m_loaded)
            return;
        m_editor.CancelEdit();
        m_editorRevision = m_revision;
        m_reloadEditorAt.reset();
    });

    // What the user does, handed to the service.
    connect(window, &MainWindow::emergencyBellPressed, bell, [bell] { bell->pressDown(RingSource::EmergencyBell); });
    connect(window, &MainWindow::emergencyBellReleased, bell, [bell] { bell->pressUp(RingSource::EmergencyBell); });
    connect(window, &MainWindow::lineTestPressed, bell, [bell] { bell->pressDown(RingSource::LineTest); });
    connect(window, &MainWindow::lineTestReleased, bell, [bell] { bell->pressUp(RingSource::LineTest); });
    connect(window, &MainWindow::shutDownNowRequested, bell, &RemoteBell::shutDownNow);
    connect(window, &MainWindow::cancelShutdownRequested, bell, &RemoteBell::cancelShutdown);
    connect(window, &MainWindow::portChosen, bell, &RemoteBell::choosePort);
    connect(window, &MainWindow::portListWanted, bell, &RemoteBell::listPorts);
}

void RemoteFace::start(bool popUp)
{
    window().showServiceLine(Texts::showsTheService());
    m_bell.start();
    if (!popUp)
        return;
    m_presence.popUp();
    // Shown at height 0; the pop-up grows it.
    window().show();
}

// ---------------------------------------------------------------- the schedule

bool RemoteFace::editorHoldsEdits() const
{
    return periodRowsOf(m_editor) != periodRowsOf(m_board) || shutdownRowOf(m_editor) != shutdownRowOf(m_board)
        || m_editor.editedHolidays() != m_board.editedHolidays();
}

void RemoteFace::takeSchedule(quint64 revision, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                              const bus::DayOffRows& holidays)
{
    const bool edits = m_loaded && editorHoldsEdits();
    m_store.clear();
    bus::putIntoStore(m_store, periods, shutdown, holidays);
    m_revision = revision;
    if (!m_loaded) {
        m_loaded = true;
        m_board.Load();
        m_editor.Load();
        m_editorRevision = revision;
        return;
    }
    m_board.CancelEdit();
    if (!edits || m_reloadEditorAt == revision) {
        m_editor.CancelEdit();
        m_editorRevision = revision;
        m_reloadEditorAt.reset();
    }
}

void RemoteFace::save()
{
    if (!m_loaded) {
        window().showNoticeBox(Texts::saveNotDelivered(Texts::serviceAwayShort()));
        return;
    }
    if (m_saving)
        return; // the save before waits for its answer (an administrator's password, perhaps)
    m_saving = true;
    m_sentPeriods = periodRowsOf(m_editor);
    m_bell.saveSchedule(m_editorRevision, m_sentPeriods, shutdownRowOf(m_editor), dayOffRowsOf(m_editor.editedHolidays()));
}

void RemoteFace::saveAnswered(const RemoteBell::SaveOutcome& outcome)
{
    using K = RemoteBell::SaveOutcome::Kind;
    m_saving = false;
    switch (outcome.kind) {
    case K::Saved: {
        m_editorRevision = outcome.revision;
        // The editor shows what was saved (cleaned up by the save), unless this user has
        // edited on while the save was on its way.
        if (periodRowsOf(m_editor) == m_sentPeriods) {
            if (m_revision == outcome.revision) {
                m_editor.CancelEdit();
                m_reloadEditorAt.reset();
            } else {
                m_reloadEditorAt = outcome.revision;
            }
        }
        const QString notices = outcome.notices.join(QLatin1Char('\n'));
        if (!notices.trimmed().isEmpty())
            window().showNoticeBox(notices);
        return;
    }
    case K::OutOfDate:
        // Told, and saved over knowingly the next time.
        m_editorRevision = m_revision;
        window().showNoticeBox(Texts::saveOutOfDate());
        return;
    case K::NotAllowed:
        window().showNoticeBox(Texts::saveNotAllowed(m_bell.userName()));
        return;
    case K::NotSaved:
    case K::Refused:
        window().showNoticeBox(Texts::saveNotTaken(outcome.why));
        return;
    case K::Unreachable:
        window().showNoticeBox(Texts::saveNotDelivered(outcome.why));
        return;
    }
}

// ---------------------------------------------------------------- faults

// The service away is a fault of the bell, shown where the line's faults are; when it is back,
// the line's own state is shown again.
void RemoteFace::showFaults()
{
    switch (m_bell.reach()) {
    case RemoteBell::Reach::Looking:
        return;
    case RemoteBell::Reach::Away:
    case RemoteBell::Reach::Impostor: {
        const bool away = m_bell.reach() == RemoteBell::Reach::Away;
        const QString text = away ? Texts::serviceAway() : Texts::serviceImpostor(QStringLiteral("orvanad"));
        window().showBellFault(text, away ? Texts::serviceAwayShort() : Texts::serviceImpostorShort());
        m_tray.showBellFault(text, QString());
        m_wasAway = true;
        return;
    }
    case RemoteBell::Reach::Reached:
        window().showLineFault(m_lineFault);
        m_tray.showBellFault(Texts::lineFault(m_lineFault),
                             m_wasAway ? Texts::serviceBack() : Texts::lineFaultCleared(m_lineFault.port));
        m_wasAway = false;
        return;
    }
}

// The service's own store, as the desktop program shows its own: each word in the notice box;
// a lasting one (a store not read, a value not taken) until it is over, when its box closes.
void RemoteFace::showStoreNotice(const QString& text, bool lasting)
{
    if (!text.isEmpty()) {
        window().showNoticeBox(text);
        m_storeFaultShown = lasting;
    } else if (m_storeFaultShown) {
        window().showNoticeBox(QString());
        m_storeFaultShown = false;
    }
}

// The record not written: on the notice's line while it lasts, and announced once at its onset
// (as the desktop program announces its own).
void RemoteFace::showRecordFault(const QString& text)
{
    if (text == m_recordFault)
        return;
    const bool onset = m_recordFault.isEmpty();
    m_recordFault = text;
    window().showRecordFault(text);
    if (onset && !text.isEmpty())
        window().platform().session.announce(Texts::notificationTitle(), text);
}

// Why no bell rings: the board's own word, unless the service cannot read its store (the board
// then shows what the service holds, and nothing of it rings by a store read).
void RemoteFace::showScheduleState()
{
    const bool unreadable = m_serviceState == ScheduleState::CannotBeRead;
    window().showScheduleState(unreadable ? ScheduleState::CannotBeRead : m_boardState);
}

} // namespace orvana
