/*
 * Holds the notification-area icon and owns the main window behind it. Load comes first: it puts
 * up the icon, makes Form1 and joins their signals, and the other methods use that window and
 * icon. Actions on the icon lead to bringBack, while news of bells, line faults and the clock
 * comes in through the show methods and goes out as the icon's tip or as an announcement.
 */
#include "ui/form2.h"

#include "ui/accessibility.h"

#include "ui/form1.h"

namespace orvana {

Form2::Form2(Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window), m_platform(platform), m_icon(QStringLiteral(":/icon.svg"))
{
    setObjectName(QStringLiteral("Form2"));
    installAccessibility(); // before the main window is made
    setWindowTitle(Texts::trayTip());
    setWindowIcon(m_icon);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_tip = windowTitle();
}

Form2::~Form2()
{
    Unload();
}

bool Form2::Load()
{
    // The icon, with the window's caption as its tip.
    connect(&m_platform.tray, &TrayIcon::acted, this, &Form2::trayCallback, Qt::UniqueConnection);
    m_platform.tray.add(m_icon, m_tip);

    // The main window comes into being: one copy only.
    m_form1 = std::make_unique<Form1>(m_platform);
    // m_tip is read when the signal arrives, so an icon put back after a hide carries the current
    // tip, not the one Load began with.
    connect(m_form1.get(), &Form1::trayIconWanted, this, [this] { m_platform.tray.add(m_icon, m_tip); });
    connect(m_form1.get(), &Form1::trayIconRemovalWanted, this, [this] { m_platform.tray.remove(); });
    // The icon menu's exit: the exit button's question, and what follows a yes.
    connect(&m_platform.tray, &TrayIcon::exitWanted, m_form1.get(), &Form1::exitProgram, Qt::UniqueConnection);
    if (!m_form1->Initialize()) {
        m_platform.tray.remove();
        return false;
    }
    return true;
}

void Form2::trayCallback(TrayIcon::Action action)
{
    TrayMessage = action;
    // An action that arrives while another is still being handled is dropped; only its value
    // stays, in TrayMessage.
    if (TrayBusy == -1)
        return;
    TrayBusy = -1;
    switch (action) {
    case TrayIcon::Action::DoubleClicked:
    case TrayIcon::Action::ContextMenuRequested:
    case TrayIcon::Action::Activated:
    case TrayIcon::Action::ShowWindowChosen:
        bringBack();
        break;
    case TrayIcon::Action::Clicked:
    case TrayIcon::Action::MiddleClicked:
        break;
    }
    TrayBusy = 0;
}

void Form2::bringBack()
{
    emit popUpRequested();
    m_form1->show();
}

void Form2::showLineFault(const LineFault& fault)
{
    const QString text = Texts::lineFault(fault);
    // A cleared fault empties the stored text, which takes its line out of the tip, but it is
    // still announced.
    m_faultText = fault.isFault() ? text : QString();
    updateTip();
    m_platform.session.announce(Texts::notificationTitle(), fault.isFault() ? text : Texts::lineFaultCleared(fault.port));
}

void Form2::showNextBell(const QString& text)
{
    m_form1->showNextBell(text);
    m_nextBell = text;
    updateTip();
}

void Form2::updateTip()
{
    QStringList lines { windowTitle() };
    if (!m_nextBell.isEmpty())
        lines << m_nextBell;
    if (!m_faultText.isEmpty())
        lines << m_faultText;
    m_tip = lines.join(QLatin1Char('\n'));
    m_platform.tray.setTip(m_tip);
}

void Form2::showClockSync(ClockSync::State state)
{
    // The first known state settles the matter: after it, even a change to NotSynchronised is not
    // announced.
    if (m_clockSyncKnown || state == ClockSync::State::Unknown)
        return;
    m_clockSyncKnown = true;
    if (state == ClockSync::State::NotSynchronised)
        m_platform.session.announce(Texts::clockNotificationTitle(), Texts::clockNotSynchronised());
}

void Form2::Unload()
{
    m_platform.tray.remove();
}

} // namespace orvana
