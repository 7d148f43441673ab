#!/usr/bin/env bash
# cpu-time.sh LABEL COMMAND...: runs COMMAND and then prints the processor
# time it took with every process it waited for (compilers, linkers, tests),
# "LABEL: N CPU-minutes (user U, system S)", and exits with its status. On a
# shared machine the processor time, not the wall time, says what a build
# costs.
set -uo pipefail
label=$1
shift
start=$SECONDS
"$@"
status=$?
# The second line of `times` is the children's user and system time (read
# in this shell: a subshell would count its own children only).
times_file=$(mktemp)
times >"$times_file"
children=$(sed -n 2p "$times_file")
rm -f "$times_file"
read -r load _ </proc/loadavg
awk -v label="$label" -v line="$children" -v wall=$((SECONDS - start)) -v load="$load" -v cores="$(nproc)" 'BEGIN {
  split(line, t, " ")
  for (i = 1; i <= 2; i++) {
    split(t[i], ms, "m")
    sub("s", "", ms[2])
    sec[i] = ms[1] * 60 + ms[2]
  }
  printf "%s: %.1f CPU-minutes (user %.1f, system %.1f); %.1f minutes wall on %d cores, load %s at the end\n",
         label, (sec[1] + sec[2]) / 60, sec[1] / 60, sec[2] / 60, wall / 60, cores, load
}'
exit $status
