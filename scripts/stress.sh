#!/usr/bin/env bash
# The manual stress runs, too long for the test suite: builds Release, writes
# the stress archives (tests/tools/make_stress_wads.cpp), then
#  - times the node step on every degenerate map (bench_nodes; pass another
#    build's bench_nodes as BEFORE=... to see both side by side; DEGENERATE=0
#    leaves this part out);
#  - runs brennic on the huge maps in the default form, -X, -Z and -Z -5
#    with /usr/bin/time -v (wall time and peak memory), prints the warnings,
#    and checks every written tree (check_written_maps). The bake runs with
#    the largest texels (-Q 128): at the default size it would trace
#    hundreds of thousands of surfaces for a long time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
out="$root/build/stress"
mkdir -p "$out"

"$root/scripts/ensure-packages.sh" cmake g++ make libgtest-dev zlib1g-dev freedoom freedm time
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRENNIC_BENCH=ON >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target brennic bench_nodes make_stress_wads \
  check_written_maps >/dev/null
"$build/tests/make_stress_wads" "$out"

if [ "${DEGENERATE:-1}" != 0 ]; then
  echo "== node step on the degenerate maps (seconds)"
  "$build/bench/bench_nodes" "$out/degenerate.wad" 2>/dev/null | grep -E '^MAP|^maps=' >"$out/after.txt"
  seconds='match($0, /node_seconds=[0-9.]+/) { t = substr($0, RSTART + 13, RLENGTH - 13) }'
  if [ -n "${BEFORE:-}" ]; then
    "$BEFORE" "$out/degenerate.wad" 2>/dev/null | grep -E '^MAP|^maps=' >"$out/before.txt"
    awk "$seconds"' NR == FNR { before[FNR] = t; next }
         { printf "%-8s before %8s after %8s\n", $1, before[FNR], t }' \
      "$out/before.txt" "$out/after.txt"
  else
    awk "$seconds"' { printf "%-8s %8s   %s %s\n", $1, t, $2, $5 }' "$out/after.txt"
  fi
fi

run() {
  local name=$1 wad=$2
  shift 2
  echo "== brennic $* $wad"
  /usr/bin/time -v "$build/src/driver/brennic" -Q 128 "$@" -o "$out/$name" "$out/$wad" \
    2>"$out/$name.time" | grep -E '^----[A-Z0-9]|^   [A-Za-z]|seconds' || true
  grep -E 'Elapsed|Maximum resident|Exit status' "$out/$name.time" | sed 's/^\s*/   /'
  "$build/tests/check_written_maps" "$out/$name" | sed 's/^/   /'
}
run huge-default.wad huge.wad
run huge-X.wad huge.wad -X
run huge-Z.wad huge.wad -Z
run huge-Z5.wad huge.wad -Z -5
run huge-udmf-out.wad huge-udmf.wad
