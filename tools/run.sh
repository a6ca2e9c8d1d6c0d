#!/usr/bin/env bash
# Builds the program, installs it into the player's program folder and runs
# it from there with the arguments given. The program keeps its settings,
# saves, slots and caches beside itself, so they stay in that folder, which
# no rebuild and no `rm -rf build` touches:
#   ${XDG_DATA_HOME:-~/.local/share}/sandveil/
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=OFF
cmake --build build/app -j "$(nproc)" --target sandveil

home="${XDG_DATA_HOME:-${HOME:?}/.local/share}/sandveil"
mkdir -p "$home"
# Earlier versions of this script ran the program in build/app/: its files
# move over once, into a folder that has no settings yet.
if [ ! -e "$home/settings.ini" ] && [ -f build/app/settings.ini ]; then
  shopt -s nullglob
  moved=()
  for f in build/app/settings.ini build/app/save*.srm build/app/states* build/app/stats*.ini \
           build/app/automap*.bin build/app/*.cache build/app/texture_packs build/app/rom; do
    [ -e "$f" ] && [ ! -e "$home/$(basename "$f")" ] || continue
    mv "$f" "$home/" && moved+=("$(basename "$f")")
  done
  shopt -u nullglob
  echo "moved from build/app/ to $home/: ${moved[*]}"
fi
mkdir -p "$home/rom"
# A new file renamed over the old one, so a copy that still runs keeps its own.
cp build/app/sandveil "$home/.sandveil.new"
mv -f "$home/.sandveil.new" "$home/sandveil"
exec "$home/sandveil" "$@"
