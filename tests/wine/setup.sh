#!/bin/bash
# Starts this build's Wine session: a virtual X display, a fresh copy of the template prefix
# (made once per build) and a persistent wineserver.
#   setup.sh <session folder> [<width>x<height> [<system DPI>]]
# The X screen and the virtual desktop are both of the given size (1600x1000 unless given); the
# system DPI is the prefix's default (96) unless given.
set -euo pipefail
# A step that fails says which, even when its own output goes to /dev/null.
trap 'echo "setup.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR
here="$(cd "$(dirname "$0")" && pwd)"
dir="$1"
size="${2:-1600x1000}"
dpi="${3:-}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
"$here/cleanup.sh" "$dir" >/dev/null 2>&1 || true
mkdir -p "$dir/state" "$dir/home" "$dir/tmp" "$dir/artifacts"
chmod 700 "$dir/tmp"

# Virtual display: Xvfb picks a free display number and writes it to fd 3.
exec 3> "$dir/state/display.tmp"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$dir/state/xvfb.log" 2>&1 &
echo $! > "$dir/state/xvfb.pid"
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$dir/state/display.tmp" ] && break
    sleep 0.1
done
[ -s "$dir/state/display.tmp" ] || { echo "Xvfb did not start" >&2; exit 1; }
tr -d '\n' < "$dir/state/display.tmp" > "$dir/state/display"
rm -f "$dir/state/display.tmp"

source "$here/wine_env.sh" "$dir"

# One template prefix per build; every run starts from a copy of it.
template="$dir/template"
# Once a fresh clone's first session failed here in a fraction of a second, silently; a second
# try starts from nothing (prefix.sh removes an unfinished template).
if ! "$here/prefix.sh" "$template" "$size" $dpi; then
    echo "setup.sh: the template prefix failed; trying once more" >&2
    "$here/prefix.sh" "$template" "$size" $dpi
fi
rm -rf "$WINEPREFIX"
cp -a "$template" "$WINEPREFIX"

# A persistent server keeps each test executable's start-up well under a second.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
echo "wine session ready on display $DISPLAY"
