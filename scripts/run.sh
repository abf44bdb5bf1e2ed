#!/usr/bin/env bash
# Installs what is missing, builds the window (the sweepbarrow target alone:
# no tests, no benchmarks) and starts Sweepbarrow. Without a display it says
# so first and builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "没有可用的显示器。请在图形桌面中运行，或使用: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
bash scripts/setup.sh
bash scripts/build.sh sweepbarrow
exec build/sweepbarrow
