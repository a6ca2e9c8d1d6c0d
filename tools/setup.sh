#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, only what is missing.
# Safe to run twice. A user who is not root needs sudo; without it the
# script names the missing packages and the command to run as root.
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config python3 libgtest-dev libgmock-dev git zlib1g-dev nlohmann-json3-dev binutils-m68k-linux-gnu z80asm libsdl2-dev libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-open-sans fonts-dejavu-core fonts-ipafont-gothic xvfb xauth libgl1-mesa-dri libegl-mesa0 xdotool zenity)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "missing packages: ${missing[*]}" >&2
  echo "sudo is not installed; run this once as root, then run the script again:" >&2
  echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
