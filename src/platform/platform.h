#pragma once

namespace orvana {

class TimerDriver;
class MessageBoxes;
class TrayIcon;

// The program's own life: one copy for each user, and its end. Alone and endless unless a
// platform says otherwise.
class ProgramLifetime {
public:
    virtual ~ProgramLifetime() = default;
    // Whether another copy of the program is already running (asked once, at start).
    virtual bool anotherCopyRunning() { return false; }
    // Ends the program at once (no further handler runs).
    virtual void endProgram() {}
};

// Everything through which the windows reach the outside world (the bell controller has ports
// of its own). The program gets the real pieces from main(); the tests hand in virtual time
// and doubles.
struct Platform {
    TimerDriver& timers; // the panel slides
    MessageBoxes& messages;
    TrayIcon& tray;
    ProgramLifetime& lifetime;
};

} // namespace orvana
