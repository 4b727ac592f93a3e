#!/usr/bin/env bash
# The shutdown command refused, as systemctl is when polkit says no: "shut down now" fails and
# the countdown runs on with its buttons; at 0 it tries again, fails, and the countdown ends
# with its buttons. Each failure is said with its reason, and the program goes on.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# The program is meant to start the command here: the stand-in records it and refuses.
E2E_COMMANDS_EXPECTED=1
cat >"$E2E_TMP/bin/systemctl" <<EOF
#!/bin/sh
# Recording stand-in that refuses, as for a user without the right to switch the machine off.
printf '%s\n' "\$(basename "\$0") \$*" >>"$E2E_COMMAND_LOG"
echo 'Failed to power off system via logind: Access denied' >&2
exit 1
EOF
chmod +x "$E2E_TMP/bin/systemctl"

REFUSED='ปิดเครื่องไม่ได้: ระบบไม่อนุญาต'
commands() { wc -l <"$E2E_COMMAND_LOG"; }
refusals() { grep -cF "$REFUSED" "$E2E_OUT"; }
sleep_until() { # the epoch second $1
    local left=$(($1 - $(date +%s)))
    ((left <= 0)) || sleep "$left"
}
at_least() { (($("$1") >= $2)); }

# No bell; the shutdown time at the next full minute, at least 15 s away.
now=$(date +%s)
at=$(((now / 60 + 1) * 60))
((at - now >= 15)) || at=$((at + 60))
e2e_write_store
sed -i -e "s/^h25=no$/h25=$(date -d "@$at" +%-H)/" -e "s/^m25=no$/m25=$(date -d "@$at" +%M)/" \
    -e 's/^number25=0$/number25=1/' "$E2E_STORE"
e2e_log "shutdown time $(date -d "@$at" +%T), in $((at - now)) s"

e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up: $E2E_SEEN"
read -r x y _ _ < <(e2e_geometry "$win")
# "ปิดทันที", Command3xx2a: 5760, 4200 twips, 1095 x 375.
now_x=$((x + 5760 / 15 + 1095 / 30))
now_y=$((y + 4200 / 15 + 375 / 30))
click_shut_down_now() {
    timeout 5 xdotool mousemove 0 0 || e2e_die "could not move the mouse"
    timeout 5 xdotool mousemove --sync "$now_x" "$now_y" sleep 0.1 click 1 || e2e_die "could not click shut down now"
}

# Three seconds into the countdown, "shut down now".
sleep_until $((at + 3))
e2e_check "nothing started before the click" test "$(commands)" -eq 0
click_shut_down_now
e2e_wait_until 10 at_least commands 1 || e2e_die "the click started no command"
e2e_wait_until 10 at_least refusals 1 || e2e_die "the refusal is not said: $(cat "$E2E_OUT")"
e2e_log "said: $(grep -F "$REFUSED" "$E2E_OUT" | head -n1)"
e2e_check "the command's own words go with it" grep -qF 'Access denied' "$E2E_OUT"

# The countdown runs on: its buttons come back, and a second click tries again.
sleep 2
click_shut_down_now
e2e_wait_until 10 at_least commands 2 || e2e_die "the countdown's buttons did not come back after the failure"
e2e_wait_until 10 at_least refusals 2 || e2e_die "the second refusal is not said: $(cat "$E2E_OUT")"

# At 0 (120 s after the shutdown time) it tries once more, fails, and the countdown ends.
e2e_wait_until $((at + 135 - $(date +%s))) at_least commands 3 || e2e_die "no command at the countdown's end: $(cat "$E2E_COMMAND_LOG")"
ended=$(date +%s)
e2e_check "the command at the countdown's end came 120 s after the shutdown time ($((ended - at)) s)" \
    test $((ended - at)) -ge 119 -a $((ended - at)) -le 125
e2e_wait_until 10 at_least refusals 3 || e2e_die "the last refusal is not said: $(cat "$E2E_OUT")"
e2e_check "the program runs on" e2e_running "$prog"

# The buttons have gone: a click where "shut down now" stood starts nothing.
sleep 1
click_shut_down_now
sleep 3
e2e_check "after the countdown's end, no button starts the command ($(commands) started)" test "$(commands)" -eq 3
e2e_check "every command was the shutdown, through the stand-in" \
    test "$(sort -u "$E2E_COMMAND_LOG")" == "systemctl poweroff"

kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end within 10 s of SIGTERM"
e2e_check "SIGTERM: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0

# The program's record of it, as orvanactl reads it: the countdown, each request and each refusal
# with the command's words.
"$ORVANA_BUILD_DIR/orvanactl" log --json >"$E2E_TMP/log.json" 2>"$E2E_TMP/log.err" || e2e_die "orvanactl log: $(cat "$E2E_TMP/log.err")"
shutdowns=$(/usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(" ".join(e["event"] + ("(" + e["reason"] + ")" if e["event"] == "failed" else "") for e in d["entries"] if e["kind"] == "shutdown"))' "$E2E_TMP/log.json")
refused="failed(Failed to power off system via logind: Access denied)"
e2e_check "the record holds the countdown, each request and each refusal: $shutdowns" \
    test "$shutdowns" == "countdown asked $refused asked $refused asked $refused"
e2e_log "passed"
