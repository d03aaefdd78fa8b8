#!/usr/bin/env bash
# Fuzzes the game-day file reader with libFuzzer for a given time.
#   bench/fuzz-gamedayfile.sh [seconds=600] [build folder=build-fuzz]
# Needs Debian's clang and libclang-rt-14-dev (installed when missing).
# Prints libFuzzer's figures; a crash leaves its input in <build folder>/fuzz-artifacts/
# and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${2:-build-fuzz}
source tools/setup.sh
kegloria_install_packages clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S . -B "$build" -DKEGLORIA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_gamedayfile -j 2

corpus="$build/fuzz-corpus"
mkdir -p "$build/fuzz-artifacts"
mkdir -p "$corpus"
cp tests/data/*.BWL "$corpus"/ 2>/dev/null || true
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/tests/fuzz_gamedayfile" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
  -timeout=10 -artifact_prefix="$build/fuzz-artifacts/" "$corpus"
