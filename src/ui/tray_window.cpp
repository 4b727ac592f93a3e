/*
 * Ties the notification-area icon to the main window and reports faults through the icon's tip and
 * desktop announcements. Load() adds the icon and makes the main window; after that, the user's
 * actions on the icon arrive in trayCallback(), while fault texts and the next bell are stored and
 * joined into one tip by updateTip(). Load() must come before the methods that reach the main
 * window, which use it without a check.
 */
#include "ui/tray_window.h"

#include "ui/accessibility.h"

#include "ui/main_window.h"

namespace orvana {

TrayWindow::TrayWindow(Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window), m_platform(platform), m_icon(QStringLiteral(":/icon.svg"))
{
    setObjectName(QStringLiteral("Form2"));
    installAccessibility(); // before the main window is made
    setWindowTitle(Texts::trayTip());
    setWindowIcon(m_icon);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_tip = windowTitle();
}

TrayWindow::~TrayWindow()
{
    Unload();
}

bool TrayWindow::Load()
{
    // The icon, with the window's caption as its tip.
    connect(&m_platform.tray, &TrayIcon::acted, this, &TrayWindow::trayCallback, Qt::UniqueConnection);
    m_platform.tray.add(m_icon, m_tip);

    // The main window comes into being: one copy only.
    m_mainWindow = std::make_unique<MainWindow>(m_platform);
    // m_tip is read when the signal comes, so an icon added again shows the tip as it stands then.
    connect(m_mainWindow.get(), &MainWindow::trayIconWanted, this, [this] { m_platform.tray.add(m_icon, m_tip); });
    connect(m_mainWindow.get(), &MainWindow::trayIconRemovalWanted, this, [this] { m_platform.tray.remove(); });
    // The icon menu's exit: the exit button's question, and what follows a yes.
    connect(&m_platform.tray, &TrayIcon::exitWanted, m_mainWindow.get(), &MainWindow::exitProgram, Qt::UniqueConnection);
    if (!m_mainWindow->Initialize()) {
        m_platform.tray.remove();
        return false;
    }
    return true;
}

void TrayWindow::trayCallback(TrayIcon::Action action)
{
    TrayMessage = action;
    // An action that arrives while another is being handled, as from a nested event loop, is
    // recorded in TrayMessage but otherwise dropped.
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
    case TrayIcon::Action::TodayListChosen:
        m_mainWindow->openTodayList(); // a window of its own: the main window stays as it is
        break;
    case TrayIcon::Action::Clicked:
    case TrayIcon::Action::MiddleClicked:
        break;
    }
    TrayBusy = 0;
}

void TrayWindow::bringBack()
{
    emit popUpRequested();
    m_mainWindow->show();
}

void TrayWindow::showLineFault(const LineFault& fault)
{
    const QString text = Texts::lineFault(fault);
    m_faultText = fault.isFault() ? text : QString();
    updateTip();
    m_platform.session.announce(Texts::notificationTitle(), fault.isFault() ? text : Texts::lineFaultCleared(fault.port));
}

void TrayWindow::showBellFault(const QString& text, const QString& clearedText)
{
    // A text reported again changes nothing and is not announced twice. Going from fault A to B
    // announces B; going from B to an empty text announces clearedText.
    if (text == m_faultText)
        return;
    const bool wasFault = !m_faultText.isEmpty();
    m_faultText = text;
    updateTip();
    if (!text.isEmpty() || wasFault)
        m_platform.session.announce(Texts::notificationTitle(), text.isEmpty() ? clearedText : text);
}

void TrayWindow::showNextBell(const QString& text)
{
    m_mainWindow->showNextBell(text);
    m_nextBell = text;
    updateTip();
}

// A part without text adds no line: with a fault but no next bell, the tip is the caption and then
// the fault.
void TrayWindow::updateTip()
{
    QStringList lines { windowTitle() };
    if (!m_nextBell.isEmpty())
        lines << m_nextBell;
    if (!m_faultText.isEmpty())
        lines << m_faultText;
    m_tip = lines.join(QLatin1Char('\n'));
    m_platform.tray.setTip(m_tip);
}

void TrayWindow::showClockSync(ClockSync::State state)
{
    // Unknown does not use up the single report; the first known state does, so a clock that loses
    // synchronisation later is not announced here.
    if (m_clockSyncKnown || state == ClockSync::State::Unknown)
        return;
    m_clockSyncKnown = true;
    if (state == ClockSync::State::NotSynchronised)
        m_platform.session.announce(Texts::clockNotificationTitle(), Texts::clockNotSynchronised());
}

void TrayWindow::Unload()
{
    m_platform.tray.remove();
}

} // namespace orvana
