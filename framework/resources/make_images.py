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

# The names the actions, tool windows and dialogs ask for, filled up to the
# bundle's fixed counts: 22 common stems (44 files), 54 3D stems (108 files,
# 111 with the three zp3d_zephrane5d pictures), 94 single-size 2D icons.
STD = ["about", "add", "alt_delete", "close", "delete", "exit", "help", "hide",
       "new_file", "open_file", "pref", "print", "redo", "save_file", "show",
       "undo", "zoom_full", "zoom_in", "zoom_out", "next_page", "prev_page", "paste"]
ZP3D = ["cutplane", "export_clip", "hidden", "obj_axis_cont", "obj_cutplane",
        "obj_editor", "obj_electrode", "obj_geom", "obj_iso", "obj_iso_cont",
        "obj_legend", "obj_material", "obj_ray_cont", "obj_ray_trace",
        "obj_region", "obj_ruler", "obj_ruler_cont", "obj_scene", "obj_title",
        "obj_vector", "obj_x_axis", "obj_y_axis", "obj_z_axis", "opaque", "probe",
        "release_notes", "ruler", "show_top", "transparent",
        "show_bottom", "show_left", "show_right", "show_front", "show_back",
        "show_iso", "cutline", "markers", "show_regions", "draw_solid", "draw_mesh",
        "draw_edges", "draw_solid_mesh", "draw_point_cloud", "show_contours",
        "show_materials", "show_ray_traces", "show_vectors", "rotate", "pan",
        "zoom_box", "reset_view", "perspective", "orthographic", "disp_options"]
ZP2D = ["3dmeshback", "3dmeshdown", "3dmeshframe", "3dmeshside", "3dmeshup",
        "barbox", "barcum", "barline", "barspc", "condata", "contfill",
        "contlines", "contmax", "contmin", "contoutlines", "cut_any", "cut_edge",
        "cut_horz", "cut_vert", "cut_zigzag", "down", "ff", "graphC", "graphP",
        "graphS", "hptomarker", "invertx", "inverty", "jitter", "key_any",
        "key_bl", "key_br", "key_ml", "key_mr", "key_off", "key_tl", "key_tr",
        "keyboard", "labelX", "labelY", "left", "m2dconts", "m2dedges",
        "m2delecs", "m2djuncs", "m2dlines", "m2dmats", "m2dmesh", "m2drays",
        "m2dthreed", "m2dvecs", "nextf", "playb", "playf", "prevf", "raycirc",
        "rayfill", "rayspikes", "repeat", "rew", "right", "rsm1d", "rsm2d",
        "rsm3d", "sctfit", "sctmeans", "sctpoints", "sctsticks", "stop16",
        "tracerall", "tracerloop", "tracerwin", "up", "veclong", "vecshort",
        "xsecedges", "xsecmats", "xsecmesh", "xticks", "xyggrid", "xyglines",
        "xyglines16", "xygmeasured", "xygnormal", "xygpoints", "xygpointsm",
        "xygsight", "xygspc", "xygxrange", "yticks", "zerolines",
        "pause", "stepf", "stepb"]
DUAL_DASH = ["overlay", "split", "diff", "func", "shift", "annot", "level", "label",
             "movie", "integ", "hp4145", "poisson", "tracers", "mesh2d", "setload",
             "setsave", "prod", "info", "dup", "scissors"]
DUAL_UNDERSCORE = ["series", "transform_xyg", "select_all_windows", "red_flag",
                   "sc_undo_all", "sc_redo_all"]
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
    for stems, count in ((STD, 22), (ZP3D, 54), (ZP2D, 94)):
        if len(stems) != count or len(set(stems)) != count:
            raise SystemExit("a stem list does not hold %d distinct names" % count)
    os.makedirs(ICON_DIR, exist_ok=True)
    for old in os.listdir(ICON_DIR):
        os.remove(os.path.join(ICON_DIR, old))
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
