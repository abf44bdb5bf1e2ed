#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sweepbarrow.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "没有可用的显示器。请在图形桌面中运行，或使用: xvfb-run -a build/sweepbarrow"
  exit 1
fi
exec build/sweepbarrow
