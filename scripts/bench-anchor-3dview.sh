#!/usr/bin/env bash
# Rotation frames of the 3D view (bench_view3d_frame) and, when the outside
# library's Python binding is importable (bash scripts/install-deps.sh bench
# installs it; it is a yardstick only, never needed to build or test), the
# same surface triangles of the same cubes drawn by it into a window of the
# same size with the same software GL, in the same run, with the ratios.
# Usage: bench-anchor-3dview.sh [RELEASE_DIR [FRAMES]]
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
frames=${2:-60}
dir=$(cd "$dir" && pwd)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
ours=$(cd "$dir" && ./bin/bench_view3d_frame "$frames")
grep -v '^TRIANGLES' <<<"$ours"
line=$(grep '^TRIANGLES' <<<"$ours")

python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import vtk, numpy' >/dev/null 2>&1; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "anchor: python3-vtk9 is not importable (bash scripts/install-deps.sh bench installs it); no side-by-side"
  exit 0
fi

"$python" - "$frames" $line <<'PY'
import sys, time
import numpy as np
import vtk

frames = int(sys.argv[1])
width, height = int(sys.argv[3]), int(sys.argv[4])
sizes = [tuple(s.split(':')) for s in sys.argv[5:]]

def cube_surface(n):
    """The boundary of an n^3 cube of unit cells: two triangles per face
    square, one value per point (1e15 (1 + z), as the benchmark's cube)."""
    m = n + 1
    g = np.arange(m)
    points, triangles = [], []
    base = 0
    for axis in range(3):
        for side in (0, n):
            u, v = np.meshgrid(g, g, indexing='ij')
            coords = [None, None, None]
            coords[axis] = np.full_like(u, side)
            others = [a for a in range(3) if a != axis]
            coords[others[0]], coords[others[1]] = u, v
            points.append(np.stack([c.ravel() for c in coords], axis=1))
            i, j = np.meshgrid(np.arange(n), np.arange(n), indexing='ij')
            a = (i * m + j).ravel() + base
            b, c, d = a + m, a + m + 1, a + 1
            triangles.append(np.stack([a, b, c], axis=1))
            triangles.append(np.stack([a, c, d], axis=1))
            base += m * m
    return np.concatenate(points).astype(np.float64), np.concatenate(triangles).astype(np.int64)

def render(n, samples):
    from vtk.util import numpy_support as ns
    pts, tris = cube_surface(n)
    poly = vtk.vtkPolyData()
    p = vtk.vtkPoints()
    p.SetData(ns.numpy_to_vtk(pts, deep=True))
    poly.SetPoints(p)
    cells = np.hstack([np.full((len(tris), 1), 3, dtype=np.int64), tris]).ravel()
    ca = vtk.vtkCellArray()
    ca.SetCells(len(tris), ns.numpy_to_vtkIdTypeArray(cells, deep=True))
    poly.SetPolys(ca)
    values = ns.numpy_to_vtk(1e15 * (1.0 + pts[:, 2]), deep=True)
    poly.GetPointData().SetScalars(values)
    normals = vtk.vtkPolyDataNormals()
    normals.SetInputData(poly)
    normals.Update()
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(normals.GetOutputPort())
    mapper.SetScalarRange(values.GetRange())
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    ren = vtk.vtkRenderer()
    ren.AddActor(actor)
    ren.SetBackground(1, 1, 1)
    win = vtk.vtkRenderWindow()
    win.SetOffScreenRendering(1)
    win.SetMultiSamples(samples)
    win.SetSize(width, height)
    win.AddRenderer(ren)
    ren.ResetCamera()
    for _ in range(5):
        ren.GetActiveCamera().Azimuth(3)
        win.Render()
    times = []
    for _ in range(frames):
        ren.GetActiveCamera().Azimuth(3)
        t = time.perf_counter()
        win.Render()
        win.WaitForCompletion()
        times.append((time.perf_counter() - t) * 1000.0)
    win.Finalize()
    times.sort()
    return len(tris), times[len(times) // 2]

print("anchor: the same surfaces drawn by VTK %s (surface + mapper, Render() and a finish), %dx%d, median of %d"
      % (vtk.vtkVersion.GetVTKVersion(), width, height, frames))
print("  %6s %10s %10s | %12s %12s | %12s %12s %12s" % ("cubes", "ours tri", "its tri", "ours ms", "its ms",
                                                         "ratio (0 s)", "ratio (8 s)", "view (8 s)"))
for cubes, ours_tri, ours_ms, view_ms in sizes:
    n = int(cubes)
    tri, plain = render(n, 0)
    _, eight = render(n, 8)
    ms = float(ours_ms)
    view = float(view_ms)
    print("  %6d %10s %10d | %5.1f/%6.1f %5.1f/%6.1f | %12.2f %12.2f %12.2f" % (n, ours_tri, tri, ms, view, plain,
                                                                             eight, ms / plain, ms / eight,
                                                                             view / eight))
print("  ours ms: the frame in the window / the view's own part (passes and resolve, as its Render());")
print("  its ms: without multisampling / with 8 samples; ours draws two passes into 8 samples")
PY
