#!/usr/bin/env bash
# The 2D view's banded contour paint side by side with an outside plotting
# library on the same meshes and field: bench_mesh_paint writes each mesh,
# then, when python3-matplotlib is importable, its Agg backend times the full
# banded plot (tricontourf + tricontour + draw) and the redraw of the banded
# result after a pan and after a zoom, and the ratios ours/anchor are printed.
# Sizes alternate: ours, then the anchor, per mesh. The library is only a
# yardstick; install it with `bash scripts/install-deps.sh bench`.
set -euo pipefail
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
data="$dir/bench-data/mesh2d"
mkdir -p "$data"
grids=(${BENCH_2D_GRIDS:-300 710})
# The system's interpreter first: the Debian package installs there, while a
# python3 earlier on the PATH may not see it.
anchor=0
for py in /usr/bin/python3 python3; do
  if "$py" -c "import matplotlib, numpy" >/dev/null 2>&1; then
    anchor=1
    break
  fi
done
if [ "$anchor" = 0 ]; then
  echo "bench-anchor-2d: python3-matplotlib is not importable; ours only (bash scripts/install-deps.sh bench adds it)"
fi
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "2D banded contours, ours beside the anchor; load average $load"
for n in "${grids[@]}"; do
  ours=$(QT_QPA_PLATFORM=offscreen "$dir/bin/bench_mesh_paint" --grid "$n" --dump "$data" 2>/dev/null)
  echo "$ours"
  if [ "$anchor" = 1 ]; then
    # Our row: grid, triangles, first, same, pan, zoom (ms).
    row=$(echo "$ours" | awk -v n="$n" '$1 ~ "^"n"x" {print $3, $4, $5, $6}')
    MPLBACKEND=Agg "$py" - "$data" "$n" $row <<'PY'
import sys, time
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import matplotlib.tri as mtri

data, n = sys.argv[1], int(sys.argv[2])
first, same, pan, zoom = (float(v) for v in sys.argv[3:7])
xy = np.fromfile(f"{data}/mesh{n}.xy", dtype=np.float64).reshape(-1, 2)
tri = np.fromfile(f"{data}/mesh{n}.tri", dtype=np.int32).reshape(-1, 3)
val = np.fromfile(f"{data}/mesh{n}.val", dtype=np.float64)
# 30 levels from the least to the greatest value, as the view's automatic range gives.
levels = np.linspace(val.min(), val.max(), 30)
runs = 3

def best(f):
    b = float("inf")
    for _ in range(runs):
        s = time.perf_counter()
        f()
        b = min(b, (time.perf_counter() - s) * 1000.0)
    return b

def full():
    fig = plt.figure(figsize=(8, 6), dpi=100)
    ax = fig.add_subplot(111)
    t = mtri.Triangulation(xy[:, 0], xy[:, 1], tri)
    ax.tricontourf(t, val, levels=levels, cmap="jet", extend="both")
    ax.tricontour(t, val, levels=levels, colors="k", linewidths=0.5)
    fig.canvas.draw()
    return fig, ax

def timed_full():
    fig, _ = full()
    plt.close(fig)

full_ms = best(timed_full)
fig, ax = full()
x0, x1 = ax.get_xlim()
y0, y1 = ax.get_ylim()
step = (x1 - x0) / 16.0
def redraw_pan():
    global x0, x1
    x0, x1 = x0 + step, x1 + step
    ax.set_xlim(x0, x1)
    fig.canvas.draw()
pan_ms = best(redraw_pan)
def redraw_zoom():
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    ax.set_xlim(cx - (x1 - x0) / 2.5, cx + (x1 - x0) / 2.5)
    ax.set_ylim(cy - (y1 - y0) / 2.5, cy + (y1 - y0) / 2.5)
    fig.canvas.draw()
zoom_ms = best(redraw_zoom)
plt.close(fig)
print(f"  anchor (matplotlib {matplotlib.__version__} Agg) {len(tri)} triangles: "
      f"full {full_ms:.1f} ms, pan redraw {pan_ms:.1f} ms, zoom redraw {zoom_ms:.1f} ms")
print(f"  ours/anchor: first paint / full {first / full_ms:.2f}, pan {pan / pan_ms:.2f}, zoom {zoom / zoom_ms:.2f}")
PY
  fi
done
rm -f "$data"/mesh*.xy "$data"/mesh*.tri "$data"/mesh*.val
