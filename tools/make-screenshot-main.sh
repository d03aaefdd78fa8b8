#!/usr/bin/env bash
# Takes docs/screenshot-main.png: the main window with a small game day typed in from the
# keyboard, under a virtual display. Usage: tools/make-screenshot-main.sh [path/to/kegloria]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/kegloria}")
out=$(realpath docs)/screenshot-main.png

if [ -z "${KEGLORIA_SHOT_INNER:-}" ]; then
  exec env KEGLORIA_SHOT_INNER=1 xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$program"
fi

data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 KEGLORIA_DEV=1 "$program" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name "Version:" | head -n 1)
sleep 1
xdotool windowfocus --sync "$window"
k() { xdotool key --delay 60 "$@"; sleep 0.2; }
t() { xdotool type --delay 60 "$1"; sleep 0.1; xdotool key Return; sleep 0.2; }

# Names: Anna, Bernd (half payment), Clara, Dieter.
k alt+n
sleep 1
t Anna; k Down; t Bernd; k Right space Left Down; t Clara; k Down; t Dieter
k Return
sleep 1
# Without a window manager the focus does not come back by itself.
xdotool windowfocus --sync "$window"
# Counts of players 1 and 2, typed into the result grid.
k Right; t 150; k Right; t 3; k Right; t 1
k Down Left Left; t 200; k Right; t 2
k Escape
# Dieter stays away without excuse.
xdotool mousemove --window "$window" 9 114 click 1
sleep 0.3
# The payment class shows beside the pointer on Bernd's name.
xdotool mousemove --window "$window" 60 74
sleep 0.8
import -window "$window" "$out"
echo "wrote $out"
