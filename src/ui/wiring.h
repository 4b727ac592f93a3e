#pragma once

namespace orvana {

class BellController;
class TrayWindow;

// Connects the windows to the bell controller and starts the bell: the schedule loaded, the
// clock running, the window popping up. The controller may live on a thread of its own; every
// connection is then queued, and nothing the windows do can hold it up. `popUp` false: the
// window stays out of sight until a bell time or the tray brings it (a program that started
// itself again keeps its window as it was).
void startBell(TrayWindow& tray, BellController& core, bool popUp = true);

} // namespace orvana
