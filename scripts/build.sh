#!/usr/bin/env bash
# Configures and builds into ./build (Release): every target, or only the
# targets named (bash scripts/build.sh sweepbarrow).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}" -- --no-print-directory >/dev/null || cmake --build build -j1 "${targets[@]}"
