#!/usr/bin/env bash
# Ten copies started at the same instant leave one running; a copy that died does not block.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# A store of the user's own (bell times far from now): any write by any copy would show in its
# bytes.
far=$(((10#$(date +%H) + 12) % 24))
e2e_write_store "3 $far 30 2 3" "7 $far 05 4 2"
store_bytes=$(sha256sum <"$E2E_STORE")
store_stat=$(stat -c '%i %s %Y' "$E2E_STORE")
store_unchanged() { [[ $(sha256sum <"$E2E_STORE") == "$store_bytes" && $(stat -c '%i %s %Y' "$E2E_STORE") == "$store_stat" ]]; }

gate=$E2E_TMP/gate
mkfifo "$gate"
copies=()
for i in $(seq 1 10); do
    E2E_GATE=$gate e2e_start
    copies+=("$E2E_PID")
done
e2e_open_gate "$gate" 10 || e2e_die "the copies did not wait at the gate"
e2e_log "ten copies let go: ${copies[*]}"

# Wait until every copy shows either the main window or the refusal.
deadline=$((SECONDS + 45))
while :; do
    winners=() refused=() boxes=()
    for pid in "${copies[@]}"; do
        if w=$(e2e_windows "$pid" "$E2E_MAIN_WINDOW") && [[ -n "$w" ]]; then
            winners+=("$pid")
        elif w=$(e2e_windows "$pid" '^Orvana$') && [[ -n "$w" ]]; then
            refused+=("$pid")
            boxes+=("$(head -n1 <<<"$w")")
        fi
    done
    ((${#winners[@]} + ${#refused[@]} == 10)) && break
    ((SECONDS < deadline)) || e2e_die "after 45 s: ${#winners[@]} main windows, ${#refused[@]} refusals"
    sleep 0.2
done
e2e_check "exactly one copy shows the main window (${winners[*]})" test "${#winners[@]}" -eq 1
e2e_check "the nine others show the refusal titled Orvana" test "${#refused[@]}" -eq 9
e2e_check "the store is untouched while the refusals are open" store_unchanged

for i in "${!refused[@]}"; do
    pid=${refused[$i]} box=${boxes[$i]}
    timeout 5 xdotool windowfocus --sync "$box" || e2e_die "could not focus the refusal of $pid"
    timeout 5 xdotool key Return || e2e_die "could not press Return"
    e2e_wait_exit "$pid" 10 || e2e_die "copy $pid did not end after its refusal was answered"
    e2e_check "refused copy $pid ends with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
done

winner=${winners[0]}
sleep 1
running=()
for pid in "${copies[@]}"; do e2e_running "$pid" && running+=("$pid"); done
e2e_check "only the first copy is still running (${running[*]})" test "${running[*]}" == "$winner"
e2e_check "its main window is still shown" test -n "$(e2e_windows "$winner" "$E2E_MAIN_WINDOW")"
e2e_check "the store is byte for byte as written before the start" store_unchanged

# A copy that died without a chance to clean up leaves its lock file behind; that must not
# keep the next copy out.
lockfiles=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '*.lock' | wc -l)
e2e_check "the running copy holds a lock file in the runtime directory" test "$lockfiles" -ge 1
kill -KILL "$winner"
e2e_wait_exit "$winner" 10 || e2e_die "SIGKILL did not end the program"
e2e_check "the lock file outlives the killed copy" test "$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '*.lock' | wc -l)" -eq "$lockfiles"
e2e_start
next=$E2E_PID
e2e_wait_window "$next" "$E2E_MAIN_WINDOW" 20 >/dev/null || e2e_die "the copy after the killed one shows no main window"
e2e_check "and no refusal" test -z "$(e2e_windows "$next" '^Orvana$')"
e2e_check "the store is still as written" store_unchanged

# A copy refused where no one can see a box (Qt's offscreen platform, as scripts/run.sh uses
# without a display) says why on standard error and ends, instead of waiting for a click.
E2E_START_ENV=("QT_QPA_PLATFORM=offscreen")
e2e_start
E2E_START_ENV=()
offscreen=$E2E_PID
e2e_wait_exit "$offscreen" 15 || e2e_die "a refused copy on the offscreen platform did not end; its output: $(cat "$E2E_OUT")"
e2e_check "the refused offscreen copy ends with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "and says why on standard error ($(tr '\n' ' ' <"$E2E_OUT"))" grep -q 'โปรแกรม ได้ถูกเปิดใช้งานอยู่แล้ว' "$E2E_OUT"
e2e_check "the first copy still runs" e2e_running "$next"
e2e_log "passed"
