#!/usr/bin/env bash
# The ledger's cost over 1, 5, 10 and 20 years of weekly game days (or the years given): opening
# "Kasse", recording a payment, and the exports beside reading their game-day files plus one query.
# Usage: bench/ledger/run.sh [build folder, default build] [years ...]
# KEGLORIA_BENCH_RUNS=N takes the median of N runs (default 7) for each figure.
# Wall times on a shared virtual machine jump by half from one second to the next; the
# instructions are steadier (kernel time not counted):
#   KEGLORIA_BENCH_RUNS=3 QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind \
#     --callgrind-out-file=cg-20.out build/bench/ledger-bench 20
#   callgrind_annotate --inclusive=yes --threshold=100 cg-20.out | grep -E 'TFormKasse::(TFormKasse|ButtonKasseEintragenClick)'
# and the same for 1 year: the same number of windows and payments, so the totals compare.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
cmake --build "$build" --target ledger-bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/ledger-bench" "$@"
