#!/usr/bin/env bash
# The 3D figures side by side with a general visualisation library (VTK's
# Python modules, installed here by `bash scripts/install-deps.sh bench`;
# skipped when they cannot be): the same million-tetrahedron cube read, surfaced,
# rendered off-screen and written as a PNG by a whole process, and isosurfaces
# of the same two fields through its linear-grid contour filter (triangles
# with merged points, on as many threads as ours: the processors, at most 8).
# Each run of either follows 20 ms of idling, as a user's request does.
# Ours and theirs run alternately, BENCH_ANCHOR_REPEAT times (default 3);
# per side the best wall time, the median wall and processor time (all
# threads) and the load at each run. All that twice: once on the machine as
# it is, once loaded by one busy process per processor at normal priority
# (started and stopped here), as a desktop that compiles beside the viewer is.
# Usage: bench-anchor-3d.sh [RELEASE_DIR]
#   BENCH_ANCHOR_LOADED=0 skips the loaded pass; BENCH_ANCHOR_IMAGE=0 the batch image
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
cubes=55
py=/usr/bin/python3
[ -x "$py" ] || py=python3
if ! "$py" -c "import vtkmodules.vtkFiltersCore" 2>/dev/null; then
  bash "$(dirname "$0")/install-deps.sh" bench >&2 || true
fi
if ! "$py" -c "import vtkmodules.vtkFiltersCore" 2>/dev/null; then
  echo "bench-anchor-3d: VTK's Python modules are not installed (bash scripts/install-deps.sh bench); skipped"
  exit 0
fi
data="$dir/bench-data"
mkdir -p "$data"
cube="$data/tetcube$cubes.str"
grid="$data/tetcube$cubes.vtk"
[ -s "$cube" ] || "$dir/bin/gdbtool" fixture tetcube "$cube" --cubes "$cubes" --size 1 >/dev/null 2>&1
[ -s "$grid" ] || QT_QPA_PLATFORM=offscreen "$dir/bin/bench_isosurface" "$cubes" --vtk "$grid" >/dev/null 2>&1
export KORVANE=${KORVANE:-$(cd "$(dirname "$0")/.." && pwd)}
anchor="$data/anchor3d.py"
cat >"$anchor" <<'PY'
import sys, time
from vtkmodules.vtkIOLegacy import vtkUnstructuredGridReader
mode, path = sys.argv[1], sys.argv[2]
reader = vtkUnstructuredGridReader()
reader.SetFileName(path)
reader.ReadAllScalarsOn()
reader.Update()
grid = reader.GetOutput()
if mode == "image":
    import vtkmodules.vtkRenderingOpenGL2  # noqa: F401 (the render back end)
    from vtkmodules.vtkFiltersGeometry import vtkDataSetSurfaceFilter
    from vtkmodules.vtkIOImage import vtkPNGWriter
    from vtkmodules.vtkRenderingCore import (vtkActor, vtkPolyDataMapper, vtkRenderer, vtkRenderWindow,
                                             vtkWindowToImageFilter)
    grid.GetPointData().SetActiveScalars("Potential")
    surface = vtkDataSetSurfaceFilter()
    surface.SetInputData(grid)
    mapper = vtkPolyDataMapper()
    mapper.SetInputConnection(surface.GetOutputPort())
    mapper.SetScalarRange(grid.GetPointData().GetArray("Potential").GetRange())
    actor = vtkActor()
    actor.SetMapper(mapper)
    renderer = vtkRenderer()
    renderer.AddActor(actor)
    window = vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(800, 600)
    window.AddRenderer(renderer)
    window.Render()
    shot = vtkWindowToImageFilter()
    shot.SetInput(window)
    writer = vtkPNGWriter()
    writer.SetFileName(sys.argv[3])
    writer.SetInputConnection(shot.GetOutputPort())
    writer.Write()
else:
    from vtkmodules.vtkCommonCore import vtkSMPTools
    from vtkmodules.vtkFiltersCore import vtkContour3DLinearGrid
    cubes, runs, threads = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    vtkSMPTools.Initialize(threads)
    r = 0.4 * cubes
    # As ours: triangles only, points merged; no normals, scalars or
    # interpolated attributes (its defaults).
    for name, field, value in (("plane", "Potential", cubes // 2 + 0.3), ("sphere", "Sphere", r * r)):
        walls, cpus, triangles = [], [], 0
        for _ in range(runs):
            time.sleep(0.02)  # idle between requests, as ours (bench_isosurface)
            f = vtkContour3DLinearGrid()
            f.SetInputData(grid)
            f.SetInputArrayToProcess(0, 0, 0, 0, field)
            f.SetValue(0, value)
            f.MergePointsOn()
            cpu, start = time.process_time(), time.perf_counter()
            f.Update()
            walls.append((time.perf_counter() - start) * 1e3)
            cpus.append((time.process_time() - cpu) * 1e3)
            triangles, points = f.GetOutput().GetNumberOfCells(), f.GetOutput().GetNumberOfPoints()
        walls.sort()
        cpus.sort()
        print("ISO %s %.2f %.2f %.2f %d %d" % (name, walls[0], walls[len(walls) // 2], cpus[len(cpus) // 2], triangles,
                                              points))
PY

repeat=${BENCH_ANCHOR_REPEAT:-3}
loaded=${BENCH_ANCHOR_LOADED:-1}
image=${BENCH_ANCHOR_IMAGE:-1}
cores=$(nproc)
threads=$(( cores < 8 ? cores : 8 )) # ours: the processors, at most 8 (framework/worker/worker_pool.h)
results="$data/anchor3d-results"

# Wall time (ms) and peak resident size (MB) of a whole process.
measure() {
  /usr/bin/time -o "$data/anchor-time" -f "%e %M" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%d %d\n", $1 * 1000, $2 / 1024 }' "$data/anchor-time"
}
# The 1-minute load average and the threads runnable at this moment (the
# average lags a pass of a minute or two by far).
load() { awk '{ split($4, r, "/"); print $1, r[1] }' /proc/loadavg; }
# One pass: per repetition ours, then theirs; lines "PASS SIDE WORK best median cpu extra load runnable".
run_pass() {
  local pass=$1 t m l
  for _ in $(seq "$repeat"); do
    if [ "$image" != 0 ]; then
      l=$(load)
      read -r t m < <(measure "$dir/framework/main/zephrane5d" -nosplash -nokipc -png "$data/anchor-ours" "$cube")
      echo "$pass ours image $t $t - $m $l" >>"$results"
      l=$(load)
      read -r t m < <(measure "$py" "$anchor" image "$grid" "$data/anchor-theirs.png")
      echo "$pass theirs image $t $t - $m $l" >>"$results"
    fi
    l=$(load)
    QT_QPA_PLATFORM=offscreen "$dir/bin/bench_isosurface" "$cubes" 2>/dev/null | while read -r tag name best med cpu tri pts; do
      if [ "$tag" = ISO ]; then echo "$pass ours $name $best $med $cpu $tri/$pts $l"; fi
    done >>"$results"
    l=$(load)
    "$py" "$anchor" contour "$grid" "$cubes" 7 "$threads" | while read -r tag name best med cpu tri pts; do
      if [ "$tag" = ISO ]; then echo "$pass theirs $name $best $med $cpu $tri/$pts $l"; fi
    done >>"$results"
  done
}

# shellcheck source=bench-busy.sh
source "$(dirname "$0")/bench-busy.sh"
trap stop_busy EXIT

: >"$results"
echo "side by side with VTK $("$py" -c 'import vtkmodules.vtkCommonCore as c; print(c.vtkVersion.GetVTKVersion())'):" \
  "the same $cubes^3-cube tetrahedral mesh, $cores processors, $threads threads each side," \
  "$repeat alternating repetitions, load average $(cut -d' ' -f1-3 /proc/loadavg)"
run_pass quiet
if [ "$loaded" != 0 ]; then
  start_busy
  run_pass loaded
  stop_busy
fi

# Per pass and work: ours and theirs (best, median of the runs' medians,
# median processor time), the loads seen and the ratios.
awk '
function median(list,   n, a, i, j, t) {
  n = split(list, a, " ")
  for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  return a[int((n + 1) / 2)]
}
function lo(list,   n, a, i, m) { n = split(list, a, " "); m = a[1]; for (i = 2; i <= n; ++i) if (a[i] + 0 < m + 0) m = a[i]; return m }
function hi(list,   n, a, i, m) { n = split(list, a, " "); m = a[1]; for (i = 2; i <= n; ++i) if (a[i] + 0 > m + 0) m = a[i]; return m }
function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
{
  k = $1 SUBSEP $3
  if (!(k in seen)) { seen[k] = 1; order[++n] = k }
  best[k, $2] = best[k, $2] " " $4
  med[k, $2] = med[k, $2] " " $5
  cpu[k, $2] = cpu[k, $2] " " $6
  extra[k, $2] = $7
  loads[$1] = loads[$1] " " $8
  runnable[$1] = runnable[$1] " " $9
}
END {
  for (i = 1; i <= n; ++i) {
    split(order[i], kk, SUBSEP)
    pass = kk[1]; work = kk[2]; k = order[i]
    if (pass != last) {
      printf "%s pass, load average %s-%s, %s-%s threads runnable:\n", pass, lo(loads[pass]), hi(loads[pass]),
             lo(runnable[pass]), hi(runnable[pass])
      printf "  %-18s %24s %24s %15s\n", "work", "ours best/median/CPU", "VTK best/median/CPU", "ours/VTK wall CPU"
      last = pass
    }
    if (work == "image") {
      printf "  %-18s %13s ms %5s MB %13s ms %5s MB %8s %5s   (whole process, 800x600 PNG)\n", "batch image",
             lo(best[k, "ours"]), extra[k, "ours"], lo(best[k, "theirs"]), extra[k, "theirs"],
             ratio(median(best[k, "ours"]), median(best[k, "theirs"])), "-"
      continue
    }
    om = median(med[k, "ours"]); tm = median(med[k, "theirs"])
    oc = median(cpu[k, "ours"]); tc = median(cpu[k, "theirs"])
    printf "  %-18s %6.1f/%6.1f/%6.1f ms %6.1f/%6.1f/%6.1f ms %7s %7s   triangles/points %s, %s\n", "isosurface " work,
           lo(best[k, "ours"]), om, oc, lo(best[k, "theirs"]), tm, tc, ratio(om, tm), ratio(oc, tc),
           extra[k, "ours"], extra[k, "theirs"]
  }
}' "$results"
echo "goal: an isosurface at most the anchor's time, quiet and loaded (wall and processor time)"
