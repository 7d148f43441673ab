#!/usr/bin/env bash
# Set files of many elements applied end to end: zephrane5d opens a
# structure, applies a generated set file given with -set and writes the
# batch image. A 3D set file of 16,384 markers (as many as a view keeps) on
# the sample cube and a 2D set file of 367,000 labels on the sample diode,
# each the best of three runs with its peak resident size beside the goals
# (whole process: 5 s and 500 MB), and the same image without the set file,
# so that the set file's own cost shows. SETFILE_MARKERS and SETFILE_LABELS
# change the sizes (the files are written once into the build's bench-data
# and kept).
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
data="$dir/bench-data"
mkdir -p "$data"
export KORVANE=${KORVANE:-$root}
markers=${SETFILE_MARKERS:-16384}
labels=${SETFILE_LABELS:-367000}
goal_ms=5000
goal_mb=500

markerFile="$data/markers$markers.setx"
if [ ! -s "$markerFile" ]; then
  awk -v n="$markers" 'BEGIN {
    print "<!DOCTYPE SetFile-3D>"; print "<setfile version=\"1\" >"; print " <markers>"
    for (i = 0; i < n; ++i) {
      printf "  <marker name=\"m%d\" >\n   <point x=\"%.4f\" y=\"%.4f\" z=\"%.4f\" />\n  </marker>\n",
             i, (i % 97) / 97, (i % 89) / 89, (i % 83) / 83
    }
    print " </markers>"; print "</setfile>" }' >"$markerFile.tmp"
  mv "$markerFile.tmp" "$markerFile"
fi
labelFile="$data/labels$labels.setx"
if [ ! -s "$labelFile" ]; then
  awk -v n="$labels" 'BEGIN {
    print "<!DOCTYPE SetFile-2D>"; print "<setfile version=\"1\" >"; print " <plot>"
    for (i = 0; i < n; ++i) {
      printf "  <label label_text=\"L%d\" label_from_x=\"%.4f\" label_from_y=\"%.4f\" />\n",
             i, (i % 101) / 101, (i % 103) / 103
    }
    print " </plot>"; print "</setfile>" }' >"$labelFile.tmp"
  mv "$labelFile.tmp" "$labelFile"
fi

# Best wall time (ms) of three runs and the peak resident size (MB) of that
# run; a run that fails stops the benchmark.
best() {
  local b=999999 m=0 t k
  for _ in 1 2 3; do
    if ! /usr/bin/time -o "$data/setfile-time" -f "%e %M" "$@" >/dev/null 2>"$data/setfile-err"; then
      echo "bench-setfiles: the run failed:" >&2
      cat "$data/setfile-err" >&2
      exit 1
    fi
    read -r t k < <(awk '{ printf "%d %d\n", $1 * 1000, $2 / 1024 }' "$data/setfile-time")
    (( t < b )) && { b=$t; m=$k; }
  done
  echo "$b $m"
}
program="$dir/framework/main/zephrane5d"
echo "set files applied in batch runs, best of 3 (load average $(cut -d' ' -f1 /proc/loadavg), $(nproc) cores)"
run() {
  local what=$1 structure=$2 setfile=$3
  read -r plain_ms plain_mb < <(best "$program" -nosplash -nokipc -png "$data/setfile-plain" "$structure")
  read -r set_ms set_mb < <(best "$program" -nosplash -nokipc -png "$data/setfile-applied" "$structure" -set "$setfile")
  echo "$what ($(du -m "$setfile" | cut -f1) MB file):"
  echo "  without the set file    ${plain_ms} ms, peak ${plain_mb} MB"
  echo "  with -set, end to end   ${set_ms} ms (goal $goal_ms), peak ${set_mb} MB (goal $goal_mb);" \
       "the set file: $((set_ms - plain_ms)) ms"
}
run "3D set file of $markers markers" "$root/samples/cube3d.str" "$markerFile"
run "2D set file of $labels labels" "$root/samples/diode2d.str" "$labelFile"
