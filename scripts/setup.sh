#!/usr/bin/env bash
# Installs every Debian package Tessaro needs to build, run and test.
# Idempotent: quiet when everything is already there; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # base libraries
  libicu-dev nlohmann-json3-dev libpugixml-dev libboost-dev zlib1g-dev
  libsqlite3-dev libcurl4-openssl-dev libsodium-dev libsecret-1-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libpng-dev libjpeg-dev libstb-dev
  # desktop
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev libgl-dev
  libgl1-mesa-dri xvfb xauth
  # solid kernel
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev libocct-visualization-dev libocct-ocaf-dev libtbb-dev
  # terrain and geodata
  libcgal-dev libgmp-dev libmpfr-dev libproj-dev proj-data
  # fonts the program falls back to
  fonts-liberation fonts-dejavu-core fonts-osifont
  # test oracles
  python3 python3-ezdxf python3-shapely python3-scipy gdal-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
