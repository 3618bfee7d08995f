#!/bin/bash
# How often the input listener reads under Wine, idle and while a recording runs, with the
# high-resolution timer and with the 1 ms clock tick that stands in where there is none:
# bench/read_interval.cpp in a Wine session of its own under $VANTREL_BUILD_ROOT/intervals.
#   scripts/read-intervals.sh [--seconds N] [--runs N]      (default 10 s per phase, 3 runs)
# Builds the Windows build in $VANTREL_BUILD_ROOT/win (default build/win). Not part of the test
# command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
seconds=10
runs=3
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--runs N]" >&2; exit 2 ;;
    esac
done
[[ "$seconds" =~ ^[0-9]+$ && "$runs" =~ ^[0-9]+$ ]] || { echo "not a number: $seconds / $runs" >&2; exit 2; }

"$root/scripts/install-deps.sh"
mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
win="$build_root/win"
cmake -S "$root" --preset win -B "$win" >/dev/null
cmake --build "$win" --target read_interval >/dev/null

session="$build_root/intervals/wine"
trap '"$root/tests/wine/cleanup.sh" "$session" >/dev/null 2>&1 || true' EXIT
"$root/tests/wine/setup.sh" "$session" >/dev/null
# shellcheck source=../tests/wine/wine_env.sh
source "$root/tests/wine/wine_env.sh" "$session"
for run in $(seq 1 "$runs"); do
    echo "run $run, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    wine "$win/bench/read_interval.exe" "$seconds" </dev/null | tr -d '\r'
done
