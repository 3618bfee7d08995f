#!/bin/bash
# Draws the program's two icons: a mouse above a ruler, in the program's blue (#2563EB).
#   resources/vantrel-large.ico  one 128 x 128 image, 32 bits per pixel (icon 107)
#   resources/vantrel-small.ico  one  32 x  32 image, 32 bits per pixel (icon 108)
# The .ico files are committed; run this only to change the design (needs ImageMagick).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/resources"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

blue='#2563EB'
pale='#DBEAFE'

# Drawn at 128 px; the small icon is drawn again at 4x its size and scaled down, with thicker
# strokes, so the ruler ticks stay visible at 32 px.
draw() {  # <stroke scale> <output png>
    local s="$1" png="$2"
    local ticks=()
    local x
    for x in 14 28 42 56 70 84 98 112; do
        local h=10
        [ $(((x - 14) % 28)) -eq 0 ] && h=16
        ticks+=(-draw "line $x,100 $x,$((100 + h))")
    done
    convert -size 128x128 xc:none \
        -fill "$blue" -stroke none -draw 'roundrectangle 38,4 90,88 26,26' \
        -stroke white -strokewidth "$((3 * s))" -draw 'line 64,6 64,38' -draw 'line 40,40 88,40' \
        -fill white -stroke none -draw 'roundrectangle 59,14 69,30 5,5' \
        -fill "$pale" -stroke "$blue" -strokewidth "$((2 * s))" -draw 'roundrectangle 6,98 122,124 4,4' \
        -fill none -stroke "$blue" -strokewidth "$((2 * s))" "${ticks[@]}" \
        "PNG32:$png"
}

draw 1 "$work/large.png"
draw 2 "$work/small-src.png"
convert "$work/small-src.png" -filter Lanczos -resize 32x32 "PNG32:$work/small.png"

# BMP-style entries with an alpha channel (32 bits per pixel), one size per file.
convert "$work/large.png" -define icon:auto-resize=128 -compress none "$out/vantrel-large.ico"
convert "$work/small.png" -define icon:auto-resize=32 -compress none "$out/vantrel-small.ico"
echo "wrote $out/vantrel-large.ico and $out/vantrel-small.ico"
