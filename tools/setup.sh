#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, only what is missing.
# Safe to run twice.
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config python3 libgtest-dev libgmock-dev git zlib1g-dev nlohmann-json3-dev binutils-m68k-linux-gnu z80asm libsdl2-dev libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-open-sans fonts-dejavu-core fonts-ipafont-gothic xvfb xauth libgl1-mesa-dri libegl-mesa0 xdotool)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
