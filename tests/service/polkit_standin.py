#!/usr/bin/python3
"""A stand-in for polkit's authority on a test's private system bus.

    polkit_standin.py RULES LOG READY

RULES: one rule a line, "USER ACTION ANSWER", where USER is a user name or "*", ACTION a polkit
action id or "*", and ANSWER "yes", "no", "challenge" (not authorised, but a password would do)
or "error" (the call fails). The first rule that matches the caller of the checked subject wins;
none: "no". The file is read again at every check.

Each check is one line of LOG: "<user> <action> <subject kind> <flags> <answer>", where <user> is
the owner of the subject's bus name as the bus reports it. READY is made once the name is taken.
"""
import pwd
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

AUTHORITY = "org.freedesktop.PolicyKit1.Authority"


class Authority(dbus.service.Object):
    def __init__(self, bus, rules, log):
        super().__init__(bus, "/org/freedesktop/PolicyKit1/Authority")
        self.bus = bus
        self.rules = rules
        self.log = log

    def answer(self, user, action):
        try:
            with open(self.rules) as f:
                lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
        except OSError:
            lines = []
        for rule in lines:
            if len(rule) == 3 and rule[0] in ("*", user) and rule[1] in ("*", action):
                return rule[2]
        return "no"

    @dbus.service.method(AUTHORITY, in_signature="(sa{sv})sa{ss}us", out_signature="(bba{ss})",
                         sender_keyword="sender")
    def CheckAuthorization(self, subject, action, details, flags, cancellation, sender=None):
        kind, fields = subject
        user = "?"
        if kind == "system-bus-name":
            name = str(fields.get("name", ""))
            daemon = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
            uid = int(daemon.GetConnectionUnixUser(name, dbus_interface="org.freedesktop.DBus"))
            try:
                user = pwd.getpwuid(uid).pw_name
            except KeyError:
                user = str(uid)
        result = self.answer(user, str(action))
        with open(self.log, "a") as f:
            f.write("%s %s %s %d %s\n" % (user, action, kind, int(flags), result))
        if result == "error":
            raise dbus.exceptions.DBusException("stand-in refuses to answer",
                                                name="org.freedesktop.PolicyKit1.Error.Failed")
        return (dbus.Boolean(result == "yes"), dbus.Boolean(result == "challenge"),
                dbus.Dictionary({}, signature="ss"))


def main():
    rules, log, ready = sys.argv[1:4]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    name = dbus.service.BusName("org.freedesktop.PolicyKit1", bus, do_not_queue=True)
    authority = Authority(bus, rules, log)
    open(ready, "w").close()
    GLib.MainLoop().run()
    del name, authority


if __name__ == "__main__":
    main()
