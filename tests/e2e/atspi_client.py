#!/usr/bin/python3
"""The program as a screen reader sees it on the accessibility bus (at-spi). Used by
test_accessibility.sh, which runs it with a private session bus and a private accessibility bus
(AT_SPI_BUS_ADDRESS), the program's window having the keyboard.

    atspi_client.py

It checks what a screen reader is told (the window's role and name, the panels' names, every
picture button a push button with a Press action, a put-away panel not showing), walks the Tab
chain (Tab sent with xdotool) with the panels put away and in their places, checking that no stop
lies off the window, on a panel that is not showing, or under a panel, uses Press on the two
hold buttons, and opens the window of today's bells, which lists the emergency bell. It prints one line per event, times in CLOCK_REALTIME seconds like the line log:

    ok <what>
    stops <state> <count> in <seconds> s: <role name>; ...
                                                   the Tab chain in one state of the panels
    press <button> <before> <after>                a Press: just before it was sent, once answered
    error <what>                                   and the status is not 0
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WINDOW_TITLE = "โปรแกรมOrvana"
EMERGENCY = "ออดฉุกเฉิน"
LINE_TEST = "ทดสอบการเชื่อมต่อ"
GEAR = "แก้ไขเวลา"
CARD = "ส่วนควบคุม"
EDITOR = "แก้ไขเวลาออด"
DEVICE = "รายละเอียดอุปกรณ์ควบคุม"
BOARD = "เวลาออด"
TODAY = "ออดวันนี้"
PICTURE_BUTTONS = [EMERGENCY, TODAY, GEAR, CARD, "ซ่อนตัว", "ออกจากโปรแกรม", "ปิดคอมพิวเตอร์ทันที",
                   "ยกเลิกการปิดคอมพิวเตอร์", LINE_TEST, "บันทึก", "ยกเลิก"]


class Failure(Exception):
    pass


def say(*words):
    print(*words, flush=True)


def check(condition, what):
    if not condition:
        raise Failure(what)
    say("ok", what)


def thai(text):
    return any("\u0e00" <= c <= "\u0e7f" for c in text or "")


def states(obj):
    return obj.getState()


def showing(obj):
    s = states(obj)
    return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)


def walk(obj, depth=0):
    """The object and its descendants; not the entries of a list's pop-up (a window of its own,
    whose entries Qt reports as showing even while it is closed)."""
    yield obj
    if depth > 12 or obj.getRole() == pyatspi.ROLE_COMBO_BOX:
        return
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def named(window, name, role=None):
    for obj in walk(window):
        if obj.name == name and (role is None or obj.getRole() == role):
            return obj
    raise Failure(f"no object named {name!r} on the bus")


def press_action(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            return action, i
    raise Failure(f"{obj.name!r} has no Press action")


def press(obj, label):
    action, i = press_action(obj)
    before = time.time()
    action.doAction(i)
    say("press", label, f"{before:.6f}", f"{time.time():.6f}")


def key(name):
    subprocess.run(["xdotool", "key", name], check=True, timeout=10)


# ---------------------------------------------------------------- focus events

_focused = []


def _on_focus(event):
    if event.detail1 == 1:
        _focused.append(event.source)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.005)


def focused_object(window):
    for obj in walk(window):
        if states(obj).contains(pyatspi.STATE_FOCUSED):
            return obj
    return None


def tab(window):
    """Sends Tab; returns the object that has the focus then."""
    _focused.clear()
    key("Tab")
    end = time.time() + 5
    while time.time() < end:
        pump(0.02)
        if _focused:
            pump(0.05)  # the last of a burst
            obj = _focused[-1]
            if states(obj).contains(pyatspi.STATE_FOCUSED):
                return obj
            break
    return focused_object(window)


def settle(window, panel_name, shown):
    """Waits until the panel named is (or is not) showing and stands still."""
    end = time.time() + 40
    last = None
    steady = 0
    while time.time() < end:
        try:
            panel = named(window, panel_name)
            now = (showing(panel), extents(panel))
        except Failure:
            now = (False, None)
        if now[0] == shown and now == last:
            steady += 1
            if steady >= 3:
                return
        else:
            steady = 0
        last = now
        pump(0.15)
    raise Failure(f"the panel {panel_name!r} is not {'in' if shown else 'away'} after 40 s")


def tab_chain(window, state):
    """Walks the Tab chain once around; checks every stop is in sight. Returns the stops' names."""
    started = time.time()
    win = extents(window)
    panels = {}
    for name in (EDITOR, DEVICE):
        panel = named(window, name)
        panels[name] = (panel, showing(panel), extents(panel))
    stops = []
    seen = []
    for _ in range(160):
        obj = tab(window)
        if obj is None:
            raise Failure(f"{state}: no object has the focus after Tab")
        ident = (obj.getRoleName(), obj.name, extents(obj))
        if seen and ident == seen[0]:
            break
        seen.append(ident)
        where = f"{state}: stop {len(seen)} ({obj.getRoleName()} {obj.name!r} at {ident[2]})"
        if not showing(obj):
            raise Failure(f"{where} is not showing")
        x, y, w, h = ident[2]
        if x < win[0] or y < win[1] or x + w > win[0] + win[2] or y + h > win[1] + win[3]:
            raise Failure(f"{where} lies outside the window {win}")
        centre = (x + w / 2, y + h / 2)
        # The device panel lies over everything else, the editor over the window's own controls.
        ancestors = []
        parent = obj.parent
        while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
            ancestors.append(parent.name)
            parent = parent.parent
        inside_device = DEVICE in ancestors
        inside_editor = EDITOR in ancestors
        for name, (panel, panel_shown, (px, py, pw, ph)) in panels.items():
            if name == DEVICE and inside_device:
                continue
            if name == EDITOR and (inside_editor or inside_device):
                continue
            if panel_shown and px <= centre[0] < px + pw and py <= centre[1] < py + ph:
                raise Failure(f"{where} lies under the panel {name!r}")
        stops.append(f"{obj.getRoleName()} {obj.name}")
    else:
        raise Failure(f"{state}: the Tab chain did not come round in 160 stops")
    say(f"stops {state} {len(stops)} in {time.time() - started:.1f} s:", "; ".join(stops))
    return [s.split(" ", 2)[-1] for s in stops]


def main():
    pyatspi.Registry.registerEventListener(_on_focus, "object:state-changed:focused")
    desktop = pyatspi.Registry.getDesktop(0)
    app = None
    end = time.time() + 30
    while app is None and time.time() < end:
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and candidate.name == "Orvana":
                app = candidate
        if app is None:
            pump(0.2)
    if app is None:
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        raise Failure(f"the program is not on the accessibility bus (applications: {names})")
    window = None
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == WINDOW_TITLE:
            window = child
    if window is None:
        names = [(app.getChildAtIndex(i).getRoleName(), app.getChildAtIndex(i).name) for i in range(app.childCount)]
        raise Failure(f"no window named {WINDOW_TITLE!r} among {names}")

    # ---- what a screen reader is told
    # Qt gives a window the at-spi role of an application's top-level window, "frame".
    check(window.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW),
          f"the main window is a window ({window.getRoleName()}), named {window.name}")
    for name in (BOARD, EDITOR, DEVICE):
        panel = named(window, name)
        check(panel.getRole() == pyatspi.ROLE_PANEL, f"the panel {name} is a panel ({panel.getRoleName()})")
    buttons = {}
    for obj in walk(window):
        if obj.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            buttons[obj.name] = obj
    for name in PICTURE_BUTTONS:
        check(name in buttons, f"{name} is a push button")
        press_action(buttons[name])
    say("ok every picture button, save and cancel included, has a Press action")
    device = named(window, DEVICE)
    hidden = [obj for obj in walk(device) if showing(obj)]
    check(not hidden, "the put-away device panel and its controls are not showing"
          + (f" (showing: {[o.name for o in hidden]})" if hidden else ""))
    check(not showing(named(window, EDITOR)), "the put-away editor is not showing")

    # ---- the Tab chain, both panels away
    stops = tab_chain(window, "away")
    check(sorted(stops) == sorted([EMERGENCY, TODAY, GEAR, CARD, "ซ่อนตัว", "ออกจากโปรแกรม"]),
          "with both panels away, Tab stops on the six buttons")

    # ---- Press on the emergency bell: 2 s; again, and again within them: 2 s from the last
    press(buttons[EMERGENCY], "emergency")
    pump(2.6)
    press(buttons[EMERGENCY], "emergency-first")
    pump(1.0)
    press(buttons[EMERGENCY], "emergency-again")
    pump(2.6)
    # The line test on the put-away panel does nothing.
    press(buttons[LINE_TEST], "line-test-away")
    pump(0.6)

    # ---- the device panel in (Press on the circuit card)
    press(buttons[CARD], "card")
    settle(window, DEVICE, True)
    check(showing(buttons[LINE_TEST]), "the device panel in its place shows the line test")
    stops = tab_chain(window, "device-panel-in")
    check(EMERGENCY not in stops and LINE_TEST in stops,
          "with the device panel in, Tab stops on the line test and not on the emergency bell under it")
    press(buttons[LINE_TEST], "line-test")
    pump(2.6)
    # Press on the emergency bell under the panel does nothing.
    press(buttons[EMERGENCY], "emergency-covered")
    pump(0.6)

    # ---- both in (Press on the gear, which the device panel leaves in sight)
    press(buttons[GEAR], "gear")
    settle(window, EDITOR, True)
    stops = tab_chain(window, "both-in")
    check(GEAR not in stops and CARD not in stops and EMERGENCY not in stops and "บันทึก" in stops,
          "with both panels in, Tab stops neither on the gear nor on the card nor on the emergency bell")

    # ---- the editor alone (Escape puts the device panel away)
    key("Escape")
    settle(window, DEVICE, False)
    stops = tab_chain(window, "editor-in")
    check(GEAR not in stops and CARD not in stops and EMERGENCY not in stops and LINE_TEST not in stops
          and "บันทึก" in stops and "ยกเลิก" in stops,
          "with the editor in, Tab stops on its save and cancel, not on what it covers")
    # The focus on a control of the editor (the walk may end on hide or exit, which stay in sight
    # and keep it): put away, the editor gives it back to the gear.
    obj = focused_object(window)
    for _ in range(4):
        if obj is not None and obj.name not in ("ซ่อนตัว", "ออกจากโปรแกรม"):
            break
        obj = tab(window)
    key("Escape")
    settle(window, EDITOR, False)
    pump(0.3)
    obj = focused_object(window)
    check(obj is not None and obj.name == GEAR, f"the editor put away gives the focus back to the gear ({obj.name if obj else None})")

    # ---- today's bells: Press opens their window, which lists the emergency bell pressed above
    press(buttons[TODAY], "today")
    today = listed = None
    end = time.time() + 15
    while listed is None and time.time() < end:
        pump(0.2)
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.name == TODAY and showing(child):
                today = child
                listed = next((o for o in walk(child) if EMERGENCY in (o.name or "")), None)
    check(listed is not None, "the window of today's bells lists the emergency bell")
    press(named(today, "ปิดรายการออดวันนี้"), "today-close")
    pump(0.5)
    check(not showing(today), "its close button puts it away")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        say("error", failure)
        sys.exit(1)
    except Exception as exc:  # a broken bus or object: the test fails with what it was
        say("error", f"{type(exc).__name__}: {exc}")
        sys.exit(1)
