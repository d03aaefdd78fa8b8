#!/usr/bin/env bash
# Start-up of Kegloria in development mode (no intro), from process start to the main
# window's first paint, against an empty Qt Widgets window of the same size; and the peak
# memory of both. Each run ends right after the first paint, so both times include the
# same process start and exit. It runs the test build (kegloria-testmode), the same program
# with the hook that ends it after the first paint.
#
# First both programs alternately, run by run (PAIRS pairs, default 25), which gives the ratio
# of the medians and the median of the per-pair ratios with peak memory from the same runs, and
# the number of shared libraries each has loaded by its first paint; then hyperfine.
# A third program runs in the same rounds: the main window's own form with its pictures and
# texts and nothing of the program behind it (bench/startup/same-widgets.cpp). It shows what
# the window itself costs, and so how much of the gap is the program's.
#
# Usage: bench/startup/run.sh [build folder, default build]
# Needs hyperfine and g++ (Debian packages); without a display it runs itself under xvfb-run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
kegloria=$build/kegloria-testmode
runs=${RUNS:-30}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi
[ -x "$kegloria" ] || { echo "No program at $kegloria: build it first." >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "Needs hyperfine: apt-get install -y hyperfine" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run KEGLORIA_DEV=1 KEGLORIA_TEST_QUIT_ON_PAINT=1

# shellcheck disable=SC2046
g++ -O2 -fPIC -std=c++17 "$here/empty-window.cpp" -o "$work/empty-window" $(pkg-config --cflags --libs Qt6Widgets)
cmake --build "$build" --target startup-same-widgets >/dev/null
widgets=$build/bench/startup-same-widgets

# The empty window gets the size that the main window shows itself with.
KEGLORIA_TEST_MESSAGES=$work/size.log "$kegloria"
read -r width height < <(sed -n 's/^shown FormBowling \([0-9]*\)x\([0-9]*\).*/\1 \2/p' "$work/size.log")
platform=${QT_QPA_PLATFORM:-$([ -n "${WAYLAND_DISPLAY:-}" ] && echo wayland || echo xcb)}
echo "Main window: ${width}x${height}, platform: $platform"

pairs=${PAIRS:-25}
# One run: elapsed milliseconds and peak resident KiB, from process start to exit after the first paint.
run_once() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -o "$work/mem" -f %M "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  echo "$(((${end/./} - ${start/./}) / 1000)) $(tail -n 1 "$work/mem")"
}
for _ in 1 2 3; do
  run_once "$kegloria" >/dev/null
  run_once "$work/empty-window" "$width" "$height" >/dev/null
  run_once "$widgets" "$width" "$height" >/dev/null
done
for ((i = 0; i < pairs; i++)); do
  echo "$(run_once "$kegloria") $(run_once "$work/empty-window" "$width" "$height") $(run_once "$widgets" "$width" "$height")"
done >"$work/pairs"
libraries() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -c 'calling init:'; }
libs_kegloria=$(libraries "$kegloria")
libs_empty=$(libraries "$work/empty-window" "$width" "$height")
libs_widgets=$(libraries "$widgets" "$width" "$height")
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
kt=$(cut -d' ' -f1 "$work/pairs" | median)
km=$(cut -d' ' -f2 "$work/pairs" | median)
et=$(cut -d' ' -f3 "$work/pairs" | median)
em=$(cut -d' ' -f4 "$work/pairs" | median)
wt=$(cut -d' ' -f5 "$work/pairs" | median)
wm=$(cut -d' ' -f6 "$work/pairs" | median)
pair_ratio=$(awk '{ printf "%.4f\n", $1 / $3 }' "$work/pairs" | median)
echo "Interleaved, $pairs pairs (medians):"
printf "%-14s %10s %16s %12s\n" "" "time (ms)" "peak RSS (MiB)" "libraries"
printf "%-14s %10.1f %16.1f %12d\n" kegloria "$kt" "$(awk -v k="$km" 'BEGIN { print k / 1024 }')" "$libs_kegloria"
printf "%-14s %10.1f %16.1f %12d\n" "empty window" "$et" "$(awk -v k="$em" 'BEGIN { print k / 1024 }')" "$libs_empty"
printf "%-14s %10.1f %16.1f %12d\n" "same widgets" "$wt" "$(awk -v k="$wm" 'BEGIN { print k / 1024 }')" "$libs_widgets"
printf "ratio          %10.2f %16.2f   (kegloria / empty window; median of the per-pair time ratios: %.2f)\n" \
  "$(awk -v a="$kt" -v b="$et" 'BEGIN { print a / b }')" "$(awk -v a="$km" -v b="$em" 'BEGIN { print a / b }')" "$pair_ratio"
printf "ratio          %10.2f %16.2f   (same widgets / empty window: the window's own price)\n" \
  "$(awk -v a="$wt" -v b="$et" 'BEGIN { print a / b }')" "$(awk -v a="$wm" -v b="$em" 'BEGIN { print a / b }')"
printf "ratio          %10.2f %16.2f   (kegloria / same widgets: the program's share)\n" \
  "$(awk -v a="$kt" -v b="$wt" 'BEGIN { print a / b }')" "$(awk -v a="$km" -v b="$wm" 'BEGIN { print a / b }')"
[ -n "${PAIRS_ONLY:-}" ] && exit 0
echo

hyperfine -N --style basic --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
  -n kegloria "$kegloria" -n empty-window "$work/empty-window $width $height" \
  -n window-with-label "$work/empty-window $width $height label" >/dev/null

peak_kb() { # median of the peak resident memory of 9 runs
  for _ in 1 2 3 4 5 6 7 8 9; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; done | sort -n | sed -n 5p
}
mem_kegloria=$(peak_kb "$kegloria")
mem_empty=$(peak_kb "$work/empty-window" "$width" "$height")

awk -F, -v mk="$mem_kegloria" -v me="$mem_empty" -v runs="$runs" '
  NR == 2 { km = $2; ks = $3; kmed = $4 }
  NR == 3 { em = $2; es = $3; emed = $4 }
  NR == 4 { lm = $2; ls = $3; lmed = $4 }
  END {
    printf "%-14s %14s %14s %16s\n", "", "mean (ms)", "median (ms)", "peak RSS (MiB)"
    printf "%-14s %8.1f ± %4.1f %14.1f %16.1f\n", "kegloria", km * 1000, ks * 1000, kmed * 1000, mk / 1024
    printf "%-14s %8.1f ± %4.1f %14.1f %16.1f\n", "empty window", em * 1000, es * 1000, emed * 1000, me / 1024
    printf "%-14s %8.1f ± %4.1f %14.1f\n", "one label", lm * 1000, ls * 1000, lmed * 1000
    printf "ratio          %14.2f %14.2f %16.2f   (kegloria / empty window, %d runs each)\n", km / em, kmed / emed, mk / me, runs
    printf "ratio          %14.2f %14.2f                    (kegloria / one label)\n", km / lm, kmed / lmed
  }' "$work/times.csv"
