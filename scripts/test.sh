#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest; then
# builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, ./build-asan), runs them, and runs each fuzz target for a bounded
# time on its corpus (SWEEP_FUZZ_SECONDS, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
jobs="$(nproc)"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSWEEP_SANITIZE=ON -DSWEEP_FUZZ=ON -DSWEEP_FUZZ_SECONDS="${SWEEP_FUZZ_SECONDS:-60}" >/dev/null
cmake --build build-asan -j"$jobs" -- --no-print-directory >/dev/null || cmake --build build-asan -j1
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
