#!/usr/bin/env bash
# The season of 2024 over data folders of 1,000, 10,000 and 100,000 files: the command line's
# `--season-csv` (wall time and peak memory of the whole process) against opening the season
# overview window in a running program (from the click to its first paint, offscreen, and the
# peak memory of a process that opens it once). The first opening is the median over fresh
# processes, to the window's first paint and on to its charts' first paint ("+charts"); the
# later openings ("overview ms", to the first paint) come from one process.
#
# Layouts (LAYOUT=...):
#   gamedays (default)  every file a game day, weekly back from the last Wednesday of 2024:
#                       100,000 files reach back to the year 108. Every name matches and is
#                       kept by the listing, so this is the listing's worst case.
#   others              the 52 game days of 2024 among other files (backups, exports).
# Both read and show the newest season, 2024, with its 52 game days.
#
# The folders are made once under /tmp/kegloria-season-bench (FOLDERS=... to move them) and
# kept for later runs; remove them when done.
# Usage: bench/season/run.sh [build folder, default build] [file counts, default 1000 10000 100000]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
layout=${LAYOUT:-gamedays}
folders=${FOLDERS:-/tmp/kegloria-season-bench}
runs=${RUNS:-11}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QT_LOGGING_RULES="qt.qpa.*=false;default.warning=false"

# NO_BUILD=1 measures the programs already in the build folder (a copy of an earlier build).
[ -n "${NO_BUILD:-}" ] || cmake --build "$build" --target kegloria season-folder season-overview-bench >/dev/null
program=$build/kegloria

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Prints "<milliseconds> <peak KiB>" of one run of the command line.
run_cli() {
  local folder=$1 start end rss
  start=$(date +%s%N)
  rss=$(/usr/bin/time -v "$program" --season-csv 2024 "$folder" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p')
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $rss"
}

printf 'Layout %s, season 2024 (52 game days), %s platform, median of %d runs after one warm-up\n' \
  "$layout" "$QT_QPA_PLATFORM" "$runs"
printf '%8s | %16s %13s | %17s %12s %12s %13s | %10s %10s %13s\n' files "--season-csv ms" "peak RSS MiB" \
  "overview first ms" "+charts ms" "overview ms" "peak RSS MiB" "first/CLI" "+charts/CLI" "overview/CLI"
for files in "${sizes[@]}"; do
  folder=$folders/$layout-$files
  if [ "$(find "$folder" -maxdepth 1 -type f 2>/dev/null | wc -l)" -ne "$files" ]; then
    rm -rf "$folder"
    "$build/bench/season-folder" "$folder" "$files" "$layout"
  fi
  "$program" --season-csv 2024 "$folder" >/dev/null || { echo "--season-csv failed on $folder" >&2; exit 1; }

  # The command line and the first opening in a fresh process, as a user meets it after
  # starting the program, run by run: a load that comes and goes then falls on both.
  cli=
  firsts=
  for _ in $(seq "$runs"); do
    cli+="$(run_cli "$folder")"$'\n'
    firsts+="$("$build/bench/season-overview-bench" "$folder" 1 | awk '{ print $2, $4 }')"$'\n'
  done
  cli_us=$(awk 'NF { print $1 }' <<<"$cli" | median)
  cli_kb=$(awk 'NF { print $2 }' <<<"$cli" | median)
  first=$(awk 'NF { print $1 }' <<<"$firsts" | median)
  first_charts=$(awk 'NF { print $2 }' <<<"$firsts" | median)

  read -r _ _ _ _ _ overview _ < <("$build/bench/season-overview-bench" "$folder" $((runs + 1)))
  overview_kb=$(for _ in 1 2 3; do
    /usr/bin/time -f %M "$build/bench/season-overview-bench" "$folder" 1 2>&1 >/dev/null | tail -n 1
  done | median)

  awk -v f="$files" -v cu="$cli_us" -v ck="$cli_kb" -v of="$first" -v oc="$first_charts" -v om="$overview" \
    -v ok="$overview_kb" \
    'BEGIN { printf "%8d | %16.1f %13.1f | %17.1f %12.1f %12.1f %13.1f | %10.2f %10.2f %13.2f\n",
             f, cu / 1000, ck / 1024, of, oc, om, ok / 1024, of / (cu / 1000), oc / (cu / 1000), om / (cu / 1000) }'
done
