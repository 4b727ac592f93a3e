#!/usr/bin/python3
"""Follows the bell service's StateChanged on the system bus of DBUS_SYSTEM_BUS_ADDRESS:

    state_listener.py LOG READY

Appends each signal to LOG as one line, "<seconds since the epoch> <JSON of the changes>", and
touches READY once it listens. Runs until it is killed.
"""
import json
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib


def plain(value):
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.UInt16, dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64)):
        return int(value)
    return value


def main():
    log, ready = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    out = open(log, "a", encoding="utf-8")

    def changed(changes):
        out.write("%.6f %s\n" % (time.time(), json.dumps(plain(changes), ensure_ascii=False)))
        out.flush()

    bus.add_signal_receiver(changed, "StateChanged", "org.orvana.Bell1", "org.orvana.Bell1", "/org/orvana/Bell1")
    # A round trip to the bus: the match rule is in place before READY says so.
    bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetId(dbus_interface="org.freedesktop.DBus")
    open(ready, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
