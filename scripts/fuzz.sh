#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (make fuzz) for a set time each and
# prints, per target, executions, coverage and findings. A crash, leak,
# timeout or out-of-memory of any target fails the run; its input is kept
# under BUILD/fuzz/run/findings/TARGET and becomes a regression case once
# the reader is mended (copy it into the target's regressions folder, which
# make test replays).
#   scripts/fuzz.sh BUILD_DIR SECONDS JOBS [TARGET...]
set -uo pipefail

build=$1
seconds=$2
jobs=$3
shift 3
wanted=("$@")
root=$(cd "$(dirname "$0")/.." && pwd)
manifest=$build/fuzz/targets.txt
work=$build/fuzz/run

# What one input may cost a reader before it counts as a finding: far beyond
# any small file's needs, well below what would disturb the machine.
rss_limit_mb=2048
input_timeout=10

if [ ! -f "$manifest" ]; then
  echo "fuzz: no $manifest (build with make build-fuzz)" >&2
  exit 2
fi

# A quarantine of 64 MB instead of 256: freed blocks still wait far longer
# than any one input lives, and a target that makes and frees a view per
# input no longer faults in fresh pages for every block.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export LC_ALL=C.UTF-8

selected() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local w
  for w in "${wanted[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

# One target: its working corpus (kept between runs) first, where libFuzzer
# adds what it finds; the seed and regression folders of the source tree are
# only read.
run_one() {
  local name=$1 binary=$2 folders=$3 dict=$4 extra=$5
  local corpus=$work/corpus/$name findings=$work/findings/$name log=$work/logs/$name.log
  mkdir -p "$corpus" "$work/logs"
  rm -rf "$findings"
  mkdir -p "$findings"
  local seeds=() folder
  IFS=, read -ra list <<<"$folders"
  for folder in "${list[@]}"; do
    [ -d "$folder" ] && seeds+=("$folder")
  done
  # The readers' own messages (thousands per second on hostile input) are
  # dropped with the target's standard output and error; libFuzzer keeps its
  # own output, and the sanitizers write their reports to a file of their own.
  local options=(-max_total_time="$seconds" -rss_limit_mb=$rss_limit_mb -timeout=$input_timeout
                 -print_final_stats=1 -artifact_prefix="$findings/" -close_fd_mask=3)
  [ -n "$dict" ] && options+=(-dict="$dict")
  # The target's own flags (from zp_add_fuzzer OPTIONS), one word each.
  [ -n "$extra" ] && read -ra more <<<"$extra" && options+=("${more[@]}")
  rm -f "$work/logs/$name.sanitizer".*
  ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$work/logs/$name.sanitizer" \
  UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$work/logs/$name.sanitizer" \
    "$binary" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
  echo $? >"$work/logs/$name.rc"
  # The machine's load when the run ended: a rate means little without it.
  cut -d' ' -f1 /proc/loadavg >"$work/logs/$name.load"
}

names=()
declare -A regressions
while IFS='|' read -r name binary folders dict extra; do
  [ -z "$name" ] && continue
  selected "$name" || continue
  names+=("$name")
  regressions[$name]=${folders##*,}
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  echo "fuzz: $name for ${seconds}s"
  run_one "$name" "$binary" "$folders" "$dict" "$extra" &
done <"$manifest"
wait

if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no target selected" >&2
  exit 2
fi

stat() { grep -o "stat::$1: *[0-9]*" "$2" | tail -1 | grep -o '[0-9]*$'; }
last() { grep -o "$1: *[0-9]*" "$2" | tail -1 | grep -o '[0-9]*$'; }

failed=0
# edges: instrumented edges in the target (libraries included); cov: edges
# reached, after the saved corpora and at the end; load: the one-minute load
# average when the target's run ended (other work on the machine lowers
# exec/s).
printf '\n%-24s %7s %11s %7s %5s %7s %13s %8s %7s %7s  %s\n' target seconds executions exec/s load edges "cov start>end" features corpus rss_MB findings
for name in "${names[@]}"; do
  log=$work/logs/$name.log
  rc=$(cat "$work/logs/$name.rc" 2>/dev/null || echo 1)
  start=$(grep -o 'INITED cov: *[0-9]*' "$log" | grep -o '[0-9]*$')
  found=$(cd "$work/findings/$name" && ls 2>/dev/null | grep -E '^(crash|leak|timeout|oom)-' | tr '\n' ' ')
  edges=$(sed -n 's/.*(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -1)
  printf '%-24s %7s %11s %7s %5s %7s %13s %8s %7s %7s  %s\n' "$name" "$seconds" "$(stat number_of_executed_units "$log")" \
    "$(stat average_exec_per_sec "$log")" "$(cat "$work/logs/$name.load" 2>/dev/null || echo ?)" "${edges:-?}" \
    "${start:-?}>$(last cov "$log")" "$(last ft "$log")" \
    "$(grep -o 'corp: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')" "$(stat peak_rss_mb "$log")" "${found:-none}"
  if [ "$rc" != 0 ] || [ -n "$found" ]; then
    failed=1
    echo "  FAILED (exit $rc): $log $(ls "$work/logs/$name.sanitizer".* 2>/dev/null | tr '\n' ' ')" >&2
    grep -m 3 -h -E '^==[0-9]+==ERROR|^SUMMARY|ERROR: libFuzzer|runtime error' "$log" "$work/logs/$name.sanitizer".* \
      2>/dev/null | sed 's/^/    /' >&2
    [ -n "$found" ] && echo "    mend the reader, then keep the input: cp $work/findings/$name/<file> ${regressions[$name]}/" >&2
  fi
done
exit $failed
