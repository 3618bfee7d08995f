#!/bin/bash
# Builds vantrel.exe (the Windows build, MinGW-w64) and starts it under Wine with a private prefix
# under the build folder.
#   With a display ($DISPLAY set): the program opens there and this script waits until it is
#   closed, then prints its exit code and ends with it.
#   Without one: it runs on a private virtual display, makes a short scripted recording (F1, a
#   known mouse movement, F1), saves a screenshot, prints where, and closes the program.
# Build folders live under $VANTREL_BUILD_ROOT (default: build/), beside those of scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"

"$root/scripts/install-deps.sh"

mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
build="$build_root/win"
echo "== building vantrel.exe"
# The same configuration as the test command's Windows stage, so the two share one build.
cmake -S "$root" --preset win -B "$build" >/dev/null
cmake --build "$build" --target vantrel
exe="$build/app/vantrel.exe"
run="$build_root/run"
mkdir -p "$run"

if [ -n "${DISPLAY:-}" ]; then
    export WINEPREFIX="$run/prefix"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export HOME="$run/home"
    mkdir -p "$HOME"
    if [ ! -f "$WINEPREFIX/.vantrel-ready" ]; then
        echo "== preparing the Wine prefix $WINEPREFIX"
    fi
    # The test harness's recipe, without its virtual desktop: the window opens on this display.
    "$root/tests/wine/prefix.sh" "$WINEPREFIX"
    echo "== starting vantrel.exe on $DISPLAY (close its window to end)"
    status=0
    wine "$exe" || status=$?
    echo "vantrel.exe exited with code $status"
    exit "$status"
fi

# No display: a virtual one, with the test harness's session set-up (Xvfb, prefix, wineserver).
session="$run/wine"
cleanup() { "$root/tests/wine/cleanup.sh" "$session" >/dev/null 2>&1 || true; }
trap cleanup EXIT
echo "== no display: starting a virtual one"
"$root/tests/wine/setup.sh" "$session"
source "$root/tests/wine/wine_env.sh" "$session"

wine "$exe" &
app=$!

pixel() {  # <png> <x> <y>: the colour as #RRGGBB
    convert "$1" -format '%[hex:p{'"$2"','"$3"'}]' info: 2>/dev/null | cut -c1-6
}
shot="$run/frame.png"
# The window opens at the top left; its first frame paints the page background there.
echo "== waiting for the first frame"
shown=""
for _ in $(seq 1 120); do
    kill -0 "$app" 2>/dev/null || break
    import -window root "$shot" 2>/dev/null || true
    if [ "$(pixel "$shot" 40 400)" = "F4F7FB" ]; then
        shown=yes
        break
    fi
    sleep 0.5
done
if [ -z "$shown" ]; then
    echo "vantrel.exe did not show its window" >&2
    kill "$app" 2>/dev/null || true
    exit 1
fi

echo "== recording: F1, a movement of 300 right and 200 up, F1"
xdotool mousemove 900 500      # while idle: not recorded
sleep 0.5
xdotool key F1
sleep 0.5
strokes=()
for _ in $(seq 1 10); do strokes+=(mousemove_relative -- 30 -20 sleep 0.1); done
xdotool "${strokes[@]}"
sleep 0.5
xdotool key F1
sleep 1
screenshot="$run/vantrel-recording.png"
import -window root "$screenshot"
echo "screenshot: $screenshot"

xdotool key alt+F4
status=0
for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    echo "vantrel.exe did not close" >&2
    kill "$app" 2>/dev/null || true
    exit 1
fi
wait "$app" || status=$?
echo "vantrel.exe exited with code $status"
exit "$status"
