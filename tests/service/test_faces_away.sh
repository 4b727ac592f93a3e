#!/usr/bin/env bash
# What a face does or suffers never holds the bell on, and the service away stops no face:
#   - a face that stalls while its emergency bell is held lets the line go within 3 s, one that
#     is killed at once;
#   - the service stopped under two faces: both say so (the bell will not ring), neither rings
#     the bell time that passes meanwhile; started again, it rings that bell late, as after any
#     restart, and both faces come back by themselves;
#   - a face started during a countdown shows it and cancels it.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"
source "$SVC_DIR/lib_faces.sh"

# Period 3 rings once for 2 s at the bell time, and the shutdown's countdown starts there too. The
# held presses before it take some 20 s on a quiet machine and up to three times that on a busy one; the
# service must be stopped before the bell time.
bell=$(svc_second_in 75)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
svc_write_store "3 $hour $minute 1 2"
sed -i "s/^h25=no/h25=$hour/; s/^m25=no/m25=$minute/; s/^number25=0/number25=1/" "$SVC_STORE"
cat >"$SVC_POLKIT_RULES" <<'EOF'
teacher org.orvana.bell.ring yes
teacher org.orvana.bell.shutdown yes
* * no
EOF
svc_start_polkit
svc_start

faces_display
face_start admin bell-admin "$FACE_DISPLAY"
faces_display
face_start teacher teacher "$FACE_DISPLAY"
for face in admin teacher; do
    face_popped_up "$face" 20 || e2e_die "face $face did not pop up: $E2E_SEEN; $(face_out "$face")"
done

# ---------------------------------------------------------------- a held press, the face stalled or killed

face_down admin $AT_EMERGENCY || e2e_die "could not press the emergency bell"
svc_wait_events 1 5 on || e2e_die "the administrator's emergency bell did not ring: $(events); $(face_out admin)"
sleep 1.5 # renewed while held
kill -STOP "${FACE_PID[admin]}"
stopped=$(date +%s.%N)
svc_wait_events 1 5 off || e2e_die "the line stays on under a stalled face: $(events)"
e2e_check "the face stalled: the line off within 3 s ($(gap "$stopped" "$(times_of off | tail -n1)") s)" \
    gap_within "$stopped" "$(times_of off | tail -n1)" 0 3.1
kill -CONT "${FACE_PID[admin]}"
face_up admin
sleep 1.5
(($(times_of on | wc -l) == 1)) ||
    e2e_die "the face running again switched the line on again ($(e2e_line_events | tr '\n' ';')); the face said: $(face_out admin | tail -n 20); the service said: $(tail -n 20 "$SVC_OUT")"
e2e_log "ok: the face running again does not switch it on again ($(events))"

: >"$E2E_LINE_LOG"
face_down teacher $AT_EMERGENCY || e2e_die "could not press the teacher's emergency bell"
svc_wait_events 1 5 on || e2e_die "the teacher's emergency bell did not ring: $(events); $(face_out teacher)"
killed=$(date +%s.%N) # taken first: on a busy machine the stamp after the kill can come after the line's edge
kill -KILL "${FACE_PID[teacher]}"
svc_wait_events 1 5 off || e2e_die "the line stays on after its face was killed: $(events)"
e2e_check "the face killed: the line off within 3 s ($(gap "$killed" "$(times_of off | tail -n1)") s)" \
    gap_within "$killed" "$(times_of off | tail -n1)" 0 3
face_up teacher
face_start teacher teacher "${FACE_DISP[teacher]}"
face_popped_up teacher 20 || e2e_die "the teacher's face did not start again: $E2E_SEEN"

# ---------------------------------------------------------------- the service away across a bell time

(($(date +%s) < bell - 8)) || e2e_die "the held presses took until $(($(date +%s) - bell)) s after the bell time"
while (($(date +%s) < bell - 5)); do sleep 0.2; done
kill -TERM "$SVC_PID"
e2e_wait_exit "$SVC_PID" 10 || e2e_die "the service did not end"
: >"$E2E_LINE_LOG"
for face in admin teacher; do
    e2e_wait_for 5 "face $face says the bell service is not running and the bell will not ring" \
        face_said "$face" "บริการออดไม่ทำงาน: ออดจะไม่ดังจนกว่าบริการจะกลับมา"
done
while (($(date +%s) < bell + 4)); do sleep 0.2; done
e2e_check "the bell time went by: nothing rang ($(events))" test -z "$(events)"
for face in admin teacher; do
    e2e_check "face $face never opened the port" test ! -s "$E2E_TMP/face-$face/line.log"
    e2e_check "face $face runs on" e2e_running "${FACE_PID[$face]}"
done

svc_start
# A service started again on a busy machine takes a few seconds before its first tick; the bell
# may ring up to a minute late.
svc_wait_events 1 20 off ||
    e2e_die "the service started again did not ring the bell it missed: $(events); it said: $(cat "$SVC_OUT"); its last run said: $(tail -n 20 "$E2E_TMP/orvanad.$((SVC_RUNS - 1)).out")"
e2e_check "it rang the missed bell once, late ($(events))" test "$(events)" == "open rts-only on dtr-only off close-off"
for face in admin teacher; do
    e2e_wait_for 10 "face $face says the service is back" face_said "$face" "บริการออดกลับมาทำงานแล้ว"
done

# ---------------------------------------------------------------- a face arriving during the countdown

countdown=$(svc_state countdown)
e2e_check "the countdown started late runs ($countdown s)" test "$countdown" -gt 0
kill -TERM "${FACE_PID[teacher]}"
e2e_wait_exit "${FACE_PID[teacher]}" 10 || e2e_die "the teacher's face did not end"
face_start teacher teacher "${FACE_DISP[teacher]}"
face_popped_up teacher 20 || e2e_die "the late face did not pop up: $E2E_SEEN"
face_click teacher $AT_CANCEL_SHUTDOWN || e2e_die "could not press cancel"
e2e_wait_for 5 "the late face's cancel reaches the service: no countdown" test "$(svc_state countdown)" == -1
e2e_check "the administrator's face runs on" e2e_running "${FACE_PID[admin]}"

# ---------------------------------------------------------------- the machine switched back and over again

# The copies of Orvana in the administrator's session of this test: the user's processes named
# orvana whose runtime folder is that face's (the tests beside this one have faces of the same
# users, in sessions of their own).
admin_copies() {
    local pid
    for pid in $(pgrep -u bell-admin -x orvana); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$E2E_TMP/face-admin/run" &&
            printf '%s\n' "$pid"
    done
}

# `service off` stops the service, then writes the mode: the face becomes the desktop bell (its
# user's own store), in the same process; switched over again, it lets go and is a face again.
# Its window, hidden, stays hidden throughout.
if face_shown admin; then
    face_click admin $AT_HIDE || e2e_die "could not press hide"
fi
e2e_wait_for 10 "the administrator's face is hidden" face_hidden admin
kill -TERM "$SVC_PID"
e2e_wait_exit "$SVC_PID" 10 || e2e_die "the service did not end"
printf '# switched by hand\ndesktop\n' >"$ORVANA_MODE_FILE"
e2e_wait_for 10 "the administrator's face goes on as the desktop bell" face_said admin "switched back to the desktop program"
e2e_wait_for 10 "which reads and writes its user's own store" \
    test -s "$E2E_TMP/face-admin/config/kavro programmingqep/settings.ini"
e2e_check "in the same process" e2e_running "${FACE_PID[admin]}"
e2e_check "one copy in the user's session ($(admin_copies | tr '\n' ' '))" test "$(admin_copies)" == "${FACE_PID[admin]}"
sleep 1 # a start that pops up has begun by now
e2e_check "its window stays hidden" face_hidden admin
shows_service() { grep -c "หน้าต่างนี้แสดงออดของบริการออด" "$E2E_TMP/face-admin/out"; }
said_before=$(shows_service)
printf 'service\n' >"$ORVANA_MODE_FILE"
svc_start
e2e_wait_for 10 "switched over again, it lets go of the bell and shows the service's" \
    face_said admin "switched to the bell service"
said_again() { (($(shows_service) > said_before)); }
e2e_wait_for 10 "and says again that its window shows the service's bell" said_again
e2e_check "still in the same process, one copy ($(admin_copies | tr '\n' ' '))" test "$(admin_copies)" == "${FACE_PID[admin]}"
sleep 1
e2e_check "its window still hidden" face_hidden admin

# ---------------------------------------------------------------- the system bus gone and back under the faces

# The bus daemon killed: the service ends (systemd would start it again), and every face says the
# service is away; a bus started again, and the service on it, and the faces come back by themselves.
said_count() { grep -c -- "$2" "$E2E_TMP/face-$1/out"; }
declare -A away_before back_before
for face in admin teacher; do
    away_before[$face]=$(said_count "$face" "บริการออดไม่ทำงาน")
    back_before[$face]=$(said_count "$face" "บริการออดกลับมาทำงานแล้ว")
done
said_more() { (($(said_count "$1" "$2") > $3)); }
kill -KILL "$SVC_BUS_PID"
e2e_wait_exit "$SVC_PID" 10 || e2e_die "the service did not end without its bus"
for face in admin teacher; do
    e2e_wait_for 5 "face $face says the service is away when the bus goes" \
        said_more "$face" "บริการออดไม่ทำงาน" "${away_before[$face]}"
done
svc_start_bus
svc_start
for face in admin teacher; do
    e2e_wait_for 10 "face $face comes back by itself on the new bus" \
        said_more "$face" "บริการออดกลับมาทำงานแล้ว" "${back_before[$face]}"
    e2e_check "face $face runs on" e2e_running "${FACE_PID[$face]}"
done
