#!/usr/bin/env bash
# Payments and open amounts over 1,000 generated game days with every member's payment stored:
# opening the ledger file, open amounts, one game day's payments, a cash book, one change.
# Usage: bench/ledger/run.sh [build folder, default build] [number of game days, default 1000]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
days=${2:-1000}
cmake --build "$build" --target kegloria_ledger >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -O2 -fPIC -std=c++20 "$here/ledger-bench.cpp" -I"$root/src/core" -I"$build/src/core" -I"$root/src/ledger" \
  "$build/src/ledger/libkegloria_ledger.a" "$build/src/core/libkegloria_core.a" \
  $(pkg-config --cflags --libs Qt6Sql Qt6Core) -o "$work/ledger-bench"
"$work/ledger-bench" "$days"
