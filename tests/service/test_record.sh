#!/usr/bin/env bash
# The service's record of what rang: a bell rung shows in `orvanactl log` (text and --json) and on
# standard error with its syslog priority; a change of the schedule with who made it; who may read
# it, and the call's checks; a record that cannot be written is said (journal, status) while the
# bell rings on time, and what waited is written once it can be.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"
kinds_logged() { ctl_as bell-admin log --json && json '" ".join(e["kind"] for e in d["entries"])'; }

bell=$(svc_second_in 20)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
svc_write_store "3 $hour $minute 1 1"
echo '* * no' >"$SVC_POLKIT_RULES"
svc_start_polkit
svc_start
record=$SVC_STATE/record.jsonl

# ---------------------------------------------------------------- a bell rung
svc_wait_events 1 $((bell - $(date +%s) + 5)) close-off || e2e_die "the bell did not ring: $(events)"
e2e_wait_for 3 "the bell is in the record" eval '[[ $(kinds_logged) == *bell* ]]'
ctl_as bell-admin log --json
e2e_check "log --json: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
entry='[e for e in d["entries"] if e["kind"] == "bell"][0]'
e2e_check "the bell as it rang: $(json "$entry")" test "$(json "[$entry[k] for k in ('period', 'time', 'count', 'length', 'rang', 'result', 'level')]")" \
    == "[3, '$hour:$minute:00', 1, 1, 1, 'rang', 'info']"
started=$(date -d "$(json "$entry['start']")" +%s.%N)
e2e_check "its start is the bell second ($(json "$entry['start']"), $(gap "$bell" "$started") s after it)" gap_within "$bell" "$started" 0 1
e2e_check "the record's file holds each entry on a line of its own ($(wc -l <"$record") lines)" \
    test "$(wc -l <"$record")" -eq "$(json 'len(d["entries"])')"
ctl_as bell-admin log
e2e_check "log in Thai: $(grep "ออดช่วงที่ 3" "$E2E_TMP/ctl.out")" grep -q "ออดช่วงที่ 3 เวลา $hour:$minute:00 ดังครบ 1 ครั้ง ครั้งละ 1 วินาที" "$E2E_TMP/ctl.out"
e2e_check "the journal has it with priority 6" grep -q "^<6>orvanad: record: ออดช่วงที่ 3 เวลา $hour:$minute:00 ดังครบ" "$SVC_OUT"

# ---------------------------------------------------------------- who may read, and the call's checks
ctl_as visitor log
e2e_check "visitor may not read it: 77 ($CTL_STATUS)" test "$CTL_STATUS" -eq 77
ctl_as root log --json
e2e_check "root may: 0 ($CTL_STATUS)" test "$CTL_STATUS" -eq 0
ctl_as bell-admin log --since "$(date -d tomorrow +%F)"
e2e_check "nothing since tomorrow: 0, and said ($(cat "$E2E_TMP/ctl.err"))" \
    test "$CTL_STATUS" -eq 0 -a ! -s "$E2E_TMP/ctl.out" -a -s "$E2E_TMP/ctl.err"
ctl_as bell-admin log --since "$(date -d @"$bell" '+%F %T')" --json
e2e_check "since the bell second: the bell" test "$(json '[e["kind"] for e in d["entries"]]')" == "['bell']"
for bad in 2026-02-30 "2026-03-02 24:00:00" 02/03/2026 1969-12-31; do
    ctl_as bell-admin log --since "$bad"
    e2e_check "--since \"$bad\": 64 ($CTL_STATUS)" test "$CTL_STATUS" -eq 64
done
for args in "-1 5" "0 0" "0 20001" "253402300800 5"; do
    svc_py root GetRecord xu "[${args/ /, }]" >"$E2E_TMP/call.out" 2>&1
    e2e_check "GetRecord($args) refused as malformed ($(cat "$E2E_TMP/call.out"))" grep -q "Error.Malformed" "$E2E_TMP/call.out"
done

# ---------------------------------------------------------------- a change of the schedule, and by whom
files=$E2E_TMP/admin-files
mkdir -p "$files" && chown bell-admin "$files"
ctl_as bell-admin export "$files/schedule.ini"
sed -i 's/^h4=no$/h4=7/' "$files/schedule.ini"
ctl_as bell-admin import "$files/schedule.ini"
e2e_check "bell-admin changes the schedule: 0 ($CTL_STATUS: $(cat "$E2E_TMP/ctl.err"))" test "$CTL_STATUS" -eq 0
e2e_wait_for 3 "the change is in the record" eval '[[ $(kinds_logged) == *schedule* ]]'
ctl_as bell-admin log --json
change='[e for e in d["entries"] if e["kind"] == "schedule"][0]'
e2e_check "by bell-admin (uid 4102): $(json "$change")" test "$(json "[$change[k] for k in ('event', 'user', 'uid')]")" == "['saved', 'bell-admin', 4102]"

# ---------------------------------------------------------------- a record that cannot be written
mv "$record" "$E2E_TMP/record.kept"
mkdir "$record"
: >"$E2E_LINE_LOG"
ctl_as bell-admin test --seconds 1
e2e_check "the line test rings with the record refused: 0 ($CTL_STATUS)" test "$CTL_STATUS" -eq 0
e2e_check "on, then off 1 s later ($(gap "$(times_of on)" "$(times_of off)") s)" gap_within "$(times_of on)" "$(times_of off)" 0.9 1.6
e2e_wait_for 3 "the status says the record is not written" \
    eval 'ctl_as visitor status --json && [[ $(json "d[\"record_fault\"]") == "บันทึกประวัติออดไม่ได้"* ]]'
ctl_as visitor status
e2e_check "orvanactl status says it in Thai" grep -q "บันทึกประวัติออดไม่ได้: .* (ออดยังดังตามปกติ)" "$E2E_TMP/ctl.out"
e2e_check "the journal says it as an error" grep -q "^<3>orvanad: บันทึกประวัติออดไม่ได้" "$SVC_OUT"
e2e_check "and still has the entry" grep -q "^<6>orvanad: record: ทดสอบสายออด 1\.[0-9] วินาที" "$SVC_OUT"

rmdir "$record"
mv "$E2E_TMP/record.kept" "$record"
chown orvanad:orvanad "$record"
ctl_as bell-admin test --seconds 1
e2e_wait_for 3 "the status says nothing more of the record" eval 'ctl_as visitor status --json && [[ -z $(json "d[\"record_fault\"]") ]]'
e2e_check "both line tests are in the record, in order, with the bell before them ($(kinds_logged))" \
    test "$(kinds_logged | tr ' ' '\n' | grep -E '^(bell|press)$' | tr '\n' ' ')" == "bell press press "
