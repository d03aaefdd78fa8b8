#!/usr/bin/env bash
# The ledger's cost over 1, 5, 10 and 20 years of weekly game days (or the years given): opening
# "Kasse", recording a payment, and the exports beside reading their game-day files plus one query.
# Usage: bench/ledger/run.sh [build folder, default build] [years ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
cmake --build "$build" --target ledger-bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/ledger-bench" "$@"
