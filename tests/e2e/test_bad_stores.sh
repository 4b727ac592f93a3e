#!/usr/bin/env bash
# Damaged and hostile stores: binary garbage, invalid UTF-8, NUL bytes, a 10 MB file, absurd
# values, a directory in place of the file, a file that cannot be replaced. Each copy of the
# program starts on one, keeps running, rings the bell time the damage leaves readable, and
# goes through a cancel and a save; afterwards the store still holds what it held, a damaged
# file was copied aside before it was rewritten, and no store was emptied.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# Every row rings the same bell time: period 2 at a full minute far enough ahead for all the
# copies to start and go through their clicks first (count 1, length 1). Seven copies and seven
# X servers starting at once take some 7 s on a quiet machine; the margin is for a busy one: beside
# a sanitizer build and thirty other tests they took 43 s, and their clicks ran past a bell 75 s out.
now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
while ((bell - now < 135)); do bell=$((bell + 60)); done
read -r H M < <(date -d "@$bell" '+%-H %M')
e2e_log "bell time $H:$M:00, in $((bell - now)) s"

# Deterministic bytes of every value (NUL and newline included).
garbage() { # count seed
    local v=$2 out='' i
    for ((i = 0; i < $1; i++)); do
        v=$(((v * 1103515245 + 12345) & 0x7fffffff))
        printf -v out '%s\\x%02x' "$out" $(((v >> 16) & 255))
    done
    printf "$out"
}
# What every readable row keeps: the record of the first start, a section of the owner's, and
# the bell time.
kept_block() {
    printf '[Orvana]\nFirstStart=written by the test\n[Notes]\nkeep=me\n'
    printf '[Time]\nh2=%s\nm2=%s\n[Number]\nnumber2=1\n[sond]\nsond2=1\n' "$H" "$M"
}
KEPT="notes/keep=me
number/number2=1
orvana/firststart=written by the test
sond/sond2=1
time/h2=$H
time/m2=$M"

# Rows: name, then what is expected: ring (the bell time is readable), writable (a save
# replaces the file), damaged (not all INI or not UTF-8: copied aside before the first save).
rows=()
build_row() { # name ring writable damaged; the store is written from stdin
    local name=$1 dir=$E2E_TMP/$1
    mkdir -p "$dir/config/kavro programmingqep"
    cat >"$(e2e_store_of "$dir")"
    cp "$(e2e_store_of "$dir")" "$dir/original"
    rows+=("$name $2 $3 $4")
}
store_garbage() { garbage 2048 7; printf '\n'; kept_block; garbage 2048 11; }
store_utf8() {
    kept_block
    printf '\xff\xfe bytes that are no text\nnumber5=\xc3\x28\nh6=\xc0\xaf\nkey\xed\xa0\x80=half a surrogate\n[\xe0\x80]\nm7=30\n'
}
store_nul() { kept_block; printf '\0\0\0\nnumber6=\0x\nx\0=y\n\0'; }
store_huge() { kept_block; head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'A'; }
store_absurd() {
    # A whole store with values no editor writes; none of them at the bell time.
    E2E_STORE=/dev/stdout e2e_write_store "2 $H $M 1 1" "1 no 00 1 abc" "3 08 $M 2 1" "4 25 7 -3 1e999" \
        "7 $H 30 99999999999 1" "9 -1 99 0x10 ''"
    printf '[Notes]\nkeep=me\n'
}
build_row garbage yes yes yes < <(store_garbage)
build_row utf8 yes yes yes < <(store_utf8)
build_row nul yes yes yes < <(store_nul)
build_row huge yes yes yes < <(store_huge)
build_row absurd yes yes no < <(store_absurd)
# Not a file at all: nothing can be read, nothing may be written.
mkdir -p "$E2E_TMP/directory/config/kavro programmingqep/settings.ini"
printf 'kept\n' >"$E2E_TMP/directory/config/kavro programmingqep/settings.ini/inside"
rows+=("directory no no no")
# A store that cannot be replaced. As root, permissions stop nothing: the immutable attribute
# does, where the file system has it.
build_row immutable yes no no < <(kept_block)
immutable_store=$(e2e_store_of "$E2E_TMP/immutable")
if chattr +i "$immutable_store" 2>/dev/null; then
    trap 'chattr -i "$immutable_store" 2>/dev/null; e2e_cleanup' EXIT
else
    e2e_log "SKIPPED row immutable: this file system has no immutable attribute (chattr +i failed)"
    unset 'rows[${#rows[@]}-1]'
fi

# ---------------------------------------------------------------- start every row

declare -A pid_of display_of out_of
for row in "${rows[@]}"; do
    read -r name _ <<<"$row"
    e2e_extra_display
    display_of[$name]=$E2E_NEW_DISPLAY
    e2e_start_apart "$E2E_TMP/$name" "DISPLAY=$E2E_NEW_DISPLAY"
    pid_of[$name]=$E2E_PID
    out_of[$name]=$E2E_OUT
done
declare -A win_of
for row in "${rows[@]}"; do
    read -r name _ <<<"$row"
    win=$(DISPLAY=${display_of[$name]} e2e_wait_window "${pid_of[$name]}" "$E2E_MAIN_WINDOW" 45) ||
        e2e_die "$name: no main window: $(tail -5 "${out_of[$name]}")"
    DISPLAY=${display_of[$name]} e2e_wait_popped_up "$win" 30 || e2e_die "$name: the window did not pop up (seen: $E2E_SEEN; $(e2e_running "${pid_of[$name]}" && echo running || echo ended): $(tail -5 "${out_of[$name]}"))"
    win_of[$name]=$win
done
e2e_log "every copy started and popped up, $((bell - $(date +%s))) s before the bell time"

# ---------------------------------------------------------------- cancel and save in each

[[ -n "${ORVANA_PIXELS:-}" && -x "$ORVANA_PIXELS" ]] || e2e_die "ORVANA_PIXELS does not name the pixel reader"
click_sequence() { # row name, window; runs on the current DISPLAY
    local away
    away=$(e2e_panel_colours "$2") || exit 1
    e2e_editor_press "$2" cancel "$away" "$1" || exit 1
    e2e_editor_press "$2" save "$away" "$1" || exit 1
}
clickers=()
for row in "${rows[@]}"; do
    read -r name _ <<<"$row"
    (DISPLAY=${display_of[$name]} click_sequence "$name" "${win_of[$name]}") &
    clickers+=("$!")
    E2E_PIDS+=("$!")
done
for pid in "${clickers[@]}"; do
    deadline=$((SECONDS + 200))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
    wait "$pid" || e2e_die "the clicks did not go through (status $?)"
done
e2e_log "cancel and save pressed in every copy, $((bell - $(date +%s))) s before the bell time"

# ---------------------------------------------------------------- the bell time

deadline=$((SECONDS + bell - $(date +%s) + 30))
while (($(date +%s) < bell + 5)); do
    ((SECONDS < deadline)) || e2e_die "waited too long for the bell time"
    sleep 0.2
done

for row in "${rows[@]}"; do
    read -r name ring writable damaged <<<"$row"
    dir=$E2E_TMP/$name
    log=$dir/line.log
    store=$(e2e_store_of "$dir")
    pid=${pid_of[$name]}
    e2e_check "$name: the program still runs after the bell time" e2e_running "$pid"
    if [[ $ring == yes ]]; then
        e2e_check "$name: the bell time rang once ($(events "$log"))" \
            test "$(events "$log")" == "open rts-only on dtr-only off close-off"
        on=$(times_of on "$log") off=$(times_of off "$log")
        e2e_check "$name: on 1 s after the bell second (+$(awk -v a="$bell" -v b="$on" 'BEGIN { print b - a }') s)" \
            gap_within "$bell" "$on" 0.8 1.6
        e2e_check "$name: for 1 s" gap_within "$on" "$off" 0.8 1.2
    else
        e2e_check "$name: nothing rang ($(events "$log"))" test -z "$(events "$log")"
    fi
    kill -TERM "$pid"
    e2e_wait_exit "$pid" 10 || e2e_die "$name: the program did not end within 10 s of SIGTERM"
    e2e_check "$name: SIGTERM ends it with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0

    e2e_check "$name: no temporary file left beside the store" \
        test -z "$(find "$(dirname "$store")" -maxdepth 1 -name '.settings.ini.*')"
    copies=$(find "$(dirname "$store")" -maxdepth 1 -name 'settings.ini.damaged-*')
    if [[ $name == directory ]]; then
        e2e_check "$name: still a directory with only what it held" \
            test -d "$store" -a "$(ls -A "$store")" == inside -a "$(cat "$store/inside")" == kept
        e2e_check "$name: nothing copied aside" test -z "$copies"
        e2e_check "$name: the start said the store cannot be read" \
            grep -qF "อ่านไฟล์ตารางเวลาไม่ได้: ที่ตั้งของไฟล์เป็นโฟลเดอร์ ไม่ใช่ไฟล์" "${out_of[$name]}"
        e2e_check "$name: and named the file" grep -qxF "ไฟล์: $store" "${out_of[$name]}"
        e2e_check "$name: the save said it was not saved" \
            grep -qF "ไม่ได้บันทึกตารางเวลา: ที่ตั้งของไฟล์เป็นโฟลเดอร์ ไม่ใช่ไฟล์" "${out_of[$name]}"
        continue
    fi
    e2e_check "$name: the store is a file that is not empty" test -f "$store" -a -s "$store"
    if [[ $writable == no ]]; then
        e2e_check "$name: the store is byte for byte as it was" cmp -s "$store" "$dir/original"
        e2e_check "$name: nothing copied aside" test -z "$copies"
        e2e_check "$name: the save said it was not saved, and why" grep -qF \
            "ไม่ได้บันทึกตารางเวลา: ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว" "${out_of[$name]}"
        e2e_check "$name: and named the file" grep -qxF "ไฟล์: $store" "${out_of[$name]}"
        continue
    fi
    e2e_check "$name: the save rewrote the store" bash -c '! cmp -s "$1" "$2"' _ "$store" "$dir/original"
    entries=$(e2e_store_entries "$store")
    missing=$(comm -23 <(LC_ALL=C sort <<<"$KEPT") <(printf '%s\n' "$entries"))
    e2e_check "$name: the store keeps the first start, the owner's section and the bell time${missing:+ (lost: $missing)}" \
        test -z "$missing"
    schedule=$(grep -cE '^(time/[hm]([1-9]|1[0-9]|2[0-5])|number/number([1-9]|1[0-9]|2[0-5])|sond/sond([1-9]|1[0-9]|2[0-4]))=' <<<"$entries")
    e2e_check "$name: the store holds all 99 schedule keys (holds $schedule)" test "$schedule" -eq 99
    if [[ $damaged == yes ]]; then
        e2e_check "$name: the damaged file was copied aside once" test "$(wc -l <<<"$copies")" -eq 1 -a -n "$copies"
        e2e_check "$name: the copy holds the damaged file byte for byte" cmp -s "$copies" "$dir/original"
        e2e_check "$name: the copy's path was told once" test "$(grep -cxF "$copies" "${out_of[$name]}")" -eq 1
    else
        e2e_check "$name: nothing copied aside" test -z "$copies"
    fi
done
e2e_log "passed"
