#include "window/form1.h"

#include "window/fonts.h"
#include "window/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QImage>
#include <QScreen>
#include <QSvgRenderer>

namespace orvana {

namespace Texts {
QString windowCaption() { return QStringLiteral("โปรแกรมOrvana"); }
QString trayTip() { return QStringLiteral(" Orvana "); }
QString ringing() { return QStringLiteral(" ออดเริ่มทำงาน "); }
QString alreadyRunning()
{
    return QStringLiteral("โปรแกรม ได้ถูกเปิดใช้งานอยู่แล้ว") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("ท่านไม่สามารถเปิดโปรแกรมซ้ำได้อีก...");
}
QString exitQuestion() { return QStringLiteral("คุณแน่ใจว่าต้องการออกจากโปรแกรม"); }
QString exitTitle() { return QStringLiteral("ยืนยัน"); }
QString programTitle() { return QStringLiteral("Orvana"); }
QString clockTipPrefix() { return QStringLiteral("เวลาขณะนี้คือ "); }
QString countdown(int seconds)
{
    return QStringLiteral("อีก") + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char(' ')
        + QStringLiteral("วินาทีจะปิดคอมพิวเตอร์");
}
} // namespace Texts

Form1::Form1(Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
    , m_platform(platform)
    , m_bellLine(platform.serial)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Texts::windowCaption());
    setWindowIcon(QIcon(QStringLiteral(":/icon.svg")));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(defaultControlFont());
    // Designed position left 2820, top 7500; the width never changes. The height is the
    // animations' business: it starts at 0.
    setGeometry(px(2820), px(7500), px(10095), px(10215));
    m_appliedTopPx = y();
    m_appliedHeightPx = height();
    createTimers();
    createControls();
    connectHandlers();
}

Form1::~Form1()
{
    // A bell that never stops is the worst fault there is: whatever ends the window, the line
    // ends off.
    endHeldPresses();
    m_bellLine.LineOff();
}

void Form1::createTimers()
{
    TimerDriver& d = m_platform.timers;
    using P = Timer::Pacing;
    Timer1 = std::make_unique<Timer>(d, QStringLiteral("Timer1"), 500, P::WallAligned);
    Timer2 = std::make_unique<Timer>(d, QStringLiteral("Timer2"), 1000, P::Periodic);
    Timer23 = std::make_unique<Timer>(d, QStringLiteral("Timer23"), 1000, P::Periodic);
    Timer6 = std::make_unique<Timer>(d, QStringLiteral("Timer6"), 10, P::Frame);
    Timer7 = std::make_unique<Timer>(d, QStringLiteral("Timer7"), 10, P::Frame);
    Timer13 = std::make_unique<Timer>(d, QStringLiteral("Timer13"), 10, P::Frame);
    Timer14 = std::make_unique<Timer>(d, QStringLiteral("Timer14"), 1, P::Frame);
    Timer8 = std::make_unique<Timer>(d, QStringLiteral("Timer8"), 1, P::Frame);
    Timer19 = std::make_unique<Timer>(d, QStringLiteral("Timer19"), 1, P::Frame);
    Timer9 = std::make_unique<Timer>(d, QStringLiteral("Timer9"), 1, P::Frame);
    Timer18 = std::make_unique<Timer>(d, QStringLiteral("Timer18"), 1, P::Frame);
    Timer17 = std::make_unique<Timer>(d, QStringLiteral("Timer17"), 1, P::Frame);

    Timer1->onTimeout = [this] { ClockTick(); };
    Timer2->onTimeout = [this] { RingCycle(); };
    Timer23->onTimeout = [this] { shutdownCountdownTick(); };
    Timer6->onTimeout = [this] { editorSlideInTick(); };
    Timer7->onTimeout = [this] { editorSlideOutTick(); };
    Timer13->onTimeout = [this] { deviceSlideInTick(); };
    Timer14->onTimeout = [this] { deviceSlideOutTick(); };
    Timer8->onTimeout = [this] { popUpGrowthTick(); };
    Timer19->onTimeout = [this] { popUpRiseTick(); };
    Timer9->onTimeout = [this] { foldAwayShrinkTick(); };
    Timer18->onTimeout = [this] { foldAwaySinkTick(); };
    Timer17->onTimeout = [this] { exitWatchTick(); };

    // The clock runs from the start; every other timer waits for an event.
    Timer1->setEnabled(true);
}

QList<Timer*> Form1::timers() const
{
    return { Timer1.get(), Timer2.get(), Timer23.get(), Timer6.get(), Timer7.get(), Timer13.get(),
             Timer14.get(), Timer8.get(), Timer19.get(), Timer9.get(), Timer18.get(), Timer17.get() };
}

void Form1::connectHandlers()
{
    for (CaptionLabel* label : { Label1, Label5, Label6, Label22, Label8 })
        connect(label, &CaptionLabel::clicked, this, &Form1::closeEditor);
    connect(Command4, &QPushButton::clicked, this, &Form1::openEditor);
    connect(Image9, &PictureBox::mouseDown, this, &Form1::SaveSchedule);
    connect(Image9, &PictureBox::mouseUp, this, &Form1::closeEditor);
    connect(Image10, &PictureBox::mouseDown, this, &Form1::CancelEdit);
    connect(Image10, &PictureBox::mouseUp, this, &Form1::closeEditor);
    connect(Command6, &QPushButton::clicked, this, &Form1::openDevicePanel);
    connect(Frame5, &CaptionFrame::mouseDown, this, &Form1::closeDevicePanel);
    connect(Image8, &PictureBox::mouseDown, this, &Form1::closeDevicePanel);
    connect(Label28, &CaptionLabel::clicked, this, &Form1::closeDevicePanel);
    connect(Command3, &PictureButton::mouseDown, this, &Form1::emergencyBellDown);
    connect(Command3, &PictureButton::mouseUp, this, &Form1::emergencyBellUp);
    connect(Command11, &PictureButton::mouseDown, this, &Form1::lineTestDown);
    connect(Command11, &PictureButton::mouseUp, this, &Form1::lineTestUp);
    connect(Check26, &QCheckBox::toggled, this, &Form1::applyShutdownCheckRule);
    connect(Command3xx2a, &QPushButton::clicked, this, &Form1::shutDownNow);
    connect(Command3xxa, &QPushButton::clicked, this, &Form1::cancelShutdown);
    connect(Command1, &QPushButton::clicked, this, &Form1::hideToTray);
    connect(Command8, &QPushButton::clicked, this, &Form1::exitProgram);
}

void Form1::putText(QComboBox* selector, const QString& text)
{
    selector->setCurrentIndex(selector->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Form1::paintEvent(QPaintEvent* event)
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

void Form1::mousePressEvent(QMouseEvent* event)
{
    m_backgroundPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void Form1::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the window's background, outside every control.
    if (m_backgroundPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        closeDevicePanel();
    m_backgroundPressed = false;
    event->accept();
}

// ---------------------------------------------------------------- geometry

// Every step sends the whole geometry the animations want, from their own record of it. The
// window system reports each step back some time later; on a busy machine the report of an
// earlier step can come in after a later step was sent, and for a while the window believes
// it still has that earlier size or place. A plain move() or resize() would send that stale
// half back, and the window would end its pop-up a few pixels short.
void Form1::applyWindowHeight(int twips)
{
    if (twips < 0)
        return; // a negative height is not applied
    m_appliedHeightPx = px(twips);
    setGeometry(x(), m_appliedTopPx, width(), m_appliedHeightPx);
}

void Form1::applyWindowTop(int twips)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenTop = screen ? screen->geometry().top() : 0;
    m_appliedTopPx = screenTop + px(twips);
    setGeometry(x(), m_appliedTopPx, width(), m_appliedHeightPx);
}

void Form1::applyEditorTop(int units)
{
    Frame2->move(Frame2->x(), units * kScaleUnitPx);
}

void Form1::applyDeviceTop(int units)
{
    Frame5->move(Frame5->x(), units * kScaleUnitPx);
}

} // namespace orvana
