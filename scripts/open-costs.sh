#!/usr/bin/env bash
# The whole open of a file, measured on the optimised program: each file
# opened in a batch run (zephrane5d -nosplash -nokipc -png) and through the
# remote interface (kipctool: load, ping, shutdown), with the run's exit
# code, the remote answers, the processor and wall time and the peak
# resident size of the program (with kipctool's, a few MB, for the remote
# runs). Every run is bounded at 180 s, and, with LIMIT_AS (bytes, default
# 4000000000; 0 for none), held under that address-space limit.
#
#   scripts/open-costs.sh [BUILD_DIR] shapes
#       Every shape of open_shape (bench/opencosts) at SHAPE_BYTES (20 MB)
#       and at an eighth of it, beside the sample it is compared with. Fails
#       when a run ends other than drawn or refused with its reason, passes
#       180 s, holds more than 100 bytes a byte of the file above the
#       sample's peak (and 64 MB for the program's own variation), or takes
#       more than sixteen times the processor time of the eighth above the
#       sample's: the bounds of the open-cost tests, on files the sanitizers
#       cannot afford. make bench runs it.
#   scripts/open-costs.sh [BUILD_DIR] cases
#       The files the older code failed to open within bounds: a layered
#       structure of 10,000 points and as many z-planes (270 KB) and one of
#       3,000 (79 KB), the sample finfet3d.str, 20 MB of records that leave
#       out a count's items, a table mesh of 100,000 cells, 2 MB of points
#       that coincide, 20 MB of climbing empty tables, 20 MB of lines of an
#       older 2D set file that are no statement, 131,072 markers. Prints the
#       figures only. ONLY=name,name picks cases.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
mode=${2:-shapes}
root=$(cd "$(dirname "$0")/.." && pwd)
data=${OPEN_COSTS_DATA:-$dir/bench-data/open-costs}
mkdir -p "$data"
export KORVANE=${KORVANE:-$root}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$data/runtime}
export XDG_CONFIG_HOME="$data/config"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
program="$dir/framework/main/zephrane5d"
kipc="$dir/bin/kipctool"
shapes=${OPEN_SHAPE:-$dir/bin/open_shape}
for p in "$program" "$kipc" "$shapes"; do
  [ -x "$p" ] || { echo "open-costs: $p is missing (make bench builds it)" >&2; exit 2; }
done
limit=${LIMIT_AS:-4000000000}
bound_s=180
# The bounds of the shapes (the open-cost tests' own).
heap_per_byte=100
allowance_kb=$((64 * 1024))
time_growth=16

# Runs a command bounded in time (and address space); sets exit, cpu_ms,
# wall_ms, peak_kb; its standard output in $data/out, standard error in $data/err.
# Each run starts from the default settings in a folder of its own: a run
# saves what it met (a file's materials among them), and the next would
# start with it.
measure() {
  rm -rf "$data/config"
  mkdir -p "$data/config"
  local limited=()
  [ "$limit" != 0 ] && limited=(prlimit "--as=$limit" --)
  /usr/bin/time -o "$data/time" -f "%x %U %S %e %M" timeout -s KILL "$bound_s" "${limited[@]}" "$@" \
    <"$data/in" >"$data/out" 2>"$data/err" || true
  local signal
  signal=$(sed -n 's/^Command terminated by signal \([0-9]*\)$/\1/p' "$data/time")
  read -r exit u s e peak_kb < <(tail -1 "$data/time")
  # Ended by a signal (timeout passes the program's own on): the shell's code
  # for it, or the bound when its kill came at the bound.
  if [ -n "$signal" ]; then
    exit=$((128 + signal))
    if [ "$signal" = 9 ] && awk -v e="$e" -v b="$bound_s" 'BEGIN { exit !(e >= b) }'; then
      exit=">${bound_s}s"
    fi
  fi
  cpu_ms=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 }')
  wall_ms=$(awk -v e="$e" 'BEGIN { printf "%d", e * 1000 }')
}

# Batch: exit code; "drawn" with an image, "refused" with the program's reason.
batch() {
  local file=$1 set=${2:-}
  local args=(-nosplash -nokipc -png "$data/open.png" "$file")
  [ -n "$set" ] && args+=(-set "$set")
  rm -f "$data/open.png"
  : >"$data/in"
  measure "$program" "${args[@]}"
  if [ "$exit" = 0 ] && [ -s "$data/open.png" ]; then
    answer=drawn
  elif [ "$exit" = 1 ] && grep -q "^Zephrane: " "$data/err"; then
    answer="refused: $(grep -v '^Zephrane: \|^QStandardPaths' "$data/err" | head -2 | tr '\n\t' '  ' | cut -c1-70 || true)"
  else
    answer="$(grep -v '^QStandardPaths' "$data/err" | tail -1 | cut -c1-70 || true)"
  fi
}

# Remote: the answers to load and to the ping after it.
remote() {
  local file=$1 set=${2:-}
  printf 'load\t%s\t%s\t\nping\nshutdown\n' "$file" "$set" >"$data/in"
  measure "$kipc" run "$program" -nosplash
  local load ping
  load=$(grep -v '^viewer=' "$data/out" | sed -n 1p || true)
  ping=$(grep -v '^viewer=' "$data/out" | sed -n 2p || true)
  case "$load" in
    plot*) answer=drawn ;;
    "error: CORBA exception"*) answer="no answer: ${load#error: }" ;;
    error:*) answer="refused: ${load#error: }" ;;
    *) answer="no answer${load:+: $load}" ;;
  esac
  [ "$ping" = ok ] || answer="$answer; then no ping answer: ${ping:-none}"
  answer=$(cut -c1-90 <<<"$answer")
}

row() {
  printf "%-22s %10s  %-6s %6s %9s %9s %8s  %s\n" "$@"
}

header() {
  echo "open costs: $(basename "$program") of $dir; each run bounded at ${bound_s}s" \
    "$([ "$limit" != 0 ] && echo "under prlimit --as=$limit"); load average $(cut -d' ' -f1 /proc/loadavg), $(nproc) cores"
  row case bytes way exit "cpu s" "wall s" "peak MB" answer
}

print_run() {
  local cpu peak
  cpu=$(awk -v t="$cpu_ms" 'BEGIN { printf "%.2f", t / 1000 }')
  peak=$((peak_kb / 1024))
  # The bound's kill takes timeout with it: nobody collects the program's figures.
  if [[ "$exit" == ">"* ]]; then
    cpu=-
    peak=-
  fi
  row "$1" "$2" "$3" "$exit" "$cpu" "$(awk -v t="$wall_ms" 'BEGIN { printf "%.2f", t / 1000 }')" "$peak" "$answer"
}

sample_of() {
  local structure=$1 dimension=$2
  if [ "$structure" != - ]; then
    echo "$root/samples/$structure"
  elif [ "$dimension" = 3 ]; then
    echo "$root/samples/cube3d.str"
  else
    echo "$root/samples/diode2d.str"
  fi
}

# The shapes at SHAPE_BYTES and an eighth of it, each against its sample.
shapes_mode() {
  local big=${SHAPE_BYTES:-20000000}
  local small=$((big / 8))
  local failed=0
  header
  while IFS=$'\t' read -r name suffix dimension structure declares drawn what; do
    local sample
    sample=$(sample_of "$structure" "$dimension")
    for way in batch remote; do
      "$way" "$sample"
      print_run "sample" "-" "$way"
      local base_cpu=$cpu_ms base_kb=$peak_kb small_cpu=0
      for bytes in "$small" "$big"; do
        local file="$data/$name-$bytes$suffix"
        [ -s "$file" ] || "$shapes" write "$name" "$bytes" "$file"
        if [ "$structure" = - ]; then "$way" "$file"; else "$way" "$sample" "$file"; fi
        print_run "$name" "$bytes" "$way"
        local problem=
        case "$answer" in
          drawn) ;;
          refused*) [ "$drawn" = drawn ] && problem="refused, where the file should be drawn" ;;
          *) problem="neither drawn nor refused" ;;
        esac
        local over_kb=$((peak_kb - base_kb)) bound_kb=$((heap_per_byte * bytes / 1024 + allowance_kb))
        ((over_kb > bound_kb)) && problem="$problem ${over_kb} KB above the sample's peak, more than $bound_kb KB"
        if [ "$bytes" = "$small" ]; then
          small_cpu=$cpu_ms
        elif [ "$declares" = grows ]; then
          local above=$((cpu_ms - base_cpu)) smaller=$((small_cpu - base_cpu))
          ((smaller < base_cpu / 2)) && smaller=$((base_cpu / 2))
          ((above > time_growth * smaller)) &&
            problem="$problem ${above} ms of processor time above the sample's, more than $time_growth times ${smaller} ms"
        fi
        if [ -n "$problem" ]; then
          echo "  open-costs: $name, $bytes bytes, $way: $problem" >&2
          failed=1
        fi
      done
    done
  done < <("$shapes" list)
  return "$failed"
}

# The older code's cases: name, shape or file, bytes, the set file's sample.
cases_mode() {
  local only=",${ONLY:-},"
  header
  # name|shape (or a file below the build)|bytes
  local cases=(
    "layered-10000-planes|layered-planes|270000"
    "layered-3000-planes|layered-planes|81000"
    "finfet3d|samples/finfet3d.str|0"
    "left-out-items-20mb|left-out-items|20000000"
    "table-mesh-100k-cells|table-mesh|3420000"
    "coinciding-points-2mb|coinciding-points|2000000"
    "climbing-tables-20mb|climbing-tables|20000000"
    "line-no-statements-20mb|line-no-statements|20000000"
    "markers-131072|xml-markers|1310806"
  )
  local entry
  for entry in "${cases[@]}"; do
    IFS='|' read -r name what bytes <<<"$entry"
    [ "$only" = ",," ] || [[ "$only" == *",$name,"* ]] || continue
    local file sample=-
    if [ "$bytes" = 0 ]; then
      file="$dir/$what"
      [ -s "$file" ] || { echo "open-costs: $file is missing (make run writes it)" >&2; continue; }
      bytes=$(stat -c %s "$file")
    else
      local line suffix structure
      line=$("$shapes" list | awk -F'\t' -v n="$what" '$1 == n')
      suffix=$(cut -f2 <<<"$line")
      structure=$(cut -f4 <<<"$line")
      file="$data/$what-$bytes$suffix"
      [ -s "$file" ] || "$shapes" write "$what" "$bytes" "$file"
      [ "$structure" != - ] && sample="$root/samples/$structure"
      bytes=$(stat -c %s "$file")
    fi
    for way in batch remote; do
      if [ "$sample" = - ]; then "$way" "$file"; else "$way" "$sample" "$file"; fi
      print_run "$name" "$bytes" "$way"
    done
  done
}

case "$mode" in
  shapes) shapes_mode ;;
  cases) cases_mode ;;
  *) echo "usage: open-costs.sh [BUILD_DIR] shapes|cases" >&2; exit 2 ;;
esac
