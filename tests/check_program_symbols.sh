#!/usr/bin/env bash
# The built program carries none of the tests' doubles: no virtual time, no recording line or
# command starter, no scripted message boxes, no fake tray icon.
set -uo pipefail
program=${1:?usage: check_program_symbols.sh PROGRAM}
symbols=$(nm -C "$program") || { echo "nm could not read $program"; exit 1; }
# Without the program's own symbols the check below would prove nothing.
grep -q 'orvana::MainWindow::' <<<"$symbols" || { echo "no symbols of the program in $program"; exit 1; }
doubles=$(grep -E 'orvana::(test::|[A-Za-z_]*(Fake|Scripted|Recording|Virtual))' <<<"$symbols" | head -20)
if [[ -n "$doubles" ]]; then
    echo "test doubles in the program:"
    echo "$doubles"
    exit 1
fi
echo "no test doubles in $program"
