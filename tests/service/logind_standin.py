#!/usr/bin/python3
"""A stand-in for logind's manager on a test's private system bus: it answers PowerOff and
switches nothing off.

    logind_standin.py ANSWER LOG READY

ANSWER: a file read again at every call: "yes" (the call succeeds), "deny" (an AccessDenied
error, as logind gives when polkit says no), or either after "slow N " (the answer comes N
seconds later; other calls are answered meanwhile). Missing or empty: "deny".

Each call is one line of LOG, written when it arrives: "<user> PowerOff <interactive>", where
<user> is the caller's user as the bus reports it and <interactive> "true" or "false". READY is
made once the name is taken.
"""
import pwd
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    def __init__(self, bus, answer, log):
        super().__init__(bus, "/org/freedesktop/login1")
        self.bus = bus
        self.answer = answer
        self.log = log

    def caller(self, sender):
        daemon = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        uid = int(daemon.GetConnectionUnixUser(sender, dbus_interface="org.freedesktop.DBus"))
        try:
            return pwd.getpwuid(uid).pw_name
        except KeyError:
            return str(uid)

    @dbus.service.method(MANAGER, in_signature="b", out_signature="", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def PowerOff(self, interactive, sender=None, reply=None, error=None):
        with open(self.log, "a") as f:
            f.write("%s PowerOff %s\n" % (self.caller(sender), "true" if interactive else "false"))
        try:
            with open(self.answer) as f:
                words = f.read().split()
        except OSError:
            words = []
        delay = 0
        if len(words) >= 2 and words[0] == "slow":
            delay = float(words[1])
            words = words[2:]
        verdict = words[0] if words else "deny"

        def answer():
            if verdict == "yes":
                reply()
            else:
                error(dbus.exceptions.DBusException(
                    "Access denied by the stand-in's polkit",
                    name="org.freedesktop.DBus.Error.AccessDenied"))
            return False

        if delay > 0:
            GLib.timeout_add(int(delay * 1000), answer)
        else:
            answer()


def main():
    answer, log, ready = sys.argv[1:4]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    name = dbus.service.BusName("org.freedesktop.login1", bus, do_not_queue=True)
    manager = Manager(bus, answer, log)
    open(ready, "w").close()
    GLib.MainLoop().run()
    del name, manager


if __name__ == "__main__":
    main()
