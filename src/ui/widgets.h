#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvana {

class Timer;
class TimerDriver;

// A one-shot delay on the window's timers (virtual time in the tests), or on a plain QTimer for a
// control that was not handed any.
class Delay {
public:
    Delay(QString name, int ms, std::function<void()> due);
    ~Delay();
    void setTimers(TimerDriver& driver);
    void start(); // from now; a delay already running starts again
    void stop();
    bool isActive() const;
    // From within `due`: how long after its time it came (the window's thread held up).
    qint64 lateMs() const;

private:
    qint64 nowMs() const;
    QString m_name;
    int m_ms;
    std::function<void()> m_due;
    TimerDriver* m_driver = nullptr;
    std::unique_ptr<Timer> m_timer;
    QTimer m_fallback;
    qint64 m_startedMs = 0;
};

// Space or Enter held on a picture control, told from the key's repeats however the window
// system sends them, so that a hold is one press and one release whatever the key does between:
//  - repeats that Qt flags as such (Qt's own detection on X11, Wayland, Windows): ignored;
//  - repeats sent by the X server as a plain release and press of the key, both with the same
//    X timestamp, when Qt did not tell them apart (a busy machine, or a stalled display that
//    hands them over in a burst): a release counts only when no press of the key follows within
//    kReleaseConfirmMs; and a press that carries the timestamp of the key's last release is that
//    release's repeat, however late it comes, so it never begins a new hold;
//  - repeats sent as presses alone: a press while the key is held is a repeat.
// The hold's end thus comes kReleaseConfirmMs after the key's real release is handled. A
// confirmation that comes late (the window's thread was held up: a busy machine) may come before
// key events that were already waiting to be read, a repeat's press among them; it looks again
// kLookAgainMs later, once they have been read, and ends the hold only when it comes on time (or
// after kMaxLooks looks).
class KeyHold {
public:
    static constexpr int kReleaseConfirmMs = 25;
    static constexpr int kLateMs = 15;
    static constexpr int kLookAgainMs = 10;
    static constexpr int kMaxLooks = 10;
    // A look again is counted from when it is started, not from when the late one was due.
    static_assert(kLateMs > kLookAgainMs);

    // `begin` is asked to begin a hold (false: the control is held already, the key is not
    // taken); `end` is the real release.
    KeyHold(const char* name, std::function<bool()> begin, std::function<void()> end);
    void setTimers(TimerDriver& driver)
    {
        m_confirm.setTimers(driver);
        m_lookAgain.setTimers(driver);
    }

    // Key events of the control: true when the event is Space or Enter (handled here).
    bool keyPress(const QKeyEvent* event);
    bool keyRelease(const QKeyEvent* event);
    // The hold ended another way: forgotten, no `end`.
    void drop();
    bool isHeld() const { return m_key != 0; }
    bool isReleasing() const { return m_confirm.isActive() || m_lookAgain.isActive(); }

private:
    void confirmRelease(const Delay& due);
    std::function<bool()> m_begin;
    std::function<void()> m_end;
    int m_key = 0; // the key held, 0 when none
    Delay m_confirm;
    Delay m_lookAgain;
    int m_looks = 0;
};

// Space and Enter on a picture control (PictureButton, PictureBox): a KeyHold, begun only while
// the control is within the keyboard's reach, and followed to its release once it holds the
// control. Out of reach (out of sight, disabled, or covered by a panel: the window then gives
// the control the focus policy Qt::NoFocus) Space and Enter work nothing and go no further.
class PictureKeys {
public:
    // `begin` and `end` as KeyHold's.
    PictureKeys(QWidget& control, const char* name, std::function<bool()> begin, std::function<void()> end);
    void setTimers(TimerDriver& driver) { m_hold.setTimers(driver); }

    // On screen and within the keyboard's reach.
    bool controlInReach() const;
    // The control's key events: true when taken here (and accepted), false for the control's
    // own handling.
    bool keyPress(QKeyEvent* event);
    bool keyRelease(QKeyEvent* event);
    // The key's release will go elsewhere (the focus left, the control went out of sight): the
    // hold is forgotten, without its end.
    void drop() { m_hold.drop(); }
    bool isHeld() const { return m_hold.isHeld(); }

private:
    QWidget& m_control;
    KeyHold m_hold;
};

// A label as the design has them: transparent unless given a background, optionally sized to
// its text, clickable. A label sized to its text keeps its left edge, its centre or its right
// edge (by its alignment) when its text changes.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    enum class Anchor { Left, Centre, Right };

    CaptionLabel(QWidget* parent, const char* name);

    // Design geometry in twips; `autoSize` makes it follow its text from now on.
    void place(int left, int top, int width, int height, bool autoSize, Anchor anchor = Anchor::Left);
    // Sets the caption (and fits the label to it when sized to text). Use this, not QLabel::setText.
    void setText(const QString& text);
    // The clock compares 24 captions twice a second: a reference to the label's own copy.
    const QString& caption() const { return m_text; }
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_colour; }
    void setBackground(const QColor& colour);
    bool isAutoSize() const { return m_autoSize; }
    // For a label sized to its text: keeps the whole text on one line between `left` and `right`
    // (pixels in its parent). It moves sideways as little as it must, and only when the span is
    // too narrow for its text makes its face smaller, a quarter point at a time.
    void fitBetween(int left, int right);

signals:
    void clicked();   // left button pressed and released on the label
    void mouseDown(); // any button
    void mouseUp();   // any button

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fit();
    bool m_autoSize = false;
    bool m_fitPending = false; // the text changed while the label was out of sight
    QString m_text;
    Anchor m_anchor = Anchor::Left;
    int m_anchorX = 0; // pixels: the left edge, centre or right edge that stays put
    QColor m_colour;
};

// A picture-only button. Reports the mouse going down and up with any button (the emergency
// bell rings while it is held), and a click of the primary button. Space or Enter held on it
// works as the mouse (see KeyHold), and so does the screen reader's Press (pressForAccessibility).
//
// A press always ends in exactly one mouseUp, however it ends: the release, the button, its
// panel or its window hidden or disabled, the window losing activation or blocked by a dialog,
// a pop-up list or menu taking the mouse, or the program ending (endPress). A button that
// rings while held must never be left ringing because its release went somewhere else.
//
// A button that the window takes out of reach (covered by a panel, or on a panel out of place:
// its focus policy is then Qt::NoFocus) takes no key and no Press.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    // How long the screen reader's Press holds a hold button down.
    static constexpr int kAccessiblePressMs = 2000;

    PictureButton(QWidget* parent, const char* name);
    ~PictureButton() override;
    void setPicture(const QString& resource);
    void setBackground(const QColor& colour);
    // The window's timers, for the key's release and the screen reader's Press.
    void setTimers(TimerDriver& driver);
    // A button that works while held (the emergency bell, the line test): the screen reader's
    // Press holds it for kAccessiblePressMs, and a Press meanwhile starts that time again.
    // Any other button is clicked by a Press.
    void setWorksWhileHeld(bool on) { m_worksWhileHeld = on; }
    bool worksWhileHeld() const { return m_worksWhileHeld; }

    bool isHeld() const { return m_held; }
    // On screen and within the keyboard's reach.
    bool isReachable() const { return m_keys.controlInReach(); }
    // Ends a press in progress as its release would; does nothing when there is none.
    void endPress();
    // The screen reader's Press action. False when the button is out of reach.
    bool pressForAccessibility();

signals:
    void mouseDown();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press();   // the one way a press begins (the mouse, Space or Enter, the screen reader)
    void release(); // the one way a press ends
    bool beginKeyHold();
    void endKeyHold();
    QString m_picture;
    bool m_held = false;
    bool m_worksWhileHeld = false;
    PictureKeys m_keys;      // a press by Space or Enter
    Delay m_accessiblePress; // a press by the screen reader, while it runs
};

// A picture (the design's image controls): scaled to its box, with mouse down and up events.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, const char* name);
    void setPicture(const QString& resource);
    QString picture() const { return m_picture; }
    // A picture that works as a button: reached with Tab, pressed with Space or Enter (its mouse
    // down on the key's press, its mouse up on the key's real release: see KeyHold), pressed by
    // the screen reader (its mouse down and up), its focus drawn.
    void setActsAsButton(bool on);
    bool actsAsButton() const { return m_actsAsButton; }
    void setTimers(TimerDriver& driver) { m_keys.setTimers(driver); }
    // On screen and within the keyboard's reach (see PictureButton).
    bool isReachable() const { return m_actsAsButton && m_keys.controlInReach(); }
    // The screen reader's Press: the mouse down and up. False when out of reach.
    bool pressForAccessibility();

signals:
    void mouseDown();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_picture;
    bool m_actsAsButton = false;
    PictureKeys m_keys;
    QPixmap m_rendered; // the picture at the box's size, drawn when first shown
};

// A panel with a background colour and, when it has a border, its caption drawn into the
// border's top edge.
class CaptionFrame : public QFrame {
    Q_OBJECT
public:
    CaptionFrame(QWidget* parent, const char* name);
    void setCaption(const QString& caption) { m_caption = caption; update(); }
    QString caption() const { return m_caption; }
    void setCaptionColour(const QColor& colour) { m_captionColour = colour; update(); }
    void setCaptionFont(const QFont& font) { m_captionFont = font; update(); }
    void setBackground(const QColor& colour) { m_background = colour; update(); }
    QColor background() const { return m_background; }
    void setBorder(bool border) { m_border = border; update(); }

signals:
    void mouseDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QColor m_captionColour = Qt::black;
    QColor m_background = Qt::lightGray;
    QFont m_captionFont;
    bool m_border = true;
};

// A one-line field that takes at most two typed or pasted characters. Text put in by the
// program (a value from the store) is kept whole, however long.
class ShortField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kMaxTyped = 2;
    ShortField(QWidget* parent, const char* name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Room left for typing, counting the selection as replaced.
    int room() const;
    void insertLimited(const QString& text);
};

} // namespace orvana
