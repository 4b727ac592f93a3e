#!/usr/bin/python3
"""One call to the bell service on the system bus of DBUS_SYSTEM_BUS_ADDRESS, as its caller:

    bell_call.py METHOD [SIGNATURE JSON-ARGUMENTS]

The arguments are a JSON list, marshalled as SIGNATURE says. The reply is printed as JSON on
standard output (status 0); an error as "NAME: message" on standard output (status 1).
"""
import json
import sys

import dbus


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
    if isinstance(value, dbus.Double):
        return float(value)
    return value


def main():
    method = sys.argv[1]
    signature = sys.argv[2] if len(sys.argv) > 2 else ""
    arguments = json.loads(sys.argv[3]) if len(sys.argv) > 3 else []
    bus = dbus.SystemBus()
    bell = bus.get_object("org.orvana.Bell1", "/org/orvana/Bell1")
    try:
        reply = bell.get_dbus_method(method, "org.orvana.Bell1")(*arguments, signature=signature, timeout=30)
    except dbus.exceptions.DBusException as e:
        print("%s: %s" % (e.get_dbus_name(), e.get_dbus_message()))
        return 1
    print(json.dumps(plain(reply), ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
