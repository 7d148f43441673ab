#!/usr/bin/env bash
# Remakes the pictures of the user's guide (docs/images) from the samples
# that make run opens: batch images of the MOSFET, its gate sweep and the
# FinFET, each with its set file, and the main window with the MOSFET and
# the FinFET side by side and the object browser, taken from a virtual
# display. Run after make build-run:
#   bash scripts/guide-images.sh [build/release]
# The window is taken once nothing on the screen has changed for a few
# seconds (at most a minute after the start).
set -euo pipefail
screen=1800x1000
if [ -z "${GUIDE_IMAGES_DISPLAY:-}" ]; then
  GUIDE_IMAGES_DISPLAY=1 exec xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/build/release}" && pwd)
exe="$dir/framework/main/zephrane5d"
samples="$dir/samples"
images="$root/docs/images"
for f in "$exe" "$samples/mosfet2d.str" "$samples/finfet3d.str" "$samples/mosfet_idvg.dat"; do
  [ -e "$f" ] || { echo "guide-images: $f is missing (make build-run first)" >&2; exit 1; }
done
# Debian's interpreter: its imaging module grabs an X screen.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
"$python" -c 'from PIL import ImageGrab' 2>/dev/null ||
  { echo "guide-images: needs python3-pil (bash scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Factory preferences, whatever the user's own.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
export KORVANE=${KORVANE:-$root}

batch() { # image name and size, then the data file and its set file
  local name=$1 size=$2
  shift 2
  "$exe" -nosplash -nokipc -geom "$size" -png "$images/$name" "$@"
}
# The MOSFET's set file adds the cut along the channel in a view of its own.
batch mosfet2d.png 840x460 "$samples/mosfet2d.str" -set "$samples/mosfet2d.setx"
batch mosfet_idvg.png 640x420 "$samples/mosfet_idvg.dat" -set "$samples/mosfet_idvg.setx"
batch finfet3d.png 640x480 "$samples/finfet3d.str" -set "$samples/finfet3d.setx"

"$exe" -nosplash -nokipc "$samples/mosfet2d.str" \
  "$samples/finfet3d.str" -set "$samples/finfet3d.setx" >"$work/window.log" 2>&1 &
program=$!
"$python" - "$images/main-window.png" <<'EOF'
import sys, time
from PIL import ImageChops, ImageGrab

# The screen once it has stood still for three seconds, after at least five.
start = time.time()
last, still = None, 0
while time.time() - start < 60:
    time.sleep(1)
    shot = ImageGrab.grab(xdisplay=None).convert("RGB")
    same = last is not None and ImageChops.difference(shot, last).getbbox() is None
    still = still + 1 if same else 0
    last = shot
    if still >= 3 and time.time() - start > 5:
        break
# The window without the empty screen around it.
box = last.getbbox()
last.crop(box).save(sys.argv[1])
print("guide-images: main window %dx%d" % (box[2] - box[0], box[3] - box[1]))
EOF
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
echo "guide-images: written into $images"
