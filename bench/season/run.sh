#!/usr/bin/env bash
# Season overview over 1,000 generated game-day files: reading time and peak memory of the
# core, and the time to open the overview window (offscreen).
# Usage: bench/season/run.sh [build folder, default build] [number of files, default 1000]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
files=${2:-1000}
cmake --build "$build" --target kegloria_core >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -O2 -fPIC -std=c++20 "$here/season-bench.cpp" -I"$root/src/core" -I"$build/src/core" \
  "$build/src/core/libkegloria_core.a" $(pkg-config --cflags --libs Qt6Core) -o "$work/season-bench"
"$work/season-bench" "$files"

cmake --build "$build" --target season-overview-bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QT_LOGGING_RULES="qt.qpa.*=false;default.warning=false" \
  "$build/bench/season-overview-bench" "$files"
