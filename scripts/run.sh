#!/usr/bin/env bash
# Runs zephrane5d on the bundled samples: in a window when a display is
# present; without one, under a virtual display, a batch image of each sample
# with the paths printed. 3D structures are drawn by the 3D plug-in, 2D
# structures and 1D curve files by the 2D view; when nothing could be drawn
# the libraries are shown through their developer drivers instead.
set -euo pipefail
# Without a display, run under a virtual X server and write images instead.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  ZP_RUN_VIRTUAL=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$dir/framework/main/zephrane5d"
samples=("$root"/samples/*.str "$root"/samples/*.dat)
out="$dir/run-images"
mkdir -p "$out"
# The program only reports its installation root; the tree it runs from is one.
export KORVANE=${KORVANE:-$root}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
fi

# One batch image of a sample; prints its path when it was written.
batch_image() {
  local sample=$1 image
  image="$out/$(basename "${sample%.*}").png"
  rm -f "$image"
  if "$exe" -nosplash -nokipc -png "$image" "$sample" >"$out/last.log" 2>&1 && [ -s "$image" ]; then
    echo "$image"
    return 0
  fi
  return 1
}

drivers() {
  if [ -x "$dir/bin/kdbtool" ]; then
    for f in "$root"/samples/*.str; do
      echo "--- the bundled sample $(basename "$f"), read by the structure database"
      "$dir/bin/kdbtool" read "$f"
    done
  fi
  for t in "$dir"/bin/*; do
    [ -x "$t" ] || continue
    echo "--- $(basename "$t") demo"
    "$t" demo || true
  done
}

if [ ! -x "$exe" ]; then
  echo "zephrane5d is not built; showing the libraries instead."
  drivers
  exit 0
fi

if [ -z "${ZP_RUN_VIRTUAL:-}" ]; then
  # A window: first ask whether a structure can be drawn at all.
  probe=$(mktemp -d)
  if ! "$exe" -nosplash -nokipc -png "$probe/probe" "${samples[0]}" >/dev/null 2>&1; then
    echo "zephrane5d: the first sample could not be drawn; the window may show only the welcome view."
  fi
  rm -rf "$probe"
  exec "$exe" "${samples[@]}"
fi

echo "--- zephrane5d under a virtual display: its OpenGL context"
"$exe" -nosplash -nokipc -glinfo | cut -c1-100 | head -4
shown=0
for sample in "${samples[@]}"; do
  echo "--- zephrane5d -png: a batch image of $(basename "$sample")"
  if batch_image "$sample"; then
    shown=1
  else
    echo "not written (zephrane5d said:"
    sed 's/^/  /' "$out/last.log"
    echo ")"
  fi
done
if [ "$shown" = 0 ]; then
  echo "--- meanwhile, the libraries through their developer drivers"
  drivers
fi
