#!/usr/bin/env bash
# Fuzzes the game-day file reader and what consumes a read game day (cash box, CSV, season
# figures, stored-game scoring) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#   bench/fuzz-gamedayfile.sh [seconds=600] [build folder=build-fuzz]
# Needs Debian's clang and libclang-rt-14-dev (installed when missing).
# Prints libFuzzer's figures (executions, exec/s) and the CPU time used; a crash leaves its
# input in <build folder>/fuzz-artifacts/ and the script exits non-zero. To see a crash with
# full allocation stacks: ASAN_OPTIONS=malloc_context_size=30 <build>/tests/fuzz_gamedayfile FILE
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${2:-build-fuzz}
source tools/setup.sh
kegloria_install_packages clang libclang-rt-14-dev time

CC=clang CXX=clang++ cmake -S . -B "$build" -DKEGLORIA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_gamedayfile -j 2

corpus="$build/fuzz-corpus"
mkdir -p "$build/fuzz-artifacts"
mkdir -p "$corpus"
# The fixture once for each consumer: the first byte (the version text's length, which the
# reader ignores) picks the consumer.
for k in 0 1 2 3; do
  { printf "\\x0$k"; tail -c +2 tests/data/Bowling_20030305.BWL; } >"$corpus/seed-$k.BWL"
done
# Speed over detail, as a run is about the number of inputs: a small quarantine (2 MB, many
# inputs' worth of freed memory) keeps use-after-free detection for recent frees while the
# allocator's memory stays warm; no allocation stacks are recorded (rerun a crash as said
# above to see them); and the plain power schedule, as the entropic one spends more time on
# bookkeeping than the target on an input once its few thousand edges are covered.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=2:malloc_context_size=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  /usr/bin/time -f "CPU time: %U s user, %S s system, %e s wall" \
  "$build/tests/fuzz_gamedayfile" -max_total_time="$seconds" -max_len=2048 -entropic=0 -print_final_stats=1 \
  -timeout=10 -artifact_prefix="$build/fuzz-artifacts/" "$corpus"
