#!/usr/bin/env bash
# The service's calls and who may make them, on a private system bus with a stand-in polkit:
#   - without polkit, only root and the bell's administrators' group may change or ring anything;
#   - a caller that polkit does not allow is refused every kind of call (NotAuthorized), and
#     nothing changes; polkit is asked about the caller's bus name, for the call's own action;
#   - malformed calls are refused before anything is done, with the store as it was;
#   - a save against an older revision is refused;
#   - a press lives only while its caller is there and renews it: a caller killed while it holds
#     the emergency bell, and one that stops renewing, leave the line off within 3 s; a release
#     ends only the caller's own press; a press's edges come at least 100 ms apart.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"

# One period, half a day away: nothing rings by itself during the test.
read -r hour minute < <(date -d "@$(($(date +%s) + 12 * 3600))" '+%-H %M')
svc_write_store "1 $hour $minute 1 1"
digest() { sha256sum "$SVC_STORE" | cut -d' ' -f1; }
errname() { sed -n 's/^\([A-Za-z0-9_.]*\): .*/\1/p' <<<"$1"; }
expect_error() { # description, error name, user, call...
    local what=$1 name=$2 user=$3 out
    shift 3
    out=$(svc_py "$user" "$@")
    e2e_check "$what: $name ($(head -c 200 <<<"$out"))" test "$(errname "$out")" == "$name"
}

svc_start
service=$SVC_PID
state=$(svc_state) || e2e_die "GetState failed: $(svc_py root GetState)"
e2e_check "anyone reads the whole state (visitor)" svc_py visitor GetState
e2e_check "the state holds the stored period 1 ($hour:$minute)" \
    test "$(svc_state periods | /usr/bin/python3 -c 'import json,sys; p=json.load(sys.stdin)[0]; print(p[0], p[1])')" == "$hour $minute"
before=$(digest)
# What the service exports: its one interface, without properties, and no other object.
shape=$(setpriv --reuid=visitor --regid=visitor --init-groups -- /usr/bin/python3 -c '
import dbus, xml.etree.ElementTree as ET
bus = dbus.SystemBus()
def look(path):
    root = ET.fromstring(bus.get_object("org.orvana.Bell1", path).Introspect(dbus_interface="org.freedesktop.DBus.Introspectable"))
    own = [i for i in root.findall("interface") if not i.get("name").startswith("org.freedesktop.DBus.")]
    return ([i.get("name") for i in own], sum(len(i.findall("property")) for i in root.findall("interface")),
            [n.get("name") for n in root.findall("node")])
print(look("/"), look("/org"), look("/org/orvana/Bell1"))')
e2e_check "only org.orvana.Bell1 is exported, with no property and no object beside it ($shape)" \
    test "$shape" == "([], 0, ['org']) ([], 0, ['orvana']) (['org.orvana.Bell1'], 0, [])"

# ---------------------------------------------------------------- no polkit running

expect_error "no polkit: visitor may not cancel a countdown" org.orvana.Bell1.Error.NotAuthorized visitor CancelShutdown
expect_error "no polkit: visitor may not press the emergency bell" org.orvana.Bell1.Error.NotAuthorized visitor Press s '["emergency"]'
expect_error "no polkit: root may, but no countdown runs" org.orvana.Bell1.Error.NoCountdown root CancelShutdown
expect_error "no polkit: the administrators' group may too" org.orvana.Bell1.Error.NoCountdown bell-admin ShutDownNow

# ---------------------------------------------------------------- refused callers, every kind

cat >"$SVC_POLKIT_RULES" <<'EOF'
teacher org.orvana.bell.ring yes
teacher org.orvana.bell.shutdown yes
visitor org.orvana.bell.configure challenge
* * no
EOF
svc_start_polkit
save_args=$(svc_save_args 'periods[1] = ["10", "30", "2", "3", 31]')
expect_error "visitor's save" org.orvana.Bell1.Error.NotAuthorized visitor SaveSchedule "$SVC_SAVE_SIGNATURE" "$save_args"
expect_error "visitor's port" org.orvana.Bell1.Error.NotAuthorized visitor ChoosePort s '["/dev/ttyUSB0"]'
expect_error "visitor's emergency bell" org.orvana.Bell1.Error.NotAuthorized visitor Press s '["emergency"]'
expect_error "visitor's line test" org.orvana.Bell1.Error.NotAuthorized visitor Press s '["test"]'
expect_error "visitor's cancel" org.orvana.Bell1.Error.NotAuthorized visitor CancelShutdown
expect_error "visitor's shut down now" org.orvana.Bell1.Error.NotAuthorized visitor ShutDownNow
expect_error "teacher may ring but not change the schedule" org.orvana.Bell1.Error.NotAuthorized teacher SaveSchedule "$SVC_SAVE_SIGNATURE" "$save_args"
e2e_check "nothing changed: the store" test "$(digest)" == "$before"
e2e_check "nothing changed: the line ($(events))" test -z "$(events)"
e2e_check "polkit was asked about each, by the caller's bus name, for the call's action ($(tr '\n' ';' <"$SVC_POLKIT_LOG"))" \
    test "$(cut -d' ' -f1-3 "$SVC_POLKIT_LOG" | tr '\n' ';')" == "visitor org.orvana.bell.configure system-bus-name;visitor org.orvana.bell.configure system-bus-name;visitor org.orvana.bell.ring system-bus-name;visitor org.orvana.bell.ring system-bus-name;visitor org.orvana.bell.shutdown system-bus-name;visitor org.orvana.bell.shutdown system-bus-name;teacher org.orvana.bell.configure system-bus-name;"
printf 'visitor * error\n* * no\n' >"$SVC_POLKIT_RULES"
expect_error "a polkit that fails refuses" org.orvana.Bell1.Error.NotAuthorized visitor CancelShutdown

# Anyone may have the ports looked for again: the state's list (asked again at once, the look
# just made answers).
looked=$(svc_py visitor ListPorts) || e2e_die "anyone may look for the ports: $looked"
again=$(svc_py teacher ListPorts) || e2e_die "anyone may look for the ports: $again"
e2e_check "a look asked again at once answers the same ($again)" test "$again" == "$looked"
e2e_check "the ports looked for again are the state's, with a word for each ($looked)" \
    /usr/bin/python3 -c 'import json, sys; p, d = json.loads(sys.argv[1]); assert p == json.loads(sys.argv[2]) and len(d) == len(p) > 0' \
    "$looked" "$(svc_state ports)"

# ---------------------------------------------------------------- malformed calls

short=$(svc_save_args 'periods.pop()')
expect_error "23 periods" org.orvana.Bell1.Error.Malformed root SaveSchedule "$SVC_SAVE_SIGNATURE" "$short"
expect_error "an hour that is no entry of its list" org.orvana.Bell1.Error.Malformed root SaveSchedule "$SVC_SAVE_SIGNATURE" \
    "$(svc_save_args 'periods[0][0] = "08"')"
expect_error "a count longer than its field" org.orvana.Bell1.Error.Malformed root SaveSchedule "$SVC_SAVE_SIGNATURE" \
    "$(svc_save_args 'periods[4][2] = "1" * 17')"
expect_error "a count with a line break in it" org.orvana.Bell1.Error.Malformed root SaveSchedule "$SVC_SAVE_SIGNATURE" \
    "$(svc_save_args 'periods[4][2] = "1\n[Time]"')"
expect_error "days that are no days" org.orvana.Bell1.Error.Malformed root SaveSchedule "$SVC_SAVE_SIGNATURE" \
    "$(svc_save_args 'periods[2][4] = 0')"
expect_error "a day off that is no date" org.orvana.Bell1.Error.Malformed root SaveSchedule "$SVC_SAVE_SIGNATURE" \
    "$(svc_save_args 'holidays.append(["2027-02-30", "2027-02-30", "x"])')"
expect_error "a port that is no device" org.orvana.Bell1.Error.Malformed root ChoosePort s '["/etc/passwd"]'
expect_error "a press of no kind" org.orvana.Bell1.Error.Malformed root Press s '["siren"]'
expect_error "the wrong types" org.freedesktop.DBus.Error.UnknownMethod root SaveSchedule s '["everything"]'
e2e_check "nothing changed: the store" test "$(digest)" == "$before"

# ---------------------------------------------------------------- saves and their revisions

old=$(svc_state revision)
saved=$(svc_py bell-admin SaveSchedule "$SVC_SAVE_SIGNATURE" "$save_args") ||
    e2e_die "the administrators' group may save: $saved"
e2e_check "the save is stored" grep -qx "h2=10" "$SVC_STORE"
e2e_check "its days too (Monday to Friday)" grep -qx "days2=Mon,Tue,Wed,Thu,Fri" "$SVC_STORE"
new=$(svc_state revision)
e2e_check "the save answers the new revision ($saved)" test "$(/usr/bin/python3 -c 'import json,sys; print(json.loads(sys.argv[1])[0])' "$saved")" == "$new"
e2e_check "which is not the old one" test "$new" != "$old"
after=$(digest)
expect_error "a save against the revision before" org.orvana.Bell1.Error.OutOfDate root SaveSchedule "$SVC_SAVE_SIGNATURE" \
    "$(svc_save_args 'periods[1][0] = "11"' "$old")"
e2e_check "and it changed nothing" test "$(digest)" == "$after"
cleaned=$(svc_py root SaveSchedule "$SVC_SAVE_SIGNATURE" "$(svc_save_args 'periods[1][2] = "x"')")
e2e_check "a count that cannot ring is saved, its period switched off and said so ($(head -c 120 <<<"$cleaned"))" \
    bash -c 'grep -qx "h2=no" "$1" && grep -q "ช่วงที่ 2" <<<"$2"' _ "$SVC_STORE" "$cleaned"

# ---------------------------------------------------------------- presses

printf 'teacher org.orvana.bell.ring yes\n* * no\n' >"$SVC_POLKIT_RULES"
on_events() { times_of on | wc -l; }
off_events() { times_of off | wc -l; }
# A caller killed while it holds the emergency bell.
setpriv --reuid=teacher --regid=teacher --init-groups -- /usr/bin/python3 "$SVC_DIR/press_client.py" emergency --renew 1 \
    >"$E2E_TMP/press1.out" 2>&1 &
client=$!
E2E_PIDS+=("$client")
svc_wait_events 1 5 on || e2e_die "teacher's emergency bell did not ring: $(cat "$E2E_TMP/press1.out"); $(events)"
sleep 4 # renewed, it holds beyond the 3 s a press lives without renewal
e2e_check "a renewed press holds the line ($(events))" test "$(off_events)" -eq 0
killed=$(date +%s.%N)
kill -KILL "$client"
svc_wait_events 1 5 off || e2e_die "the line stays on after its caller was killed: $(events)"
e2e_check "the caller killed: the line off within 3 s ($(gap "$killed" "$(times_of off | tail -n1)") s)" \
    gap_within "$killed" "$(times_of off | tail -n1)" 0 3

# A caller that stops renewing: it is stopped, not gone.
: >"$E2E_LINE_LOG"
setpriv --reuid=teacher --regid=teacher --init-groups -- /usr/bin/python3 "$SVC_DIR/press_client.py" test \
    >"$E2E_TMP/press2.out" 2>&1 &
client=$!
E2E_PIDS+=("$client")
svc_wait_events 1 5 on || e2e_die "teacher's line test did not ring: $(cat "$E2E_TMP/press2.out")"
pressed=$(times_of on | tail -n1)
svc_wait_events 1 5 off || e2e_die "a press never renewed still holds the line: $(events)"
e2e_check "a press not renewed ends 3 s after it began ($(gap "$pressed" "$(times_of off | tail -n1)") s)" \
    gap_within "$pressed" "$(times_of off | tail -n1)" 2.9 3.5
e2e_check "while its caller is still connected" e2e_running "$client"
kill -KILL "$client"

# A release ends only the caller's own press; edges at least 100 ms apart.
: >"$E2E_LINE_LOG"
setpriv --reuid=teacher --regid=teacher --init-groups -- /usr/bin/python3 "$SVC_DIR/press_client.py" emergency --renew 1 \
    >"$E2E_TMP/press3.out" 2>&1 &
client=$!
E2E_PIDS+=("$client")
e2e_wait_until 5 test -s "$E2E_TMP/press3.out" || e2e_die "no press id"
id=$(head -n1 "$E2E_TMP/press3.out")
expect_error "another caller's release of it" org.orvana.Bell1.Error.NoSuchPress bell-admin Release u "[$id]"
expect_error "even root's" org.orvana.Bell1.Error.NoSuchPress root Release u "[$id]"
sleep 0.5
e2e_check "the line stays on ($(events))" test "$(off_events)" -eq 0
kill -KILL "$client"
svc_wait_events 1 5 off || e2e_die "the line stays on: $(events)"
e2e_check "on and off 100 ms apart at least" gap_within "$(times_of on | head -n1)" "$(times_of off | head -n1)" 0.1 99

# Ten presses and releases in a row, as fast as one caller can: no edge closer than 100 ms.
: >"$E2E_LINE_LOG"
setpriv --reuid=teacher --regid=teacher --init-groups -- /usr/bin/python3 - "$E2E_TMP/flicker.out" <<'PY'
import sys, dbus
bell = dbus.Interface(dbus.SystemBus().get_object("org.orvana.Bell1", "/org/orvana/Bell1"), "org.orvana.Bell1")
for _ in range(10):
    bell.Release(bell.Press("test"))
PY
sleep 1
mapfile -t edges < <(e2e_line_events | awk '$2 == "on" || $2 == "off" { print $1 }')
closest=$(printf '%s\n' "${edges[@]}" | awk 'NR > 1 { d = $1 - p; if (m == "" || d < m) m = d } { p = $1 } END { print (m == "" ? 99 : m) }')
e2e_check "a flicker of presses: ${#edges[@]} edges, the closest $closest s apart" \
    awk -v m="$closest" 'BEGIN { exit !(m >= 0.099) }'
e2e_check "and it ends off ($(events))" test "$(e2e_line_events | awk '$2 == "on" || $2 == "off" { l = $2 } END { print l }')" != on

e2e_check "the service still runs" e2e_running "$service"
