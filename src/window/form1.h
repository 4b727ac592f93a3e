#pragma once

#include "core/bell/bell_line.h"
#include "platform/platform.h"
#include "core/ports/timer.h"
#include "window/widgets.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;

namespace orvana {

// The main window: the bell board, the schedule editor, the device panel, the clock and the
// buttons, and every timer of the program. Its behaviour is spread over one file per concern:
//   form1.cpp / form1_layout.cpp   construction and the controls
//   schedule/startup.cpp           Initialize, Load
//   schedule/render_board.cpp      RenderBoard
//   schedule/save_schedule.cpp     SaveSchedule
//   schedule/cancel_edit.cpp       CancelEdit
//   bell/clock_tick.cpp            ClockTick
//   bell/ring_cycle.cpp            RingCycle
//   bell/manual_ringing.cpp        the emergency bell and the line test
//   window/animations.cpp          the slides, PopUp, FoldAway
//   window/hide_and_exit.cpp       hide, exit, ExitWatch
//   shutdown/shutdown_timer.cpp    the check-box rule and the countdown
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Platform& platform, QWidget* parent = nullptr);
    ~Form1() override;

    // ---- controls of one period (1 .. 24)
    struct Period {
        QComboBox* hourSelector = nullptr;
        QComboBox* minuteSelector = nullptr;
        ShortField* countField = nullptr;
        ShortField* lengthField = nullptr;
        CaptionLabel* boardSlot = nullptr;
    };
    Period& period(int p) { return m_periods[size_t(p - 1)]; }

    // Puts a text into a selector: selects the entry equal to it, or none.
    static void putText(QComboBox* selector, const QString& text);

    // ---- start-up
    // False when another copy is running: the message has been shown and this copy must end.
    bool Initialize();
    void Load();

    // ---- schedule
    void RenderBoard(); // from the hour selectors and the texts last read from the store
    void SaveSchedule();
    void CancelEdit();
    // Each reads its group from the store and puts it into the editor (hours and minutes also
    // into the texts RenderBoard uses).
    void readHours();
    void readMinutes();
    void readCounts();
    void readLengths();

    // ---- bell
    void ClockTick();
    void RingCycle();
    void emergencyBellDown(); // Command3 MouseDown
    void emergencyBellUp();   // Command3 MouseUp
    void lineTestDown();      // Command11 MouseDown
    void lineTestUp();        // Command11 MouseUp
    BellLine& bellLine() { return m_bellLine; }
    // Ends a held press of the emergency bell or the line test as its release would.
    void endHeldPresses();

    // ---- animations
    void StartPopUp();
    void StartFoldAway();
    void openEditor();       // Command4 Click
    void closeEditor();      // Image9/Image10 MouseUp, clicks on the labels
    void openDevicePanel();  // Command6 Click
    void closeDevicePanel(); // Frame5/Image8 MouseDown, Label28 Click, the window's background
    void editorSlideInTick();   // Timer6
    void editorSlideOutTick();  // Timer7
    void deviceSlideInTick();   // Timer13
    void deviceSlideOutTick();  // Timer14
    void popUpGrowthTick();     // Timer8
    void popUpRiseTick();       // Timer19
    void foldAwayShrinkTick();  // Timer9
    void foldAwaySinkTick();    // Timer18

    // ---- hide and exit
    void hideToTray();   // Command1 Click
    void exitProgram();  // Command8 Click
    void exitWatchTick(); // Timer17
    // Asks the notification area to show the icon again (set by the tray window).
    std::function<void()> requestTrayIcon;
    std::function<void()> removeTrayIcon;

    // ---- shutdown
    void applyShutdownCheckRule(); // Check26 changed, and once at start-up
    // Puts the stored shutdown switch ("1" ticks it, anything else leaves it unticked) into
    // Check26, and makes the selectors follow it.
    void putShutdownSwitch(const QString& stored);
    void shutdownCountdownTick();  // Timer23
    void shutDownNow();            // Command3xx2a Click
    void cancelShutdown();         // Command3xxa Click

    // ---- geometry as the animations apply it
    void applyWindowHeight(int twips);
    void applyWindowTop(int twips);
    void applyEditorTop(int units);
    void applyDeviceTop(int units);

    Platform& platform() { return m_platform; }

    // ---- form-level state (16-bit, as its overflow and rounding rules are part of the behaviour)
    qint16 WindowTop = 0;
    qint16 WindowHeight = 0;
    qint16 EditorPanelTop = 0;
    qint16 DevicePanelTop = 0;
    qint16 RingTick = 0;
    qint16 RingsDone = 0;
    qint16 RingLength = 0;
    qint16 RingCount = 0;
    qint16 ShutdownCountdown = 0;

    // ---- timers
    std::unique_ptr<Timer> Timer1;  // 500 ms  ClockTick
    std::unique_ptr<Timer> Timer2;  // 1000 ms RingCycle
    std::unique_ptr<Timer> Timer23; // 1000 ms shutdown countdown
    std::unique_ptr<Timer> Timer6;  // 10 ms   editor slide in
    std::unique_ptr<Timer> Timer7;  // 10 ms   editor slide out
    std::unique_ptr<Timer> Timer13; // 10 ms   device panel slide in
    std::unique_ptr<Timer> Timer14; // 1 ms    device panel slide out
    std::unique_ptr<Timer> Timer8;  // 1 ms    PopUp growth
    std::unique_ptr<Timer> Timer19; // 1 ms    PopUp rise
    std::unique_ptr<Timer> Timer9;  // 1 ms    FoldAway shrinking
    std::unique_ptr<Timer> Timer18; // 1 ms    FoldAway sinking
    std::unique_ptr<Timer> Timer17; // 1 ms    ExitWatch
    QList<Timer*> timers() const;

    // ---- controls on the window
    CaptionLabel* Label1 = nullptr;  // the clock
    CaptionLabel* Label2 = nullptr;  // ring indicator text
    CaptionLabel* Label5 = nullptr;  // title
    CaptionLabel* Label6 = nullptr;  // contact line
    CaptionLabel* Label19 = nullptr; // seconds of the ring
    CaptionLabel* Label20 = nullptr; // rings done
    CaptionLabel* Label22 = nullptr; // wish line
    CaptionLabel* Label28778 = nullptr; // shutdown countdown text
    CaptionLabel* Label28123 = nullptr; // shutdown time text (out of sight)
    PictureButton* Command1 = nullptr;  // hide
    PictureButton* Command3 = nullptr;  // emergency bell
    PictureButton* Command4 = nullptr;  // edit the schedule
    PictureButton* Command6 = nullptr;  // device panel
    PictureButton* Command8 = nullptr;  // exit
    PictureButton* Command3xx2a = nullptr; // shut down now
    PictureButton* Command3xxa = nullptr;  // cancel the shutdown
    PictureBox* Image1 = nullptr; // ring indicator faces
    PictureBox* Image4 = nullptr;
    PictureBox* Image5 = nullptr;
    PictureBox* Image6 = nullptr;
    PictureBox* Image7 = nullptr;

    // ---- the bell board
    CaptionFrame* Frame1 = nullptr;

    // ---- the schedule editor
    CaptionFrame* Frame2 = nullptr;
    QComboBox* Combo49 = nullptr; // shutdown hour
    QComboBox* Combo50 = nullptr; // shutdown minute
    QCheckBox* Check26 = nullptr; // shutdown switched on
    PictureBox* Image9 = nullptr;  // save
    PictureBox* Image10 = nullptr; // cancel
    CaptionLabel* Label8 = nullptr; // dedication line

    // ---- the device panel
    CaptionFrame* Frame5 = nullptr;
    PictureBox* Image8 = nullptr;     // wiring picture
    PictureButton* Command11 = nullptr; // line test
    CaptionLabel* Label28 = nullptr;  // supply note

    // The label arrays: Label17 (period names on board and editor, colons), Label7 and Label23
    // (editor headings).
    QList<CaptionLabel*> Label17;
    QList<CaptionLabel*> Label7;
    QList<CaptionLabel*> Label23;

    // The five ring-indicator pictures in the order they are shown and hidden.
    std::array<PictureBox*, 5> ringPictures() const { return { Image1, Image4, Image5, Image6, Image7 }; }

    // Texts of the hours and minutes last read from the store (inputs of RenderBoard).
    std::array<QString, 25> storedHour;
    std::array<QString, 25> storedMinute;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createTimers();
    void createControls();   // form1_layout.cpp
    void connectHandlers();  // form1.cpp

    Platform& m_platform;
    BellLine m_bellLine;
    std::array<Period, 24> m_periods;
    bool m_backgroundPressed = false;
    QImage m_background; // the window's background picture, drawn once
    bool m_foldAwayFoundClockStopped = false; // the clock was stopped when the fold-away began
    int m_appliedTopPx = 0;    // the window's top and height as last applied by an animation
    int m_appliedHeightPx = 0;
};

// Texts of the window, as shown.
namespace Texts {
QString windowCaption();       // "โปรแกรมOrvana"
QString trayTip();             // " Orvana "
QString ringing();             // " ออดเริ่มทำงาน "
QString alreadyRunning();      // the single-instance message
QString exitQuestion();        // "คุณแน่ใจว่าต้องการออกจากโปรแกรม"
QString exitTitle();           // "ยืนยัน"
QString programTitle();        // the title of the single-instance box
QString clockTipPrefix();      // "เวลาขณะนี้คือ "
QString countdown(int seconds); // "อีก N วินาทีจะปิดคอมพิวเตอร์"
}

} // namespace orvana
