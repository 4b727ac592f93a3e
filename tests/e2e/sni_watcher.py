#!/usr/bin/python3
"""A StatusNotifierWatcher for the tests of the built program, the part of a desktop's panel
that notification-area items register with.

    sni_watcher.py LOG READY [--no-host]

Owns org.kde.StatusNotifierWatcher on the session bus named by $DBUS_SESSION_BUS_ADDRESS (a
private bus the test started) and serves /StatusNotifierWatcher. It stands for the panel's host
as well: IsStatusNotifierHostRegistered is true from the start, unless --no-host is given, in
which case it turns true at the first RegisterStatusNotifierHost.

Appends one line to LOG for each change:
    registered <item>       an item registered (its bus name, or "<sender><path>" when it
                            registered an object path)
    unregistered <item>     its bus name lost its owner
    host-registered <name>  a host registered (or "self" for the host this watcher stands for)
Touches READY once it owns the name.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"

INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/><arg name="values" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg type="s"/><arg type="a{sv}"/><arg type="as"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="data" type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, log, host):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.host = host
        self.items = []  # in the order of registration
        self.watches = {}  # item -> the watch on its bus name

    def note(self, line):
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(line + "\n")

    # ------------------------------------------------------------ the watcher's interface

    @dbus.service.method(NAME, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        service = str(service)
        if service.startswith("/"):
            item, name = sender + service, sender
        else:
            item, name = service, service
        if not self.bus.name_has_owner(name):
            raise dbus.exceptions.DBusException(
                f"{name} has no owner", name="org.freedesktop.DBus.Error.InvalidArgs")
        if item in self.items:
            return
        self.items.append(item)
        self.note(f"registered {item}")
        self.StatusNotifierItemRegistered(item)
        self.watches[item] = self.bus.watch_name_owner(name, lambda owner, item=item: self.owner_changed(item, owner))

    def owner_changed(self, item, owner):
        if owner or item not in self.items:
            return
        self.items.remove(item)
        self.watches.pop(item).cancel()
        self.note(f"unregistered {item}")
        self.StatusNotifierItemUnregistered(item)

    @dbus.service.method(NAME, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierHost(self, service, sender=None):
        first = not self.host
        self.host = True
        self.note(f"host-registered {service}")
        if first:
            self.PropertiesChanged(NAME, {"IsStatusNotifierHostRegistered": dbus.Boolean(True)}, [])
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(NAME, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(NAME, signature="")
    def StatusNotifierHostUnregistered(self):
        pass

    # ------------------------------------------------------------ its properties

    def values(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.host),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        values = self.values()
        if interface != NAME or prop not in values:
            raise dbus.exceptions.DBusException(
                f"no property {interface}.{prop}", name="org.freedesktop.DBus.Error.UnknownProperty")
        return values[prop]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.values() if interface in (NAME, "") else {}

    @dbus.service.method(PROPERTIES, in_signature="ssv", out_signature="")
    def Set(self, interface, prop, value):
        raise dbus.exceptions.DBusException(
            f"{prop} is read-only", name="org.freedesktop.DBus.Error.PropertyReadOnly")

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    # The description python-dbus makes on its own leaves the properties out; a client that
    # reads them through an introspected proxy needs them.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2 or any(a not in ("--no-host",) for a in sys.argv[1:] if a.startswith("--")):
        sys.exit(__doc__)
    log, ready = args
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, log, host="--no-host" not in sys.argv)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    if watcher.host:
        watcher.note("host-registered self")
        watcher.StatusNotifierHostRegistered()
    open(ready, "w").close()
    GLib.MainLoop().run()
    del name, watcher


if __name__ == "__main__":
    main()
