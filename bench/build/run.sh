#!/usr/bin/env bash
# Build times of a fresh build folder without ccache: the clean build of everything (program,
# tests), then the rebuild after touching a core header, a core source and a window source.
#
# Usage: bench/build/run.sh [build folder, default a temporary one]
# Each step is timed once: the machine's load, printed beside it, matters.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${1:-$(mktemp -d)}
jobs=${JOBS:-2}

step() { # label; prints the wall time, the processor time (less hit by a busy machine), the load
  local label=$1 times
  times=$( { /usr/bin/time -f '%e %U %S' cmake --build "$build" -j"$jobs" >/dev/null; } 2>&1 | tail -n 1)
  read -r wall user sys <<<"$times"
  printf '%-24s %8.1f s wall %8.1f s cpu   (load %s)\n' "$label" "$wall" "$(echo "$user + $sys" | bc)" \
    "$(cut -d' ' -f1 /proc/loadavg)"
}

rm -rf "$build"
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
step "clean build"
for f in src/core/GameDay.h src/core/CashBox.cpp src/gui/gameday/FormKegloria.cpp; do
  sleep 1
  touch "$src/$f"
  step "touch $(basename "$f")"
done
