#!/usr/bin/env bash
# Space held on the emergency bell with every processor busy (a busy loop on each idle one, as a
# build beside the program makes): 10 plain holds of 1.2 s, then 10 holds of 1.7 s during each of which a
# client grabs the X server for 1 s while the server repeats the key. Exactly one on edge at
# each press and one off edge within 100 ms of each real release: 40 edges. (key_hold.sh)
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"
source "$(dirname "$E2E_SCRIPT")/key_hold.sh"

key_hold_start
key_hold_busy
key_hold_run 10 1200 0 0 300
key_hold_run 10 1700 200 1000 300
key_hold_judge 20
e2e_check "the program still runs" e2e_running "$KEY_HOLD_PROG"
e2e_log "passed"
