#!/bin/bash
# Makes a Wine prefix ready for vantrel.exe, once (a marker file in it says it is done): the
# font that DirectWrite wants for "Segoe UI" and, given a size, a virtual desktop of that size
# with unmanaged windows, as the tests on a virtual display need. The caller sets HOME and the
# other Wine variables first (wine_env.sh).
#   prefix.sh <prefix> [<width>x<height>]
set -euo pipefail
prefix="$1"
desktop="${2:-}"
if [ -f "$prefix/.vantrel-ready" ]; then
    exit 0
fi
rm -rf "$prefix"
export WINEPREFIX="$prefix"
wineboot -i >/dev/null 2>&1
reg() { wine reg add "$@" /f >/dev/null 2>&1; }
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /t REG_SZ /d 'Noto Sans'
if [ -n "$desktop" ]; then
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$desktop"
    reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
fi
wineserver -w
touch "$prefix/.vantrel-ready"
