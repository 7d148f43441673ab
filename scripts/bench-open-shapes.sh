#!/usr/bin/env bash
# The whole open of structure files of the shapes whose open once cost more
# than linear time (`kdbtool shapes`: a region or material for every cell,
# points at one position, tables by the hundred thousand, ...): for each
# shape and size, the plain read (kdbtool read) and the program's batch
# image of it (reader, conversion, legends, picture), each with its wall and
# processor time and its peak resident size, and the program's peak above
# that of a run on a small sample, per byte of the file, beside its goal
# (GOAL_PER_BYTE). The 3D shapes are tetrahedral cubes whose every cell is a
# region (of its own material). A run past SHAPE_TIMEOUT seconds is stopped
# and shown as such.
#   SHAPE_SIZES  sizes in MB (default "2 20")
#   SHAPES       shape names (default all)
#   PROGRAM      the program to time (default the build's), e.g. an older build's for before figures
#   READER       the kdbtool whose read is timed (default the build's)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
kdbtool="$dir/bin/kdbtool"
program=${PROGRAM:-$dir/framework/main/zephrane5d}
reader=${READER:-$kdbtool}
data="$dir/bench-data/shapes"
mkdir -p "$data"
export KORVANE=${KORVANE:-$(cd "$(dirname "$0")/.." && pwd)}
timeout_s=${SHAPE_TIMEOUT:-300}
shapes=${SHAPES:-"$("$kdbtool" shapes | cut -f1) cube-regions cube-materials"}
# The program's peak above a small sample's, in bytes a byte of the file.
goal_per_byte=${GOAL_PER_BYTE:-80}
# A cube of about the size: a cell costs about 700 bytes of its file.
cube_cells() { awk -v b="$1" 'BEGIN { n = int((b / 700) ^ (1 / 3) + 0.5); print (n < 2 ? 2 : n) }'; }

# "wall_ms cpu_ms peak_mb status" of one run; status is ok, exit N or timeout.
measure() {
  local status=ok rc=0
  /usr/bin/time -o "$data/time" -f "%e %U %S %M" timeout "$timeout_s" "$@" >/dev/null 2>&1 || rc=$?
  if (( rc == 124 )) || (( rc == 137 )); then status=timeout; elif (( rc != 0 )); then status="exit $rc"; fi
  # The time line is the last one (a killed child adds a line before it).
  awk -v s="$status" 'END { printf "%d %d %d %s\n", $1 * 1000, ($2 + $3) * 1000, $4 / 1024, s }' "$data/time"
}

read -r _ _ base_mb _ < <(measure "$program" -nosplash -nokipc -png "$data/base" "$KORVANE/samples/diode2d.str")
echo "open of structure shapes ($(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg));" \
     "program's peak on a small sample: ${base_mb} MB; goal: at most ${goal_per_byte} bytes a byte above it"
printf "%-18s %7s | %-23s | %-32s %s\n" shape MB "read: wall cpu peak" "program: wall cpu peak" "above sample, per byte"
for shape in $shapes; do
  for mb in ${SHAPE_SIZES:-2 20}; do
    file="$data/$shape-$mb.str"
    if [ ! -s "$file" ]; then
      case $shape in
        cube-regions) "$kdbtool" cube "$(cube_cells $((mb * 1000000)))" "$file" --cell-regions >/dev/null ;;
        cube-materials) "$kdbtool" cube "$(cube_cells $((mb * 1000000)))" "$file" --cell-materials >/dev/null ;;
        *) "$kdbtool" shape "$shape" $((mb * 1000000)) "$file" ;;
      esac
    fi
    bytes=$(stat -c %s "$file")
    read -r rw rc rp rs < <(measure "$reader" read "$file")
    read -r pw pc pp ps < <(measure "$program" -nosplash -nokipc -png "$data/$shape-$mb" "$file")
    above=$(( (pp - base_mb) * 1048576 / bytes ))
    [ "$rs" = ok ] || rs="($rs)"
    verdict=""
    (( above <= goal_per_byte )) || verdict=" over the goal of $goal_per_byte"
    printf "%-18s %7s | %6d ms %6d ms %5d MB %s | %7d ms %7d ms %6d MB %-8s %4d B/B%s\n" \
      "$shape" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')" "$rw" "$rc" "$rp" "${rs#ok}" \
      "$pw" "$pc" "$pp" "$ps" "$above" "$verdict"
  done
done
