#!/bin/bash
# Ends this build's Wine session: every Wine process of its prefix, then its X display.
# Usage: cleanup.sh <build>/wine
here="$(cd "$(dirname "$0")" && pwd)"
dir="$1"
[ -d "$dir" ] || exit 0
source "$here/wine_env.sh" "$dir"
if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
fi
if [ -f "$dir/state/xvfb.pid" ]; then
    pid="$(cat "$dir/state/xvfb.pid")"
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/state/xvfb.pid" "$dir/state/display"
fi
exit 0
