#!/usr/bin/env bash
# A full voice tour in the real window on the generated home of 300,000
# files: the longest stall of the GUI thread and the peak memory.
#
#   bench/voice_tour.sh [PARENT_FOLDER]
#
# Uses (or generates) the same tree as bench/run.sh:
# PARENT_FOLDER/sweepbarrow-bench-home-SEED-FILES (default parent: the real
# home folder; never /tmp or /var). The tree is only read.
#
# The tour runs RUNS times (10); each run's full output goes to
# LOG_DIR/tour-N.txt (default: a folder beside the tree), one line per run
# is printed (longest stall, peak memory, start to first paint, the load
# average, the step), then the median start to first paint and
# last the worst run's stall with the screen and the step that caused it.
#
# Environment: FILES (300000), SEED (1), STEP_MS (2500), TAIL_S (60),
# RUNS (10), LOG_DIR, BUILD_DIR (build-bench under the repository).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
files=${FILES:-300000}
seed=${SEED:-1}
step=${STEP_MS:-2500}
tail_s=${TAIL_S:-60}
runs=${RUNS:-10}
build=${BUILD_DIR:-$repo/build-bench}
real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
parent=${1:-$real_home}
parent=$(cd "$parent" && pwd -P)
case "$parent" in
  /tmp|/tmp/*|/var|/var/*|/private/*)
    echo "refusing $parent: the tree must not live under /tmp or /var" >&2
    exit 2 ;;
esac
home="$parent/sweepbarrow-bench-home-$seed-$files"

echo "== build ($build)"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_gen bench_voice_tour -j"$(nproc)" >/dev/null

if [ ! -e "$home.complete" ]; then
  echo "== generating $files files (seed $seed) in $home"
  rm -rf "$home" "$home.complete"
  "$build/bench_gen" "$home" "$files" "$seed"
  touch "$home.complete"
else
  echo "== reusing $home"
fi

logs=${LOG_DIR:-$home-tour-logs}
mkdir -p "$logs"
echo "== voice tour ($step ms a screen), $runs runs; full output in $logs"
worst_ms=-1
paints=()
worst_line=""
over=0
for run in $(seq 1 "$runs"); do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  out="$logs/tour-$run.txt"
  "$build/bench_voice_tour" "$home" "$step" "$tail_s" >"$out" 2>/dev/null
  ms=$(sed -n 's/^stall_ms=\([0-9.]*\).*/\1/p' "$out")
  peak=$(sed -n 's/.*peak_mib=\([0-9.]*\).*/\1/p' "$out")
  what=$(sed -n 's/^worst_step=//p' "$out")
  paint=$(sed -n 's/^first_paint_ms=\([0-9.]*\).*/\1/p' "$out")
  paints+=("$paint")
  printf 'run %2d: longest stall %7.1f ms  peak %6.1f MiB  first paint %6.1f ms  load %s  during %s\n' "$run" "$ms" "$peak" \
    "$paint" "$load" "$what"
  if awk -v a="$ms" 'BEGIN { exit !(a > 100) }'; then over=$((over + 1)); fi
  if awk -v a="$ms" -v b="$worst_ms" 'BEGIN { exit !(a > b) }'; then
    worst_ms=$ms
    worst_line="run $run (load $load): $what"
  fi
done
echo "runs over 100 ms: $over of $runs"
echo "start -> first paint, median of $runs: $(printf '%s\n' "${paints[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] }') ms (target <= 200 ms)"
echo "worst stall of $runs runs: $worst_ms ms, $worst_line"
awk -v a="$worst_ms" 'BEGIN { exit !(a <= 100) }' && echo "target <= 100 ms in every run: met" ||
  echo "target <= 100 ms in every run: MISSED"
