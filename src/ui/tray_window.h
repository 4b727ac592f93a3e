#pragma once

#include "core/bell/line_fault.h"
#include "core/ports/clock_sync.h"
#include "ui/platform/platform.h"
#include "ui/platform/tray_icon.h"

#include <QIcon>
#include <QWidget>

#include <memory>
#include <optional>

namespace orvana {

class MainWindow;

// The hidden window that owns the notification-area icon. It is created first, creates the
// main window, and stays hidden for the whole run.
class TrayWindow : public QWidget {
    Q_OBJECT
public:
    explicit TrayWindow(Platform& platform, QWidget* parent = nullptr);
    ~TrayWindow() override;

    // Adds the icon and creates the main window. False when another copy of the program is
    // running: this copy must end (it leaves no icon behind). The bell is started next (see
    // startBell), which loads the schedule and pops the window up.
    bool Load();
    // The icon's callback, with what the user did with the icon: a double click, the secondary
    // button (or a host's request for the menu), a host's activate request and the menu's
    // "show the window" bring the window back; the menu's "today's bells" opens their window.
    void trayCallback(orvana::TrayIcon::Action action);
    // Brings the main window into sight, popping up as at a bell time: what a double click on
    // the icon does, and a second start of the program.
    void bringBack();
    // Removes the icon, so that it does not outlive the window.
    void Unload();

    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    // The icon's tip as it stands: its caption, the next bell, and the line's fault while one
    // lasts, a line each.
    const QString& trayTip() const { return m_tip; }

    std::optional<TrayIcon::Action> TrayMessage; // the last action on the icon
    qint16 TrayBusy = 0;

public slots:
    // The bell line's fault began or cleared: in the icon's tip while it lasts, and announced
    // once (a desktop notification and standard error). The main window shows it on its own.
    void showLineFault(const orvana::LineFault& fault);
    // Any fault of the bell (an empty text: none) in the tip while it lasts, announced when it
    // begins or changes, and `clearedText` announced when it ends.
    void showBellFault(const QString& text, const QString& clearedText);
    // Whether the machine's clock is synchronised: a clock found unsynchronised at the start is
    // announced once. The main window shows it on its own.
    void showClockSync(orvana::ClockSync::State state);
    // The next bell that rings: on the window's line and in the icon's tip.
    void showNextBell(const QString& text);

signals:
    // The icon asks for the window back.
    void popUpRequested();

private:
    Platform& m_platform;
    std::unique_ptr<MainWindow> m_mainWindow;
    QIcon m_icon;
    void updateTip();
    QString m_tip;
    QString m_nextBell;
    QString m_faultText; // empty without a fault
    bool m_clockSyncKnown = false; // the first known state of the clock is the start's
};

} // namespace orvana
