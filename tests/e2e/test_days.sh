#!/usr/bin/env bash
# Days of the week, on the real clock: of two bell times in the same second, the one whose days
# leave out today does not ring and the one whose days are today does. The date cannot be moved
# here, so the store's days are chosen around today's weekday: period 4 rings on today only, once;
# period 5 on every day but today, twice. Of periods that share a second the higher one's count
# is rung, so a program that let period 5 ring would ring twice. The days keys are left as written.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
((bell - now >= 8)) || bell=$((bell + 60))
hour=$(date -d "@$bell" +%-H)
minute=$(date -d "@$bell" +%M)
# The weekday of the bell's own second (a bell just after midnight belongs to the new day).
today=$(LC_ALL=C date -d "@$bell" +%a)
others=()
for day in Mon Tue Wed Thu Fri Sat Sun; do
    [[ $day == "$today" ]] || others+=("$day")
done
not_today=$(IFS=,; printf '%s' "${others[*]}")
e2e_write_store "4 $hour $minute 1 1" "5 $hour $minute 2 1"
printf '\n[Days]\ndays4=%s\ndays5=%s\n' "$today" "$not_today" >>"$E2E_STORE"
e2e_log "bell time $hour:$minute:00 ($today), in $((bell - now)) s; period 4 on $today, period 5 on $not_today"
before=$(e2e_store_entries)

e2e_start
prog=$E2E_PID
e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20 >/dev/null || e2e_die "no main window"

# One ring of one second ends 2 s after the bell second; two would end 4 s after it.
deadline=$((SECONDS + 80))
until [[ -n $(times_of close-off) ]]; do
    ((SECONDS < deadline)) || e2e_die "no ring within 80 s; line log: $(events)"
    e2e_running "$prog" || e2e_die "the program ended while waiting for the bell"
    sleep 0.2
done
sleep 4 # a second ring would have begun by now
e2e_log "line log: $(events)"
e2e_check "one ring, period 4's: period 5 does not ring today" test "$(events)" == "open rts-only on dtr-only off close-off"
mapfile -t on < <(times_of on)
e2e_check "it starts 1 s after the bell second ($(gap "$bell" "${on[0]}") s)" gap_within "$bell" "${on[0]}" 0.8 1.6

kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end within 10 s of SIGTERM"
e2e_check "SIGTERM: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "the store's days are as written" test "$(e2e_store_entries)" == "$before"
e2e_check "nothing was said of the days on standard error" bash -c '! grep -q days "$1"' _ "$E2E_OUT"
e2e_log "passed"
