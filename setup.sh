#!/usr/bin/env bash
# Shared set-up of ./run.sh and ./test.sh: installs the Debian packages the build needs when
# they are missing (through sudo when not root) and configures and builds a build folder.
# Usage: source setup.sh; qm_install_packages; qm_build DIR [cmake options...]
set -euo pipefail

QM_PACKAGES=(build-essential cmake ninja-build googletest libgtest-dev libgmock-dev
             libbenchmark-dev clang libclang-rt-dev libcli11-dev nlohmann-json3-dev hyperfine
             libgif-dev libjpeg62-turbo-dev tidy python3 poppler-utils
             qt6-base-dev qt6-svg-dev qt6-multimedia-dev libqt6multimedia6 libgl-dev fonts-liberation2 xvfb xauth)

qm_install_packages() {
  local missing=()
  for package in "${QM_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

qm_jobs() {
  nproc 2>/dev/null || echo 2
}

# qm_build DIR [cmake options...]: configure DIR once with Ninja, then build what changed.
qm_build() {
  local dir="$1"
  shift
  cmake -S "$QM_TOP" -B "$QM_TOP/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$QM_TOP/$dir" -j "$(qm_jobs)"
}

QM_TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
