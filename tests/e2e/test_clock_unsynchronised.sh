#!/usr/bin/env bash
# A computer whose clock is not synchronised (the kernel's word, given by the port stand-in):
# the program says so once, by a desktop notification at its start, in Thai and with how to
# switch synchronisation on. A copy beside it on a synchronised clock says nothing.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

e2e_start_session_bus
bus=$E2E_BUS
e2e_start_notification_recorder
notes=$E2E_NOTES
clock_notes() { grep -c 'timedatectl set-ntp true' "$notes" || true; }

# Two copies side by side: one on a clock that is not synchronised, one on a clock that is.
for sync in no yes; do
    E2E_STORE=$(e2e_store_of "$E2E_TMP/$sync") e2e_write_store
    e2e_start_apart "$E2E_TMP/$sync" "FAKE_CLOCK_SYNC=$sync" "DBUS_SESSION_BUS_ADDRESS=$bus"
    e2e_wait_window "$E2E_PID" "$E2E_MAIN_WINDOW" 20 >/dev/null || e2e_die "no main window ($sync)"
    e2e_running "$E2E_PID" || e2e_die "the program ended ($sync)"
done

e2e_wait_until 10 eval '(($(clock_notes) >= 1))' || e2e_die "no notification of the clock: $(cat "$notes")"
sleep 6 # the clock is looked at again every 5 s: a second notification would have come by now
e2e_log "notifications: $(tr '\t\n' '| ' <"$notes")"
e2e_check "one notification of the clock, from the copy whose clock is not synchronised, in Thai" \
    test "$(clock_notes)" -eq 1
e2e_check "its title names the clock" grep -q $'Orvana\tOrvana: นาฬิกา\tนาฬิกาของเครื่องนี้ไม่ได้ตั้งเวลาให้ตรงโดยอัตโนมัติ' "$notes"
e2e_check "nothing else was announced" test "$(wc -l <"$notes")" -eq 1
