#!/usr/bin/env bash
# Draws the main window's button pictures and the bowling picture (ImageMagick).
# The results are committed under resources/mainwindow/; run again only to change them.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/resources/mainwindow"
mkdir -p "$out"
c() { convert -size 32x32 xc:none "$@"; }

# Names: two heads with shoulders.
c -fill '#3b6ea8' -draw 'circle 11,10 11,5' -draw 'ellipse 11,26 8,7 180,360' \
  -fill '#5c8fcb' -draw 'circle 22,12 22,7' -draw 'ellipse 22,28 8,7 180,360' "$out/namen.png"
# Load: an open folder with an arrow.
c -fill '#d9a530' -stroke '#8a6410' -draw 'polygon 3,9 12,9 14,12 29,12 29,27 3,27' \
  -fill '#f2c75c' -draw 'polygon 3,27 7,16 31,16 29,27' \
  -stroke '#1f7a34' -strokewidth 3 -draw 'line 17,3 17,11' -fill '#1f7a34' -stroke none \
  -draw 'polygon 12,9 22,9 17,14' "$out/laden.png"
# Save: a floppy disk.
c -fill '#2f4f7f' -draw 'roundrectangle 3,3 28,28 3,3' -fill '#e8e8e8' -draw 'rectangle 8,3 23,12' \
  -fill '#2f4f7f' -draw 'rectangle 18,5 21,10' -fill '#ffffff' -draw 'rectangle 7,17 24,28' "$out/speichern.png"
# Print: a printer with a sheet.
c -fill '#ffffff' -stroke '#666666' -draw 'rectangle 9,3 23,13' \
  -fill '#7a7a7a' -stroke '#444444' -draw 'roundrectangle 3,12 29,24 2,2' \
  -fill '#ffffff' -stroke '#666666' -draw 'rectangle 9,20 23,29' \
  -stroke '#999999' -draw 'line 11,23 21,23' -draw 'line 11,26 19,26' "$out/drucken.png"
# End: a red cross.
c -stroke '#c62828' -strokewidth 5 -draw 'line 7,7 25,25' -draw 'line 25,7 7,25' "$out/ende.png"
# Rules: a book with lines.
c -fill '#8e2f2f' -draw 'roundrectangle 5,3 27,29 2,2' -fill '#f7f1e3' -draw 'rectangle 9,6 24,26' \
  -stroke '#555555' -draw 'line 11,10 22,10' -draw 'line 11,14 22,14' -draw 'line 11,18 22,18' \
  -draw 'line 11,22 18,22' "$out/regeln.png"
# Info: an "i" in a blue circle.
c -fill '#2a6fbf' -draw 'circle 16,16 16,2' -fill '#ffffff' -draw 'circle 16,9 16,6.5' \
  -draw 'roundrectangle 13.5,13 18.5,26 1,1' "$out/info.png"
# Season: a calendar page.
c -fill '#ffffff' -stroke '#555555' -draw 'roundrectangle 3,5 29,29 2,2' -fill '#c62828' -stroke none \
  -draw 'rectangle 4,6 28,12' -fill '#555555' -draw 'rectangle 9,2 11,8' -draw 'rectangle 21,2 23,8' \
  -fill '#3b6ea8' -draw 'rectangle 7,15 11,19' -draw 'rectangle 14,15 18,19' -draw 'rectangle 21,15 25,19' \
  -draw 'rectangle 7,22 11,26' -draw 'rectangle 14,22 18,26' "$out/saison.png"
# Cash: a stack of coins beside a banknote.
c -fill '#5e9c5a' -stroke '#2f6b2c' -draw 'roundrectangle 2,6 22,19 2,2' -fill none -draw 'circle 12,12 12,9' \
  -fill '#e0b43c' -stroke '#8a6410' -draw 'ellipse 22,27 8,3 0,360' -draw 'rectangle 14,21 30,27' \
  -draw 'ellipse 22,21 8,3 0,360' -draw 'rectangle 14,15 30,21' -draw 'ellipse 22,15 8,3 0,360' "$out/kasse.png"

# The bowling picture: a ball rolling towards three pins.
args=(-size 168x178 gradient:'#fdf6e3-#e9d8a6' -fill '#c49a5a' -draw 'polygon 0,150 168,150 168,178 0,178')
for x in 72 106 140; do
  args+=(-fill '#fafafa' -stroke '#9a9a9a' -draw "ellipse $x,72 12,24 0,360" -draw "ellipse $x,40 8,11 0,360"
    -stroke none -draw "rectangle $((x - 5)),44 $((x + 5)),56"
    -fill '#d32f2f' -draw "rectangle $((x - 6)),46 $((x + 6)),49" -draw "rectangle $((x - 6)),52 $((x + 6)),55")
done
args+=(-fill '#1b3c73' -stroke '#0f2447' -draw 'circle 38,126 38,98'
  -fill '#0f2447' -stroke none -draw 'circle 30,112 30,108' -draw 'circle 42,108 42,104' -draw 'circle 40,120 40,116')
convert "${args[@]}" "$out/bowling.png"

# The window icon at the size window lists and task bars show.
convert "$out/../kegloria.png" -resize 64x64 "$out/kegloria-64.png"
# Eight bits per channel: the program unpacks them at every start, and the screen shows no more.
for f in "$out"/*.png "$out/../kegloria.png"; do
  convert "$f" -depth 8 -define png:compression-level=9 "$f"
done

# The main window shows the bowling picture at 84x89: a copy of that size, scaled as the label
# would scale the large one, spares decoding the large one and scaling it at every start. Made
# after the line above, which would store it with fewer colours.
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
# shellcheck disable=SC2046
g++ -O2 -fPIC -std=c++17 "$(dirname "$0")/shown-picture.cpp" -o "$tool/shown-picture" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tool/shown-picture" "$out/bowling.png" 84 89 "$out/bowling-84x89.png"
