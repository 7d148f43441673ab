#!/usr/bin/env python3
"""Draws the program's compiled-in pictures and writes zp5d_resources.qrc.

The pictures are simple generated glyphs (a coloured shape per name, the hue
taken from the name) so that every icon path exists and is told apart.
Run it again after changing a list; the output is deterministic.
"""
import colorsys
import hashlib
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_DIR = os.path.join(HERE, "images", "icons")
IMAGE_DIR = os.path.join(HERE, "images")

STD = ["open_file", "save_as", "print", "undo", "redo", "zoom_in", "zoom_out",
       "zoom_full", "show", "hide", "delete", "help", "about", "exit", "copy",
       "paste", "cut", "new", "close", "prev_page", "next_page", "preferences"]
ZP3D = ["obj_region", "obj_contact", "obj_material", "obj_quantity", "obj_cutplane",
        "obj_isosurface", "obj_vectors", "obj_rays", "obj_axes", "obj_light",
        "obj_legend", "obj_mesh", "show_top", "show_bottom", "show_left",
        "show_right", "show_front", "show_back", "show_iso", "cutplane", "cutline",
        "probe", "ruler", "markers", "labels", "solid", "meshed", "edges",
        "solid_meshed", "point_cloud", "materials", "regions", "contours",
        "quantity", "isosurfaces", "rays", "vectors", "display", "rotate", "pan",
        "zoom_box", "reset_view", "perspective", "orthographic", "lights", "fog",
        "clip", "bbox", "axes", "colorbar", "snapshot", "pick", "hide_all",
        "show_all", "invert", "obj_scene", "hidden"]
ZP2D = (["key_" + k for k in ("tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br", "off")]
        + ["play" + k for k in ("f", "b")]
        + ["pause", "stop", "stepf", "stepb", "first", "last", "loop", "record",
           "contfill", "contline", "contlabel", "contnone", "linesolid", "linedash",
           "linedot", "linedashdot", "linenone", "mark_circle", "mark_square",
           "mark_diamond", "mark_triangle", "mark_cross", "mark_plus", "mark_none",
           "axis_lin", "axis_log", "axis_x", "axis_y", "axis_y2", "grid_on",
           "grid_off", "legend_on", "legend_off", "title", "xlabel", "ylabel",
           "curve_add", "curve_del", "curve_up", "curve_down", "curve_props",
           "color_pick", "font", "bold", "italic", "underline", "align_left",
           "align_center", "align_right", "arrow", "line", "rect", "ellipse",
           "text", "snap", "snap_off", "crosshair", "pick_point", "measure",
           "slope", "fit_lin", "fit_exp", "fit_poly", "derive", "integrate",
           "smooth", "abs", "neg", "scale", "offset", "swap_xy", "sort", "export",
           "import", "reload", "reload_auto", "table", "spreadsheet", "technology",
           "measured", "waveform", "statistics", "optimizer", "response_surface",
           "ccd", "sweep"])
DUAL_DASH = ["overlay", "split", "diff", "func", "shift", "annot", "level", "label",
             "movie", "integ"]
DUAL_UNDERSCORE = ["hp4145", "poisson", "tracers", "series", "mesh2d", "setload",
                   "setsave", "prod", "info", "dup", "scissors", "transform_xyg",
                   "select_all_windows", "red_flag", "sc_undo_all", "sc_redo_all"]
SINGLE = ["triangle", "probe", "defsload", "defssave"]


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)

    data = (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def glyph(stem, size):
    digest = hashlib.sha1(stem.encode()).digest()
    hue = digest[0] / 255.0
    shape = digest[1] % 4
    r, g, b = (int(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.75, 0.9))
    dr, dg, db = r // 3, g // 3, b // 3
    c = (size - 1) / 2.0
    half = size * 0.42

    def inside(x, y):
        dx, dy = abs(x - c), abs(y - c)
        if shape == 0:
            return dx * dx + dy * dy <= half * half
        if shape == 1:
            return dx <= half * 0.9 and dy <= half * 0.9
        if shape == 2:
            return dx + dy <= half * 1.2
        return y - c >= -half and dx <= (y - c + half) * 0.55

    def pixel(x, y):
        if not inside(x, y):
            return (0, 0, 0, 0)
        edge = not all(inside(x + ox, y + oy) for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return (dr, dg, db, 255) if edge else (r, g, b, 255)

    return pixel


def gradient(w, h, top, bottom):
    def pixel(x, y):
        t = y / max(h - 1, 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return pixel


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    icons = []

    def icon(name, stem, size):
        png(os.path.join(ICON_DIR, name), size, size, glyph(stem, size))
        icons.append(name)

    for prefix, stems in (("std_", STD), ("zp3d_", ZP3D)):
        for s in stems:
            for size in (16, 24):
                icon("%s%s_%d.png" % (prefix, s, size), prefix + s, size)
    for s in ZP2D:
        icon("zp2d_%s.png" % s, "zp2d_" + s, 16)
    for s in DUAL_DASH:
        for size in (16, 24):
            icon("%s-%d.png" % (s, size), s, size)
    for s in DUAL_UNDERSCORE + ["zp5d_quantity"]:
        for size in (16, 24):
            icon("%s_%d.png" % (s, size), s, size)
    for size in (16, 32, 48):
        icon("zephrane_%d.png" % size, "zephrane", size)
    for size in (16, 24, 48):
        icon("zp3d_zephrane5d_%d.png" % size, "zephrane", size)
    for s in SINGLE:
        icon(s + ".png", s, 16)

    images = {
        "generic_about_graphic.png": (128, 128, gradient(128, 128, (40, 80, 160), (200, 220, 255))),
        "zp5d_splashscreen.png": (480, 300, gradient(480, 300, (10, 30, 70), (60, 140, 200))),
        "korvane_logo.png": (96, 32, gradient(96, 32, (200, 60, 30), (250, 180, 60))),
    }
    for name, (w, h, pixel) in images.items():
        png(os.path.join(IMAGE_DIR, name), w, h, pixel)

    with open(os.path.join(HERE, "zp5d_resources.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n")
        for name in sorted(images):
            f.write("  <file alias=\"%s\">images/%s</file>\n" % (name, name))
        f.write("</qresource>\n<qresource prefix=\"/icons/images\">\n")
        for name in sorted(icons):
            f.write("  <file alias=\"%s\">images/icons/%s</file>\n" % (name, name))
        f.write("</qresource>\n</RCC>\n")
    print("%d icons, %d images" % (len(icons), len(images)))


if __name__ == "__main__":
    main()
