#!/usr/bin/env bash
# Space held on the emergency bell while the display stalls: 20 holds of 1.7 s, during each of
# which a client grabs the X server for 1 s (as a screenshot does) while the server repeats the
# key; the program then gets the repeats in a burst. Exactly one on edge at each press and one off
# edge within 100 ms of each real release: 40 edges. (key_hold.sh)
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"
source "$(dirname "$E2E_SCRIPT")/key_hold.sh"

key_hold_start
# 20 holds: the grab from 0.2 s to 1.2 s into each (the server starts repeating at about
# 0.66 s), the release 0.5 s after the grab ends, 0.3 s between holds.
key_hold_run 20 1700 200 1000 300
key_hold_judge 20
e2e_check "the program still runs" e2e_running "$KEY_HOLD_PROG"
e2e_log "passed"
