#!/usr/bin/env bash
# Makes the pictures the README shows: builds brennic, brennic-view, the
# example WAD, the lit-conversion tool and the fixtures of -H (Release),
# compiles the bundled example (256-texel pages, so that one page holds the
# whole lightmap), a lit conversion of Freedoom 2's MAP01 and MAP01 itself,
# and the fixtures and the lit MAP01 with the default bake and with -H, and
# draws them with brennic-view into docs/. Prints brennic-view's summary lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/pictures"

"$root/scripts/ensure-packages.sh" cmake g++ make zlib1g-dev libpng-dev libgtest-dev freedoom

mkdir -p "$build"
log="$build/build.log"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRENNIC_TESTS=ON \
         -DBRENNIC_BENCH=OFF &&
       cmake --build "$build" -j "${JOBS:-$(nproc)}" --target brennic brennic-view \
         make_example_wad make_lit_wad make_hq_fixtures; } >"$log" 2>&1; then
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

# The high-quality bake against the default one, from above and in the first
# person, at the same exposure.
"$build/tests/make_hq_fixtures" "$work/fixtures.wad"
for mode in default high; do
  flags=()
  [ "$mode" = high ] && flags=(-H)
  "$brennic" "${flags[@]}" -o "$work/fixtures-$mode.wad" "$work/fixtures.wad" >/dev/null 2>&1
  # The room behind the doorway holds only bounce light: four times brighter.
  # Each map is also seen from inside: from the room toward the doorway, from
  # the dark room toward the wall, from the high court toward the low one.
  "$view" "$work/fixtures-$mode.wad" --map MAP01 --exposure 4 --camera 760,120,41,150,-10 \
    -o "$work/fixtures-$mode"
  "$view" "$work/fixtures-$mode.wad" --map MAP02 --camera 500,20,41,156,-15 \
    -o "$work/fixtures-$mode"
  "$view" "$work/fixtures-$mode.wad" --map MAP03 --camera 60,60,41,20,-25 \
    -o "$work/fixtures-$mode"
  for pair in MAP01:bounce MAP02:leak MAP03:sky; do
    cp "$work/fixtures-$mode/${pair%%:*}-floors.png" "$docs/hq-${pair#*:}-$mode.png"
    cp "$work/fixtures-$mode/${pair%%:*}-view.png" "$docs/hq-${pair#*:}-$mode-view.png"
  done
done

for mode in default high; do
  flags=()
  [ "$mode" = high ] && flags=(-H)
  "$brennic" "${flags[@]}" -o "$work/$mode.wad" "$work/lit-in.wad" >/dev/null 2>&1
  "$view" "$work/$mode.wad" --map MAP01 -o "$work/$mode"
  cp "$work/$mode/MAP01-floors.png" "$docs/lit-MAP01-$mode-floors.png"
  cp "$work/$mode/MAP01-view.png" "$docs/lit-MAP01-$mode-view.png"
done

echo "pictures in $docs:"
(cd "$docs" && ls -1 example-*.png freedoom2-*.png hq-*.png lit-MAP01-*.png)
