#!/usr/bin/env bash
# Draws the Pressiva mark (a key cap on a red base, two chevrons pressing down, on the dark
# window colour) and writes logo.png (128 × 128, transparent corners) and icon.ico (16 to
# 256 px) beside this script. Needs ImageMagick 6 (apt-get install imagemagick).
set -euo pipefail
cd "$(dirname "$0")"

convert=/usr/bin/convert
[[ -x $convert ]] || convert=convert

RED='#d51920'
DARK='#0f0f10'
FACE='#1b1c1f'

"$convert" -size 256x256 xc:none \
  -fill "$DARK" -draw "roundrectangle 0,0 255,255 52,52" \
  -fill "$RED" -draw "roundrectangle 40,60 216,222 30,30" \
  -fill "$FACE" -draw "roundrectangle 52,40 204,196 26,26" \
  -fill none -stroke "$RED" -strokewidth 20 -draw "stroke-linecap round stroke-linejoin round polyline 88,82 128,120 168,82" \
  -stroke '#f4f4f5' -draw "stroke-linecap round stroke-linejoin round polyline 88,126 128,164 168,126" \
  -depth 8 -define png:color-type=6 mark.png

# The header shows the logo at 40 × 40; 128 px keeps it sharp on high-density screens and is
# quick to decode at start-up (8 bits a channel).
"$convert" mark.png -resize 128x128 -depth 8 -define png:color-type=6 logo.png
"$convert" mark.png -depth 8 -define icon:auto-resize=256,128,64,48,32,24,16 icon.ico
rm mark.png
