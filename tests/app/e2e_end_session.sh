#!/bin/bash
# The real vantrel.exe under Wine: settings chosen from the menus are in config.ini after the
# session ends (wineboot --end-session) with the program still open. wineboot ends every program
# of its prefix, so this runs in a prefix of its own, copied from the session's template, with a
# wineserver of its own, on the session's display.
#   e2e_end_session.sh <build>/wine <vantrel.exe> <send_commands.exe>
set -uo pipefail
here="$(cd "$(dirname "$0")/../wine" && pwd)"
session="$1"
exe="$2"
send="$3"
source "$here/wine_env.sh" "$session"
own="$session/end-session"
export WINEPREFIX="$own/prefix"

app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
    fi
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    rm -rf "$own"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cleanup
mkdir -p "$own"
cp -a "$session/template" "$WINEPREFIX" || fail "no template prefix in $session"

wine "$exe" >"$own/vantrel.log" 2>&1 &
app_pid=$!
# Calibration (901), 3200 DPI (1005), inch (1101): none of them the default.
wine "$send" 901 1005 1101 || fail "the menu commands did not reach the main window"

wineboot --end-session >"$own/wineboot.log" 2>&1 || fail "wineboot --end-session failed"
status=""
for _ in $(seq 1 300); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid"
        status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "vantrel.exe still runs after the session ended"
app_pid=""
[ "$status" = 0 ] || fail "vantrel.exe exit code $status"

config="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Vantrel/config.ini' | head -1)"
[ -n "$config" ] || fail "no config.ini"
expected="$(printf 'reference_dpi = 3200\r\nunit = inch\r\ncalibration_distance_cm = 10\r\nmode = calibration\r\nrecording_key = 0x70\r\n' | od -c)"
actual="$(od -c < "$config")"
if [ "$actual" != "$expected" ]; then
    echo "config.ini:" >&2
    cat -A "$config" >&2
    fail "config.ini does not hold the settings chosen before the session ended"
fi
leftover="$(find "$(dirname "$config")" -name '*.tmp')"
[ -z "$leftover" ] || fail "temporary file left: $leftover"
echo "settings saved at the end of the session"
