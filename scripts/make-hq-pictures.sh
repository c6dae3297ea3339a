#!/usr/bin/env bash
# Makes the README's pictures of the high-quality bake: three small fixture
# maps (make_hq_fixtures) and Freedoom 2's MAP01 converted to UDMF with light
# keys (make_lit_wad), each compiled with the default bake and with -H and
# drawn by brennic-view, from above and in the first person, at the same
# exposure into docs/. Prints brennic-view's summary lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/pictures-hq"

"$root/scripts/ensure-packages.sh" cmake g++ make zlib1g-dev libpng-dev libgtest-dev freedoom

mkdir -p "$build"
log="$build/build.log"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRENNIC_BENCH=OFF &&
       cmake --build "$build" -j "${JOBS:-$(nproc)}" --target brennic brennic-view \
         make_lit_wad make_hq_fixtures; } >"$log" 2>&1; then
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

freedoom2="$(dpkg -L freedoom | grep '/freedoom2\.wad$' | head -n 1)"
"$build/tests/make_lit_wad" "$freedoom2" "$work/lit.wad" MAP01 >/dev/null
for mode in default high; do
  flags=()
  [ "$mode" = high ] && flags=(-H)
  "$brennic" "${flags[@]}" -o "$work/$mode.wad" "$work/lit.wad" >/dev/null 2>&1
  "$view" "$work/$mode.wad" --map MAP01 -o "$work/$mode"
  cp "$work/$mode/MAP01-floors.png" "$docs/lit-MAP01-$mode-floors.png"
  cp "$work/$mode/MAP01-view.png" "$docs/lit-MAP01-$mode-view.png"
done

echo "pictures in $docs:"
(cd "$docs" && ls -1 hq-*.png lit-MAP01-*.png)
