#!/usr/bin/env bash
# Holds the side-by-side walk against one map at a time with default
# options: for --threads 2, 3 and all, the output WAD and standard output
# over freedoom2.wad, freedoom1.wad and the example UDMF WAD with lights must
# be byte-identical to those of a run with --threads 1 (one map at a time,
# each bake on one thread).
# Usage: scripts/par-identity.sh [build folder [option ...]]: the build
# folder defaults to build/release; options are added to every run (for
# example -Q 128 -S 1 for a quick bake). With default options this takes a
# long while: the test suite runs a quick-bake subset of it.
set -euo pipefail

build=${1:-build/release}
shift || true
options=("$@")
brennic="$build/src/driver/brennic"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/examples/make_example_wad" "$work/example.wad" >/dev/null
inputs=(/usr/share/games/doom/freedoom2.wad /usr/share/games/doom/freedoom1.wad "$work/example.wad")

failures=0
for input in "${inputs[@]}"; do
  name=$(basename "$input" .wad)
  "$brennic" "$input" "${options[@]}" -o "$work/$name-ref.wad" --no-timing --threads 1 \
    >"$work/$name-ref.out" 2>/dev/null
  for threads in 2 3 0; do
    "$brennic" "$input" "${options[@]}" -o "$work/$name-$threads.wad" --no-timing \
      --threads "$threads" \
      >"$work/$name-$threads.out" 2>/dev/null
    if cmp -s "$work/$name-ref.wad" "$work/$name-$threads.wad" &&
      cmp -s "$work/$name-ref.out" "$work/$name-$threads.out"; then
      echo "same: $name --threads $threads ($(stat -c %s "$work/$name-$threads.wad") bytes)"
    else
      echo "DIFFERENT: $name --threads $threads"
      failures=$((failures + 1))
    fi
    rm -f "$work/$name-$threads.wad"
  done
done
exit $((failures > 0))
