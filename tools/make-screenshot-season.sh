#!/usr/bin/env bash
# Takes docs/screenshot-season.png: the season overview with its charts over a generated
# year of weekly game days (eight players, a few absences, one file twice and one without
# a date), opened from the main window under a virtual display.
# Usage: tools/make-screenshot-season.sh [path/to/kegloria]
# Needs xvfb-run, xdotool, python3 and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/kegloria}")
out=$(realpath docs)/screenshot-season.png

if [ -z "${KEGLORIA_SHOT_INNER:-}" ]; then
  exec env KEGLORIA_SHOT_INNER=1 xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$program"
fi

# A copy of the program finds the generated DATEN folder beside itself.
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$program" "$work/kegloria"
# The parts loaded on first use (intro, printer, charts) go with it.
for part in "$(dirname "$program")"/kegloria-*.so; do
  [ -e "$part" ] && cp "$part" "$work/"
done
mkdir -m 700 "$work/DATEN" "$work/run"
python3 - "$work/DATEN" <<'PY'
import datetime, random, struct, sys
from pathlib import Path

folder = Path(sys.argv[1])
random.seed(14)
names = ["Anna", "Bernd", "Carla", "Dieter", "Elke", "Franz", "Gisela", "Heinz"]
level = [160, 135, 120, 175, 110, 145, 95, 150]

def text(t, capacity):
    raw = t.encode("cp1252")
    return bytes([len(raw)]) + raw + bytes(capacity - len(raw))

def record(fields):
    rec = bytearray(110)
    for offset, data in fields:
        rec[offset:offset + len(data)] = data
    return bytes(rec)

day = datetime.date(2024, 1, 10)
for week in range(24):
    participation = [1] * 16
    players = []
    for n in range(16):
        if n >= len(names):
            players.append(("Spieler %d" % (n + 1), 1, 0, 0, 0))
            continue
        roll = random.random()
        if roll < 0.08:
            participation[n] = 0
            players.append((names[n], 1, 0, 0, 0))
        elif roll < 0.16:
            players.append((names[n], 1, 0, 0, 0))
        else:
            pins = max(40, min(300, int(random.gauss(level[n], 25))))
            players.append((names[n], 2 if n == 6 else 1, pins, random.randint(0, 6), random.randint(0, 2)))
    data = record([(0, text("1.0.0.1", 12)), (13, bytes(participation))])
    data += record([(0, text("KOEF", 15)), (18, struct.pack("<HHH", 2, 5, 10))])
    for name, cls, pins, strikes, fouls in players:
        sheet = bytes([20] * 60) if pins else bytes(60)
        data += record([(0, text(name, 15)), (16, bytes([cls])), (18, struct.pack("<HHH", pins, strikes, fouls)),
                        (24, sheet)])
    (folder / ("Bowling_%s.BWL" % day.strftime("%Y%m%d"))).write_bytes(data)
    if week == 5:
        (folder / ("bowling_%s.bwl" % day.strftime("%Y%m%d"))).write_bytes(data)
    day += datetime.timedelta(days=7)
(folder / "Bowling_20241301.BWL").write_bytes(data)
PY

XDG_RUNTIME_DIR=$work/run LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 KEGLORIA_DEV=1 "$work/kegloria" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name "Version:" | head -n 1)
sleep 1
xdotool windowfocus --sync "$window"
xdotool key alt+a
season=$(xdotool search --sync --onlyvisible --name "^Saison 2024$" | head -n 1)
sleep 1
xdotool windowfocus --sync "$season"
# Carla in the charts: her excused days leave gaps in her line.
xdotool key --delay 100 alt+s Down Down
sleep 1
import -window "$season" "$out"
echo "wrote $out"
