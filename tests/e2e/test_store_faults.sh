#!/usr/bin/env bash
# A store folder that cannot be written: read-only at the very first start, and made read-only
# under a running copy before a save. Each time the program says what was not saved, why and
# where (on standard error, and in a box that leaves the window's buttons free), the file on
# disk stays byte for byte what it was, and a second save once the folder is writable again
# stores what was in the editor. The bell rings the stored schedule throughout, and the save
# that succeeds switches off a period whose count cannot ring and says so.
#
# Root writes through any permission: a folder is made read-only for it with a read-only bind
# mount of the folder onto itself, in this test's own mount namespace.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

[[ -n "${ORVANA_PIXELS:-}" && -x "$ORVANA_PIXELS" ]] || e2e_die "ORVANA_PIXELS does not name the pixel reader"

# The copies of the program share this test's mount namespace, so that they see the change.
read_only() { mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"; }
writable() { umount "$1"; }
# A test that fails with a folder still read-only must still be able to remove it.
trap 'grep -F " $E2E_TMP/" /proc/self/mounts | cut -d" " -f2 | sort -r | while read -r m; do umount "$(printf "%b" "$m")"; done; e2e_cleanup' EXIT
# Waits at most $1 seconds until file $2 holds the fixed string $3.
wait_for_text() {
    local deadline=$((SECONDS + $1)) late=0
    until grep -qF -- "$3" "$2"; do
        ((SECONDS < deadline || ++late <= 2)) || return 1
        sleep 0.1
    done
}
# The notice box of process $1 (titled "Orvana") stands clear of its main window $2.
notice_clear_of_window() {
    local box bx by bw bh x y w h
    box=$(e2e_windows "$1" '^Orvana$' | head -n1)
    [[ -n $box ]] || { e2e_log "no notice box is shown"; return 1; }
    read -r bx by bw bh < <(e2e_geometry "$box")
    read -r x y w h < <(e2e_geometry "$2")
    e2e_log "notice box at $bx,$by ${bw}x$bh; window at $x,$y ${w}x$h"
    ((bx >= x + w || bx + bw <= x || by >= y + h || by + bh <= y))
}
temporaries() { find "$1" -maxdepth 1 -name '.settings.ini.*'; }

not_saved_read_only='ไม่ได้บันทึกตารางเวลา: ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว'

# ---------------------------------------------------------------- the first start

# The default schedule rings every full hour once saved; keep its save clear of one.
e2e_clear_of_full_hour 90
folder=$(dirname "$E2E_STORE")
mkdir -p "$folder"
read_only "$folder" || e2e_die "could not make $folder read-only"
e2e_check "the store folder refuses root's writes" bash -c '! touch "$1/probe" 2>/dev/null' _ "$folder"

e2e_start
first=$E2E_PID
out=$E2E_OUT
win=$(e2e_wait_window "$first" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window: $(tail -5 "$out")"
e2e_wait_popped_up "$win" 20 || e2e_die "the window did not pop up (seen: $E2E_SEEN)"
wait_for_text 10 "$out" 'ไม่ได้บันทึกตารางเวลาเริ่มต้น: ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว' ||
    e2e_die "the first start did not say that the default schedule was not saved: $(cat "$out")"
e2e_check "the notice names the file" grep -qF "ไฟล์: $E2E_STORE" "$out"
e2e_check "the notice says that no bell time is in use" grep -qF 'ขณะนี้ไม่มีเวลาออดที่ใช้งาน' "$out"
e2e_check "the folder is still empty" test -z "$(ls -A "$folder")"
e2e_check "the notice box leaves the window free" notice_clear_of_window "$first" "$win"

writable "$folder" || e2e_die "could not make $folder writable again"
away=$(e2e_panel_colours "$win") || e2e_die "cannot read the window's points"
e2e_editor_press "$win" save "$away" "first start" || e2e_die "the save did not go through"
deadline=$((SECONDS + 10))
until [[ -f "$E2E_STORE" ]] || ((SECONDS > deadline)); do sleep 0.1; done
expected=$(e2e_default_entries | LC_ALL=C sort)
schedule=$(e2e_store_entries | grep -v '^orvana/')
if [[ "$schedule" != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$schedule") >&2
    e2e_die "the save after the folder was mended did not store the default schedule from the editor"
fi
e2e_log "ok: the second save stored the default schedule that waited in the editor"
e2e_check "the first start's notice was the only one" test "$(grep -c '^Orvana: ' "$out")" -eq 1
e2e_check "no temporary file is left" test -z "$(temporaries "$folder")"
kill -TERM "$first"
e2e_wait_exit "$first" 10 || e2e_die "the program did not end within 10 s of SIGTERM"
e2e_check "SIGTERM ends it with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0

# ---------------------------------------------------------------- a save into a read-only folder

# Period 2 rings at a full minute far enough ahead for both saves; period 3 is in use twelve
# hours away with a count that cannot ring; period 5's count "05" is written back as 5.
now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
((bell - now >= 60)) || bell=$((bell + 60))
read -r H M < <(date -d "@$bell" '+%-H %M')
e2e_log "bell time $H:$M:00, in $((bell - now)) s"
dir=$E2E_TMP/running
store=$(e2e_store_of "$dir")
folder=$(dirname "$store")
E2E_STORE=$store e2e_write_store "2 $H $M 1 1" "3 $(((H + 12) % 24)) $M -3 1" "5 $(((H + 13) % 24)) 00 05 2"
cp "$store" "$dir/original"

mkdir -p "$dir/cache" "$dir/home"
E2E_START_ENV=("XDG_CONFIG_HOME=$dir/config" "XDG_CACHE_HOME=$dir/cache" "HOME=$dir/home")
E2E_START_LOG=$dir/line.log e2e_start
E2E_START_ENV=()
second=$E2E_PID
out=$E2E_OUT
win=$(e2e_wait_window "$second" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window: $(tail -5 "$out")"
e2e_wait_popped_up "$win" 20 || e2e_die "the window did not pop up (seen: $E2E_SEEN)"
away=$(e2e_panel_colours "$win") || e2e_die "cannot read the window's points"
e2e_check "a readable, writable store is started without a notice" test "$(grep -c '^Orvana: ' "$out")" -eq 0

read_only "$folder" || e2e_die "could not make $folder read-only"
e2e_editor_press "$win" save "$away" "read-only save" || e2e_die "the save did not go through"
wait_for_text 10 "$out" "$not_saved_read_only" || e2e_die "the refused save was not told: $(cat "$out")"
e2e_check "the notice names the file" grep -qF "ไฟล์: $store" "$out"
e2e_check "the notice says the bell still rings the old schedule" grep -qF 'ออดยังดังตามตารางเวลาที่บันทึกไว้เดิม' "$out"
e2e_check "the store is byte for byte as it was" cmp -s "$store" "$dir/original"
e2e_check "no temporary file is left" test -z "$(temporaries "$folder")"
e2e_check "the notice box leaves the window free" notice_clear_of_window "$second" "$win"
e2e_check "the program still runs" e2e_running "$second"

writable "$folder" || e2e_die "could not make $folder writable again"
e2e_editor_press "$win" save "$away" "second save" || e2e_die "the second save did not go through"
wait_for_text 10 "$out" 'ปิดช่วงเหล่านี้แล้ว เพราะออดจะไม่ดัง:' || e2e_die "the second save did not name the period it switched off: $(cat "$out")"
e2e_check "the period and its reason are named" grep -qF 'ช่วงที่ 3: ครั้ง "-3" น้อยกว่า 1' "$out"
e2e_check "the refusal was told once" test "$(grep -cF "$not_saved_read_only" "$out")" -eq 1
entries=$(e2e_store_entries "$store")
for want in "time/h2=$H" "time/m2=$M" "time/h3=no" "number/number3=-3" "number/number5=5" "sond/sond5=2" \
    "orvana/firststart=written by the test"; do
    e2e_check "the store holds what was saved: $want" grep -qxF "$want" <<<"$entries"
done
e2e_check "no temporary file is left" test -z "$(temporaries "$folder")"

# ---------------------------------------------------------------- the bell time

deadline=$((SECONDS + bell - $(date +%s) + 30))
while (($(date +%s) < bell + 5)); do
    ((SECONDS < deadline)) || e2e_die "waited too long for the bell time"
    sleep 0.2
done
log=$dir/line.log
e2e_check "the bell time rang once ($(events "$log"))" test "$(events "$log")" == "open rts-only on dtr-only off close-off"
on=$(times_of on "$log")
e2e_check "on 1 s after the bell second (+$(gap "$bell" "$on") s)" gap_within "$bell" "$on" 0.8 1.6
kill -TERM "$second"
e2e_wait_exit "$second" 10 || e2e_die "the program did not end within 10 s of SIGTERM"
e2e_check "SIGTERM ends it with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_log "passed"
