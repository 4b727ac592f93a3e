#pragma once

#include <QString>

#include <functional>

namespace orvana {

class TimerDriver;
class MessageBoxes;
class TrayIcon;

// Everything through which the windows reach the outside world (the bell controller has ports
// of its own). The program gets the real pieces from main(); the tests hand in virtual time
// and doubles.
struct Platform {
    TimerDriver& timers; // the panel slides
    MessageBoxes& messages;
    TrayIcon& tray;
    // Whether another copy of the program is already running (asked once, at start).
    std::function<bool()> anotherCopyRunning = [] { return false; };
    // Ends the program at once (no further handler runs).
    std::function<void()> endProgram = [] {};
    // Tells the user of an event once, outside the window: a desktop notification and a line
    // on standard error. It must not block.
    std::function<void(const QString& title, const QString& text)> announce = [](const QString&, const QString&) {};
};

} // namespace orvana
