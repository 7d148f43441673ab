"""The 3D yardstick: a general visualisation library draws the surface
triangles of the benchmarks' tetrahedral cubes (two triangles per boundary
square, one value per point, 1e15 (1 + z)) into an off-screen window of the
view's size with the same software GL, turning the camera a step per frame,
and times Render() and a finish; once without multisampling and once asking
for 8 samples.

usage: vtk_surface.py FRAMES WIDTH HEIGHT CUBES...
Prints a line per size for people and
  ANCHOR3D CUBES TRIANGLES plain_median eight_median samples_granted
(milliseconds; samples_granted -1 where the library does not tell)."""
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support as ns

frames = int(sys.argv[1])
width, height = int(sys.argv[2]), int(sys.argv[3])
sizes = [int(s) for s in sys.argv[4:]]


def cube_surface(n):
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


def granted_samples(win):
    try:
        return win.GetRenderFramebuffer().GetMultiSamples()
    except AttributeError:
        return -1


def render(n, samples):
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
    granted = granted_samples(win)
    win.Finalize()
    times.sort()
    return len(tris), times[len(times) // 2], granted


for n in sizes:
    tri, plain, _ = render(n, 0)
    _, eight, granted = render(n, 8)
    print("  anchor (VTK %s) %d^3 cube surface, %d triangles, %dx%d, median of %d: Render() %.1f ms without "
          "multisampling, %.1f ms asking for 8 samples (granted %s)"
          % (vtk.vtkVersion.GetVTKVersion(), n, tri, width, height, frames, plain, eight,
             granted if granted >= 0 else "not told"))
    print("ANCHOR3D %d %d %.2f %.2f %d" % (n, tri, plain, eight, granted))
