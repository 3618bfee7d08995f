#!/bin/bash
# What a plot of a 10,000-sample pass costs to draw under Wine, as a ratio to one Direct2D path
# geometry of the same points drawn in the same run (bench/plot_draw.cpp), and the points each
# view keeps after decimation.
#   scripts/plot-figures.sh [--rounds N]      (default 40)
# Uses the Windows build of the test command ($VANTREL_BUILD_ROOT/win, default build/win) and a
# Wine session of its own under $VANTREL_BUILD_ROOT/plots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
rounds=40
while [ $# -gt 0 ]; do
    case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    *) echo "usage: $0 [--rounds N]" >&2; exit 2 ;;
    esac
done
"$root/scripts/install-deps.sh"
win="$build_root/win"
cmake -S "$root" --preset win -B "$win" >/dev/null
cmake --build "$win" --target plot_draw >/dev/null
session="$build_root/plots"
trap '"$root/tests/wine/cleanup.sh" "$session" >/dev/null 2>&1 || true' EXIT
"$root/tests/wine/setup.sh" "$session" >/dev/null
source "$root/tests/wine/wine_env.sh" "$session"
echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
wine "$win/bench/plot_draw.exe" "$rounds" </dev/null | tr -d '\r'
