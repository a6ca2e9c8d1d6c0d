#!/usr/bin/env bash
# Builds the program and runs it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/sandveil "$@"
