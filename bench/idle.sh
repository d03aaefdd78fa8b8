#!/usr/bin/env bash
# Measures the running main window under a virtual display:
#  - CPU time the program uses over 30 s of idling (IDLE_SECONDS=...) in the main window,
#    and again with the season overview open (expected: nothing measurable);
#  - how often the cash box is computed for one typed count (expected: once).
# Usage: bench/idle.sh [path/to/kegloria]   (needs xvfb-run and xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/kegloria}")
[ -x "$program" ] || { echo "No program at $program; build it first (./run.sh or cmake --build build)." >&2; exit 1; }
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "Needs $tool: apt-get install -y xvfb xauth xdotool" >&2; exit 1; }
done

if [ -z "${KEGLORIA_BENCH_INNER:-}" ]; then
  exec env KEGLORIA_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$program"
fi

log=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
# Development mode skips the intro; the logging rule reports every cash-box computation.
KEGLORIA_DEV=1 QT_LOGGING_RULES="kegloria.cashbox.debug=true" "$program" 2>"$log" &
pid=$!
xdotool search --sync --onlyvisible --name "Version:" >/dev/null
sleep 2

idle=${IDLE_SECONDS:-30}
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
idle_cpu_ms() {
  local before after
  before=$(ticks)
  sleep "$idle"
  after=$(ticks)
  echo $(((after - before) * 1000 / hz))
}
cpu_ms=$(idle_cpu_ms)

window=$(xdotool search --onlyvisible --name "Version:" | head -n 1)
xdotool windowfocus --sync "$window"
computed_before=$(grep -c "cash box computed" "$log" || true)
# The keyboard starts on player 1's name: one step right is his pins cell.
xdotool key --window "$window" Right
xdotool type --window "$window" --delay 50 "150"
xdotool key --window "$window" Return
sleep 1
computed_after=$(grep -c "cash box computed" "$log" || true)

# Alt+A opens the season overview over the program's data folder.
xdotool key --window "$window" alt+a
xdotool search --sync --onlyvisible --name "^Saison" >/dev/null
sleep 2
season_cpu_ms=$(idle_cpu_ms)

echo "CPU time over $idle s idle, main window: ${cpu_ms} ms (clock tick $((1000 / hz)) ms)"
echo "CPU time over $idle s idle, season overview open: ${season_cpu_ms} ms"
echo "Cash-box computations for one typed count: $((computed_after - computed_before))"
