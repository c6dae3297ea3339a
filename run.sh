#!/usr/bin/env bash
# Builds brennic and brennic-view (Release, in build/run) and runs brennic
# with the given arguments. With no argument it compiles the bundled example
# map into out.wad in this folder. Installs what a fresh Debian machine lacks.
# `cmake --install build/run` installs both programs afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
build="$root/build/run"

"$root/scripts/ensure-packages.sh" cmake g++ make zlib1g-dev libpng-dev

mkdir -p "$build"
log="$build/build.log"
# The "run" preset: Release, without the tests and the benchmarks.
if ! (cd "$root" && cmake --preset run &&
      cmake --build --preset run -j "${JOBS:-$(nproc)}" --target brennic brennic-view \
        make_example_wad) \
     >"$log" 2>&1; then
  cat "$log" >&2
  echo "build failed (log: $log)" >&2
  exit 1
fi

brennic="$build/src/driver/brennic"
if [ $# -gt 0 ]; then
  exec "$brennic" "$@"
fi

"$build/examples/make_example_wad" "$build/example.wad" >/dev/null
# Shown with full, quoted paths, so that it can be pasted into any shell.
example=("$brennic" -o "$root/out.wad" "$build/example.wad")
printf '%q' "${example[0]}"
printf ' %q' "${example[@]:1}"
printf '\n'
exec "${example[@]}"
