# Shared body of the key-hold tests of the built program (test_key_hold_stall.sh,
# test_key_hold_busy.sh); sourced after lib.sh, not a test itself.
#
# The emergency bell is worked from the keyboard: the window has the focus, which is on the
# emergency bell, and Space is held on it through XTEST (ORVANA_HOLD_KEYS, tests/e2e/hold_keys.c)
# while the X server repeats the key. Every hold must switch the line exactly twice: on at the
# press, off at most 100 ms after the real release; no repeat may switch it.

[[ -n "${ORVANA_HOLD_KEYS:-}" && -x "$ORVANA_HOLD_KEYS" ]] || e2e_die "ORVANA_HOLD_KEYS does not name the key-hold helper"

KEY_HOLD_OUT=$E2E_TMP/holds.out
: >"$KEY_HOLD_OUT"

# Starts the program on a schedule with no bell time (nothing rings but the holds) and gives
# its window the keyboard; the focus is then on the emergency bell, the first control.
key_hold_start() {
    e2e_write_store
    e2e_start
    KEY_HOLD_PROG=$E2E_PID
    KEY_HOLD_WIN=$(e2e_wait_window "$KEY_HOLD_PROG" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
    e2e_wait_popped_up "$KEY_HOLD_WIN" 20 || e2e_die "the window did not pop up; seen: $E2E_SEEN"
    timeout 5 xdotool windowfocus --sync "$KEY_HOLD_WIN" || e2e_die "could not give the window the keyboard"
    sleep 0.3
    e2e_check "the port is closed before the first hold" test -z "$(events)"
}

# Runs the helper: hold_keys's arguments after the key (COUNT HOLD_MS GRAB_AT_MS GRAB_MS GAP_MS).
key_hold_run() {
    local status=0
    timeout 300 "$ORVANA_HOLD_KEYS" space "$@" >>"$KEY_HOLD_OUT" 2>&1 || status=$?
    ((status == 0)) || e2e_die "the key-hold helper failed (status $status): $(tr '\n' ';' <"$KEY_HOLD_OUT")"
}

# Judges every hold made so far ($1 of them): the line log against the helper's presses and
# releases.
key_hold_judge() {
    local holds=$1
    sleep 0.5 # anything a late repeat or release set off would come by now
    local -a press release on off
    mapfile -t press < <(awk '$1 == "press" { print $2 }' "$KEY_HOLD_OUT")
    mapfile -t release < <(awk '$1 == "release" { print $2 }' "$KEY_HOLD_OUT")
    mapfile -t on < <(times_of on)
    mapfile -t off < <(times_of off)
    e2e_log "$(grep '^repeat' "$KEY_HOLD_OUT" | head -n1 | awk '{ print "the server repeats a held key after " $2 " ms, every " $3 " ms" }')"
    ((${#press[@]} == holds && ${#release[@]} == holds)) || e2e_die "the helper made ${#press[@]} presses and ${#release[@]} releases, not $holds"
    # The edges of each hold: those from its press to the next hold's press.
    local i per=() edges late=() worst=0 d bad=""
    for ((i = 0; i < holds; i++)); do
        edges=$(e2e_line_events | awk -v from="${press[i]}" -v to="${press[i + 1]:-9e18}" \
            '($2 == "on" || $2 == "off") && $1 >= from && $1 < to { n++ } END { print n + 0 }')
        per+=("$edges")
    done
    e2e_log "line: ${#on[@]} on edges and ${#off[@]} off edges for $holds holds; edges of each hold: ${per[*]}"
    local cycle="open rts-only on dtr-only off close-off" want=""
    for ((i = 0; i < holds; i++)); do want+="${want:+ }$cycle"; done
    [[ "$(events)" == "$want" ]] ||
        e2e_die "$holds holds switched the line ${#on[@]} times on and ${#off[@]} times off, not exactly once each (every hold one on and one off edge)"
    e2e_log "ok: exactly $((2 * holds)) edges, one on and one off for each hold"
    for ((i = 0; i < holds; i++)); do
        d=$(gap "${release[i]}" "${off[i]}")
        late+=("$d")
        awk -v d="$d" -v w="$worst" 'BEGIN { exit !(d > w) }' && worst=$d
    done
    e2e_log "off edges after the real releases (s): ${late[*]}"
    for ((i = 0; i < holds; i++)); do
        gap_within "${press[i]}" "${on[i]}" 0 1000 && gap_within "${on[i]}" "${release[i]}" 0 1000 ||
            bad+=" hold $((i + 1)): on $(gap "${press[i]}" "${on[i]}") s after the press, $(gap "${on[i]}" "${release[i]}") s before the release;"
        gap_within "${release[i]}" "${off[i]}" 0 0.100 ||
            bad+=" hold $((i + 1)): off $(gap "${release[i]}" "${off[i]}") s after the release;"
    done
    [[ -z "$bad" ]] || e2e_die "edges out of place:$bad"
    e2e_log "ok: every on edge between its press and its release, every off edge within 100 ms of the real release (the latest $worst s)"
}

# Every processor busy, as a build beside the program makes: a busy loop on each processor that
# is idle now (in the test command the sanitizer build beside the tests keeps them busy already,
# and loops on top of it would only take its time). Ended with the test.
key_hold_busy() {
    local idle n
    idle=$(key_hold_idle_processors)
    for ((n = 0; n < idle; n++)); do
        bash -c 'while :; do :; done' &
        E2E_PIDS+=("$!")
    done
    e2e_log "$idle busy loops started: $(($(nproc) - idle)) of $(nproc) processors were busy already"
    sleep 0.5
}
# How many processors were idle over the last second (the idle share of all of them, rounded up).
# Time given to niced work counts as idle: it gives way to the program at once.
key_hold_idle_processors() {
    local before after
    before=$(awk '$1 == "cpu" { print $3 + $5 + $6, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat)
    sleep 1
    after=$(awk '$1 == "cpu" { print $3 + $5 + $6, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat)
    awk -v b="$before" -v a="$after" -v n="$(nproc)" 'BEGIN {
        split(b, x, " "); split(a, y, " ")
        share = (y[2] > x[2]) ? (y[1] - x[1]) / (y[2] - x[2]) : 1
        idle = int(share * n + 0.75)
        print (idle > n ? n : idle) }'
}
