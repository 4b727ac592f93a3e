#pragma once

#include "core/holidays/holidays.h"
#include "core/ports/clock_sync.h"
#include "core/ports/timer.h"
#include "core/schedule/days.h"
#include "core/schedule/schedule_report.h"
#include "texts/texts.h"
#include "ui/platform/platform.h"
#include "ui/widgets.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvana {

class DaysButton;
class HolidaysWindow;
class TodayWindow;

namespace record {
class TodayBells;
}

// The main window: the bell board, the schedule editor, the device panel, the clock and the
// buttons. It is a view: what it shows comes from the bell controller's signals (the clock, the
// rings, the board, the editor's rows, the window's pop-up and fold-away, the countdown), and
// what the user does goes out through its own signals. The only timers it holds are the panel
// slides (and its picture controls' short delays: a key's release, a screen reader's Press), and
// its only state is where the two panels stand and what the keyboard reaches there.
//   main_window.cpp / main_window_layout.cpp   construction, the controls, what is shown
//   ui/animations.cpp          the panel slides
//   ui/hide_and_exit.cpp       hide, exit
//   ui/port_panel.cpp          the bell port's chooser and the lines that show its faults
//   ui/reach.cpp               which controls the keyboard reaches, and where the focus goes
//   ui/accessibility.cpp       what a screen reader is told
//   ui/days_control.cpp        the days of the week of each time in the editor
//   ui/wiring.cpp              the connections to the bell controller
//   texts/store_notice.cpp     the Thai notice and line made of what the schedule reports
//   ui/holidays_window.cpp     the days off, in a window of their own opened from the editor
//   ui/today_window.cpp        today's bells, in a window of their own opened from the window
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Platform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- controls of one period (1 .. 24)
    struct Period {
        QComboBox* hourSelector = nullptr;
        QComboBox* minuteSelector = nullptr;
        ShortField* countField = nullptr;
        ShortField* lengthField = nullptr;
        DaysButton* daysButton = nullptr; // DaysN: the days of the week it rings on
        CaptionLabel* boardSlot = nullptr;
    };
    Period& period(int p) { return m_periods[size_t(p - 1)]; }

    // Puts a text into a selector: selects the entry equal to it, or none.
    static void putText(QComboBox* selector, const QString& text);

    // False when another copy is running: the message has been shown and this copy must end.
    bool Initialize();

    // Ends a held press of the emergency bell or the line test as its release would.
    void endHeldPresses();

    // ---- the panels
    void openEditor();       // Command4 Click
    void closeEditor();      // Image9/Image10 MouseUp, clicks on the labels
    void openDevicePanel();  // Command6 Click
    void closeDevicePanel(); // Frame5/Image8 MouseDown, Label28 Click, the window's background
    void editorSlideInTick();   // Timer6
    void editorSlideOutTick();  // Timer7
    void deviceSlideInTick();   // Timer13
    void deviceSlideOutTick();  // Timer14
    void applyEditorTop(int units);
    void applyDeviceTop(int units);

    // ---- what the keyboard reaches (ui/reach.cpp)
    // Where a panel stands: put away (the editor hidden, the device panel hidden above the
    // window), on its way in or out, or in its place.
    enum class PanelPlace { Away, Moving, InPlace };
    PanelPlace editorPlace() const;
    PanelPlace devicePlace() const;
    // Only controls the user can see take the focus and keys: the controls of a panel only while
    // it stands in its place, and no control that a panel covers from the moment it starts to
    // come in until it has gone. A control out of reach has the focus policy Qt::NoFocus (out of
    // the Tab chain, and a picture button then takes no key and no screen reader's Press). The
    // focus never stays on a control that goes out of reach: while a panel moves it waits on the
    // window itself; when a panel has come in, a focus that waited, or stood on the button that
    // opened the panel, goes to the panel's first control; when a panel has gone, a focus that
    // waited goes back to the button that opens it (the gear, the circuit card), or else to the
    // first control in reach. A focus on a control still in sight stays. Called after every
    // change of a panel's place.
    void updateReach();
    // The control's own focus policy (what it has when in reach).
    Qt::FocusPolicy ownFocusPolicy(QWidget* control) const { return m_ownFocusPolicies.value(control, Qt::NoFocus); }

    // ---- hide and exit
    void hideToTray();   // Command1 Click
    void exitProgram();  // Command8 Click: asks first

    Platform& platform() { return m_platform; }
    // The days off's window, once showHolidays has opened it.
    HolidaysWindow* holidaysWindow() const { return m_holidaysWindow.get(); }

    // ---- today's bells
    // The list that reads them (the desktop program's own record, or the service's): its
    // button is in sight only once there is one.
    void setTodayBells(std::unique_ptr<record::TodayBells> bells);
    record::TodayBells* todayBells() const { return m_todayBells.get(); }
    // Opens their window (TodayButton Click, the icon's menu), or brings it to the front. Put
    // away, a window that the button opened gives the focus back to the button, where this
    // window is in sight and the button within reach.
    void openTodayList();
    TodayWindow* todayWindow() const { return m_todayWindow.get(); }
    // Today's bells may have changed (a bell or a press has ended, bells were found missed, the
    // service came or went): the list, while open, is read again.
    void todayMayHaveChanged();

    // Where the panels stand, in the window's scale units (16-bit, as in the design).
    qint16 EditorPanelTop = -95;
    qint16 DevicePanelTop = -100;

    // The panel slides, once a frame.
    std::unique_ptr<Timer> Timer6;  // editor slide in
    std::unique_ptr<Timer> Timer7;  // editor slide out
    std::unique_ptr<Timer> Timer13; // device panel slide in
    std::unique_ptr<Timer> Timer14; // device panel slide out
    QList<Timer*> timers() const;

    // ---- the controls, and their design names (each control's objectName, by which the tests of
    //      the built program and a reader of the design find it)
    //
    //      member                                     design name   what it is
    //      on the window
    CaptionLabel* clockLabel = nullptr;             // Label1        the clock
    CaptionLabel* ringTextLabel = nullptr;          // Label2        the ring indicator's text
    CaptionLabel* titleLabel = nullptr;             // Label5        the title
    CaptionLabel* contactLabel = nullptr;           // Label6        the contact line
    CaptionLabel* ringSecondLabel = nullptr;        // Label19       seconds of the ring
    CaptionLabel* ringsDoneLabel = nullptr;         // Label20       rings done
    CaptionLabel* wishLabel = nullptr;              // Label22       the wish line
    CaptionLabel* bellStateLine = nullptr;          // bellStateLine why no bell will ring; over the wish line while shown
    CaptionLabel* countdownLabel = nullptr;         // Label28778    the shutdown countdown
    CaptionLabel* shutdownTimeLabel = nullptr;      // Label28123    the shutdown time (out of sight)
    CaptionLabel* noticeLabel = nullptr;            // Label30       a bell or the shutdown found late or missed
    CaptionLabel* nextBellLine = nullptr;           // NextBellLine  the next bell that rings, days counted; above the title
    PictureButton* hideButton = nullptr;            // Command1      hide
    PictureButton* emergencyButton = nullptr;       // Command3      emergency bell
    PictureButton* todayButton = nullptr;           // TodayButton   today's bells, in a window of their own
    PictureButton* editButton = nullptr;            // Command4      edit the schedule
    PictureButton* deviceButton = nullptr;          // Command6      the device panel
    PictureButton* exitButton = nullptr;            // Command8      exit
    PictureButton* shutdownNowButton = nullptr;     // Command3xx2a  shut down now
    PictureButton* cancelShutdownButton = nullptr;  // Command3xxa   cancel the shutdown
    PictureBox* ringFace1 = nullptr;                // Image1        the ring indicator's faces
    PictureBox* ringFace2 = nullptr;                // Image4
    PictureBox* ringFace3 = nullptr;                // Image5
    PictureBox* ringFace4 = nullptr;                // Image6
    PictureBox* ringFace5 = nullptr;                // Image7
    //      the bell board
    CaptionFrame* boardFrame = nullptr;             // Frame1
    //      the schedule editor
    CaptionFrame* editorFrame = nullptr;            // Frame2
    QComboBox* shutdownHourSelector = nullptr;      // Combo49       shutdown hour
    QComboBox* shutdownMinuteSelector = nullptr;    // Combo50       shutdown minute
    QCheckBox* shutdownSwitch = nullptr;            // Check26       shutdown switched on
    DaysButton* shutdownDaysButton = nullptr;       // Days25        the days the shutdown time comes on
    QPushButton* mondayToFridayButton = nullptr;    // MondayToFridayForAll  every bell time Monday to Friday
    QList<CaptionLabel*> daysHeadingLabels;         // DaysHeading   "วัน" over the days columns and the shutdown's
    PictureBox* savePicture = nullptr;              // Image9        save
    PictureBox* cancelPicture = nullptr;            // Image10       cancel
    CaptionLabel* dedicationLabel = nullptr;        // Label8        the dedication line
    PictureButton* holidaysButton = nullptr;        // HolidaysButton opens the days off
    //      the device panel
    CaptionFrame* devicePanel = nullptr;            // Frame5
    PictureBox* wiringPicture = nullptr;            // Image8        the wiring picture
    PictureButton* lineTestButton = nullptr;        // Command11     line test
    CaptionLabel* supplyNoteLabel = nullptr;        // Label28       the supply note
    //      the label arrays
    QList<CaptionLabel*> periodNameLabels;          // Label17       period names on board and editor, colons
    QList<CaptionLabel*> leftHeadingLabels;         // Label7        the editor's headings, left, and the shutdown row's
    QList<CaptionLabel*> rightHeadingLabels;        // Label23       the editor's headings, right
    //      the bell port (ui/port_panel.cpp): its chooser and how it stands, in the strips the
    //      wiring picture leaves free; and the line on the window while a fault lasts
    CaptionLabel* portHeading = nullptr;            // PortHeading
    QComboBox* portChooser = nullptr;               // PortChooser   the port's path is each entry's data
    QLabel* portStatus = nullptr;                   // PortStatus    ready, or the fault in short
    QLabel* lineFaultLine = nullptr;                // LineFaultLine on the window, hidden without a fault
    QLabel* clockSyncLine = nullptr;                // ClockSyncLine the clock not synchronised, and how to
                                                    //               change that; hidden otherwise
    // The periods' own controls (board slot, selectors, fields) are named by periodNames().

    // The five ring-indicator pictures in the order they are shown and hidden.
    std::array<PictureBox*, 5> ringPictures() const { return { ringFace1, ringFace2, ringFace3, ringFace4, ringFace5 }; }

public slots:
    // ---- what the bell controller says
    void showClock(const QString& time, const QString& tip);
    void showRingSecond(const QString& text);
    void showRingsDone(const QString& text);
    void showRingText(const QString& text);
    void setRingTextVisible(bool visible);
    void setRingFacesVisible(bool visible);
    void showShutdownTime(const QString& text);
    void showCountdown(const QString& text);
    void hideCountdown();
    void showShutdownFailure(const QString& message, const QString& detail);
    void showNotice(const QString& text);      // a bell or the shutdown found late or missed
    // Why the record of what rang cannot be written (the empty text: it is written again), on
    // the notice's line, under the notice of bells found late or missed.
    void showRecordFault(const QString& text);
    // What the schedule reports of the store (what it refused or found), in a box.
    void showStoreReport(const orvana::ScheduleReport& report);
    // Any such word in the same box, which blocks nothing (the empty text closes it).
    void showNoticeBox(const QString& text);
    // Whose bell the window shows, on the wish line.
    void showServiceLine(const QString& text);
    // Why no bell will ring, where the wish line stands; the wish line while the bell rings.
    void showScheduleState(orvana::ScheduleState state);
    void setShutdownButtonsVisible(bool visible);
    void applyWindowHeight(int twips);
    void applyWindowTop(int twips);
    // Both at once, in one request to the window system.
    void applyWindowPlace(int topTwips, int heightTwips);
    // The schedule: one row of the editor (n 1 .. 24, or 25 for the shutdown time), the
    // shutdown switch, one slot of the board.
    void showRow(int n, const QString& hour, const QString& minute, const QString& count, const QString& length);
    void showShutdownSwitch(bool on);
    void showBoardSlot(int period, const QString& text, bool inUse);
    // The days of a row of the editor (n 1 .. 24, or 25 for the shutdown time), and those a
    // board slot's bell time rings on (said in its tip when not every day).
    void showDays(int n, orvana::Days days);
    void showBoardDays(int period, orvana::Days days);
    // The next bell that rings, on the window's line (the tray's tip is TrayWindow's).
    void showNextBell(const QString& text);
    // Every bell time rings Monday to Friday (the editor's one action for a school week).
    void chooseMondayToFridayForAll();
    // The bell port: the ports to choose from and the one in use; how the line stands (on the
    // device panel, and on the window while a fault lasts); a choice the store refused.
    void showPorts(const QStringList& paths, const QStringList& descriptions, const QString& chosen);
    void showLineFault(const orvana::LineFault& fault);
    // Any fault of the bell in the same places (an empty text: none): in full on the window,
    // in a few words on the device panel.
    void showBellFault(const QString& fullText, const QString& shortText);
    void showPortNotSaved();
    // Whether the machine's clock is synchronised: a line on the device panel while it is not.
    void showClockSync(orvana::ClockSync::State state);
    // The days off, to edit in their window (opened here, or brought to the front).
    void showHolidays(const orvana::Holidays& holidays);
    // The days off the schedule holds for the editor (read from the store, or as last
    // accepted): what the days off's button opens.
    void keepHolidays(const orvana::Holidays& holidays);

signals:
    // ---- what the user does
    void saveRequested();
    void cancelRequested();
    void emergencyBellPressed();
    void emergencyBellReleased();
    void lineTestPressed();
    void lineTestReleased();
    void shutDownNowRequested();
    void cancelShutdownRequested();
    void hideRequested();
    void exitConfirmed();
    // Edits of the schedule editor, as they happen (n 1 .. 24, or 25 for the shutdown time).
    void hourEdited(int n, const QString& text);
    void minuteEdited(int n, const QString& text);
    void countEdited(int period, const QString& text);
    void lengthEdited(int period, const QString& text);
    void shutdownSwitchEdited(bool on);
    void daysEdited(int n, orvana::Days days);
    // The user picked a port; the list of ports is wanted afresh (the device panel opens).
    void portChosen(const QString& path);
    void portListWanted();
    // The notification-area icon is wanted (after a hide), or must go (before the end).
    void trayIconWanted();
    void trayIconRemovalWanted();
    // The days off: wanted for their window (its button in the editor); confirmed there.
    void holidaysEditRequested();
    void holidaysAccepted(const orvana::Holidays& holidays);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeMessages(); // the notice and the line's fault, in their shared strip
    void nameForScreenReaders();
    bool inReach(QWidget* control) const; // by the panels' places now (ui/reach.cpp)
    QWidget* firstInReach(QWidget* within) const;
    void placeFocus(PanelPlace editorWas, PanelPlace deviceWas);
    void createTimers();
    void createControls();   // main_window_layout.cpp
    void createPortControls(); // port_panel.cpp
    void connectHandlers();  // mainWindow.cpp

    Platform& m_platform;
    std::array<Period, 24> m_periods;
    bool m_backgroundPressed = false;
    QImage m_background; // the window's background picture, drawn once
    int m_appliedTopPx = 0;    // the window's top and height as last applied
    int m_appliedHeightPx = 0;
    // What the keyboard reaches (ui/reach.cpp): each control's own focus policy, and the panels'
    // places it was last worked out for.
    QHash<QWidget*, Qt::FocusPolicy> m_ownFocusPolicies;
    PanelPlace m_editorPlace = PanelPlace::Away;
    PanelPlace m_devicePlace = PanelPlace::Away;
    bool m_reachKnown = false;
    std::unique_ptr<HolidaysWindow> m_holidaysWindow; // a window of its own, not a child
    Holidays m_heldHolidays;
    std::unique_ptr<record::TodayBells> m_todayBells;
    std::unique_ptr<TodayWindow> m_todayWindow; // shows m_todayBells: goes first
    bool m_todayFromButton = false; // the open window of today's bells was opened by its button
    QString m_bellNotice;           // the notice's line: bells found late or missed
    QString m_recordFault;          // and the record not written
};

// Texts of the window, as shown.
namespace Texts {
QString windowCaption();       // "โปรแกรมOrvana"
QString trayTip();             // " Orvana "
QString alreadyRunning();      // the single-instance message
QString exitQuestion();        // "คุณแน่ใจว่าต้องการออกจากโปรแกรม"
QString exitTitle();           // "ยืนยัน"
QString programTitle();        // the title of the single-instance box
QString trayMenuShowWindow();  // "แสดงหน้าต่าง", the icon menu's entry that brings the window back
QString trayMenuToday();       // "ออดวันนี้", the icon menu's entry for today's bells
QString trayMenuExit();        // "ออกจากโปรแกรม", the icon menu's exit
}

} // namespace orvana
