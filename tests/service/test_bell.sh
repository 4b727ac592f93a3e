#!/usr/bin/env bash
# The service rings a bell time with no display and no one logged in: the port is set to hang up
# on close while it is open, the ring keeps its times; and the service ends when the bus goes.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"

bell=$(svc_second_in 20)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
svc_write_store "3 $hour $minute 1 2"
e2e_log "bell time $hour:$minute:00 (zone $TZ), in $((bell - $(date +%s))) s"
e2e_check "no display at all" test -z "${DISPLAY:-}"

# The port comes up set not to hang up, as `stty -hupcl` leaves a real one.
svc_start FAKE_TTY_NO_HUPCL=1
service=$SVC_PID
e2e_check "the port stays closed before the bell time" test -z "$(events)"

svc_wait_events 1 $((bell - $(date +%s) + 5)) on || e2e_die "no ring within 5 s of the bell time: $(events); $(cat "$SVC_OUT")"
pty=$(svc_pty)
settings=$(stty -a -F "$pty" 2>&1)
e2e_check "while it rings, the port hangs up on close ($pty: $(grep -oE -- '-?hupcl' <<<"$settings"))" \
    grep -qE '(^|[ ;])hupcl' <<<"$settings"
svc_wait_events 1 5 close-off || e2e_die "the ring did not end: $(events)"
sleep 1.5
e2e_check "one ring: open, on, off, closed ($(events))" test "$(events)" == "open rts-only on dtr-only off close-off"
on=$(times_of on)
off=$(times_of off)
e2e_check "the ring starts 1 s after the bell second ($(gap "$bell" "$on") s)" gap_within "$bell" "$on" 0.8 1.6
e2e_check "and lasts 2 s ($(gap "$on" "$off") s)" gap_within "$on" "$off" 1.8 2.2
# (Where the machine has no serial port 1 at all, its check without opening says so.)
if [[ -e "$E2E_PORT" ]]; then
    e2e_check "the service says nothing is wrong" bash -c '! grep -q "ออดจะไม่ดัง\|ไม่ได้ดัง" "$1"' _ "$SVC_OUT"
fi

# Without the bus no one can reach it: it ends, for systemd to start it again.
kill -TERM "$SVC_BUS_PID"
e2e_wait_exit "$service" 5 || e2e_die "the service still runs 5 s after the bus went"
e2e_check "it ends with a failure when the bus goes (status $E2E_STATUS)" test "$E2E_STATUS" -ne 0
e2e_check "and says why" grep -q "system bus is gone" "$SVC_OUT"
