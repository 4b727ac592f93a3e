#pragma once

#include "core/ports/timer.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "ui/widgets.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;

namespace orvana {

// The main window: the bell board, the schedule editor, the device panel, the clock and the
// buttons. It is a view: what it shows comes from the bell controller's signals (the clock, the
// rings, the board, the editor's rows, the window's pop-up and fold-away, the countdown), and
// what the user does goes out through its own signals. The only timers it holds are the panel
// slides, and its only state is where the two panels stand.
//   form1.cpp / form1_layout.cpp   construction, the controls, what is shown
//   ui/animations.cpp          the panel slides
//   ui/hide_and_exit.cpp       hide, exit
//   ui/wiring.cpp              the connections to the bell controller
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

    // ---- hide and exit
    void hideToTray();   // Command1 Click
    void exitProgram();  // Command8 Click: asks first

    Platform& platform() { return m_platform; }

    // Where the panels stand, in the window's scale units (16-bit, as in the design).
    qint16 EditorPanelTop = -95;
    qint16 DevicePanelTop = -100;

    // The panel slides, once a frame.
    std::unique_ptr<Timer> Timer6;  // editor slide in
    std::unique_ptr<Timer> Timer7;  // editor slide out
    std::unique_ptr<Timer> Timer13; // device panel slide in
    std::unique_ptr<Timer> Timer14; // device panel slide out
    QList<Timer*> timers() const;

    // ---- controls on the window
    CaptionLabel* clockLabel = nullptr;  // the clock
    CaptionLabel* ringTextLabel = nullptr;  // ring indicator text
    CaptionLabel* titleLabel = nullptr;  // title
    CaptionLabel* contactLabel = nullptr;  // contact line
    CaptionLabel* ringSecondLabel = nullptr; // seconds of the ring
    CaptionLabel* ringsDoneLabel = nullptr; // rings done
    CaptionLabel* wishLabel = nullptr; // wish line
    CaptionLabel* bellStateLine = nullptr; // why no bell will ring; over the wish line while shown
    CaptionLabel* countdownLabel = nullptr; // shutdown countdown text
    CaptionLabel* shutdownTimeLabel = nullptr; // shutdown time text (out of sight)
    PictureButton* hideButton = nullptr;  // hide
    PictureButton* emergencyButton = nullptr;  // emergency bell
    PictureButton* editButton = nullptr;  // edit the schedule
    PictureButton* deviceButton = nullptr;  // device panel
    PictureButton* exitButton = nullptr;  // exit
    PictureButton* shutdownNowButton = nullptr; // shut down now
    PictureButton* cancelShutdownButton = nullptr;  // cancel the shutdown
    PictureBox* ringFace1 = nullptr; // ring indicator faces
    PictureBox* ringFace2 = nullptr;
    PictureBox* ringFace3 = nullptr;
    PictureBox* ringFace4 = nullptr;
    PictureBox* ringFace5 = nullptr;

    // ---- the bell board
    CaptionFrame* boardFrame = nullptr;

    // ---- the schedule editor
    CaptionFrame* editorFrame = nullptr;
    QComboBox* shutdownHourSelector = nullptr; // shutdown hour
    QComboBox* shutdownMinuteSelector = nullptr; // shutdown minute
    QCheckBox* shutdownSwitch = nullptr; // shutdown switched on
    PictureBox* savePicture = nullptr;  // save
    PictureBox* cancelPicture = nullptr; // cancel
    CaptionLabel* dedicationLabel = nullptr; // dedication line

    // ---- the device panel
    CaptionFrame* devicePanel = nullptr;
    PictureBox* wiringPicture = nullptr;     // wiring picture
    PictureButton* lineTestButton = nullptr; // line test
    CaptionLabel* supplyNoteLabel = nullptr;  // supply note

    // The label arrays: Label17 (period names on board and editor, colons), Label7 and Label23
    // (editor headings).
    QList<CaptionLabel*> periodNameLabels;
    QList<CaptionLabel*> leftHeadingLabels;
    QList<CaptionLabel*> rightHeadingLabels;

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
    void setShutdownButtonsVisible(bool visible);
    void applyWindowHeight(int twips);
    void applyWindowTop(int twips);
    // The schedule: one row of the editor (n 1 .. 24, or 25 for the shutdown time), the
    // shutdown switch, one slot of the board.
    void showRow(int n, const QString& hour, const QString& minute, const QString& count, const QString& length);
    void showShutdownSwitch(bool on);
    void showBoardSlot(int period, const QString& text, bool inUse);
    // What went wrong with the schedule's store or save (empty: the notice can go), and the
    // line that says why no bell will ring (empty: some bell will).
    void showNotice(const QString& text);
    void showBellState(const QString& text);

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
    // The notification-area icon is wanted (after a hide), or must go (before the end).
    void trayIconWanted();
    void trayIconRemovalWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createTimers();
    void createControls();   // form1_layout.cpp
    void connectHandlers();  // form1.cpp

    Platform& m_platform;
    std::array<Period, 24> m_periods;
    bool m_backgroundPressed = false;
    QImage m_background; // the window's background picture, drawn once
    int m_appliedTopPx = 0;    // the window's top and height as last applied
    int m_appliedHeightPx = 0;
};

// Texts of the window, as shown.
namespace Texts {
QString windowCaption();       // "โปรแกรมOrvana"
QString trayTip();             // " Orvana "
QString alreadyRunning();      // the single-instance message
QString exitQuestion();        // "คุณแน่ใจว่าต้องการออกจากโปรแกรม"
QString exitTitle();           // "ยืนยัน"
QString programTitle();        // the title of the single-instance box
}

} // namespace orvana
