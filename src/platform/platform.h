#pragma once

#include <functional>

namespace orvana {

class TimerDriver;
class SettingsStore;
class SerialLine;
class CommandStarter;
class MessageBoxes;
class TrayIcon;

// Everything through which the program reaches the outside world. The program gets the real
// pieces from main(); the tests hand in virtual time and recording doubles.
struct Platform {
    TimerDriver& timers;
    SettingsStore& store;
    SerialLine& serial;
    CommandStarter& commands;
    MessageBoxes& messages;
    TrayIcon& tray;
    // Whether another copy of the program is already running (asked once, at start).
    std::function<bool()> anotherCopyRunning = [] { return false; };
    // Ends the program at once (no further handler runs).
    std::function<void()> endProgram = [] {};
};

} // namespace orvana
