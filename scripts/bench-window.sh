#!/usr/bin/env bash
# The program's own window driven by synthetic input (bench_window) beside
# the outside libraries' redraw of the same data in the same run, when their
# Python modules are importable (bash scripts/install-deps.sh bench installs
# them; they are yardsticks only): per size ours, then the anchor, at the
# size the program's window gives its view and with the view's band
# colours, repeated BENCH_WINDOW_REPEAT times (default 3). All that twice:
# once on the machine as it is, once loaded by one busy process per
# processor at normal priority (started and stopped here), as a desktop
# that compiles beside the viewer is. Then one table per pass of the wall
# and processor time per event of both sides (medians, their ranges), the
# ratios and the load at each run. Runs under a virtual X server, with a
# window manager when one is installed (openbox, from the bench packages),
# as a user's window runs.
# Usage: bench-window.sh [RELEASE_DIR]
#   BENCH_2D_GRIDS (300 710), BENCH_3D_CUBES (28 44 56), BENCH_WINDOW_FRAMES (30);
#   an empty BENCH_2D_GRIDS or BENCH_3D_CUBES skips that part;
#   BENCH_WINDOW_LOADED=0 skips the loaded pass
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
data="$dir/bench-data/window"
mkdir -p "$data"
frames=${BENCH_WINDOW_FRAMES:-30}
repeat=${BENCH_WINDOW_REPEAT:-3}
loaded=${BENCH_WINDOW_LOADED:-1}
grids=(${BENCH_2D_GRIDS-300 710})
cubes=(${BENCH_3D_CUBES-28 44 56})
results="$data/results"
: >"$results"
: >"$data/stderr.log"

wm=""
# shellcheck source=bench-busy.sh
source "$here/bench-busy.sh"
finish() {
  stop_busy
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
}
trap finish EXIT
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  sleep 1
else
  echo "bench-window: no window manager (openbox) installed; the window runs without one"
fi
py=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null 2>&1; then
    py=$candidate
    break
  fi
done
mpl=0
vtk=0
if [ -n "$py" ] && "$py" -c "import matplotlib, numpy" >/dev/null 2>&1; then mpl=1; fi
if [ -n "$py" ] && "$py" -c "import vtk, numpy" >/dev/null 2>&1; then vtk=1; fi
[ "$mpl" = 1 ] || echo "bench-window: matplotlib is not importable; no 2D anchor (bash scripts/install-deps.sh bench)"
[ "$vtk" = 1 ] || echo "bench-window: VTK's Python modules are not importable; no 3D anchor"

load() { cut -d' ' -f1 /proc/loadavg; }
# Runs a command, shows its lines for people and keeps its capitalised ones
# with the pass, the repetition and the load.
keep() {
  local pass=$1 rep=$2 l
  shift 2
  l=$(load)
  "$@" 2>>"$data/stderr.log" | while IFS= read -r line; do
    if [[ $line =~ ^[A-Z0-9]+\  ]]; then
      echo "$pass $rep $l $line" >>"$results"
    else
      echo "$line"
    fi
  done
}
# The size of the view, as bench_window last printed it (the anchors draw
# pictures of that size).
view_size() {
  local size
  size=$(awk '$4 == "VIEW" {w = $5; h = $6} END {if (w) print w, h}' "$results")
  echo "${size:-1018 717}"
}

run_pass() {
  local pass=$1 rep n c
  for rep in $(seq "$repeat"); do
    for n in "${grids[@]}"; do
      keep "$pass" "$rep" bash -c "cd '$dir' && ./bin/bench_window --frames $frames --grid $n --dump '$data'"
      if [ "$mpl" = 1 ]; then
        # shellcheck disable=SC2046
        keep "$pass" "$rep" env MPLBACKEND=Agg "$py" "$here/anchors/mpl_bands.py" "$data" "$n" 9 $(view_size)
      fi
      rm -f "$data/mesh$n.xy" "$data/mesh$n.tri" "$data/mesh$n.val" "$data/colours$n"
    done
    for c in "${cubes[@]}"; do
      keep "$pass" "$rep" bash -c "cd '$dir' && ./bin/bench_window --frames $frames --cubes $c"
      if [ "$vtk" = 1 ]; then
        # shellcheck disable=SC2046
        keep "$pass" "$rep" "$py" "$here/anchors/vtk_surface.py" "$frames" $(view_size) "$c"
      fi
    done
  done
}

cores=$(nproc)
echo "window benchmark: $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $repeat repetitions"
echo "pass 1: the machine as it is"
run_pass quiet
if [ "$loaded" != 0 ]; then
  echo "pass 2: loaded by $cores busy processes at normal priority"
  start_busy
  run_pass loaded
  stop_busy
fi
"$py" "$here/anchors/window_table.py" "$results"
echo "goals: a 2D pan or zoom at most the anchor's redraw; a 3D frame under the anchor's Render(); no event-loop" \
     "gap over 50 ms while opening"
