/*
 * Shows one day's bells as a list with a status line, and keeps both in step with a TodayBells
 * reader. open() shows the window and starts following; each changed signal leads to showList(),
 * which rebuilds the rows from the reader's state, and putAway() stops following and hides.
 * Escape, the close button and the window's own close all end in putAway(), so listeners get
 * putAwayDone from one place. The reader is held by reference and must outlive the window.
 */
#include "ui/today_window.h"

#include "record/today_bells.h"
#include "texts/texts.h"
#include "texts/thai_date.h"
#include "ui/small_window.h"
#include "ui/fonts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvana {

namespace {

// In the list (dark writing on its light ground): a bell that did not ring in red, one late or
// cut short in brown.
const QColor kNotRung(0xC0, 0x00, 0x00);
const QColor kLate(0x90, 0x50, 0x00);

using record::TodayBells;
using record::TodayRow;

// Failed and Missed rows both count as not rung, and a count of zero is left out. Eight rows with
// one Failed, one Missed and one Late give a total of 8, 2 not rung and 1 late; Partly rows count
// only in the total.
QString stateText(const TodayBells& bells)
{
    switch (bells.state()) {
    case TodayBells::State::NotRead:
    case TodayBells::State::Reading:
        return QStringLiteral("กำลังอ่านประวัติออด...");
    case TodayBells::State::Failed:
        return bells.problem();
    case TodayBells::State::Read:
        break;
    }
    const QList<TodayRow>& rows = bells.rows();
    if (rows.isEmpty())
        return QStringLiteral("วันนี้ยังไม่มีออดดัง");
    int notRung = 0, late = 0;
    for (const TodayRow& row : rows) {
        notRung += row.outcome == TodayRow::Outcome::Failed || row.outcome == TodayRow::Outcome::Missed ? 1 : 0;
        late += row.outcome == TodayRow::Outcome::Late ? 1 : 0;
    }
    QString text = QStringLiteral("ทั้งหมด %1 รายการ").arg(rows.size());
    if (notRung > 0)
        text += QStringLiteral(" ไม่ได้ดัง %1").arg(notRung);
    if (late > 0)
        text += QStringLiteral(" ดังช้า %1").arg(late);
    return text;
}

} // namespace

TodayWindow::TodayWindow(TodayBells& bells, QWidget* parent) : QWidget(parent, Qt::Dialog), m_bells(bells)
{
    setUpSmallWindow(*this, QStringLiteral("TodayWindow"), QStringLiteral("ออดวันนี้"));

    auto* heading = new QLabel(QStringLiteral("ออดวันนี้"), this);
    heading->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    dayLine = new QLabel(this);
    dayLine->setObjectName(QStringLiteral("DayLine"));

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("List"));
    list->setAccessibleName(QStringLiteral("รายการออดวันนี้"));
    list->setColumnCount(3);
    list->setHeaderLabels({ QStringLiteral("เวลา"), QStringLiteral("ออด"), QStringLiteral("ผล") });
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(TimeColumn, 70);
    list->setColumnWidth(WhatColumn, 100);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    closeButton = new QPushButton(QStringLiteral("ปิด"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setAccessibleName(QStringLiteral("ปิดรายการออดวันนี้"));
    closeButton->setToolTip(closeButton->accessibleName());
    closeButton->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    closeButton->setAutoDefault(true); // Enter on it works it, as Space does

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch(1);
    top->addWidget(dayLine);
    auto* ends = new QHBoxLayout;
    ends->addWidget(status, 1);
    ends->addWidget(closeButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(list, 1);
    all->addLayout(ends);
    setTabOrder(list, closeButton);

    connect(&m_bells, &TodayBells::changed, this, &TodayWindow::showList);
    connect(closeButton, &QPushButton::clicked, this, &TodayWindow::putAway);

    resize(560, 380);
    // Fills the labels and the list at once, without waiting for a first changed signal.
    showList();
}

// The reader is only borrowed and lives on, so a window destroyed while open has to end the
// following itself.
TodayWindow::~TodayWindow()
{
    if (m_bells.following())
        m_bells.follow(false);
}

void TodayWindow::open()
{
    // Only a hidden window is centred; one already open stays where the user moved it. On a free
    // area of 1920 by 1040 at 0,0 the centre is 959,519, that of a 560 by 380 window is 279,189,
    // and the window goes to 680,330.
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
    activateWindow();
    list->setFocus(Qt::OtherFocusReason);
    m_bells.follow(true);
}

void TodayWindow::putAway()
{
    // Read before the two calls below change it; a second putAway() on a window already away then
    // emits nothing.
    const bool wasShown = isVisible() || m_bells.following();
    m_bells.follow(false);
    hide();
    if (wasShown)
        emit putAwayDone();
}

void TodayWindow::showList()
{
    const QDate day = m_bells.day();
    dayLine->setText(day.isValid() ? Texts::dayName(day.dayOfWeek()) + QStringLiteral("ที่ ") + ThaiDate::format(day) : QString());
    const QString said = stateText(m_bells);
    status->setText(said);
    status->setAccessibleName(said);
    QPalette p = status->palette();
    p.setColor(QPalette::WindowText, m_bells.state() == TodayBells::State::Failed ? kProblem : kYellow);
    status->setPalette(p);

    // The row the keys stand on stays where it was when the list is read again.
    const int current = list->currentIndex().row();
    // Deletes the old items, which is why the current row was saved as a number and not as an item
    // pointer.
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const TodayRow& row : m_bells.rows()) {
        auto* item = new QTreeWidgetItem(QStringList { row.time, row.what, row.result });
        item->setToolTip(ResultColumn, row.result);
        const bool notRung = row.outcome == TodayRow::Outcome::Failed || row.outcome == TodayRow::Outcome::Missed;
        // Partly shares the late colour; rows with other outcomes keep the list's default writing.
        const bool late = row.outcome == TodayRow::Outcome::Late || row.outcome == TodayRow::Outcome::Partly;
        if (notRung || late) {
            for (int c = TimeColumn; c <= ResultColumn; ++c)
                item->setForeground(c, notRung ? kNotRung : kLate);
        }
        items.append(item);
    }
    if (items.isEmpty()) {
        // What there is to say instead stands in the list itself.
        auto* item = new QTreeWidgetItem(QStringList { said });
        // Enabled but not selectable: this row is a message, not a bell.
        item->setFlags(Qt::ItemIsEnabled);
        item->setToolTip(TimeColumn, said);
        if (m_bells.state() == TodayBells::State::Failed)
            item->setForeground(TimeColumn, kNotRung);
        items.append(item);
        list->addTopLevelItems(items);
        // Spanning takes effect only once the item is in the tree, hence after the adding.
        item->setFirstColumnSpanned(true);
        return;
    }
    list->addTopLevelItems(items);
    // With no earlier row (-1), or one past the new end, the last row is taken: row 7 in a list
    // that now has 5 items gives row 4.
    const int row = current >= 0 && current < items.size() ? current : int(items.size()) - 1;
    // NoUpdate moves the keys' row without selecting it.
    list->setCurrentItem(items[row], 0, QItemSelectionModel::NoUpdate);
    list->scrollToItem(items[row]);
}

void TodayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        putAway();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TodayWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window's own close button: as the close button.
    putAway();
    // putAway() has hidden the window already; accepting lets Qt finish the close.
    event->accept();
}

} // namespace orvana
