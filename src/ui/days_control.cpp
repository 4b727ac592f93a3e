/*
 * A button that shows a set of weekdays and opens a pop-up of seven boxes to change it. The
 * button's m_days is the record, and the boxes only mirror it. A tick goes to dayToggled, which
 * works out the new set and hands it to the button's chooseDays; that stores it, redraws label and
 * boxes, and emits daysEdited. showDays does the same without the signal, for days set by the
 * program. An empty set is refused on every path, so the last days stay.
 */
#include "ui/days_control.h"

#include "texts/texts.h"
#include "ui/fonts.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvana {

namespace {

// The smallest face the days are drawn in before they are cut short: Thai letters smaller
// than this can no longer be told apart on a school's screen.
constexpr qreal kSmallestPoints = 6.0;
// Counted on both sides: a button 40 pixels wide leaves 38 for the text.
constexpr int kPadding = 1; // pixels each side of the text

} // namespace

// ---------------------------------------------------------------- DaysButton

DaysButton::DaysButton(QWidget* parent, const QString& name, const QString& whose)
    : QAbstractButton(parent), m_whose(whose)
{
    // Set before the chooser is made, because the chooser builds its own object name from it.
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("กดเพื่อเลือกวัน"));
    m_chooser = new DaysChooser(this, whose);
    connect(this, &QAbstractButton::clicked, this, &DaysButton::openChooser);
    present();
}

void DaysButton::showDays(Days days)
{
    // An empty set leaves the earlier days standing, without a word to the caller.
    if (days.isEmpty())
        return;
    m_days = days;
    m_chooser->showDays(days);
    present();
}

void DaysButton::chooseDays(Days days)
{
    // Choosing the days already held sends no signal, so a listener hears of real changes only.
    if (days.isEmpty() || days == m_days)
        return;
    // Stored before the signal goes out, so a listener that asks the button finds the new days.
    showDays(days);
    emit daysEdited(days);
}

void DaysButton::present()
{
    const QString shortText = Texts::daysShort(m_days);
    const QString full = Texts::daysInFull(m_days);
    setText(shortText);
    // The tip and the accessible name carry the days in full, since the drawn text may be shrunk
    // or cut short.
    setToolTip(full);
    setAccessibleName(m_whose + QStringLiteral(" วัน: ") + full);
    update();
}

// The days with thin spaces between them: the button has room for few letters.
QString DaysButton::compactText() const
{
    QString t = text();
    t.replace(QLatin1Char(' '), QChar(0x2009));
    return t;
}

QString DaysButton::shownText() const
{
    const QFontMetrics metrics(shownFont());
    // Cuts only what is still too wide after shownFont has shrunk the face as far as it may.
    return metrics.elidedText(compactText(), Qt::ElideRight, width() - 2 * kPadding);
}

QFont DaysButton::shownFont() const
{
    QFont f = font();
    const QString t = compactText();
    const int room = width() - 2 * kPadding;
    // The next size is tested before it is taken, so the face does not drop below the limit: from
    // 9 points there are at most 12 steps, ending at 6. A font sized in pixels reports -1 points
    // and is left alone.
    while (QFontMetrics(f).horizontalAdvance(t) > room && f.pointSizeF() - 0.25 >= kSmallestPoints)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    return f;
}

QSize DaysButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measured with ordinary spaces in the unshrunk font, so at this size the text fits as it is.
    return { metrics.horizontalAdvance(text()) + 2 * kPadding, metrics.height() + 2 * kPadding };
}

void DaysButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A one-pixel outline is drawn one pixel wider and taller than its rectangle; without the cut
    // its right and bottom edges would fall outside the widget.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), isEnabled() ? Qt::white : QColor(0xD4, 0xD0, 0xC8));
    painter.setPen(isDown() ? Qt::black : QColor(0x80, 0x80, 0x80));
    painter.drawRect(box);
    painter.setFont(shownFont());
    painter.setPen(isEnabled() ? Qt::black : QColor(0x80, 0x80, 0x80));
    painter.drawText(rect(), Qt::AlignCenter, shownText());
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(box.adjusted(1, 1, -1, -1));
    }
}

void DaysButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_F4:
        event->accept();
        openChooser();
        return;
    default:
        QAbstractButton::keyPressEvent(event); // Space clicks, and so opens it
    }
}

void DaysButton::openChooser()
{
    // Sets the boxes to the button's days and hides a refusal left from last time. The size is
    // adjusted next, because the placing below depends on it.
    m_chooser->showDays(m_days);
    m_chooser->adjustSize();
    // Under the button, kept on its screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // The last x that fits: on an area 1920 wide from 0, a chooser of 150 goes no further than
        // 1770. The qMax keeps the upper bound from falling below the lower one when the chooser
        // is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - m_chooser->width())));
        // When it would pass the bottom it goes above the button instead: with 1080 rows, a button
        // from 980 to 1000 and a chooser 200 high, the top moves from 1000 to 780.
        if (at.y() + m_chooser->height() > area.bottom() + 1)
            at.setY(qMax(area.top(), mapToGlobal(QPoint(0, 0)).y() - m_chooser->height()));
    }
    m_chooser->move(at);
    m_chooser->show();
    m_chooser->activateWindow();
    // The keyboard starts on the first chosen day; the loop stops at 7, so the box asked for
    // exists in any case.
    int first = 1;
    while (first < 7 && !m_days.contains(first))
        ++first;
    m_chooser->dayBox(first)->setFocus(Qt::PopupFocusReason);
}

// ---------------------------------------------------------------- DaysChooser

DaysChooser::DaysChooser(DaysButton* button, const QString& whose)
    : QFrame(button, Qt::Popup), m_button(button)
{
    setObjectName(button->objectName() + QStringLiteral("Chooser"));
    // A pop-up is a window of its own and does not inherit the button's font by default.
    setFont(defaultControlFont());
    setAccessibleName(whose + QStringLiteral(" เลือกวัน"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(1);
    for (int d = 1; d <= 7; ++d) {
        auto* box = new QCheckBox(Texts::dayName(d), this);
        box->setObjectName(QStringLiteral("Day%1").arg(d));
        // toggled also fires when the program changes a box, which is why showDays and dayToggled
        // block signals around setChecked.
        connect(box, &QCheckBox::toggled, this, [this, d](bool on) { dayToggled(d, on); });
        layout->addWidget(box);
        m_boxes[size_t(d - 1)] = box;
    }
    auto* shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(4);
    m_everyDay = new QPushButton(Texts::daysShort(Days::everyDay()), this);
    m_everyDay->setObjectName(QStringLiteral("EveryDay"));
    m_everyDay->setToolTip(QStringLiteral("ดังทุกวัน"));
    m_everyDay->setAccessibleName(QStringLiteral("ทุกวัน"));
    m_mondayToFriday = new QPushButton(Texts::daysShort(Days::mondayToFriday()), this);
    m_mondayToFriday->setObjectName(QStringLiteral("MondayToFriday"));
    m_mondayToFriday->setToolTip(Texts::daysInFull(Days::mondayToFriday()));
    m_mondayToFriday->setAccessibleName(Texts::daysInFull(Days::mondayToFriday()));
    for (QPushButton* b : { m_everyDay, m_mondayToFriday }) {
        // Without auto-default, Enter on a shortcut does not click it but passes up to the
        // chooser, which closes.
        b->setAutoDefault(false);
        shortcuts->addWidget(b);
    }
    layout->addLayout(shortcuts);
    // The shortcuts go straight to the button, which ticks the boxes in return; one click so gives
    // one daysEdited, not one for each box.
    connect(m_everyDay, &QPushButton::clicked, this, [this] { m_button->chooseDays(Days::everyDay()); });
    connect(m_mondayToFriday, &QPushButton::clicked, this, [this] { m_button->chooseDays(Days::mondayToFriday()); });
    m_refusal = new QLabel(QStringLiteral("ต้องเลือกอย่างน้อยหนึ่งวัน"), this);
    m_refusal->setObjectName(QStringLiteral("Refusal"));
    m_refusal->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_refusal->hide();
    layout->addWidget(m_refusal);
}

void DaysChooser::showDays(Days days)
{
    for (int d = 1; d <= 7; ++d) {
        // Lives for one turn of the loop and covers one box, so that setting it is not taken for a
        // tick by the user.
        const QSignalBlocker blocker(m_boxes[size_t(d - 1)]);
        m_boxes[size_t(d - 1)]->setChecked(days.contains(d));
    }
    m_refusal->hide();
}

void DaysChooser::dayToggled(int dayOfWeek, bool on)
{
    // Starts from the button's days, not from the boxes: with Monday to Friday held, unticking
    // Wednesday gives days 1, 2, 4 and 5.
    const Days days = m_button->days().with(dayOfWeek, on);
    if (days.isEmpty()) {
        // A time without a day would never come: that is what its hour's "no" is for.
        const QSignalBlocker blocker(dayBox(dayOfWeek));
        // The box has already lost its tick by now, so it is put back to match the button, which
        // still holds the day.
        dayBox(dayOfWeek)->setChecked(true);
        m_refusal->show();
        // The refusal adds a line, and the pop-up has to grow to show it.
        adjustSize();
        return;
    }
    m_refusal->hide();
    m_button->chooseDays(days);
}

void DaysChooser::keyPressEvent(QKeyEvent* event)
{
    // Each tick has taken effect already, so Enter has nothing to confirm, and closing with Escape
    // takes nothing back.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event); // Escape closes a pop-up
}

} // namespace orvana
