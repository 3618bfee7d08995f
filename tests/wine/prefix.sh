#!/bin/bash
# Makes a Wine prefix ready for vantrel.exe, once (a marker file in it says it is done): the
# font that DirectWrite wants for "Segoe UI" and, given a size, a virtual desktop of that size
# with unmanaged windows, as the tests on a virtual display need, and given a DPI, that system
# DPI (it holds for the whole prefix). The caller sets HOME and the other Wine variables first
# (wine_env.sh).
#   prefix.sh <prefix> [<width>x<height> [<system DPI>]]
set -euo pipefail
prefix="$1"
desktop="${2:-}"
dpi="${3:-}"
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
if [ -n "$dpi" ]; then
    reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
fi
wineserver -w
touch "$prefix/.vantrel-ready"
