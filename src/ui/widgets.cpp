#include "ui/widgets.h"

#include "ui/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace orvana {

namespace {

// Renders a resource (SVG or bitmap) to exactly `size` pixels, sharp on high-DPI screens.
QPixmap renderPicture(const QString& resource, const QSize& size, qreal dpr)
{
    if (resource.isEmpty() || size.isEmpty())
        return {};
    const QSize device = size * dpr;
    QPixmap pixmap(device);
    pixmap.fill(Qt::transparent);
    if (resource.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer renderer(resource);
        if (!renderer.isValid())
            return {};
        QPainter painter(&pixmap);
        renderer.render(&painter);
    } else {
        QPixmap source(resource);
        if (source.isNull())
            return {};
        pixmap = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

// ---------------------------------------------------------------- CaptionLabel

CaptionLabel::CaptionLabel(QWidget* parent, const char* name) : QLabel(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void CaptionLabel::place(int left, int top, int width, int height, bool autoSize, Anchor anchor)
{
    setGeometry(twipsRect(left, top, width, height));
    m_autoSize = autoSize;
    m_anchor = anchor;
    const QRect r = geometry();
    m_anchorX = anchor == Anchor::Left ? r.left() : anchor == Anchor::Right ? r.left() + r.width() : r.center().x();
    switch (anchor) {
    case Anchor::Left:
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Anchor::Centre:
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    case Anchor::Right:
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    if (m_autoSize)
        fit();
}

void CaptionLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    QLabel::setText(text);
    if (!m_autoSize)
        return;
    // Measuring a text is the dearest part of a clock tick; out of sight (the window folded
    // away most of the day) the label is fitted when it next shows. A window that was never
    // shown yet is still being set up: fitted at once.
    if (isVisible() || !window()->testAttribute(Qt::WA_WState_ExplicitShowHide))
        fit();
    else
        m_fitPending = true;
}

void CaptionLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    if (m_fitPending && m_autoSize)
        fit();
}

void CaptionLabel::fit()
{
    m_fitPending = false;
    const QFontMetrics metrics(font());
    const QString t = QLabel::text();
    const int w = qMax(1, metrics.horizontalAdvance(t) + 2);
    const int h = qMax(metrics.height(), 1);
    int left = m_anchorX;
    if (m_anchor == Anchor::Right)
        left = m_anchorX - w;
    else if (m_anchor == Anchor::Centre)
        left = m_anchorX - w / 2;
    setGeometry(left, y(), w, h);
}

void CaptionLabel::fitBetween(int left, int right)
{
    if (!m_autoSize || right <= left)
        return;
    fit();
    QFont f = font();
    constexpr qreal kSmallest = 6;
    while (width() > right - left + 1 && f.pointSizeF() - 0.25 >= kSmallest) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        setFont(f);
        fit();
    }
    const int shift = geometry().left() < left ? left - geometry().left()
                      : geometry().right() > right ? right - geometry().right()
                                                   : 0;
    if (shift != 0) {
        m_anchorX += shift;
        fit();
    }
}

void CaptionLabel::setTextColour(const QColor& colour)
{
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void CaptionLabel::setBackground(const QColor& colour)
{
    // Turning translucency off leaves WA_NoSystemBackground set, and the label would show
    // whatever lay behind it instead of its colour.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void CaptionLabel::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown();
    event->accept();
}

void CaptionLabel::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

// ---------------------------------------------------------------- PictureButton

PictureButton::PictureButton(QWidget* parent, const char* name) : QPushButton(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFlat(false);
    // Reached with Tab; a click of the mouse leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

namespace {
bool isPressKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

void PictureButton::setPicture(const QString& resource)
{
    m_picture = resource;
    setIcon(QIcon(resource));
    setIconSize(size() - QSize(6, 6));
}

void PictureButton::setBackground(const QColor& colour)
{
    // The focus: a thick dashed border, seen on every button's colour.
    setStyleSheet(QStringLiteral("QPushButton#%1 { background-color: %2; border: 1px solid #404040; border-radius: 2px; }"
                                 "QPushButton#%1:pressed { background-color: %3; border-style: inset; }"
                                 "QPushButton#%1:focus { border: 2px dashed #000000; }")
                      .arg(objectName(), colour.name(), colour.darker(120).name()));
}

PictureButton::~PictureButton()
{
    // Only the watch on the application goes; a press still held here was ended by the window
    // before it let its controls go.
    if (m_held && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void PictureButton::press()
{
    if (!m_held) {
        m_held = true;
        // Watches what can take the press away without a release reaching this button.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    emit mouseDown();
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    press();
    if (event->button() == Qt::LeftButton)
        QPushButton::mousePressEvent(event);
    else
        event->accept(); // so that the release of this button comes here too
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
    else
        event->accept();
    release();
}

// Space or Enter works the button as the mouse does: held while the key is down (the hold buttons
// ring for as long), a click at its release.
void PictureButton::keyPressEvent(QKeyEvent* event)
{
    if (!isPressKey(event)) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || m_held)
        return;
    m_keyHeld = true;
    setDown(true);
    press();
}

void PictureButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!isPressKey(event)) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || !m_keyHeld)
        return;
    m_keyHeld = false;
    const bool wasHeld = m_held;
    setDown(false);
    release();
    if (wasHeld)
        emit clicked(false);
}

void PictureButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // A key's press ends where the focus leaves: its release will go elsewhere.
    if (m_keyHeld) {
        m_keyHeld = false;
        endPress();
    }
}

void PictureButton::endPress()
{
    if (!m_held)
        return;
    setDown(false); // no click: the press did not end on the button
    release();
}

void PictureButton::release()
{
    if (!m_held)
        return; // a release with no press (the press already ended another way)
    m_held = false;
    m_keyHeld = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    emit mouseUp();
}

void PictureButton::hideEvent(QHideEvent* event)
{
    // Also sent when the panel or the window holding the button is hidden.
    QPushButton::hideEvent(event);
    endPress();
}

void PictureButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endPress();
}

bool PictureButton::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::Close:
        if (watched == window())
            endPress();
        break;
    case QEvent::Show:
        // A pop-up list or menu grabs the mouse: the release would go to it.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->windowType() == Qt::Popup)
            endPress();
        break;
    case QEvent::MouseButtonRelease:
        // A release that reaches another control (one that grabbed the mouse). The window
        // system's window passes every release on to a control, this one included, so only
        // controls count.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != this)
            endPress();
        break;
    default:
        break;
    }
    return false;
}

void PictureButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    if (!m_picture.isEmpty())
        setIconSize(size() - QSize(6, 6));
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent, const char* name) : QLabel(parent)
{
    setObjectName(QString::fromLatin1(name));
    setScaledContents(false);
    setAlignment(Qt::AlignCenter);
}

void PictureBox::setPicture(const QString& resource)
{
    m_picture = resource;
    m_rendered = QPixmap();
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.size() != size() * dpr)
        m_rendered = renderPicture(m_picture, size(), dpr);
    if (m_rendered.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_rendered);
    if (hasFocus()) {
        QPen pen(Qt::black, 2, Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void PictureBox::setActsAsButton(bool on)
{
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    if (focusPolicy() == Qt::NoFocus || !isPressKey(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || m_keyDown)
        return;
    m_keyDown = true;
    emit mouseDown();
}

void PictureBox::keyReleaseEvent(QKeyEvent* event)
{
    if (focusPolicy() == Qt::NoFocus || !isPressKey(event)) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || !m_keyDown)
        return;
    m_keyDown = false;
    emit mouseUp();
}

void PictureBox::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // A large picture (the wiring diagram) sits on a panel that is seldom open: it is drawn
    // again when shown rather than kept. The small ones blink with the bell and stay drawn.
    constexpr int kKeepPixels = 96 * 96;
    if (m_rendered.width() * m_rendered.height() > kKeepPixels)
        m_rendered = QPixmap();
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown();
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp();
    event->accept();
}

// ---------------------------------------------------------------- CaptionFrame

CaptionFrame::CaptionFrame(QWidget* parent, const char* name) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::NoFrame);
}

void CaptionFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!m_border)
        return;
    const QFontMetrics metrics(m_captionFont);
    const int lineY = metrics.height() / 2;
    const QRect box = rect().adjusted(0, lineY, -1, -1);
    // An etched border: a dark line with a light line inside it.
    painter.setPen(m_background.darker(160));
    painter.drawRect(box);
    painter.setPen(m_background.lighter(160));
    painter.drawRect(box.adjusted(1, 1, -1, -1));
    if (m_caption.isEmpty())
        return;
    painter.setFont(m_captionFont);
    const int textWidth = metrics.horizontalAdvance(m_caption);
    const QRect captionRect(8, 0, textWidth + 2, metrics.height());
    painter.fillRect(captionRect, m_background);
    painter.setPen(m_captionColour);
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void CaptionFrame::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown();
    event->accept();
}

// ---------------------------------------------------------------- ShortField

ShortField::ShortField(QWidget* parent, const char* name) : QLineEdit(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

int ShortField::room() const
{
    const int kept = int(text().size() - selectedText().size());
    return qMax(0, kMaxTyped - kept);
}

void ShortField::insertLimited(const QString& text)
{
    QString line = text;
    const qsizetype nl = line.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        line.truncate(nl);
    line.remove(QLatin1Char('\r'));
    line.truncate(room());
    if (!line.isEmpty() || hasSelectedText())
        insert(line);
}

void ShortField::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        insertLimited(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && int(typed.size()) > room()) {
        event->accept(); // the field is full: the character is refused
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ShortField::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && int(event->commitString().size()) > room()) {
        QInputMethodEvent limited(event->preeditString(), event->attributes());
        limited.setCommitString(event->commitString().left(room()), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&limited);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void ShortField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // The X11 selection paste, held to the same limit.
        insertLimited(QApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace orvana
