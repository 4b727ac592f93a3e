#pragma once

#include <QString>

namespace orvana {

class TimerDriver;
class MessageBoxes;
class TrayIcon;

// The program's place in the user's desktop session: one copy for each user, its end, and word
// to the user outside the window. Alone, endless and silent unless a platform says otherwise.
class DesktopSession {
public:
    virtual ~DesktopSession() = default;
    // Whether another copy of the program is already running (asked once, at start).
    virtual bool anotherCopyRunning() { return false; }
    // Ends the program at once (no further handler runs).
    virtual void endProgram() {}
    // Tells the user of an event once, outside the window: a desktop notification and a line on
    // standard error. It must not block.
    virtual void announce(const QString& title, const QString& text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
    }
};

// Everything through which the windows reach the outside world (the bell controller has ports
// of its own). The program gets the real pieces from main(); the tests hand in virtual time
// and doubles.
struct Platform {
    TimerDriver& timers; // the panel slides
    MessageBoxes& messages;
    TrayIcon& tray;
    DesktopSession& session;
};

} // namespace orvana
