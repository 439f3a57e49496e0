#!/usr/bin/env bash
# Installs what building and testing both programs needs on Debian 12; does nothing when all is present.
set -euo pipefail
packages=(
  build-essential g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  nlohmann-json3-dev libutf8proc-dev libicu-dev
  xvfb xauth tmux
  # The labwright tests' fonts (labwright/CMakeLists.txt).
  fonts-dejavu-core fonts-noto-cjk
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
