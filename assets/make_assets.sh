#!/usr/bin/env bash
# Draws the Pressiva mark (a key cap on a red base, two chevrons pressing down, on the dark
# window colour) and writes logo.png (128 × 128, transparent corners) and icon.ico (16 to
# 256 px) beside this script, and the desktop icons of the Linux package: PNGs of 16 to 256 px
# and a scalable SVG in packaging/linux/icons/hicolor. Needs ImageMagick 6 (apt-get install
# imagemagick).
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

# The desktop icons of the Linux package, named after the application id. The PNGs carry no
# time chunks, so that drawing them again gives the same bytes.
app_id=com.orrindale.Pressiva
hicolor=../packaging/linux/icons/hicolor
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$hicolor/${size}x${size}/apps"
  "$convert" mark.png -resize "${size}x${size}" -strip -depth 8 -define png:color-type=6 \
    -define png:exclude-chunks=date,time "$hicolor/${size}x${size}/apps/$app_id.png"
done
rm mark.png

# The same drawing as SVG, for desktops that scale icons: keep its numbers in step with the
# -draw commands above (ImageMagick's corner sizes are radii, its coordinates pixel centres).
mkdir -p "$hicolor/scalable/apps"
cat >"$hicolor/scalable/apps/$app_id.svg" <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="0" y="0" width="256" height="256" rx="52" fill="$DARK"/>
  <rect x="40" y="60" width="177" height="163" rx="30" fill="$RED"/>
  <rect x="52" y="40" width="153" height="157" rx="26" fill="$FACE"/>
  <g fill="none" stroke-width="20" stroke-linecap="round" stroke-linejoin="round">
    <polyline points="88.5,82.5 128.5,120.5 168.5,82.5" stroke="$RED"/>
    <polyline points="88.5,126.5 128.5,164.5 168.5,126.5" stroke="#f4f4f5"/>
  </g>
</svg>
SVG
