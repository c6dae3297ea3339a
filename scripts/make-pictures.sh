#!/usr/bin/env bash
# Makes the pictures the README shows: builds brennic, brennic-view, the
# example WAD and the lit-conversion tool (Release), compiles the bundled
# example (256-texel pages, so that one page holds the whole lightmap), a lit
# conversion of Freedoom 2's MAP01 and MAP01 itself, and draws them with
# brennic-view into docs/. Prints brennic-view's summary lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/pictures"

"$root/scripts/ensure-packages.sh" cmake g++ make zlib1g-dev libpng-dev libgtest-dev freedoom

mkdir -p "$build"
log="$build/build.log"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRENNIC_TESTS=ON \
         -DBRENNIC_BENCH=OFF &&
       cmake --build "$build" -j "${JOBS:-$(nproc)}" --target brennic brennic-view \
         make_example_wad make_lit_wad; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "build failed (log: $log)" >&2
  exit 1
fi
brennic="$build/src/driver/brennic"
view="$build/src/view/brennic-view"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
docs="$root/docs"
mkdir -p "$docs"

"$build/examples/make_example_wad" "$work/example.wad" >/dev/null
"$brennic" -S 256 -o "$work/example-out.wad" "$work/example.wad" >/dev/null 2>&1
"$view" "$work/example-out.wad" --map MAP01 --exposure 0.5 -o "$work/example"
for kind in view page0 floors subsectors; do
  cp "$work/example/MAP01-$kind.png" "$docs/example-$kind.png"
done

freedoom2="$(dpkg -L freedoom | grep '/freedoom2\.wad$' | head -n 1)"
"$brennic" --map MAP01 -o "$work/freedoom2-out.wad" "$freedoom2" >/dev/null 2>&1
"$view" "$work/freedoom2-out.wad" --map MAP01 -o "$work/freedoom2"
cp "$work/freedoom2/MAP01-subsectors.png" "$docs/freedoom2-MAP01-subsectors.png"

"$build/tests/make_lit_wad" "$freedoom2" "$work/lit-in.wad" MAP01 >/dev/null
"$brennic" -o "$work/lit-out.wad" "$work/lit-in.wad" >/dev/null 2>&1
"$view" "$work/lit-out.wad" --map MAP01 -o "$work/lit"
cp "$work/lit/MAP01-view.png" "$docs/freedoom2-MAP01-lit-view.png"

echo "pictures in $docs:"
(cd "$docs" && ls -1 example-*.png freedoom2-*.png)
