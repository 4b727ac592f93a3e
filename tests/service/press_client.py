#!/usr/bin/python3
"""A caller of the bell service that holds a press: press_client.py KIND [--renew SECONDS].

Presses the emergency bell or the line test (KIND "emergency" or "test") on the system bus of
DBUS_SYSTEM_BUS_ADDRESS, prints the press's id (or the error's name) on a line of its own, then
renews the press every SECONDS if asked and otherwise only waits, until it is killed.
"""
import sys
import time

import dbus


def main():
    kind = sys.argv[1]
    renew = float(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == "--renew" else None
    bus = dbus.SystemBus()
    bell = dbus.Interface(bus.get_object("org.orvana.Bell1", "/org/orvana/Bell1"), "org.orvana.Bell1")
    try:
        press = bell.Press(kind)
    except dbus.exceptions.DBusException as e:
        print(e.get_dbus_name(), flush=True)
        return 1
    print(int(press), flush=True)
    while True:
        time.sleep(renew or 3600)
        if renew:
            bell.Renew(press)


if __name__ == "__main__":
    sys.exit(main())
