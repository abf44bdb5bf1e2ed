#!/usr/bin/env bash
# Installs the Debian packages Sweepbarrow needs to build, run and test.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev
  qt6-image-formats-plugins libqt6svg6 qt6-qpa-plugins
  libgl-dev libxkbcommon-dev
  libplist-dev libsodium-dev zlib1g-dev
  fonts-noto-cjk fonts-symbola
  lsof procps coreutils util-linux python3
  xvfb xauth
  desktop-file-utils appstream
  bindfs fuse3 libfuse3-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "需要安装: ${missing[*]} (请以 root 运行)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
