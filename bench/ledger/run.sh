#!/usr/bin/env bash
# The ledger's cost over 1, 5, 10 and 20 years of weekly game days (or the years given): opening
# "Kasse", recording a payment, and the exports beside reading their game-day files plus one query.
# Usage: bench/ledger/run.sh [build folder, default build] [years ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
cmake --build "$build" --target kegloria_ledger >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -O2 -fPIC -std=c++20 "$here/ledger-bench.cpp" -I"$root/src/core" -I"$build/src/core" -I"$root/src/ledger" \
  "$build/src/ledger/libkegloria_ledger.a" "$build/src/core/libkegloria_core.a" \
  $(pkg-config --cflags --libs Qt6Sql Qt6Core) -o "$work/ledger-bench"
"$work/ledger-bench" "$@"
