#!/usr/bin/env bash
# The service switches the computer off by asking logind (PowerOff, not interactive, as its own
# user), never by a command: refused, the reason reaches `orvanactl status` in Thai with logind's
# error; accepted, the status says the computer goes down. While logind takes its time to answer,
# the bell keeps its times to the ring.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"
request_is() { ctl_as visitor status --json && [[ $(json 'd["shutdown_request"]') == "$1" ]]; }

# The shutdown time and a bell (3 rings of 5 s: edges at +1, +6, +7, +12, +13 and +18 s, so that
# logind's 8 s wait, begun by +10 s, overlaps two of them) at the same second, in 20 s (the
# stand-ins and the service start first, slowly on a busy machine).
at=$(svc_second_in 20)
export TZ=$(svc_zone_for "$at")
read -r hour minute < <(date -d "@$at" '+%-H %M')
svc_write_store "3 $hour $minute 3 5"
sed -i "s/^h25=no/h25=$hour/; s/^m25=no/m25=$minute/; s/^number25=0/number25=1/" "$SVC_STORE"
cat >"$SVC_POLKIT_RULES" <<'EOF2'
teacher org.orvana.bell.shutdown yes
* * no
EOF2
echo deny >"$SVC_LOGIND_ANSWER"
svc_start_polkit
svc_start_logind
svc_start

e2e_wait_until $((at - $(date +%s) + 5)) eval 'ctl_as visitor status --json; [[ $(json "d[\"countdown\"]") != None ]]' ||
    e2e_die "no countdown after the shutdown time: $(cat "$E2E_TMP/ctl.out" "$SVC_OUT")"
e2e_check "the countdown runs, nothing asked yet ($(json 'd["shutdown_request"]'))" test "$(json 'd["shutdown_request"]')" == none

# ---------------------------------------------------------------- refused
ctl_as visitor shutdown-now
e2e_check "visitor may not shut down now: 77 ($CTL_STATUS)" test "$CTL_STATUS" -eq 77
ctl_as teacher shutdown-now
e2e_check "teacher shuts down now: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_wait_for 5 "the refusal reaches the status" request_is failed
e2e_check "logind was asked once, by the service's user, not interactively ($(cat "$SVC_LOGIND_LOG"))" \
    test "$(cat "$SVC_LOGIND_LOG")" == "orvanad PowerOff false"
e2e_check "the reason in the status's JSON: $(json 'd["shutdown_failure_reason"]')" \
    test "$(json 'd["shutdown_failure_reason"]')" == "org.freedesktop.DBus.Error.AccessDenied: Access denied by the stand-in's polkit"
e2e_check "the countdown runs on, to try again at 0" test "$(json 'd["countdown"]')" != None
ctl_as visitor status
e2e_check "orvanactl status says it in Thai, with logind's error" \
    grep -qF "ปิดเครื่องไม่ได้: ระบบไม่อนุญาต [org.freedesktop.DBus.Error.AccessDenied: Access denied by the stand-in's polkit]" "$E2E_TMP/ctl.out"
e2e_check "and the journal, as an error" grep -q "^<3>orvanad: ปิดเครื่องไม่ได้: ระบบไม่อนุญาต (org.freedesktop.DBus.Error.AccessDenied" "$SVC_OUT"

# ---------------------------------------------------------------- accepted, slowly, while the bell rings
echo "slow 8 yes" >"$SVC_LOGIND_ANSWER"
asked=$(date +%s.%N) # taken first: on a busy machine orvanactl itself takes a while
(($(date +%s) < at + 10)) || e2e_die "the refusal's steps took until +$(($(date +%s) - at)) s: too late to overlap the rings"
ctl_as teacher shutdown-now
e2e_check "shut down now again: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_wait_for 3 "the status says it is asked" request_is asked
e2e_wait_for 12 "logind's yes reaches the status" request_is accepted
answered=$(date +%s.%N)
e2e_check "logind took $(gap "$asked" "$answered") s to answer" gap_within "$asked" "$answered" 7.5 12
e2e_check "asked twice, the same way ($(tr '\n' ';' <"$SVC_LOGIND_LOG"))" \
    test "$(sort -u "$SVC_LOGIND_LOG")" == "orvanad PowerOff false" -a "$(wc -l <"$SVC_LOGIND_LOG")" -eq 2
e2e_check "the failure is forgotten" test -z "$(json 'd["shutdown_failure"]')"
ctl_as visitor status
e2e_check "orvanactl status says the computer goes down" grep -q "ระบบรับคำขอแล้ว: คอมพิวเตอร์กำลังปิด" "$E2E_TMP/ctl.out"

svc_wait_events 3 $((at - $(date +%s) + 22)) off || e2e_die "the three rings did not end: $(events)"
on=($(times_of on))
off=($(times_of off))
e2e_check "three rings ($(events))" test "${#on[@]}" -eq 3 -a "${#off[@]}" -eq 3
edges_waiting=$(for t in "${on[@]}" "${off[@]}"; do gap_within "$asked" "$t" 0 1000 && gap_within "$t" "$answered" 0 1000 && echo "$t"; done | wc -l)
e2e_check "$edges_waiting of the line's edges came while logind had not answered" test "$edges_waiting" -ge 2
rings_kept_times() {
    gap_within "$at" "${on[0]}" 0.8 1.6 && gap_within "${on[0]}" "${off[0]}" 4.8 5.2 &&
        gap_within "${off[0]}" "${on[1]}" 0.8 1.2 && gap_within "${on[1]}" "${off[1]}" 4.8 5.2 &&
        gap_within "${off[1]}" "${on[2]}" 0.8 1.2 && gap_within "${on[2]}" "${off[2]}" 4.8 5.2
}
e2e_check "the rings kept their times: on at +$(gap "$at" "${on[0]}") s for $(gap "${on[0]}" "${off[0]}") s, again at +$(gap "$at" "${on[1]}") s for $(gap "${on[1]}" "${off[1]}") s and +$(gap "$at" "${on[2]}") s for $(gap "${on[2]}" "${off[2]}") s" \
    rings_kept_times
e2e_check "the journal has each request and answer, with its priority" \
    test "$(grep -oE '^<[0-9]>orvanad: record: (สั่งปิดคอมพิวเตอร์ทันที|ปิดเครื่องไม่ได้: ระบบไม่อนุญาต|ระบบรับคำสั่งปิดคอมพิวเตอร์)' "$SVC_OUT" | tr '\n' ';')" \
    == "<5>orvanad: record: สั่งปิดคอมพิวเตอร์ทันที;<3>orvanad: record: ปิดเครื่องไม่ได้: ระบบไม่อนุญาต;<5>orvanad: record: สั่งปิดคอมพิวเตอร์ทันที;<5>orvanad: record: ระบบรับคำสั่งปิดคอมพิวเตอร์;"
