#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need; quiet when all are there.
set -euo pipefail

packages=(
  g++ lld cmake ninja-build pkg-config git clang-format
  libssl-dev zlib1g-dev libminizip-dev libtinyxml-dev libcurl4-openssl-dev liblua5.1-0-dev libasio-dev
  qt6-base-dev libxcb1-dev libfontconfig-dev qt6-webengine-dev libsdl2-mixer-dev libunwind-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev
  unzip iputils-ping
  xvfb xauth openbox xdotool x11-utils nginx
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
