#!/usr/bin/env bash
# End-to-end batch image of tetrahedral cubes: zephrane5d reads the file,
# builds its 3D view and writes a PNG. Prints the best of three runs and its
# peak resident size beside the goals, and the best plain read of the same
# file, so the cost beyond the read shows. The virtual display is started
# once, outside the timings. BATCH_CUBES picks the sizes (55: a million
# tetrahedra, 70: two million, 119: ten million; each file is written once
# into the build's bench-data and kept).
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
data="$dir/bench-data"
mkdir -p "$data"
export KORVANE=${KORVANE:-$(cd "$(dirname "$0")/.." && pwd)}
# Goals per size: milliseconds and megabytes of the whole process (- none).
goal_ms() { case $1 in 55) echo 1000 ;; 119) echo 10000 ;; *) echo - ;; esac; }
goal_mb() { case $1 in 55) echo 300 ;; 70) echo 550 ;; 119) echo 3072 ;; *) echo - ;; esac; }
# Best wall time (ms) of three runs and the peak resident size (MB) of that run.
best() {
  local b=999999 m=0 t
  for _ in 1 2 3; do
    /usr/bin/time -o "$data/batch-time" -f "%e %M" "$@" >/dev/null 2>&1
    read -r t k < <(awk '{ printf "%d %d\n", $1 * 1000, $2 / 1024 }' "$data/batch-time")
    (( t < b )) && { b=$t; m=$k; }
  done
  echo "$b $m"
}
echo "batch images, best of 3 (load average $(cut -d' ' -f1 /proc/loadavg), $(nproc) cores)"
for cubes in ${BATCH_CUBES:-55}; do
  cube="$data/tetcube$cubes.str"
  [ -s "$cube" ] || "$dir/bin/gdbtool" fixture tetcube "$cube" --cubes "$cubes" --size 1 >/dev/null 2>&1
  read -r read_ms read_mb < <(best "$dir/bin/kdbtool" read "$cube")
  read -r image_ms image_mb < <(best "$dir/framework/main/zephrane5d" -nosplash -nokipc -png "$data/tetcube$cubes" "$cube")
  [ -s "$data/tetcube$cubes.png" ] || { echo "bench-batch: no image was written" >&2; exit 1; }
  echo "$((6 * cubes * cubes * cubes)) tetrahedra ($(du -m "$cube" | cut -f1) MB file):"
  echo "  read only (kdbtool read)     ${read_ms} ms, peak ${read_mb} MB"
  echo "  zephrane5d -png, end to end  ${image_ms} ms (goal $(goal_ms "$cubes")), peak ${image_mb} MB (goal $(goal_mb "$cubes"));" \
       "beyond the read: $((image_ms - read_ms)) ms"
done
