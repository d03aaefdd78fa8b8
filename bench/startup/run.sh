#!/usr/bin/env bash
# Start-up of Kegloria in development mode (no intro), from process start to the main
# window's first paint, against an empty Qt Widgets window of the same size; and the peak
# memory of both. Each run ends right after the first paint, so both times include the
# same process start and exit. It runs the test build (kegloria-testmode), the same program
# with the hook that ends it after the first paint.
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

# The empty window gets the size that the main window shows itself with.
KEGLORIA_TEST_MESSAGES=$work/size.log "$kegloria"
read -r width height < <(sed -n 's/^shown FormBowling \([0-9]*\)x\([0-9]*\).*/\1 \2/p' "$work/size.log")
platform=${QT_QPA_PLATFORM:-$([ -n "${WAYLAND_DISPLAY:-}" ] && echo wayland || echo xcb)}
echo "Main window: ${width}x${height}, platform: $platform"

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
