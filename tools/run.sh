#!/usr/bin/env bash
# Builds the program and runs it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=OFF
cmake --build build/app -j "$(nproc)" --target sandveil
exec build/app/sandveil "$@"
