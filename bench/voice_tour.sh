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
# Environment: FILES (300000), SEED (1), STEP_MS (2500), TAIL_S (60),
# BUILD_DIR (build-bench under the repository).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
files=${FILES:-300000}
seed=${SEED:-1}
step=${STEP_MS:-2500}
tail_s=${TAIL_S:-60}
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

echo "== voice tour ($step ms a screen)"
"$build/bench_voice_tour" "$home" "$step" "$tail_s"
