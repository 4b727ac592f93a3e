#!/usr/bin/env bash
# orvanactl on a machine in the service's mode asks the bell service, as the user who runs it:
# status, schedule and next from the service's schedule; ring and test held for N seconds
# (killed, the bell goes off within 3 s); cancel-shutdown during a countdown; export and import
# through the service's save; the exit statuses of a refused caller, bad input and a service
# that does not run. In the desktop mode it asks no bus.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"

# The shutdown time in 20 s (a whole minute in the test's zone; the stand-ins and the service start
# first, slowly on a busy machine), and a bell at 7:30 on school days.
shutdown=$(svc_second_in 20)
export TZ=$(svc_zone_for "$shutdown")
read -r hour minute < <(date -d "@$shutdown" '+%-H %M')
svc_write_store "4 7 30 2 3"
sed -i "s/^h25=no/h25=$hour/; s/^m25=no/m25=$minute/; s/^number25=0/number25=1/" "$SVC_STORE"
cat >"$SVC_POLKIT_RULES" <<'EOF'
teacher org.orvana.bell.ring yes
teacher org.orvana.bell.shutdown yes
* * no
EOF
svc_start_polkit
svc_start

# ---------------------------------------------------------------- reading

ctl_as visitor status
e2e_check "status, for anyone: 0 ($CTL_STATUS)" test "$CTL_STATUS" -eq 0
e2e_check "says the service runs" grep -q "บริการออดทำงานอยู่" "$E2E_TMP/ctl.out"
ctl_as visitor schedule --json
e2e_check "schedule --json: 0 ($CTL_STATUS: $(head -c 200 "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_check "the service's period 4 at 7:30, 2 rings of 3 s" \
    test "$(json '[(p["hour"], p["minute"], p["count"], p["length"]) for p in d["periods"] if p["period"] == 4][0]')" == "('7', '30', '2', '3')"
e2e_check "its shutdown at $hour:$minute" test "$(json 'd["shutdown"]["time"]')" == "$hour:$minute:00"
ctl_as visitor next --json
e2e_check "next: the bell at 7:30:00 ($(json 'd["next_bell"]["time"]'))" test "$(json 'd["next_bell"]["time"]')" == "7:30:00"

# ---------------------------------------------------------------- the countdown

# Past the shutdown's own second: the clock's second tick in it would start a cancelled countdown
# again (as in the program).
e2e_wait_until $((shutdown - $(date +%s) + 6)) eval 'ctl_as visitor status --json; [[ $(json "d[\"countdown\"]") != None ]] && (($(json "d[\"countdown\"]") < 120))' ||
    e2e_die "no countdown in the status after the shutdown time: $(cat "$E2E_TMP/ctl.out")"
e2e_check "status --json shows the countdown ($(json 'd["countdown"]') s)" test "$(json 'd["countdown"]')" -le 119
ctl_as visitor cancel-shutdown
e2e_check "visitor may not cancel it: 77 ($CTL_STATUS)" test "$CTL_STATUS" -eq 77
ctl_as teacher cancel-shutdown
e2e_check "teacher at the machine may: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
ctl_as visitor status --json
e2e_check "and the countdown is gone" test "$(json 'd["countdown"]')" == None
ctl_as teacher cancel-shutdown
e2e_check "nothing to cancel: 65 ($CTL_STATUS)" test "$CTL_STATUS" -eq 65

# ---------------------------------------------------------------- ring and test

ctl_as visitor ring --seconds 2
e2e_check "visitor may not ring: 77 ($CTL_STATUS)" test "$CTL_STATUS" -eq 77
e2e_check "and nothing rang ($(events))" test -z "$(events)"
ctl_as teacher test --seconds 2
e2e_check "test --seconds 2: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_check "the line was on for 2 s ($(gap "$(times_of on)" "$(times_of off)") s)" gap_within "$(times_of on)" "$(times_of off)" 1.9 2.6

: >"$E2E_LINE_LOG"
setpriv --reuid=teacher --regid=teacher --init-groups -- "$ORVANACTL_BIN" ring --seconds 30 >/dev/null 2>&1 &
ringer=$!
E2E_PIDS+=("$ringer")
svc_wait_events 1 5 on || e2e_die "orvanactl ring rang nothing: $(events)"
sleep 2.5 # past a renewal
e2e_check "the ring holds past its first renewal ($(events))" test -z "$(times_of off)"
killed=$(date +%s.%N)
kill -KILL "$ringer"
svc_wait_events 1 5 off || e2e_die "the bell stays on after orvanactl ring was killed: $(events)"
e2e_check "orvanactl ring killed: the bell off within 3 s ($(gap "$killed" "$(times_of off)") s)" gap_within "$killed" "$(times_of off)" 0 3

# ---------------------------------------------------------------- export and import

files=$E2E_TMP/visitor-files
mkdir -p "$files" && chown visitor "$files"
ctl_as visitor export "$E2E_TMP/exported.ini"
e2e_check "an export where the user may not write: 74 ($CTL_STATUS)" test "$CTL_STATUS" -eq 74
e2e_check "says where and why" grep -q "exported.ini ไม่ได้: ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว" "$E2E_TMP/ctl.err"
ctl_as visitor export "$files/exported.ini"
e2e_check "visitor exports the service's schedule: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_check "the file holds period 4" grep -qx "h4=7" "$files/exported.ini"
sed -i 's/^h4=7$/h4=8/' "$files/exported.ini"
before=$(sha256sum "$SVC_STORE")
ctl_as visitor import "$files/exported.ini"
e2e_check "visitor may not import: 77 ($CTL_STATUS)" test "$CTL_STATUS" -eq 77
cp "$files/exported.ini" "$E2E_TMP/damaged.ini"
sed -i 's/^h4=8$/h4=08/' "$E2E_TMP/damaged.ini"
ctl_as bell-admin import "$E2E_TMP/damaged.ini"
e2e_check "a file the save would refuse: 65 ($CTL_STATUS)" test "$CTL_STATUS" -eq 65
e2e_check "says why" grep -q 'h4 = "08"' "$E2E_TMP/ctl.err"
e2e_check "and nothing changed" test "$(sha256sum "$SVC_STORE")" == "$before"
ctl_as bell-admin import "$files/exported.ini"
e2e_check "an administrator imports: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_check "the service stores it" grep -qx "h4=8" "$SVC_STORE"
ctl_as visitor next --json
e2e_check "and rings it: next bell 8:30:00 ($(json 'd["next_bell"]["time"]'))" test "$(json 'd["next_bell"]["time"]')" == "8:30:00"

# ---------------------------------------------------------------- the service down, and the desktop mode

kill -TERM "$SVC_PID"
e2e_wait_exit "$SVC_PID" 10 || e2e_die "the service did not end"
ctl_as visitor status
e2e_check "status without the service: 69 ($CTL_STATUS)" test "$CTL_STATUS" -eq 69
e2e_check "says the bell will not ring" grep -q "บริการออดไม่ทำงาน" "$E2E_TMP/ctl.err"
ctl_as teacher ring --seconds 1
e2e_check "ring without the service: 69 ($CTL_STATUS)" test "$CTL_STATUS" -eq 69

printf 'desktop\n' >"$ORVANA_MODE_FILE"
kill -TERM "$SVC_BUS_PID"
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$E2E_TMP/no-bus ctl_as visitor status --json
e2e_check "in the desktop mode, status says so without any bus: 0 ($CTL_STATUS)" test "$CTL_STATUS" -eq 0
e2e_check "mode desktop" test "$(json 'd["mode"]')" == desktop
