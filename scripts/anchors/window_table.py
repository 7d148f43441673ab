"""Gathers the lines of bench-window.sh's repetitions into one table: per
work item ours (bench_window) and the anchor's figure from the same run,
the medians over the repetitions with their range, the ratio of the
medians, and the load average beside each repetition.

usage: window_table.py RESULTS_FILE
Each line of the file: REP LOAD1 WORD fields... as the script collects them."""
import statistics
import sys

rows = {}
loads = {}
samples = set()
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) < 3:
        continue
    rep, load, word, rest = f[0], f[1], f[2], f[3:]
    loads.setdefault(rep, []).append(float(load))

    def add(key, side, value):
        rows.setdefault(key, {"ours": [], "anchor": [], "cpu": []})[side].append(float(value))

    if word in ("PAN", "ZOOM"):
        n, tri, ms, cpu = rest[0], int(rest[1]), rest[2], rest[3]
        key = ("2D %s, %dk triangles" % ("arrow-key pan" if word == "PAN" else "wheel zoom", round(tri / 1000)),
               "matplotlib redraw", "")
        add(key, "ours", ms)
        add(key, "cpu", cpu)
    elif word == "ANCHOR2D":
        tri = int(rest[1])
        for kind, value in (("arrow-key pan", rest[3]), ("wheel zoom", rest[4])):
            add(("2D %s, %dk triangles" % (kind, round(tri / 1000)), "matplotlib redraw", ""), "anchor", value)
    elif word == "ROTATE":
        tets = int(rest[1])
        key = ("3D rotation, %.2fM tets" % (tets / 1e6), "VTK Render(), 8 asked", rest[0])
        add(key, "ours", rest[3])
        add(key, "cpu", rest[4])
    elif word == "ANCHOR3D":
        cubes = rest[0]
        for key in list(rows):
            if key[2] == cubes and key[0].startswith("3D rotation"):
                add(key, "anchor", rest[3])
        samples.add("VTK granted %s" % rest[4])
    elif word == "OPEN":
        key = ("longest event-loop gap, File > Open of %.2fM tets" % (int(rest[1]) / 1e6), "goal", rest[0])
        add(key, "ours", rest[2])
        rows[key]["anchor"] = [50.0]
    elif word == "SAMPLES":
        samples.add("ours granted %s of 8 asked (GL_MAX_SAMPLES %s)" % (rest[0], rest[1]))


def span(values):
    if not values:
        return "-", None
    m = statistics.median(values)
    if len(values) == 1:
        return "%.1f" % m, m
    return "%.1f (%.1f-%.1f)" % (m, min(values), max(values)), m


print("\n%-52s | %-22s | %-22s | %-22s | %-24s | %s" % ("work", "ours ms", "cpu ms", "anchor ms", "anchor",
                                                          "ours/anchor"))
print("-" * 162)
for key, r in rows.items():
    ours, om = span(r["ours"])
    anchor, am = span(r["anchor"])
    cpu, _ = span(r["cpu"])
    ratio = "%.2f" % (om / am) if om is not None and am else "-"
    print("%-52s | %-22s | %-22s | %-22s | %-24s | %s" % (key[0], ours, cpu, anchor, key[1], ratio))
print("-" * 162)
print("load average (1 min) over each repetition's runs: " +
      "; ".join("%s: %.1f-%.1f" % (rep, min(vs), max(vs)) for rep, vs in sorted(loads.items())))
if samples:
    print("multisampling: " + "; ".join(sorted(samples)))
