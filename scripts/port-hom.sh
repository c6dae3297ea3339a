#!/usr/bin/env bash
# Loads every map of freedoom1.wad, freedoom2.wad and freedm.wad, compiled
# with -n, in the dsda-doom port at -complevel 2 and 9, renders a slow spin
# from the player start headless, and counts the hall-of-mirrors pixels that
# the port's flashing-HOM setting paints red. Prints one line per map and
# complevel, then one summary line per WAD. The software renderer also leaves
# single-pixel sparkles where far walls meet their floor, whatever the nodes;
# a map that shows red is therefore run again with glbsp's nodes of the same
# WAD (Debian's glbsp), and its count printed beside. Exits 1 when a map
# fails to load or shows more red than with glbsp's nodes.
# Usage: scripts/port-hom.sh [build folder [option ...]]: the build folder
# defaults to build/release; options are added to -n (for example -Q 128
# -S 64: binary maps do not carry the bake). WADS and COMPLEVELS narrow the
# run, as WADS="freedoom2" COMPLEVELS="9".
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" dsda-doom glbsp freedoom freedm

build=${1:-build/release}
shift || true
options=("$@")
brennic="$build/src/driver/brennic"
port=/usr/games/dsda-doom
wads=${WADS:-"freedoom1 freedoom2 freedm"}
complevels=${COMPLEVELS:-"2 9"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy

helper="$work/helper.py"
cat >"$helper" <<'PY'
import struct, sys

def maps(path):
    """Map markers of a WAD: the lumps that THINGS follows."""
    data = open(path, 'rb').read()
    count, offset = struct.unpack_from('<ii', data, 4)
    names = [data[offset + 16 * i + 8:offset + 16 * i + 16].rstrip(b'\0').decode()
             for i in range(count)]
    return [names[i] for i in range(count - 1) if names[i + 1] == 'THINGS']

def demo(marker, path):
    """A vanilla demo that waits two tics, then turns in place for two full
    turns at 2.8 degrees a tic, without monsters. A hole stays in view for
    a quarter turn, longer than the red phase of the flashing takes to come
    round."""
    if marker.startswith('E'):
        episode, level = int(marker[1]), int(marker[3])
    else:
        episode, level = 1, int(marker[3:])
    header = bytes([109, 2, episode, level, 0, 0, 0, 1, 0, 1, 0, 0, 0])
    tics = bytes([0, 0, 0, 0]) * 2 + bytes([0, 0, 2, 0]) * 256
    open(path, 'wb').write(header + tics + b'\x80')

def red_masks(path, width, height):
    """Per frame of a raw RGB24 dump, a bit mask of its flashing-HOM red
    pixels."""
    frame = width * height * 3
    data = open(path, 'rb').read()
    if len(data) % frame:
        raise SystemExit('%s: not a dump of %dx%d frames' % (path, width, height))
    red = bytes(255 if i == 255 else 0 for i in range(256))
    one = bytes(255 if i == 1 else 0 for i in range(256))
    masks = []
    for at in range(0, len(data) - frame + 1, frame):
        f = data[at:at + frame]
        r = int.from_bytes(f[0::3].translate(red), 'little')
        g = int.from_bytes(f[1::3].translate(one), 'little')
        b = int.from_bytes(f[2::3].translate(one), 'little')
        masks.append(r & g & b)
    return masks

def hom(flashing, steady, width, height):
    """Pixels red with the flashing HOM on that are not red with it off:
    textures and sprites hold that red too, and the demo replays the same
    frames."""
    on, off = red_masks(flashing, width, height), red_masks(steady, width, height)
    if len(on) != len(off):
        return -1
    return sum(bin(a & ~b).count('1') // 8 for a, b in zip(on, off))

if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'maps':
        print('\n'.join(maps(sys.argv[2])))
    elif command == 'demo':
        demo(sys.argv[2], sys.argv[3])
    else:
        print(hom(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])))
PY

# The port's own defaults, written on its first exit, with no HUD or
# messages over the view and the video dump piped to a file; one config has
# the flashing HOM on, the other off.
python3 "$helper" demo MAP01 "$work/spin.lmp"
(cd "$work" && "$port" -iwad /usr/share/games/doom/freedoom2.wad -config "$work/defaults.cfg" \
  -nosound -nodraw -timedemo "$work/spin.lmp" >/dev/null 2>&1) || true
for flashing in 0 1; do
  sed -e "s/^flashing_hom .*/flashing_hom $flashing/" \
      -e 's/^screenblocks .*/screenblocks 11/' \
      -e 's/^show_messages .*/show_messages 0/' \
      -e 's/^hudadd_demoprogressbar .*/hudadd_demoprogressbar 0/' \
      -e 's/^uncapped_framerate .*/uncapped_framerate 0/' \
      -e 's/^render_wipescreen .*/render_wipescreen 0/' \
      -e 's/^cap_wipescreen .*/cap_wipescreen 0/' \
      -e 's/^cap_fps .*/cap_fps 35/' \
      -e 's/^cap_remove_tempfiles .*/cap_remove_tempfiles 0/' \
      -e 's|^cap_videocommand .*|cap_videocommand "cat > frames.rgb"|' \
      -e 's|^cap_soundcommand .*|cap_soundcommand "cat > /dev/null"|' \
      -e 's|^cap_muxcommand .*|cap_muxcommand "true"|' \
      "$work/defaults.cfg" >"$work/hom$flashing.cfg"
  grep -q "^flashing_hom $flashing" "$work/hom$flashing.cfg" ||
    { echo "no flashing_hom in the port's config" >&2; exit 1; }
done
# The dump keeps the port's default resolution.
width=640
height=480

# Plays the demo on WAD `$2` over IWAD `$1` at complevel `$3`, once with
# the flashing HOM and once without; true when the map loaded and both dumps
# were written.
render() {
  local flashing
  for flashing in 1 0; do
    rm -f "$work/frames.rgb"
    (cd "$work" && "$port" -iwad "$1" -file "$2" -complevel "$3" -config "$work/hom$flashing.cfg" \
       -nosound -timedemo "$work/demo.lmp" -viddump "$work/dump.mkv" >"$work/port.out" 2>&1) &&
      grep -q '^Timed ' "$work/port.out" && [ -s "$work/frames.rgb" ] || return 1
    mv "$work/frames.rgb" "$work/frames$flashing.rgb"
  done
}

hom_pixels() {
  python3 "$helper" hom "$work/frames1.rgb" "$work/frames0.rgb" "$width" "$height"
}

status=0
for wad in $wads; do
  input=/usr/share/games/doom/$wad.wad
  output="$work/$wad-n.wad"
  "$brennic" -n "${options[@]}" --no-timing "$input" -o "$output" >"$work/$wad.out" 2>/dev/null
  maps=0 runs=0 loaded=0 pixels=0 beyond=0
  for map in $(python3 "$helper" maps "$output"); do
    maps=$((maps + 1))
    python3 "$helper" demo "$map" "$work/demo.lmp"
    for level in $complevels; do
      runs=$((runs + 1))
      if render "$input" "$output" "$level"; then
        loaded=$((loaded + 1))
        count=$(hom_pixels)
        pixels=$((pixels + count))
        line="$wad $map complevel $level: loaded, hom_pixels=$count"
        if [ "$count" -gt 0 ]; then
          [ -s "$work/$wad-glbsp.wad" ] ||
            glbsp "$input" -o "$work/$wad-glbsp.wad" >"$work/$wad-glbsp.out" 2>&1 || true
          reference=-1
          render "$input" "$work/$wad-glbsp.wad" "$level" && reference=$(hom_pixels)
          line="$line glbsp_hom_pixels=$reference"
          [ "$count" -le "$reference" ] || status=1
          [ "$count" -le "$reference" ] || beyond=$((beyond + count))
        fi
        echo "$line"
      else
        echo "$wad $map complevel $level: FAILED: $(grep -v '^ *$' "$work/port.out" | tail -1)"
        status=1
      fi
    done
  done
  echo "summary $wad: maps=$maps runs=$runs loaded=$loaded hom_pixels=$pixels" \
    "hom_pixels_beyond_glbsp=$beyond"
done
exit "$status"
