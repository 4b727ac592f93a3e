#include "ui/main_window.h"

#include "ui/platform/message_box.h"
#include "ui/accessibility.h"
#include "ui/days_control.h"
#include "ui/fonts.h"
#include "ui/holidays_window.h"
#include "ui/today_window.h"
#include "ui/twips.h"

#include "core/schedule/period_table.h"
#include "record/today_bells.h"
#include "texts/store_notice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QImage>
#include <QScreen>
#include <QSignalBlocker>
#include <QSvgRenderer>

#include <utility>

namespace orvana {

namespace Texts {
QString windowCaption() { return QStringLiteral("โปรแกรมOrvana"); }
QString trayTip() { return QStringLiteral(" Orvana "); }
QString alreadyRunning()
{
    return QStringLiteral("โปรแกรม ได้ถูกเปิดใช้งานอยู่แล้ว") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("ท่านไม่สามารถเปิดโปรแกรมซ้ำได้อีก...");
}
QString exitQuestion() { return QStringLiteral("คุณแน่ใจว่าต้องการออกจากโปรแกรม"); }
QString exitTitle() { return QStringLiteral("ยืนยัน"); }
QString programTitle() { return QStringLiteral("Orvana"); }
QString trayMenuShowWindow() { return QStringLiteral("แสดงหน้าต่าง"); }
QString trayMenuToday() { return QStringLiteral("ออดวันนี้"); }
QString trayMenuExit() { return QStringLiteral("ออกจากโปรแกรม"); }
} // namespace Texts

MainWindow::MainWindow(Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
    , m_platform(platform)
{
    installAccessibility();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Texts::windowCaption());
    setWindowIcon(QIcon(QStringLiteral(":/icon.svg")));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(defaultControlFont());
    // Designed position left 2820, top 7500; the width never changes. The height is the
    // pop-up's business: it starts at 0.
    setGeometry(px(2820), px(7500), px(10095), px(10215));
    m_appliedTopPx = y();
    m_appliedHeightPx = height();
    createTimers();
    createControls();
    connectHandlers();
    applyWindowHeight(0);
    // The shutdown time can be picked only while the shutdown is switched on (it starts off).
    shutdownHourSelector->setEnabled(false);
    shutdownMinuteSelector->setEnabled(false);
    // Both panels are away: their controls, and nothing else, out of reach.
    updateReach();
}

MainWindow::~MainWindow()
{
    // A bell that never stops is the worst fault there is: whatever ends the window, the line
    // ends off.
    endHeldPresses();
}

void MainWindow::createTimers()
{
    TimerDriver& d = m_platform.timers;
    using P = Timer::Pacing;
    // The design's 10 ms and 1 ms intervals: the slides step once a frame, no faster.
    Timer6 = std::make_unique<Timer>(d, QStringLiteral("Timer6"), 10, P::Frame);
    Timer7 = std::make_unique<Timer>(d, QStringLiteral("Timer7"), 10, P::Frame);
    Timer13 = std::make_unique<Timer>(d, QStringLiteral("Timer13"), 10, P::Frame);
    Timer14 = std::make_unique<Timer>(d, QStringLiteral("Timer14"), 1, P::Frame);
    connect(Timer6.get(), &Timer::timeout, this, &MainWindow::editorSlideInTick);
    connect(Timer7.get(), &Timer::timeout, this, &MainWindow::editorSlideOutTick);
    connect(Timer13.get(), &Timer::timeout, this, &MainWindow::deviceSlideInTick);
    connect(Timer14.get(), &Timer::timeout, this, &MainWindow::deviceSlideOutTick);
}

QList<Timer*> MainWindow::timers() const
{
    return { Timer6.get(), Timer7.get(), Timer13.get(), Timer14.get() };
}

void MainWindow::connectHandlers()
{
    // A key's release, and the screen reader's Press, on the window's own timers.
    for (PictureButton* button : findChildren<PictureButton*>())
        button->setTimers(m_platform.timers);
    for (PictureBox* picture : findChildren<PictureBox*>())
        picture->setTimers(m_platform.timers);
    emergencyButton->setWorksWhileHeld(true);
    lineTestButton->setWorksWhileHeld(true);

    for (CaptionLabel* label : { clockLabel, titleLabel, contactLabel, wishLabel, dedicationLabel })
        connect(label, &CaptionLabel::clicked, this, &MainWindow::closeEditor);
    connect(editButton, &QPushButton::clicked, this, &MainWindow::openEditor);
    connect(todayButton, &QPushButton::clicked, this, [this] {
        openTodayList();
        m_todayFromButton = true;
    });
    connect(holidaysButton, &QPushButton::clicked, this, [this] {
        emit holidaysEditRequested();
        showHolidays(m_heldHolidays);
    });
    // What the days off's window gives back is the editor's, until a save stores it or a
    // cancel reads the stored list back.
    connect(this, &MainWindow::holidaysAccepted, this, &MainWindow::keepHolidays);
    connect(savePicture, &PictureBox::mouseDown, this, &MainWindow::saveRequested);
    connect(savePicture, &PictureBox::mouseUp, this, &MainWindow::closeEditor);
    connect(cancelPicture, &PictureBox::mouseDown, this, &MainWindow::cancelRequested);
    connect(cancelPicture, &PictureBox::mouseUp, this, &MainWindow::closeEditor);
    connect(deviceButton, &QPushButton::clicked, this, &MainWindow::openDevicePanel);
    connect(devicePanel, &CaptionFrame::mouseDown, this, &MainWindow::closeDevicePanel);
    connect(wiringPicture, &PictureBox::mouseDown, this, &MainWindow::closeDevicePanel);
    connect(supplyNoteLabel, &CaptionLabel::clicked, this, &MainWindow::closeDevicePanel);
    connect(emergencyButton, &PictureButton::mouseDown, this, &MainWindow::emergencyBellPressed);
    connect(emergencyButton, &PictureButton::mouseUp, this, &MainWindow::emergencyBellReleased);
    connect(lineTestButton, &PictureButton::mouseDown, this, &MainWindow::lineTestPressed);
    connect(lineTestButton, &PictureButton::mouseUp, this, &MainWindow::lineTestReleased);
    connect(shutdownNowButton, &QPushButton::clicked, this, &MainWindow::shutDownNowRequested);
    connect(cancelShutdownButton, &QPushButton::clicked, this, &MainWindow::cancelShutdownRequested);
    connect(hideButton, &QPushButton::clicked, this, &MainWindow::hideToTray);
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::exitProgram);

    // Every edit goes to the schedule as it happens; what the schedule puts into the editor
    // comes back through showRow and showShutdownSwitch, with these signals blocked.
    for (int p = 1; p <= kPeriods; ++p) {
        QComboBox* hour = period(p).hourSelector;
        QComboBox* minute = period(p).minuteSelector;
        ShortField* count = period(p).countField;
        ShortField* length = period(p).lengthField;
        connect(hour, &QComboBox::currentIndexChanged, this, [this, p, hour] { emit hourEdited(p, hour->currentText()); });
        connect(minute, &QComboBox::currentIndexChanged, this,
                [this, p, minute] { emit minuteEdited(p, minute->currentText()); });
        connect(count, &QLineEdit::textChanged, this, [this, p](const QString& text) { emit countEdited(p, text); });
        connect(length, &QLineEdit::textChanged, this, [this, p](const QString& text) { emit lengthEdited(p, text); });
    }
    connect(shutdownHourSelector, &QComboBox::currentIndexChanged, this,
            [this] { emit hourEdited(kShutdownSlot, shutdownHourSelector->currentText()); });
    connect(shutdownMinuteSelector, &QComboBox::currentIndexChanged, this,
            [this] { emit minuteEdited(kShutdownSlot, shutdownMinuteSelector->currentText()); });
    connect(shutdownSwitch, &QCheckBox::toggled, this, &MainWindow::shutdownSwitchEdited);
    for (int n = 1; n <= kShutdownSlot; ++n) {
        DaysButton* days = n == kShutdownSlot ? shutdownDaysButton : period(n).daysButton;
        connect(days, &DaysButton::daysEdited, this, [this, n](Days chosen) { emit daysEdited(n, chosen); });
    }
    connect(mondayToFridayButton, &QPushButton::clicked, this, &MainWindow::chooseMondayToFridayForAll);
}

bool MainWindow::Initialize()
{
    if (!m_platform.session.anotherCopyRunning())
        return true;
    // The refused copy leaves no icon behind.
    emit trayIconRemovalWanted();
    m_platform.messages.showCritical(Texts::programTitle(), Texts::alreadyRunning());
    return false;
}

void MainWindow::endHeldPresses()
{
    emergencyButton->endPress();
    lineTestButton->endPress();
}

void MainWindow::putText(QComboBox* selector, const QString& text)
{
    selector->setCurrentIndex(selector->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    // The picture is drawn once and kept: the clock repaints part of the window every second,
    // and drawing the vector picture each time would keep the processor (and its helper
    // threads) busy for nothing.
    // Kept at 16 bits a pixel: half the memory, and a gradient this soft shows no banding.
    const qreal dpr = devicePixelRatioF();
    if (m_background.isNull() || !qFuzzyCompare(m_background.devicePixelRatio(), dpr)) {
        QSvgRenderer renderer(QStringLiteral(":/background.svg"));
        m_background = QImage((QSizeF(673, 410) * dpr).toSize(), QImage::Format_RGB16);
        m_background.fill(QColor(0xC0, 0xC0, 0xFF));
        if (renderer.isValid()) {
            QPainter picture(&m_background);
            renderer.render(&picture);
        }
        m_background.setDevicePixelRatio(dpr);
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Where the background picture does not reach: #C0C0FF.
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xFF));
    painter.drawImage(0, 0, m_background);
}

// Escape puts an open panel away, as a click beside it does.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (DevicePanelTop > -100 || Timer13->isEnabled())
        closeDevicePanel();
    else if (editorFrame->isVisible() || Timer6->isEnabled())
        closeEditor();
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    m_backgroundPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the window's background, outside every control.
    if (m_backgroundPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        closeDevicePanel();
    m_backgroundPressed = false;
    event->accept();
}

// ---------------------------------------------------------------- what the bell controller says

void MainWindow::showClock(const QString& time, const QString& tip)
{
    clockLabel->setText(time);
    if (tip != clockLabel->toolTip())
        clockLabel->setToolTip(tip);
}

void MainWindow::showRingSecond(const QString& text) { ringSecondLabel->setText(text); }
void MainWindow::showRingsDone(const QString& text) { ringsDoneLabel->setText(text); }
void MainWindow::showRingText(const QString& text) { ringTextLabel->setText(text); }
void MainWindow::setRingTextVisible(bool visible) { ringTextLabel->setVisible(visible); }

void MainWindow::setRingFacesVisible(bool visible)
{
    for (PictureBox* face : ringPictures())
        face->setVisible(visible);
}

void MainWindow::showShutdownTime(const QString& text) { shutdownTimeLabel->setText(text); }

void MainWindow::showCountdown(const QString& text)
{
    countdownLabel->show();
    countdownLabel->setText(text);
    countdownLabel->setToolTip(QString());
}

void MainWindow::hideCountdown()
{
    countdownLabel->hide();
    countdownLabel->setToolTip(QString());
}

// In the countdown's place, and what the command said under the pointer.
void MainWindow::showShutdownFailure(const QString& message, const QString& detail)
{
    countdownLabel->show();
    countdownLabel->setText(message);
    countdownLabel->setToolTip(detail);
}

void MainWindow::showNotice(const QString& text)
{
    m_bellNotice = text;
    showRecordFault(m_recordFault);
}

void MainWindow::showRecordFault(const QString& text)
{
    m_recordFault = text;
    QStringList lines;
    for (const QString& line : { m_bellNotice, m_recordFault })
        if (!line.isEmpty())
            lines << line;
    const QString shown = lines.join(QLatin1Char('\n'));
    noticeLabel->setText(shown);
    noticeLabel->setToolTip(shown);
    noticeLabel->setVisible(!shown.isEmpty());
    placeMessages();
}

// The notice of a late or missed bell and the line's fault share the strip between the
// countdown's buttons and the picture buttons: alone, each has it all (two lines); together,
// the fault above and the notice below, a line each, the whole of each under the pointer.
void MainWindow::placeMessages()
{
    const QRect strip = twipsRect(4800, 4590, 5175, 660);
    const bool both = !noticeLabel->isHidden() && !lineFaultLine->isHidden();
    if (!both) {
        noticeLabel->setGeometry(strip);
        lineFaultLine->setGeometry(strip);
    } else {
        const int half = strip.height() / 2;
        lineFaultLine->setGeometry(strip.x(), strip.y(), strip.width(), half);
        noticeLabel->setGeometry(strip.x(), strip.y() + half, strip.width(), strip.height() - half);
    }
    noticeLabel->setWordWrap(!both);
    lineFaultLine->setWordWrap(!both);
}

void MainWindow::setShutdownButtonsVisible(bool visible)
{
    shutdownNowButton->setVisible(visible);
    cancelShutdownButton->setVisible(visible);
}

namespace {

// Puts what the schedule holds into a control without the control reporting it back as an edit.
void showInSelector(QComboBox* selector, const QString& text)
{
    const QSignalBlocker blocker(selector);
    MainWindow::putText(selector, text);
}

void showInField(ShortField* field, const QString& text)
{
    // Only a changed text is put in: putting text in moves the cursor to the end.
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}

} // namespace

void MainWindow::showRow(int n, const QString& hour, const QString& minute, const QString& count, const QString& length)
{
    if (n == kShutdownSlot) {
        showInSelector(shutdownHourSelector, hour);
        showInSelector(shutdownMinuteSelector, minute);
        return;
    }
    showInSelector(period(n).hourSelector, hour);
    showInSelector(period(n).minuteSelector, minute);
    showInField(period(n).countField, count);
    showInField(period(n).lengthField, length);
}

void MainWindow::showShutdownSwitch(bool on)
{
    {
        const QSignalBlocker blocker(shutdownSwitch);
        shutdownSwitch->setChecked(on);
    }
    shutdownHourSelector->setEnabled(on);
    shutdownMinuteSelector->setEnabled(on);
}

void MainWindow::showHolidays(const Holidays& holidays)
{
    if (!m_holidaysWindow) {
        m_holidaysWindow = std::make_unique<HolidaysWindow>(m_platform.timers.clock());
        connect(m_holidaysWindow.get(), &HolidaysWindow::accepted, this, &MainWindow::holidaysAccepted);
    }
    m_holidaysWindow->open(holidays);
}

void MainWindow::keepHolidays(const Holidays& holidays)
{
    m_heldHolidays = holidays;
}

// ---------------------------------------------------------------- today's bells

void MainWindow::setTodayBells(std::unique_ptr<record::TodayBells> bells)
{
    m_todayWindow.reset();
    m_todayBells = std::move(bells);
    todayButton->setVisible(m_todayBells != nullptr);
}

void MainWindow::openTodayList()
{
    if (!m_todayBells)
        return;
    if (!m_todayWindow) {
        m_todayWindow = std::make_unique<TodayWindow>(*m_todayBells);
        connect(m_todayWindow.get(), &TodayWindow::putAwayDone, this, [this] {
            // Back to the button that opened it, where the window still stands in sight.
            if (!std::exchange(m_todayFromButton, false) || !isVisible() || todayButton->focusPolicy() == Qt::NoFocus)
                return;
            activateWindow();
            todayButton->setFocus(Qt::OtherFocusReason);
        });
    }
    m_todayFromButton = false;
    m_todayWindow->open();
}

void MainWindow::todayMayHaveChanged()
{
    if (m_todayBells)
        m_todayBells->refresh();
}

void MainWindow::showBoardSlot(int p, const QString& text, bool inUse)
{
    static const QColor inUseColour(0xFF, 0xFF, 0x00);
    static const QColor notInUseColour(0xFF, 0x00, 0x00);
    period(p).boardSlot->setText(text);
    period(p).boardSlot->setTextColour(inUse ? inUseColour : notInUseColour);
}

void MainWindow::showDays(int n, Days days)
{
    (n == kShutdownSlot ? shutdownDaysButton : period(n).daysButton)->showDays(days);
}

void MainWindow::showBoardDays(int p, Days days)
{
    // Every day is what a bell time does unless told otherwise: only other days are said.
    const QString tip = days.isEveryDay() ? QString() : Texts::ringsOnlyOn(days);
    period(p).boardSlot->setToolTip(tip);
    period(p).boardSlot->setAccessibleDescription(tip);
}

void MainWindow::showNextBell(const QString& text)
{
    nextBellLine->setText(text);
}

void MainWindow::chooseMondayToFridayForAll()
{
    for (int p = 1; p <= kPeriods; ++p)
        period(p).daysButton->chooseDays(Days::mondayToFriday());
}

void MainWindow::showStoreReport(const ScheduleReport& report)
{
    showNoticeBox(Texts::storeNotice(report));
}

void MainWindow::showNoticeBox(const QString& text)
{
    // Where the window stands popped up: the notice must leave its buttons within reach.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenTop = screen ? screen->geometry().top() : 0;
    const QRect shown(x(), screenTop + px(kShownTopTwips), width(), px(kFullHeightTwips));
    m_platform.messages.showNotice(Texts::programTitle(), text, shown);
}

void MainWindow::showServiceLine(const QString& text)
{
    wishLabel->setText(text);
    wishLabel->setToolTip(text);
    wishLabel->setAccessibleName(text);
}

void MainWindow::showScheduleState(ScheduleState state)
{
    const QString text = Texts::scheduleStateLine(state);
    bellStateLine->setText(text);
    bellStateLine->setVisible(!text.isEmpty());
    wishLabel->setVisible(text.isEmpty());
}

// ---------------------------------------------------------------- geometry

// Every step sends the whole geometry the animations want, from their own record of it. The
// window system reports each step back some time later; on a busy machine the report of an
// earlier step can come in after a later step was sent, and for a while the window believes
// it still has that earlier size or place. A plain move() or resize() would send that stale
// half back, and the window would end its pop-up a few pixels short.
void MainWindow::applyWindowHeight(int twips)
{
    if (twips < 0)
        return; // a negative height is not applied
    m_appliedHeightPx = px(twips);
    setGeometry(x(), m_appliedTopPx, width(), m_appliedHeightPx);
}

void MainWindow::applyWindowTop(int twips)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenTop = screen ? screen->geometry().top() : 0;
    m_appliedTopPx = screenTop + px(twips);
    setGeometry(x(), m_appliedTopPx, width(), m_appliedHeightPx);
}

void MainWindow::applyWindowPlace(int topTwips, int heightTwips)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenTop = screen ? screen->geometry().top() : 0;
    m_appliedTopPx = screenTop + px(topTwips);
    m_appliedHeightPx = px(qMax(heightTwips, 0));
    setGeometry(x(), m_appliedTopPx, width(), m_appliedHeightPx);
}

void MainWindow::applyEditorTop(int units)
{
    editorFrame->move(editorFrame->x(), units * kScaleUnitPx);
}

void MainWindow::applyDeviceTop(int units)
{
    devicePanel->move(devicePanel->x(), units * kScaleUnitPx);
}

} // namespace orvana
