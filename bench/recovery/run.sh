#!/usr/bin/env bash
# Typed count to the screen with the recovery file written after every change; see
# typed-count-bench.cpp. One frame at 60 Hz is 16.7 ms.
# Usage: bench/recovery/run.sh [build folder, default build] [folder on the disk to measure, default .]
# Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g. under xvfb-run: xcb).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target recovery-typed-count-bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/recovery-typed-count-bench" "${2:-.}"
