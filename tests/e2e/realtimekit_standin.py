#!/usr/bin/python3
"""A stand-in for the machine's real-time broker (RealtimeKit) on a test's private system bus.

    realtimekit_standin.py LOG READY [--apply] [--max-priority N] [--rttime-usec N]

It offers the broker's properties (MaxRealtimePriority, MinNiceLevel, RTTimeUSecMax) and answers
MakeThreadRealtime(thread, priority) as the broker does: the caller is the process the bus says
sent the call, and it is granted only when
  - the thread is one of that process's own (/proc/PID/task/TID), run by the caller's user;
  - the priority is between 1 and MaxRealtimePriority;
  - the process's RLIMIT_RTTIME (soft and hard) is at most RTTimeUSecMax, so that a thread that
    never blocks is stopped by the kernel.
Otherwise the call fails with a D-Bus error and nothing changes. With --apply a granted thread
is really set to SCHED_RR|SCHED_RESET_ON_FORK at that priority (which needs root, as the broker
runs); without, it is only recorded.

Each call is one line of LOG, written once answered:
    "<pid> <thread> <priority> applied|granted|refused [<error name>: <why>]"
where <pid> is the caller's process as the bus reports it. READY is made once the name is taken.
"""
import argparse
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.RealtimeKit1"
PATH = "/org/freedesktop/RealtimeKit1"
ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
FAILED = "org.freedesktop.DBus.Error.Failed"


class Refused(Exception):
    def __init__(self, name, why):
        super().__init__(why)
        self.name = name


def thread_start(pid, tid):
    """The start time of thread TID of process PID (field 22 of its stat), or None when the
    process has no such thread."""
    try:
        with open("/proc/%d/task/%d/stat" % (pid, tid)) as f:
            stat = f.read()
    except OSError:
        return None
    # The command name (field 2) may hold spaces and parentheses: count from the last ")".
    return stat[stat.rindex(")") + 2:].split()[19]


def thread_uid(pid, tid):
    with open("/proc/%d/task/%d/status" % (pid, tid)) as f:
        for line in f:
            if line.startswith("Uid:"):
                return int(line.split()[1])  # the real user
    raise Refused(ACCESS_DENIED, "thread %d of process %d has no user" % (tid, pid))


def rttime_limits(pid):
    """The process's RLIMIT_RTTIME (soft, hard) in microseconds; None stands for no limit."""
    with open("/proc/%d/limits" % pid) as f:
        for line in f:
            if line.startswith("Max realtime timeout"):
                soft, hard = line[len("Max realtime timeout"):].split()[:2]
                return tuple(None if v == "unlimited" else int(v) for v in (soft, hard))
    raise Refused(FAILED, "process %d shows no RLIMIT_RTTIME" % pid)


class Kit(dbus.service.Object):
    def __init__(self, bus, args):
        super().__init__(bus, PATH)
        self.bus = bus
        self.args = args
        self.properties = {
            "MaxRealtimePriority": dbus.Int32(args.max_priority),
            "MinNiceLevel": dbus.Int32(-15),
            "RTTimeUSecMax": dbus.Int64(args.rttime_usec),
        }

    def caller(self, sender):
        daemon = dbus.Interface(self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                                "org.freedesktop.DBus")
        return int(daemon.GetConnectionUnixProcessID(sender)), int(daemon.GetConnectionUnixUser(sender))

    def check(self, pid, uid, tid, priority):
        if tid <= 0 or tid > 2**22:
            raise Refused(INVALID_ARGS, "no such thread id %d" % tid)
        if not 1 <= priority <= self.args.max_priority:
            raise Refused(INVALID_ARGS, "priority %d is not within 1..%d" % (priority, self.args.max_priority))
        start = thread_start(pid, tid)
        if start is None:
            raise Refused(ACCESS_DENIED, "thread %d is not one of process %d" % (tid, pid))
        if thread_uid(pid, tid) != uid:
            raise Refused(ACCESS_DENIED, "thread %d is not run by the caller's user %d" % (tid, uid))
        soft, hard = rttime_limits(pid)
        if soft is None or hard is None or soft > self.args.rttime_usec or hard > self.args.rttime_usec:
            shown = ["unlimited" if v is None else str(v) for v in (soft, hard)]
            raise Refused(ACCESS_DENIED, "process %d has RLIMIT_RTTIME %s/%s us, above %d us"
                          % (pid, shown[0], shown[1], self.args.rttime_usec))
        return start

    def apply(self, pid, tid, priority, start):
        try:
            os.sched_setscheduler(tid, os.SCHED_RR | os.SCHED_RESET_ON_FORK, os.sched_param(priority))
        except OSError as e:
            raise Refused(FAILED, "sched_setscheduler of thread %d: %s" % (tid, e.strerror))
        # The thread id may have been taken by another thread between the check and the change
        # (the one asked for ended meanwhile): that one is put back and the call refused.
        if thread_start(pid, tid) != start:
            try:
                os.sched_setscheduler(tid, os.SCHED_OTHER, os.sched_param(0))
            except OSError:
                pass
            raise Refused(ACCESS_DENIED, "thread %d of process %d ended while it was raised" % (tid, pid))

    @dbus.service.method(NAME, in_signature="tu", out_signature="", sender_keyword="sender")
    def MakeThreadRealtime(self, thread, priority, sender=None):
        pid, uid = self.caller(sender)
        tid, priority = int(thread), int(priority)
        try:
            start = self.check(pid, uid, tid, priority)
            if self.args.apply:
                self.apply(pid, tid, priority, start)
            verdict = "applied" if self.args.apply else "granted"
        except (Refused, OSError) as e:
            name = e.name if isinstance(e, Refused) else FAILED
            self.record("%d %d %d refused %s: %s" % (pid, tid, priority, name, e))
            raise dbus.exceptions.DBusException(str(e), name=name)
        self.record("%d %d %d %s" % (pid, tid, priority, verdict))

    def record(self, line):
        with open(self.args.log, "a") as f:
            f.write(line + "\n")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if interface != NAME or prop not in self.properties:
            raise dbus.exceptions.DBusException("no property %s.%s" % (interface, prop), name=INVALID_ARGS)
        return self.properties[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != NAME:
            raise dbus.exceptions.DBusException("no interface %s" % interface, name=INVALID_ARGS)
        return dbus.Dictionary(self.properties, signature="sv")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("ready")
    parser.add_argument("--apply", action="store_true")
    parser.add_argument("--max-priority", type=int, default=20)
    parser.add_argument("--rttime-usec", type=int, default=200000)
    args = parser.parse_args()
    if args.apply and os.geteuid() != 0:
        sys.exit("--apply needs root, as the broker runs")
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    kit = Kit(bus, args)
    open(args.ready, "w").close()
    GLib.MainLoop().run()
    del name, kit


if __name__ == "__main__":
    main()
