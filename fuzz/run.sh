#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and
# UBSan) and runs each for the given number of seconds, side by side:
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 60 s; targets: wad,
#                                          binary_map, udmf_map, script, bake)
# The corpora grow in $CORPUS/<target> (default build/fuzz/corpus), kept
# between runs and seeded from the test fixtures. The fuzzers run under
# nice -n ${NICE:-19}, as the machine is shared with benchmarks. A crash,
# leak or sanitizer report is kept in build/fuzz/artifacts/<target>/ and the
# script exits 1. Each target's last line (runs, coverage) is printed at the
# end. TIMEOUT sets the seconds one input may take (default 60).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(wad binary_map udmf_map script bake)

"$root/scripts/ensure-packages.sh" cmake clang libclang-rt-dev make libgtest-dev zlib1g-dev freedoom freedm

log="$build/build.log"
mkdir -p "$build"
# The "fuzz" preset: clang, RelWithDebInfo, the fuzz targets only.
if ! (cd "$root" && cmake --preset fuzz &&
      cmake --build --preset fuzz -j "${JOBS:-4}" --target make_fuzz_seeds \
        "${targets[@]/#/fuzz_}") >"$log" 2>&1; then
  cat "$log" >&2
  echo "fuzz build failed (log: $log)" >&2
  exit 1
fi

"$build/fuzz/make_fuzz_seeds" "$build/seeds"
# Allocations the program asks for in earnest fail as they would in a
# release build (an out-of-memory failure), instead of ending the run.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
corpus="${CORPUS:-$build/corpus}"
timeout="${TIMEOUT:-60}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t" "$build/artifacts/$t"
  cp -n "$build/seeds/$t"/* "$corpus/$t/" 2>/dev/null || true
  nice -n "${NICE:-19}" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
    "$corpus/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done
# libFuzzer's timeout counts wall time, so a fuzzer that was paused or
# starved on a busy machine reports one. Such a unit is run again alone; only
# a timeout that comes back is a finding.
timeout_comes_back() {
  local t=$1 unit
  unit=$(ls -t "$build/artifacts/$t"/timeout-* 2>/dev/null | head -1 || true)
  [ -n "$unit" ] || return 0
  if "$build/fuzz/fuzz_$t" -timeout="$timeout" -close_fd_mask=3 "$unit" >"$build/$t.recheck.log" 2>&1; then
    echo "$t: ended early on a timeout that does not come back: $(grep -o 'in [0-9]* ms' \
      "$build/$t.recheck.log") alone ($unit); last: $(grep -E '^#[0-9]+' "$build/$t.log" | tail -1)"
    return 1
  fi
}
status=0
for k in "${!targets[@]}"; do
  t=${targets[$k]}
  if wait "${pids[$k]}"; then
    echo "$t: $(grep -E '^#[0-9]+.*DONE' "$build/$t.log" | tail -1)"
  elif grep -q 'libFuzzer: timeout' "$build/$t.log" && ! timeout_comes_back "$t"; then
    :
  else
    status=1
    echo "$t: FAILED, see $build/$t.log and $build/artifacts/$t/" >&2
    grep -E 'ERROR|SUMMARY|check failed|does not' "$build/$t.log" | head -5 >&2 || true
  fi
done
exit $status
