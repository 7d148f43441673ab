"""The 2D yardstick: an outside plotting library's Agg backend draws what
the view draws of a dumped mesh, the bands only (tricontourf, 30 levels
from the least to the greatest value, as the view's automatic range gives;
no level lines), in a figure of the view's size, then redraws it after a
pan of a sixteenth and after a zoom step. Beside each wall time, the
processor time of the whole process (every thread) per redraw.

usage: mpl_bands.py DATA_DIR N [RUNS [WIDTH HEIGHT]]   (default 1018 x 717)
Reads DATA_DIR/meshN.xy, .tri, .val, and the view's band colours from
DATA_DIR/coloursN ("r g b" a line, lowest band first) when it is there
(else a rainbow map). Prints a line for people and
  ANCHOR2D N TRIANGLES full_median pan_median zoom_median full_best pan_best zoom_best pan_cpu zoom_cpu
(milliseconds; the cpu figures are means per redraw) for the scripts."""
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.tri as mtri  # noqa: E402
import numpy as np  # noqa: E402

data, n = sys.argv[1], int(sys.argv[2])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
width = int(sys.argv[4]) if len(sys.argv) > 5 else 1018
height = int(sys.argv[5]) if len(sys.argv) > 5 else 717
dpi = 100
xy = np.fromfile(f"{data}/mesh{n}.xy", dtype=np.float64).reshape(-1, 2)
tri = np.fromfile(f"{data}/mesh{n}.tri", dtype=np.int32).reshape(-1, 3)
val = np.fromfile(f"{data}/mesh{n}.val", dtype=np.float64)
levels = np.linspace(val.min(), val.max(), 30)
try:
    # One colour per band: below the first level, the 29 between, above the last.
    colours = [tuple(int(c) / 255.0 for c in line.split()) for line in open(f"{data}/colours{n}") if line.strip()]
except OSError:
    colours = None
if colours is not None and len(colours) != len(levels) + 1:
    sys.exit(f"mpl_bands: {len(colours)} colours in {data}/colours{n} for {len(levels) + 1} bands")
style = {"colors": colours} if colours else {"cmap": "jet"}


def timed(f):
    times = []
    cpu = time.process_time()
    for _ in range(runs):
        s = time.perf_counter()
        f()
        times.append((time.perf_counter() - s) * 1000.0)
    cpu = (time.process_time() - cpu) * 1000.0 / runs
    times.sort()
    return times[len(times) // 2], times[0], cpu


def full():
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    ax = fig.add_subplot(111)
    t = mtri.Triangulation(xy[:, 0], xy[:, 1], tri)
    ax.tricontourf(t, val, levels=levels, extend="both", **style)
    fig.canvas.draw()
    return fig, ax


def timed_full():
    fig, _ = full()
    plt.close(fig)


full_med, full_best, _ = timed(timed_full)
fig, ax = full()
x0, x1 = ax.get_xlim()
y0, y1 = ax.get_ylim()
step = (x1 - x0) / 16.0
sign = 1.0


def redraw_pan():
    # Right and left by turns, as the window's arrow keys are pressed.
    global x0, x1, sign
    x0, x1 = x0 + sign * step, x1 + sign * step
    sign = -sign
    ax.set_xlim(x0, x1)
    fig.canvas.draw()


pan_med, pan_best, pan_cpu = timed(redraw_pan)
zoom_in = True


def redraw_zoom():
    # In and out by turns, as the window's wheel is turned.
    global zoom_in
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    f = 2.5 if zoom_in else 2.0
    zoom_in = not zoom_in
    ax.set_xlim(cx - (x1 - x0) / f, cx + (x1 - x0) / f)
    ax.set_ylim(cy - (y1 - y0) / f, cy + (y1 - y0) / f)
    fig.canvas.draw()


zoom_med, zoom_best, zoom_cpu = timed(redraw_zoom)
plt.close(fig)
print(f"  anchor (matplotlib {matplotlib.__version__} Agg, bands only, {width}x{height}) {len(tri)} triangles, "
      f"median of {runs}: full {full_med:.1f} ms, pan redraw {pan_med:.1f} ms (cpu {pan_cpu:.1f}), "
      f"zoom redraw {zoom_med:.1f} ms (cpu {zoom_cpu:.1f})")
print(f"ANCHOR2D {n} {len(tri)} {full_med:.2f} {pan_med:.2f} {zoom_med:.2f} "
      f"{full_best:.2f} {pan_best:.2f} {zoom_best:.2f} {pan_cpu:.2f} {zoom_cpu:.2f}")
