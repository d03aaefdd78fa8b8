#!/usr/bin/env bash
# A whole game day at the keyboard alone, on a virtual X display: names, a pin entry, a typed
# count, an absence, save, load, the results printed to PDF, close. Takes a screenshot after
# every step. Usage: tools/keyboard-evening.sh [path/to/kegloria] [out-folder] [scale]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/kegloria}")
out=$(realpath -m "${2:-evening}")
scale=${3:-1}

if [ -z "${KEGLORIA_EVENING_INNER:-}" ]; then
  exec env KEGLORIA_EVENING_INNER=1 xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$program" "$out" "$scale"
fi

mkdir -p "$out"
# A copy of the program keeps its game days beside it, away from the build folder.
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
cp "$program" "$home/kegloria"
# The parts loaded on first use (intro, printer, charts) go with it.
for part in "$(dirname "$program")"/kegloria-*.so; do
  [ -e "$part" ] && cp "$part" "$home/"
done
mkdir -m 700 "$home/runtime"
XDG_RUNTIME_DIR="$home/runtime" QT_SCALE_FACTOR="$scale" "$home/kegloria" &
pid=$!

step=0
shot() {
  sleep 0.8
  step=$((step + 1))
  import -window root "$out/$(printf %02d "$step")-$1.png"
}
# Without a window manager the keyboard goes to the window it is told.
on() { xdotool windowfocus --sync "$(xdotool search --sync --onlyvisible --name "$1" | tail -n 1)"; }
k() { xdotool key --delay 120 "$@"; sleep 0.3; }
t() { xdotool type --delay 120 "$1"; sleep 0.2; }

# The intro: any key skips it.
xdotool search --sync --onlyvisible --name "^Intro$" >/dev/null
shot intro
k space
main=$(xdotool search --sync --onlyvisible --name "Version:" | head -n 1)
on "Version:"
shot main

# Names: Anna, Bernd (Right from the end of his name goes to his payment, Space halves it),
# Clara, Dieter; Enter ends the last name, Enter again is OK.
k alt+n
on "^Spielernamen eingeben$"
t Anna; k Tab; t Bernd; k Right space; k Tab; t Clara; k Tab; t Dieter
shot names
k Return Return
on "Version:"
shot names-taken

# Anna's game, typed into the pin entry: each throw, then Enter; Enter on "Übernehmen" takes it.
k Return
on "^Ergebnis-Eingabe"
for throw in X 7 / 9 0 X X 8 0 F 9 X 7 / X X 9; do
  t "$throw"; k Return
done
shot pin-entry
k Return
on "Version:"
# Bernd's pins typed into the grid, Dieter absent without excuse (Space on his name).
k Down Right; t 150; k Return
k Left Down Down space
shot counts-and-absence

# Save under today's date, load it back, print the results to a PDF file, close.
k alt+s
on "^Bowling-Spieltag speichern$"
shot save
k Return
on "Version:"
k alt+l
on "^Bowlingdaten laden$"
k Down
shot load
k Return
on "Version:"
shot loaded
k alt+d
on "^Best" # ASCII: xdotool matches the raw WM_NAME bytes
shot no-printer
k Return
on "^Als PDF-Datei speichern$"
shot pdf-file-dialog
k Return
on "Version:"
shot printed
k alt+e
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  shot still-open
  echo "the program did not close" >&2
  exit 1
fi
echo "closed; files in the data folder:"
ls -l "$home/DATEN"
cp -r "$home/DATEN" "$out/"
echo "screenshots in $out"
