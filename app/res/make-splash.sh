#!/bin/sh
# Draws the splash picture: 425 x 300 pixels, a deep blue gradient with soft
# rings, a check mark and the program's name. Needs ImageMagick and the
# DejaVu fonts; -strip keeps dates out, so the same tools give the same file.
# Usage: sh make-splash.sh [out.jpg]
set -eu
out=${1:-splash.jpg}
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
book=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
convert -size 425x300 gradient:'#0b2a5b'-'#1d6f8f' \
  -stroke none -fill 'rgba(255,255,255,0.07)' \
  -draw 'circle 360,60 360,190' -draw 'circle 360,60 360,130' \
  -fill 'rgba(255,255,255,0.05)' -draw 'circle 40,300 40,170' \
  -fill none -stroke 'rgba(255,255,255,0.12)' -strokewidth 1 \
  -draw 'line 0,262 425,226' -draw 'line 0,270 425,238' \
  -stroke '#061a33' -strokewidth 15 \
  -draw 'stroke-linecap round stroke-linejoin round polyline 66,122 94,150 148,92' \
  -stroke '#ffffff' -strokewidth 14 \
  -draw 'stroke-linecap round stroke-linejoin round polyline 62,118 90,146 144,88' \
  -stroke none -fill '#ffd54a' -draw 'circle 160,72 160,78' \
  -fill '#ffffff' -font "$bold" -pointsize 40 -annotate +178+136 'ORDOVAN' \
  -fill '#cfe6f2' -font "$book" -pointsize 16 -annotate +180+164 'Komponensek ellenőrzése' \
  -fill 'rgba(255,255,255,0.55)' -draw 'rectangle 180,176 398,177' \
  -strip -quality 90 -sampling-factor 2x2 "$out"
