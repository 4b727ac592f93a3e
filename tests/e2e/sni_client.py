#!/usr/bin/python3
"""Plays a panel's part towards a notification-area item, for the tests of the built program.

    sni_client.py props BUSNAME           the item's properties, one "name<TAB>type<TAB>value" a line
    sni_client.py call BUSNAME METHOD     METHOD(10, 10) on the item (Activate, ContextMenu, ...)
    sni_client.py layout BUSNAME          the item's menu, one "id<TAB>type<TAB>properties" a line,
                                          the root first
    sni_client.py event BUSNAME ID        the menu entry ID "clicked"
    sni_client.py pid BUSNAME             the process id of BUSNAME's owner
    sni_client.py owned BUSNAME           succeeds when BUSNAME has an owner
    sni_client.py host-registered NAME    says to the watcher that a host NAME has registered

On the session bus named by $DBUS_SESSION_BUS_ADDRESS. Values come with their D-Bus types as
sent; a call that fails ends with status 1 and the error on standard error. An item's icon
pictures (IconPixmap and the tooltip's) show as "WIDTHxHEIGHT" each, with "!" after one whose
pixel data is not WIDTH * HEIGHT * 4 bytes long.
"""
import sys

from gi.repository import Gio, GLib

ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
TIMEOUT_MS = 10000


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, args=None, reply=None):
    return bus().call_sync(name, path, interface, method, args,
                           GLib.VariantType.new(reply) if reply else None,
                           Gio.DBusCallFlags.NO_AUTO_START, TIMEOUT_MS, None)


def pictures(value):
    """a(iiay) as "WxH WxH ..."."""
    out = []
    for width, height, data in value:
        out.append(f"{width}x{height}" + ("" if len(data) == width * height * 4 else "!"))
    return " ".join(out)


def shown(variant):
    kind = variant.get_type_string()
    if kind == "a(iiay)":
        return pictures(variant.unpack())
    if kind == "(sa(iiay)ss)":
        icon, pixmaps, title, text = variant.unpack()
        return f"icon={icon!r} pixmaps=[{pictures(pixmaps)}] title={title!r} text={text!r}"
    if kind in ("s", "o"):
        return variant.get_string()
    return variant.print_(False)


def props(name):
    everything = call(name, ITEM_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                      GLib.Variant("(s)", (ITEM,)), "(a{sv})").get_child_value(0)
    for i in range(everything.n_children()):
        entry = everything.get_child_value(i)
        key = entry.get_child_value(0).get_string()
        value = entry.get_child_value(1).get_variant()
        # Each property read alone must give what the whole set gave.
        alone = call(name, ITEM_PATH, "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", (ITEM, key)), "(v)").get_child_value(0).get_variant()
        same = "" if alone.equal(value) else f"\t(Get gives {alone.get_type_string()} {shown(alone)})"
        print(f"{key}\t{value.get_type_string()}\t{shown(value)}{same}")


def layout(name):
    reply = call(name, "/MenuBar", MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    root = reply.get_child_value(1)

    def entry(node, kind):
        ident = node.get_child_value(0).get_int32()
        properties = node.get_child_value(1)
        pairs = []
        for i in range(properties.n_children()):
            key, value = properties.get_child_value(i), properties.get_child_value(i).get_child_value(1)
            pairs.append(f"{key.get_child_value(0).get_string()}="
                         f"{shown(value.get_variant() if value.get_type_string() == 'v' else value)}")
        text = ", ".join(pairs)
        print(f"{ident}\t{kind}\t{text}")
        children = node.get_child_value(2)
        for i in range(children.n_children()):
            child = children.get_child_value(i).get_variant()
            entry(child, child.get_type_string())

    entry(root, root.get_type_string())


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    what, name = sys.argv[1], sys.argv[2]
    try:
        if what == "props":
            props(name)
        elif what == "call" and len(sys.argv) == 4:
            call(name, ITEM_PATH, ITEM, sys.argv[3], GLib.Variant("(ii)", (10, 10)))
        elif what == "layout":
            layout(name)
        elif what == "event" and len(sys.argv) == 4:
            call(name, "/MenuBar", MENU, "Event",
                 GLib.Variant("(isvu)", (int(sys.argv[3]), "clicked", GLib.Variant("i", 0), 0)))
        elif what == "pid":
            print(call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)").unpack()[0])
        elif what == "owned":
            owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)").unpack()[0]
            sys.exit(0 if owned else 1)
        elif what == "host-registered":
            call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                 "RegisterStatusNotifierHost", GLib.Variant("(s)", (name,)))
        else:
            sys.exit(__doc__)
    except GLib.Error as error:
        print(f"sni_client.py {' '.join(sys.argv[1:])}: {error.message}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
