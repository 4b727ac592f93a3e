#!/usr/bin/env bash
# The window as the bell service's face, in two sessions at once: two faces, each on an X server
# of its own and run as a user of its own, on one private system bus with the built service.
#   - both show the one bell: both pop up at its time and fold away after it, the service rings
#     it once, and neither face ever opens the port;
#   - a save from one (a member of the bell's group) is on the other's board at once;
#   - a save by a user who may not change the schedule is refused, says so in Thai with what to
#     do, and changes nothing;
#   - a signal forged by another connection of the bus changes nothing on a face;
#   - hiding one face and leaving it change nothing for the other face or the bell.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"
source "$SVC_DIR/lib_faces.sh"

# Period 3 rings twice for 1 s at the bell time; period 1 at 7:00 is in use. The bell comes well
# after the steps before it (two saves, a hide, a forged signal), which take about 30 s on a quiet
# machine and twice that on one that also builds: a face that folded away after the bell could not
# be worked by them.
bell=$(svc_second_in 90)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
svc_write_store "1 7 00 3 4" "3 $hour $minute 2 1"
cat >"$SVC_POLKIT_RULES" <<'EOF'
teacher org.orvana.bell.ring yes
teacher org.orvana.bell.shutdown yes
* * no
EOF
svc_start_polkit
svc_start
service=$SVC_PID

faces_display
face_start admin bell-admin "$FACE_DISPLAY"
faces_display
face_start teacher teacher "$FACE_DISPLAY"
for face in admin teacher; do
    face_popped_up "$face" 20 || e2e_die "face $face did not pop up: $E2E_SEEN; $(face_out "$face")"
    e2e_check "face $face says it shows the bell service" face_said "$face" "หน้าต่างนี้แสดงออดของบริการออด"
    e2e_check "and never said it was away" bash -c '! grep -q "บริการออดไม่ทำงาน" "$1"' _ "$E2E_TMP/face-$face/out"
done
e2e_wait_for 10 "the teacher's board shows period 1 in use" eval '[[ $(face_board_slot teacher 1) == in-use ]]'

# ---------------------------------------------------------------- a save, shown everywhere

face_save_count admin 1 0 || e2e_die "could not save from the administrator's face"
e2e_wait_for 10 "the administrator's save is stored: period 1 switched off (count 0)" grep -qx "h1=no" "$SVC_STORE"
e2e_wait_for 5 "the teacher's board shows it: period 1 not in use" eval '[[ $(face_board_slot teacher 1) == off ]]'
e2e_check "the administrator is told that the save switched period 1 off" face_said admin "ช่วงที่ 1"

# ---------------------------------------------------------------- a save not allowed

stored=$(sha256sum "$SVC_STORE")
face_save_count teacher 2 5 || e2e_die "could not press save on the teacher's face"
e2e_wait_for 10 "the teacher is told, in Thai, that they may not and what to do" \
    face_said teacher "บันทึกตารางเวลาไม่ได้: ผู้ใช้ teacher ไม่มีสิทธิ์เปลี่ยนตารางเวลาออด"
e2e_check "polkit was asked about the teacher's save" grep -q "^teacher org.orvana.bell.configure" "$SVC_POLKIT_LOG"
e2e_check "and nothing was stored" test "$(sha256sum "$SVC_STORE")" == "$stored"

# ---------------------------------------------------------------- one face hidden, a forged signal

face_click teacher $AT_HIDE || e2e_die "could not press hide"
e2e_wait_for 10 "hide folds the teacher's face away" face_hidden teacher
e2e_check "the administrator's face stays" face_shown admin
# Another connection of the bus says the window pops up and the line is on: to everyone, and to
# each face's connection alone.
setpriv --reuid=visitor --regid=visitor --init-groups -- /usr/bin/python3 - "${FACE_PID[teacher]}" "${FACE_PID[admin]}" \
    >"$E2E_TMP/forger.out" 2>&1 <<'PY' || e2e_die "the forger failed: $(cat "$E2E_TMP/forger.out")"
import sys, dbus
bus = dbus.SystemBus()
daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
pids = {int(p) for p in sys.argv[1:]}
faces = [n for n in daemon.ListNames() if n.startswith(":") and int(daemon.GetConnectionUnixProcessID(n)) in pids]
assert len(faces) == 2, faces
changes = dbus.Dictionary({
    "presence": dbus.Struct((dbus.Byte(1), dbus.UInt32(99), dbus.UInt32(0)), signature="yuu", variant_level=1),
    "line_switch": dbus.Struct((dbus.Byte(1), dbus.Boolean(True), dbus.Byte(0)), signature="yby", variant_level=1),
    "clock": dbus.String("23:59:59", variant_level=1),
}, signature="sv")
for destination in [None] + faces:
    message = dbus.lowlevel.SignalMessage("/org/orvana/Bell1", "org.orvana.Bell1", "StateChanged")
    if destination:
        message.set_destination(destination)
    message.append(changes, signature="a{sv}")
    bus.send_message(message)
bus.flush()
print("sent to", faces)
PY
sleep 2
e2e_check "the forged pop-up leaves the hidden face hidden" face_hidden teacher
e2e_check "no line event ($(events))" test -z "$(events)"

# ---------------------------------------------------------------- the bell: one ring, two faces

e2e_log "bell time $hour:$minute:00 in $((bell - $(date +%s))) s"
(($(date +%s) < bell - 2)) || e2e_die "the steps before the bell took until $(($(date +%s) - bell)) s after its time"
e2e_wait_until $((bell - $(date +%s) + 5)) face_shown teacher || e2e_die "the bell time did not pop the hidden face up"
e2e_check "the administrator's face is up too" face_shown admin
svc_wait_events 2 8 off || e2e_die "the service did not ring: $(events); $(cat "$SVC_OUT")"
e2e_wait_for 8 "both faces fold away after the ring" eval 'face_hidden teacher && face_hidden admin'
sleep 1
ring="open rts-only on dtr-only off close-off"
e2e_check "the service rang the bell once: two rings ($(events))" test "$(events)" == "$ring $ring"
e2e_check "the first ring 1 s after the bell second ($(gap "$bell" "$(times_of on | head -n1)") s)" \
    gap_within "$bell" "$(times_of on | head -n1)" 0.8 1.6
for face in admin teacher; do
    e2e_check "face $face never opened the port" test ! -s "$E2E_TMP/face-$face/line.log"
done

# ---------------------------------------------------------------- one face leaves

face_start teacher-again teacher "${FACE_DISP[teacher]}" teacher # the user starts Orvana again: the window comes back
box=$(face_window_named teacher-again '^Orvana$' 20) || e2e_die "the second start did not say that the program runs"
on teacher-again timeout 5 xdotool windowfocus --sync "$box" key Return || e2e_die "could not answer the second start"
e2e_wait_exit "${FACE_PID[teacher-again]}" 10 || e2e_die "the second start did not end"
e2e_wait_for 10 "the teacher's face is back in sight" face_shown teacher
face_popped_up teacher 10 || e2e_die "the teacher's face did not pop up: $E2E_SEEN"
face_click teacher $AT_EXIT || e2e_die "could not press exit"
face_answer_yes teacher || e2e_die "no question before leaving, or it could not be answered"
e2e_wait_exit "${FACE_PID[teacher]}" 10 || e2e_die "the teacher's face did not end after Yes"
e2e_check "it ends the usual way (status $E2E_STATUS)" test "$E2E_STATUS" -eq 0
sleep 1
e2e_check "the administrator's face runs on" e2e_running "${FACE_PID[admin]}"
e2e_check "the service runs on" e2e_running "$service"
e2e_check "and the bell was not touched ($(events))" test "$(events)" == "$ring $ring"
e2e_check "the service still answers (its state)" svc_state clock
