#!/usr/bin/env bash
# What the service tells its faces, on a private system bus: the clock each second, a ring's
# seconds, the line's switches, where the window would stand (each phase once, never a frame),
# the countdown as said and its cancel; all of it in GetState for a face that arrives late, with
# the signatures faces check; and StateChanged never more often than once in 50 ms, whatever a
# caller does.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"

# Period 3 rings twice for 1 s at the bell time, and the countdown starts at the same second. The
# bell comes 20 s after the start: the service and the listener start first, slowly on a busy machine.
bell=$(svc_second_in 20)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
svc_write_store "3 $hour $minute 2 1"
sed -i "s/^h25=no/h25=$hour/; s/^m25=no/m25=$minute/; s/^number25=0/number25=1/" "$SVC_STORE"
svc_start
listened=$E2E_TMP/state.log
: >"$listened"
/usr/bin/python3 "$SVC_DIR/state_listener.py" "$listened" "$E2E_TMP/listener.ready" >"$E2E_TMP/listener.out" 2>&1 &
E2E_PIDS+=("$!")
e2e_wait_until 10 test -e "$E2E_TMP/listener.ready" || e2e_die "the listener did not start: $(cat "$E2E_TMP/listener.out")"

# A face arriving in the middle of a ring reads it from GetState. The rings last a second each:
# on a busy machine a call may come after the first, so the late face asks until it finds the
# line on (in the first ring or the second), and what it read then is judged.
svc_wait_events 1 $((bell - $(date +%s) + 5)) on || e2e_die "no ring: $(events); $(cat "$SVC_OUT")"
sleep 0.3
late=""
until grep -qF '"line_switch" (yby) 0 true 0 ' <<<"$late"; do
    [[ $(times_of off | wc -l) -lt 2 ]] || e2e_die "a late face never found the line on during the two rings: $late"
    late=$(busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" call org.orvana.Bell1 /org/orvana/Bell1 org.orvana.Bell1 GetState)
    sleep 0.1
done
for pair in 'clock s' 'shutdown_time s' 'presence (yuu)' 'ring_cycle (yinnnn)' 'line_switch (yby)' 'countdown_said (ybnu)' \
    'shutdown_started (ub)' 'shutdown_outcome (uyisb)' 'unseen (ubssassa(sib))' 'line_fault (ysssb)'; do
    e2e_check "GetState holds ${pair% *} as ${pair#* }" grep -qF "\"${pair% *}\" ${pair#* } " <<<"$late"
done
e2e_check "a late face reads the ring under way: period 3, 2 rings of 1 s, its first second, the first or the second ring" \
    grep -qE '"ring_cycle" \(yinnnn\) 1 3 2 1 1 [01] ' <<<"$late"
e2e_check "the countdown running" grep -qE '"countdown_said" \(ybnu\) [12] true 1[0-9][0-9] 1 ' <<<"$late"
e2e_check "the window popped up (rising or shown by now), not yet folded away" grep -qE '"presence" \(yuu\) [12] [1-9][0-9]* 0 ' <<<"$late"

svc_wait_events 2 8 off || e2e_die "the second ring did not end: $(events)"
sleep 2.5 # the fold-away
svc_py root CancelShutdown >/dev/null || e2e_die "the countdown could not be cancelled"
sleep 0.5

# What was said, key by key, in order.
said() { /usr/bin/python3 - "$listened" "$1" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    at, changes = line.split(" ", 1)
    changes = json.loads(changes)
    if sys.argv[2] in changes:
        print(at, json.dumps(changes[sys.argv[2]], separators=(",", ":")))
PY
}
values() { said "$1" | cut -d' ' -f2 | tr '\n' ' ' | sed 's/ $//'; }

clocks=$(said clock | awk -v a="$bell" '$1 >= a + 1 && $1 < a + 6' | wc -l)
e2e_check "the clock said once a second ($clocks times in 5 s)" test "$clocks" -ge 4 -a "$clocks" -le 6
e2e_check "the line's switches: on and off twice, for a bell time ($(values line_switch))" \
    test "$(values line_switch)" == "[0,true,0] [0,false,0] [0,true,0] [0,false,0]"
rings=$(values ring_cycle)
e2e_check "the ring's seconds, each said ($rings)" \
    test "$rings" == "[2,3,2,1,0,0] [1,3,2,1,1,0] [2,3,2,1,0,1] [1,3,2,1,1,1] [3,3,2,1,0,2]"
# Each match in the bell's second pops the window up again (as it rises already): counted, not
# said as a phase of its own.
presence=$(values presence)
e2e_check "the window's phases, each once, never a frame: rising, shown, sinking, hidden; one fold-away ($presence)" \
    /usr/bin/python3 -c '
import json, sys
said = [json.loads(v) for v in sys.argv[1].split()]
phases = [p for i, (p, _, _) in enumerate(said) if i == 0 or p != said[i - 1][0]]
assert phases == [1, 2, 3, 0], said
assert said[0][1] >= 1 and said[0][2] == 0 and said[-1][2] == 1, said' "$presence"
countdown=$(values countdown_said)
e2e_check "the countdown: started at 120, then its seconds, then cancelled ($(head -c 80 <<<"$countdown") ... $(tail -c 40 <<<"$countdown"))" \
    /usr/bin/python3 -c '
import json, sys
said = [json.loads(v) for v in sys.argv[1].split()]
assert said[0] == [1, True, 120, 1], said[0]
ticks = [s[2] for s in said[1:-1]]
assert all(s[0] == 2 and s[1] for s in said[1:-1]) and ticks == list(range(119, 119 - len(ticks), -1)) and len(ticks) >= 5, said
assert said[-1] == [3, False, 120, 2], said[-1]' "$countdown"

# ---------------------------------------------------------------- a flood of presses

before=$(wc -l <"$listened")
start=$(date +%s.%N)
/usr/bin/python3 - <<'PY'
import dbus
bell = dbus.Interface(dbus.SystemBus().get_object("org.orvana.Bell1", "/org/orvana/Bell1"), "org.orvana.Bell1")
for _ in range(150):
    bell.Release(bell.Press("test"))
PY
end=$(date +%s.%N)
sleep 1
signals=$(($(wc -l <"$listened") - before))
bound=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%d", (b - a + 1) / 0.05 + 2 }')
e2e_check "150 presses and releases in $(gap "$start" "$end") s: $signals StateChanged, at most $bound" \
    test "$signals" -ge 1 -a "$signals" -le "$bound"
e2e_check "the presses all gone in the state" test "$(svc_state presses)" == 0
