#!/usr/bin/env bash
# The 3D figures side by side with a general visualisation library (VTK's
# Python modules, installed here by `bash scripts/install-deps.sh bench`;
# skipped when they cannot be): the same million-tetrahedron cube read, surfaced,
# rendered off-screen and written as a PNG by a whole process, and isosurfaces
# of the same two fields through both contour filters. Ours and theirs run
# alternately in one invocation; prints both and the ratio.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
cubes=55
runs=3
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
    from vtkmodules.vtkFiltersCore import vtkContour3DLinearGrid, vtkContourFilter
    cubes, runs = int(sys.argv[3]), int(sys.argv[4])
    r = 0.4 * cubes
    for name, field, value in (("plane", "Potential", cubes // 2 + 0.3), ("sphere", "Sphere", r * r)):
        for kind in (vtkContourFilter, vtkContour3DLinearGrid):
            best, triangles = 1e30, 0
            for _ in range(runs):
                f = kind()
                f.SetInputData(grid)
                f.SetInputArrayToProcess(0, 0, 0, 0, field)
                f.SetValue(0, value)
                if kind is vtkContour3DLinearGrid:
                    f.MergePointsOn()
                start = time.perf_counter()
                f.Update()
                best = min(best, time.perf_counter() - start)
                triangles = f.GetOutput().GetNumberOfCells()
            print(name, kind.__name__, "%.1f" % (best * 1e3), triangles)
PY

# Best wall time (ms) and its peak resident size (MB) of a whole process.
measure() {
  /usr/bin/time -o "$data/anchor-time" -f "%e %M" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%d %d\n", $1 * 1000, $2 / 1024 }' "$data/anchor-time"
}
best_ours=(999999 0) best_theirs=(999999 0)
for _ in $(seq "$runs"); do
  read -r t m < <(measure "$dir/framework/main/zephrane5d" -nosplash -nokipc -png "$data/anchor-ours" "$cube")
  (( t < best_ours[0] )) && best_ours=("$t" "$m")
  read -r t m < <(measure "$py" "$anchor" image "$grid" "$data/anchor-theirs.png")
  (( t < best_theirs[0] )) && best_theirs=("$t" "$m")
done
ours_iso=$(QT_QPA_PLATFORM=offscreen "$dir/bin/bench_isosurface" "$cubes" 2>/dev/null)
theirs_iso=$("$py" "$anchor" contour "$grid" "$cubes" 5)
# Its contour filters run on all processors (its SMP back end) unless told
# otherwise: the same once more on one thread.
theirs_iso_one=$(VTK_SMP_MAX_THREADS=1 "$py" "$anchor" contour "$grid" "$cubes" 5 | awk '{ $2 = $2 "(1-thread)"; print }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
echo "side by side with VTK $("$py" -c 'import vtkmodules.vtkCommonCore as c; print(c.vtkVersion.GetVTKVersion())') \
(load average $(cut -d' ' -f1 /proc/loadavg)), the same $cubes^3-cube tetrahedral mesh:"
printf "  %-44s %10s %10s %8s\n" work ours VTK ours/VTK
printf "  %-44s %7s ms %7s ms %8s\n" "batch image 800x600 PNG, whole process" \
  "${best_ours[0]}" "${best_theirs[0]}" "$(ratio "${best_ours[0]}" "${best_theirs[0]}")"
printf "  %-44s %7s MB %7s MB %8s\n" "  its peak resident size" \
  "${best_ours[1]}" "${best_theirs[1]}" "$(ratio "${best_ours[1]}" "${best_theirs[1]}")"
for surface in plane sphere; do
  ours_ms=$(awk -v s="$surface" '$1 == s { for (i = 1; i <= NF; i++) if ($(i + 1) == "ms") { print $i; exit } }' <<<"$ours_iso")
  ours_tri=$(awk -v s="$surface" '$1 == s { print $(NF - 1) }' <<<"$ours_iso")
  while read -r name kind ms tri; do
    [ "$name" = "$surface" ] || continue
    printf "  %-44s %7s ms %7s ms %8s   triangles %s / %s\n" "isosurface $surface vs $kind" \
      "$ours_ms" "$ms" "$(ratio "$ours_ms" "$ms")" "$ours_tri" "$tri"
  done <<<"$theirs_iso
$theirs_iso_one"
done
