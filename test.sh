#!/usr/bin/env bash
# Builds the suite three times (Release; AddressSanitizer + UndefinedBehaviorSanitizer;
# ThreadSanitizer, limited to the lightmap tests) and runs it in each, then
# gives each fuzz target a 20-second smoke run (fuzz/run.sh; longer runs are
# made by hand). Installs what a fresh Debian machine lacks.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh cmake g++ make libgtest-dev zlib1g-dev libpng-dev freedoom freedm

jobs=${JOBS:-$(nproc)}
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRENNIC_BENCH=ON >/dev/null
cmake --build build/release -j "$jobs"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENNIC_SANITIZE=ON \
  -DBRENNIC_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENNIC_THREAD_SANITIZE=ON \
  -DBRENNIC_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"

status=0
echo "== Release suite"
ctest --test-dir build/release -j "$jobs" --output-on-failure || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer suite"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure || status=1
echo "== ThreadSanitizer suite (lightmap tests)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -j "$jobs" --output-on-failure || status=1
echo "== Fuzz targets, 20 seconds each"
JOBS="$jobs" fuzz/run.sh 20 || status=1
exit $status
