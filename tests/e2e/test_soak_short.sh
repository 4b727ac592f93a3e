#!/usr/bin/env bash
# A short run of the real-time soak (bench/soak.sh): three bell times a minute apart on the real
# clock. Fails on a functional fault only (a ring missing or extra, a wrong count or length, the
# line left on, the program dead); the timing and memory figures are printed, never judged.
exec bash "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../bench/soak.sh" 3 --check
