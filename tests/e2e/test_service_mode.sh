#!/usr/bin/env bash
# On a machine switched to the bell service the desktop program never rings: started in the
# service's mode it opens no port and shows the service's bell (here no service runs: it says so
# as a fault, and rings nothing), and ends when told; one that runs when the machine is switched
# lets go of its bell before the next bell time and goes on as the service's window.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# A zone in which the bell second is a whole minute: no wait for one (see tests/service).
zone_for() { printf 'ORV-0:00:%02d\n' $(((60 - $1 % 60) % 60)); }

# ---------------------------------------------------------------- started in the service's mode

printf 'service\n' >"$ORVANA_MODE_FILE"
bell=$(($(date +%s) + 6))
export TZ=$(zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
e2e_write_store "1 $hour $minute 1 1"
e2e_start
prog=$E2E_PID
e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20 >/dev/null || e2e_die "no window as the service's face: $(cat "$E2E_OUT")"
e2e_check "it says that it shows the bell service" grep -q "หน้าต่างนี้แสดงออดของบริการออด" "$E2E_OUT"
e2e_wait_for 10 "and, no service running, that the bell will not ring" grep -q "บริการออดไม่ทำงาน: ออดจะไม่ดัง" "$E2E_OUT"
while (($(date +%s) < bell + 3)); do sleep 0.2; done
e2e_check "the bell time went by and the port was never opened ($(events))" test -z "$(events)"
kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end when told"
e2e_check "it ends with status 0 ($E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "and the store is untouched (no first start)" grep -q "FirstStart=written by the test" "$E2E_STORE"

# ---------------------------------------------------------------- switched while it runs

printf 'desktop\n' >"$ORVANA_MODE_FILE"
bell=$(($(date +%s) + 9))
export TZ=$(zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
e2e_write_store "1 $hour $minute 1 1"
e2e_start
prog=$E2E_PID
e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20 >/dev/null || e2e_die "no main window in the desktop mode"
while (($(date +%s) < bell - 3)); do sleep 0.1; done
# As orvanactl writes it: a new file renamed over the old one.
printf 'service\n' >"$ORVANA_MODE_FILE.new" && mv "$ORVANA_MODE_FILE.new" "$ORVANA_MODE_FILE"
e2e_wait_for 3 "within 3 s of the switch it lets go of its bell" grep -q "switched to the bell service" "$E2E_OUT"
e2e_wait_for 10 "and goes on as the service's window (no service here: it says the bell will not ring)" \
    grep -q "บริการออดไม่ทำงาน: ออดจะไม่ดัง" "$E2E_OUT"
e2e_check "in the same process" e2e_running "$prog"
while (($(date +%s) < bell + 3)); do sleep 0.2; done
e2e_check "its bell time went by without a ring ($(events))" test -z "$(events)"
kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end when told"
e2e_check "it ends with status 0 ($E2E_STATUS)" test "$E2E_STATUS" -eq 0
