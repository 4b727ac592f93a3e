#!/usr/bin/env bash
# The bell service under bad conditions: a caller that floods it with calls (the bell keeps its
# times, the flood gets Busy), a store it cannot write (a save refused with the reason, to the
# caller and on standard error, and the saved schedule still rings), and a damaged store at the
# start (told, as the program tells it).
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"

# Period 2 rings twice for 1 s at the bell time; the store holds days that are no days
# (period 3) and a line that is not INI.
# The bell comes late enough for the flood's caller to be started and connected before it, on a
# machine busy with builds and other tests (python's D-Bus modules alone take seconds to load there).
bell=$(svc_second_in 20)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
svc_write_store "2 $hour $minute 2 1" "3 7 00 1 1"
printf '\n[Days]\ndays3=Monday\nthis line is not INI\n' >>"$SVC_STORE"
svc_start
service=$SVC_PID

# ---------------------------------------------------------------- a flood of calls across a bell

# Started now, and judged below. As fast as one caller can, without waiting for answers: renewals
# of presses it does not hold (each goes to the bell's thread) and reads of the state, from 3 s
# before the bell time to 4 s after it.
setpriv --reuid=visitor --regid=visitor --init-groups -- /usr/bin/python3 - "$((bell - 3))" "$((bell + 4))" \
    >"$E2E_TMP/flood.out" 2>&1 <<'PY' &
import sys, time, dbus, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
start, end = float(sys.argv[1]), float(sys.argv[2])
bus = dbus.SystemBus()
bell = dbus.Interface(bus.get_object("org.orvana.Bell1", "/org/orvana/Bell1"), "org.orvana.Bell1")
if time.time() > start:
    print("started %.1f s late" % (time.time() - start), flush=True)
counts = {}
def answered(*_):
    counts["ok"] = counts.get("ok", 0) + 1
def refused(e):
    counts[e.get_dbus_name()] = counts.get(e.get_dbus_name(), 0) + 1
while time.time() < start:
    time.sleep(0.01)
context = GLib.MainContext.default()
sent = 0
while time.time() < end:
    for _ in range(50):
        bell.Renew(dbus.UInt32(12345), reply_handler=answered, error_handler=refused)
        bell.GetState(reply_handler=answered, error_handler=refused)
        sent += 2
    while context.pending():
        context.iteration(False)
deadline = time.time() + 10
while sum(counts.values()) < sent and time.time() < deadline:
    context.iteration(True)
print("sent", sent, " ".join("%s=%d" % kv for kv in sorted(counts.items())), flush=True)
PY
flooder=$!
E2E_PIDS+=("$flooder")

# ---------------------------------------------------------------- a damaged store

e2e_wait_for 5 "days that are no days are told on standard error, as the program tells them" \
    grep -q "days3=Monday" "$SVC_OUT"
e2e_check "and in the state callers read" grep -q "days3=Monday" <<<"$(svc_state notice)"

# ---------------------------------------------------------------- the flood, judged

svc_wait_events 2 $((bell - $(date +%s) + 12)) off || e2e_die "the bell did not ring its two rings under the flood: $(events)"
e2e_wait_exit "$flooder" 20 || e2e_die "the flood did not end"
e2e_log "flood: $(cat "$E2E_TMP/flood.out")"
mapfile -t on < <(times_of on)
mapfile -t off < <(times_of off)
e2e_check "under the flood the first ring starts 1 s after the bell time ($(gap "$bell" "${on[0]}") s)" gap_within "$bell" "${on[0]}" 0.9 1.25
e2e_check "and lasts 1 s ($(gap "${on[0]}" "${off[0]}") s)" gap_within "${on[0]}" "${off[0]}" 0.9 1.1
e2e_check "the second ring 2 s after the first ($(gap "${on[0]}" "${on[1]}") s)" gap_within "${on[0]}" "${on[1]}" 1.9 2.1
e2e_check "the flood was held back: calls answered Busy" grep -q "org.orvana.Bell1.Error.Busy=[1-9]" "$E2E_TMP/flood.out"
e2e_check "and the rest answered" grep -q "org.orvana.Bell1.Error.NoSuchPress=[1-9]" "$E2E_TMP/flood.out"
e2e_check "the service still runs" e2e_running "$service"

# ---------------------------------------------------------------- a store it cannot write

revision=$(svc_state revision)
before=$(sha256sum "$SVC_STORE")
chmod 0550 "$SVC_STATE"
saved=$(svc_py root SaveSchedule "$SVC_SAVE_SIGNATURE" "$(svc_save_args 'periods[1] = ["9", "15", "1", "1", 127]')")
chmod 0750 "$SVC_STATE"
e2e_check "a save the store refuses: NotSaved ($(head -c 160 <<<"$saved"))" grep -q "^org.orvana.Bell1.Error.NotSaved: " <<<"$saved"
e2e_check "with the reason, in Thai" grep -q "อ่านอย่างเดียว\|ไม่มีสิทธิ์" <<<"$saved"
e2e_check "told on standard error too" grep -q "ไม่ได้บันทึกตารางเวลา" "$SVC_OUT"
e2e_check "the store is as it was" test "$(sha256sum "$SVC_STORE")" == "$before"
e2e_check "and the schedule that rings is the saved one (revision $revision)" test "$(svc_state revision)" == "$revision"
e2e_check "period 2 still at $hour:$minute" \
    test "$(svc_state periods | /usr/bin/python3 -c 'import json,sys; p=json.load(sys.stdin)[1]; print(p[0], p[1])')" == "$hour $minute"

# The same save once the store can be written: the damaged file is copied aside first, and said.
saved=$(svc_py root SaveSchedule "$SVC_SAVE_SIGNATURE" "$(svc_save_args 'periods[1] = ["9", "15", "1", "1", 127]')") ||
    e2e_die "the save failed where the store can be written: $saved"
e2e_check "saved" grep -qx "h2=9" "$SVC_STORE"
e2e_check "the damaged file copied aside ($(ls "$SVC_STATE" | tr "\n" " "))" compgen -G "$SVC_STATE/settings.ini.damaged-*"
e2e_check "and the save says where" grep -aq "damaged-" <<<"$saved"
