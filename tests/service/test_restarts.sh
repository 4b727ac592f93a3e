#!/usr/bin/env bash
# A restart of the service never rings a bell twice and never loses one:
#   - killed after a bell time was matched but before its ring began, and started again within
#     that second: the bell rings once;
#   - killed in the middle of a ring and started again at once: it does not ring again;
#   - stopped before a bell time and started again 20 s after it: the bell rings late, once, and
#     says so; a further restart does not ring it again.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"

ons_between() { times_of on | awk -v a="$1" -v b="$2" '$1 >= a && $1 <= b' | wc -l; }
wait_until_second() { # fractional seconds since the epoch
    while awk -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { exit !(now < t) }'; do sleep 0.02; done
}
# A bell time $2 s from now for period 1 with $1 rings of $3 s, in a zone of its own; the
# service's record of the last second looked at starts empty. Leaves the second in `bell`.
bell_in() {
    bell=$(svc_second_in "$2")
    export TZ=$(svc_zone_for "$bell")
    local hour minute
    read -r hour minute < <(date -d "@$bell" '+%-H %M')
    svc_write_store "1 $hour $minute $1 $3"
    rm -f "$SVC_RUNTIME/last-tick"
    : >"$E2E_LINE_LOG"
}
stop_service() {
    kill -TERM "$SVC_PID" 2>/dev/null
    e2e_wait_exit "$SVC_PID" 10 || e2e_die "the service did not end on SIGTERM"
}

# ---------------------------------------------------------------- killed between match and ring

bell_in 1 5 1
svc_start
# Killed the moment its record says the bell was matched: its ring would begin a second later.
e2e_wait_until $((bell - $(date +%s) + 3)) grep -q "pending=$bell " "$SVC_RUNTIME/last-tick" ||
    e2e_die "the service never matched the bell time: $(cat "$SVC_RUNTIME/last-tick" 2>&1)"
kill -KILL "$SVC_PID"
killed=$(date +%s.%N)
e2e_wait_exit "$SVC_PID" 5
e2e_check "killed $(gap "$bell" "$killed") s after the bell time, once it was matched and before its ring ($(events))" test -z "$(events)"
restarted=$(date +%s.%N)
svc_start
svc_wait_events 1 8 off || e2e_die "the bell matched by the killed run never rang: $(events); $(cat "$SVC_OUT")"
sleep 2
e2e_check "started again $(gap "$bell" "$restarted") s after the bell time, the bell rings once ($(events))" \
    test "$(ons_between "$bell" "$((bell + 10))")" -eq 1
e2e_check "rung by the run started again ($(gap "$restarted" "$(times_of on)") s after its start)" \
    gap_within "$restarted" "$(times_of on)" 0 10
stop_service

# ---------------------------------------------------------------- killed in the middle of a ring

bell_in 1 5 3
svc_start
svc_wait_events 1 $((bell - $(date +%s) + 4)) on || e2e_die "no ring: $(events); $(cat "$SVC_OUT")"
sleep 0.2
kill -KILL "$SVC_PID"
e2e_wait_exit "$SVC_PID" 5
svc_start
wait_until_second "$((bell + 7))"
e2e_check "killed in the middle of its ring and started again at once, the bell does not ring again ($(events))" \
    test "$(ons_between "$bell" "$((bell + 7))")" -eq 1
stop_service

# ---------------------------------------------------------------- down across the bell time

bell_in 1 7 1
svc_start
wait_until_second "$((bell - 3))"
stop_service
e2e_check "stopped before the bell time, nothing rang" test -z "$(events)"
wait_until_second "$((bell + 20))"
svc_start
svc_wait_events 1 5 off || e2e_die "the bell that fell due while the service was down never rang: $(events); $(cat "$SVC_OUT")"
e2e_check "started again 20 s after the bell time, it rings late ($(gap "$bell" "$(times_of on)") s after the bell time)" \
    gap_within "$bell" "$(times_of on)" 20 30
e2e_check "and says how late" grep -q "ดังช้าไป [2-5][0-9] วินาที" "$SVC_OUT"
stop_service
svc_start
sleep 3
e2e_check "started once more, it does not ring it again ($(events))" test "$(ons_between "$bell" "$((bell + 40))")" -eq 1
