#!/usr/bin/env bash
# Builds the suite through the CMake presets and runs it in each: release
# (every test); asan, AddressSanitizer + UndefinedBehaviorSanitizer (every
# test); tsan, ThreadSanitizer (the tests that start threads, the only ones
# it can find anything in). Then gives each fuzz target a 20-second smoke run
# (fuzz/run.sh; longer runs are made by hand). Checks the formatting first
# (scripts/format.sh --check). Installs what a fresh Debian
# machine lacks. JOBS sets the parallel jobs (default: the processors this
# process may run on).
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh cmake g++ make libgtest-dev zlib1g-dev libpng-dev clang-format-14 freedoom freedm

jobs=${JOBS:-$(nproc)}
for preset in release asan tsan; do
  cmake --preset "$preset" >/dev/null
done
cmake --build --preset release -j "$jobs"
# The sanitizer builds make only what their suites run.
cmake --build --preset asan -j "$jobs" --target brennic_tests
cmake --build --preset tsan -j "$jobs" --target brennic_tests

status=0
echo "== Formatting"
scripts/format.sh --check || status=1
echo "== Release suite"
ctest --preset release -j "$jobs" || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer suite"
ctest --preset asan -j "$jobs" || status=1
echo "== ThreadSanitizer suite (the tests that start threads)"
ctest --preset tsan -j "$jobs" || status=1
echo "== Fuzz targets, 20 seconds each"
JOBS="$jobs" fuzz/run.sh 20 || status=1
exit $status
