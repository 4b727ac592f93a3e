#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QString>

namespace orvana {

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
// bell rings while it is held), and a click of the primary button.
//
// A press always ends in exactly one mouseUp, however it ends: the release, the button, its
// panel or its window hidden or disabled, the window losing activation or blocked by a dialog,
// a pop-up list or menu taking the mouse, or the program ending (endPress). A button that
// rings while held must never be left ringing because its release went somewhere else.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(QWidget* parent, const char* name);
    ~PictureButton() override;
    void setPicture(const QString& resource);
    void setBackground(const QColor& colour);

    bool isHeld() const { return m_held; }
    // Ends a press in progress as its release would; does nothing when there is none.
    void endPress();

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
    void press();   // the one way a press begins (the mouse, or Space or Enter)
    void release(); // the one way a press ends
    QString m_picture;
    bool m_held = false;
    bool m_keyHeld = false; // the press is a key's
};

// A picture (the design's image controls): scaled to its box, with mouse down and up events.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, const char* name);
    void setPicture(const QString& resource);
    QString picture() const { return m_picture; }
    // A picture that works as a button: reached with Tab, pressed with Space or Enter (its mouse
    // down on the key's press, its mouse up on the key's release), its focus drawn.
    void setActsAsButton(bool on);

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

private:
    QString m_picture;
    bool m_keyDown = false;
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
