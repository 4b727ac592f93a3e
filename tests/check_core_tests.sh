#!/usr/bin/env bash
# The core's tests run on Qt Core alone: none of them needs a library of Qt Gui or Qt Widgets
# (nor, through them, a display or a platform plugin).
set -uo pipefail
(( $# > 0 )) || { echo "usage: check_core_tests.sh TEST..."; exit 1; }
status=0
for test in "$@"; do
    needed=$(readelf -d "$test" 2>/dev/null | grep NEEDED) || { echo "readelf could not read $test"; exit 1; }
    grep -q 'libQt6Core' <<<"$needed" || { echo "$test: no Qt Core among its libraries; the check proves nothing"; exit 1; }
    window=$(grep -E 'libQt6(Gui|Widgets|Svg|OpenGL)' <<<"$needed")
    if [[ -n "$window" ]]; then
        echo "$test needs a window's library:"
        echo "$window"
        status=1
    fi
done
(( status == 0 )) && echo "$# core tests, none needs Qt Gui or Qt Widgets"
exit $status
