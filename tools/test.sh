#!/usr/bin/env bash
# Builds three times and runs the tests of each: an optimised build (which
# also runs each benchmark once as a smoke run, and each test program whole
# in one process, in its default order and shuffled), an AddressSanitizer +
# UBSan build, and a ThreadSanitizer build of the thread tests.
# SV_JOBS sets the number of build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=${SV_JOBS:-$(nproc)}

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
for b in build/release/bench/*_bench; do
  [ -x "$b" ] && "$b" --smoke
done
# CTest gives each test a process of its own; whole runs find state that one
# test leaves for the next. The seed is fixed so a failure can be repeated.
python3 tools/whole_runs.py build/release --seeds "0,${SV_SHUFFLE_SEED:-38}" --jobs "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_SANITIZE=ON -DSV_TESTS=ON
cmake --build build/sanitize -j "$jobs"
# Leaks in system libraries that are not ours to mend.
LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# The thread code under ThreadSanitizer: the programs labelled below.
tsan_tests=(hd_tests ui_thread_tests)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_TSAN=ON -DSV_TESTS=ON
cmake --build build/tsan -j "$jobs" --target "${tsan_tests[@]}"
# The GPU tests run inside Mesa's software GL, whose own threads are not
# built for ThreadSanitizer; they run in the two other builds.
ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L "$(IFS='|'; echo "${tsan_tests[*]}")" -E '^GpuFx\.'

