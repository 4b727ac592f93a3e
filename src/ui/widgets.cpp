#include "ui/widgets.h"

#include "ui/twips.h"

#include "core/ports/clock.h"
#include "core/ports/timer.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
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

// ---------------------------------------------------------------- Delay

Delay::Delay(QString name, int ms, std::function<void()> due) : m_name(std::move(name)), m_ms(ms), m_due(std::move(due))
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(ms);
    QObject::connect(&m_fallback, &QTimer::timeout, [this] { m_due(); });
}

Delay::~Delay() = default;

void Delay::setTimers(TimerDriver& driver)
{
    const bool running = isActive();
    stop();
    m_driver = &driver;
    m_timer = std::make_unique<Timer>(driver, m_name, m_ms, Timer::Pacing::Periodic);
    QObject::connect(m_timer.get(), &Timer::timeout, [this] {
        m_timer->setEnabled(false); // once
        m_due();
    });
    if (running)
        start();
}

void Delay::start()
{
    m_startedMs = nowMs();
    if (m_timer) {
        m_timer->setEnabled(false);
        m_timer->setEnabled(true);
    } else {
        m_fallback.start();
    }
}

void Delay::stop()
{
    if (m_timer)
        m_timer->setEnabled(false);
    m_fallback.stop();
}

bool Delay::isActive() const
{
    return (m_timer && m_timer->isEnabled()) || m_fallback.isActive();
}

qint64 Delay::lateMs() const
{
    return nowMs() - m_startedMs - m_ms;
}

qint64 Delay::nowMs() const
{
    if (m_driver)
        return m_driver->clock().monotonicNs() / 1'000'000;
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

// ---------------------------------------------------------------- KeyHold

namespace {

bool isPressKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The X timestamp of the last release of each key, whichever control it reached: the press of a
// repeat carries the same one. 0 where the window system gives none (then only the delay tells).
struct LastRelease {
    int key = 0;
    quint64 timestamp = 0;
};
LastRelease& lastRelease()
{
    static LastRelease last;
    return last;
}

bool isRepeatOfLastRelease(const QKeyEvent* press)
{
    const LastRelease& last = lastRelease();
    return press->timestamp() != 0 && last.key == press->key() && last.timestamp == press->timestamp();
}

} // namespace

KeyHold::KeyHold(const char* name, std::function<bool()> begin, std::function<void()> end)
    : m_begin(std::move(begin))
    , m_end(std::move(end))
    , m_confirm(QString::fromLatin1(name), kReleaseConfirmMs, [this] { confirmRelease(m_confirm); })
    , m_lookAgain(QString::fromLatin1(name) + QStringLiteral(" again"), kLookAgainMs, [this] { confirmRelease(m_lookAgain); })
{
}

bool KeyHold::keyPress(const QKeyEvent* event)
{
    if (!isPressKey(event))
        return false;
    if (event->isAutoRepeat())
        return true;
    if (m_key == event->key() && isReleasing()) {
        // the release just before was a repeat's: the key is still held
        m_confirm.stop();
        m_lookAgain.stop();
        return true;
    }
    if (m_key != 0 || isRepeatOfLastRelease(event))
        return true; // a repeat, of this hold or of one that has ended
    if (m_begin())
        m_key = event->key();
    return true;
}

bool KeyHold::keyRelease(const QKeyEvent* event)
{
    if (!isPressKey(event))
        return false;
    if (event->isAutoRepeat())
        return true;
    lastRelease() = { event->key(), quint64(event->timestamp()) };
    if (m_key == event->key() && !isReleasing()) {
        m_looks = 0;
        m_confirm.start(); // real, unless the key is pressed again at once
    }
    return true;
}

void KeyHold::confirmRelease(const Delay& due)
{
    if (m_key == 0)
        return;
    if (due.lateMs() > kLateMs && m_looks < kMaxLooks) {
        ++m_looks;
        m_lookAgain.start();
        return;
    }
    m_key = 0;
    m_end();
}

void KeyHold::drop()
{
    m_key = 0;
    m_confirm.stop();
    m_lookAgain.stop();
}

// ---------------------------------------------------------------- PictureKeys

PictureKeys::PictureKeys(QWidget& control, const char* name, std::function<bool()> begin, std::function<void()> end)
    : m_control(control), m_hold((QByteArray(name) + " key").constData(), std::move(begin), std::move(end))
{
}

bool PictureKeys::controlInReach() const
{
    return m_control.isVisible() && m_control.isEnabled() && m_control.focusPolicy() != Qt::NoFocus;
}

bool PictureKeys::keyPress(QKeyEvent* event)
{
    if (!isPressKey(event))
        return false;
    // Out of reach no key works the control (the window moves the focus off it at once); a key
    // that holds it already is still followed.
    if (controlInReach() || m_hold.isHeld())
        m_hold.keyPress(event);
    event->accept();
    return true;
}

bool PictureKeys::keyRelease(QKeyEvent* event)
{
    if (!m_hold.keyRelease(event))
        return false;
    event->accept();
    return true;
}

// ---------------------------------------------------------------- PictureButton

PictureButton::PictureButton(QWidget* parent, const char* name)
    : QPushButton(parent)
    , m_keys(*this, name, [this] { return beginKeyHold(); }, [this] { endKeyHold(); })
    , m_accessiblePress(QString::fromLatin1(name) + QStringLiteral(" Press"), kAccessiblePressMs, [this] { endPress(); })
{
    setObjectName(QString::fromLatin1(name));
    setFlat(false);
    // Reached with Tab; a click of the mouse leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PictureButton::setTimers(TimerDriver& driver)
{
    m_keys.setTimers(driver);
    m_accessiblePress.setTimers(driver);
}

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
// ring for as long), a click at its real release.
void PictureButton::keyPressEvent(QKeyEvent* event)
{
    if (!m_keys.keyPress(event))
        QPushButton::keyPressEvent(event);
}

void PictureButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_keys.keyRelease(event))
        QPushButton::keyReleaseEvent(event);
}

bool PictureButton::beginKeyHold()
{
    if (m_held)
        return false; // held by the mouse or the screen reader: the key adds nothing
    setDown(true);
    press();
    return true;
}

void PictureButton::endKeyHold()
{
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
    if (m_keys.isHeld()) {
        m_keys.drop();
        endPress();
    }
}

bool PictureButton::pressForAccessibility()
{
    if (!isReachable())
        return false;
    if (!m_worksWhileHeld) {
        click();
        return true;
    }
    if (m_held && !m_accessiblePress.isActive())
        return true; // held by the mouse or a key: its own release ends it
    if (!m_held) {
        setDown(true);
        press();
    }
    m_accessiblePress.start(); // held for the time, again from now
    return true;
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
    m_keys.drop();
    m_accessiblePress.stop();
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

PictureBox::PictureBox(QWidget* parent, const char* name)
    : QLabel(parent)
    , m_keys(
          *this, name,
          [this] {
              emit mouseDown();
              return true;
          },
          [this] { emit mouseUp(); })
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
    m_actsAsButton = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

// Space or Enter works a picture that acts as a button as the mouse does (see setActsAsButton).
void PictureBox::keyPressEvent(QKeyEvent* event)
{
    if (!m_keys.keyPress(event))
        QLabel::keyPressEvent(event);
}

void PictureBox::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_keys.keyRelease(event))
        QLabel::keyReleaseEvent(event);
}

bool PictureBox::pressForAccessibility()
{
    if (!isReachable())
        return false;
    emit mouseDown();
    emit mouseUp();
    return true;
}

void PictureBox::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // The key's release will go elsewhere: the press is forgotten, without its mouse up (which
    // would close the editor the user has just left).
    m_keys.drop();
}

void PictureBox::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    m_keys.drop();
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
