#!/usr/bin/env bash
# End-to-end batch image of a million-tetrahedron structure: zephrane5d reads
# the file, builds its 3D view and writes a PNG. Prints the best of three
# runs beside the best plain read of the same file, so the cost beyond the
# read shows. The virtual display is started once, outside the timings.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
data="$dir/bench-data"
mkdir -p "$data"
cube="$data/tetcube55.str"
[ -s "$cube" ] || "$dir/bin/gdbtool" fixture tetcube "$cube" --cubes 55 --size 1 >/dev/null 2>&1
export KORVANE=${KORVANE:-$(cd "$(dirname "$0")/.." && pwd)}
run() {
  best() {
    local b=999999 t s e
    for _ in 1 2 3; do
      s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
      t=$(( (e - s) / 1000000 )); (( t < b )) && b=$t
    done
    echo "$b"
  }
  read_ms=$(best "$dir/bin/kdbtool" read "$cube")
  image_ms=$(best "$dir/framework/main/zephrane5d" -nosplash -nokipc -png "$data/tetcube55" "$cube")
  [ -s "$data/tetcube55.png" ] || { echo "bench-batch: no image was written" >&2; exit 1; }
  echo "batch image of a 998,250-tetrahedron structure ($(du -m "$cube" | cut -f1) MB): best of 3"
  echo "  read only (kdbtool read)     ${read_ms} ms"
  echo "  zephrane5d -png, end to end  ${image_ms} ms (beyond the read: $((image_ms - read_ms)) ms)"
}
run
