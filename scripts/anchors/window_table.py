"""Gathers the lines of bench-window.sh's passes and repetitions into one
table per pass: per work item ours (bench_window) and the anchor's figure
from the same run, wall time and processor time per event of each side
(the medians over the repetitions with their range), for the 2D steps also
our processor time per event at a person's pace (counted until the next
event), the ratios of the medians, and the load average beside each
repetition.

usage: window_table.py RESULTS_FILE
Each line of the file: PASS REP LOAD1 WORD fields... as the script collects them."""
import statistics
import sys

passes = {}
order = []


def of(name):
    if name not in passes:
        passes[name] = {"rows": {}, "loads": {}, "samples": set()}
        order.append(name)
    return passes[name]


for line in open(sys.argv[1]):
    f = line.split()
    if len(f) < 4:
        continue
    name, rep, load, word, rest = f[0], f[1], f[2], f[3], f[4:]
    p = of(name)
    rows, samples = p["rows"], p["samples"]
    p["loads"].setdefault(rep, []).append(float(load))

    def add(key, side, value):
        rows.setdefault(key, {"ours": [], "anchor": [], "cpu": [], "paced cpu": [], "anchor cpu": []})[side].append(float(value))

    if word in ("PAN", "ZOOM"):
        tri = int(rest[1])
        key = ("2D %s, %dk triangles" % ("arrow-key pan" if word == "PAN" else "wheel zoom", round(tri / 1000)),
               "matplotlib redraw", "")
        add(key, "ours", rest[2])
        add(key, "cpu", rest[3])
        if len(rest) > 5:
            add(key, "paced cpu", rest[5])
    elif word == "ANCHOR2D":
        tri = int(rest[1])
        for kind, value, cpu in (("arrow-key pan", rest[3], rest[8] if len(rest) > 8 else None),
                                 ("wheel zoom", rest[4], rest[9] if len(rest) > 9 else None)):
            key = ("2D %s, %dk triangles" % (kind, round(tri / 1000)), "matplotlib redraw", "")
            add(key, "anchor", value)
            if cpu is not None:
                add(key, "anchor cpu", cpu)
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
    elif word == "VIEW":
        samples.add("view %sx%s" % (rest[0], rest[1]))


def span(values):
    if not values:
        return "-", None
    m = statistics.median(values)
    if len(values) == 1:
        return "%.1f" % m, m
    return "%.1f (%.1f-%.1f)" % (m, min(values), max(values)), m


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "-"


for name in order:
    p = passes[name]
    loads = p["loads"]
    print("\n%s pass; load average (1 min) over each repetition's runs: %s" %
          (name, "; ".join("%s: %.1f-%.1f" % (rep, min(vs), max(vs)) for rep, vs in sorted(loads.items()))))
    print("%-50s | %-20s | %-20s | %-20s | %-20s | %-20s | %-20s | %s" % (
        "work", "ours ms", "ours cpu ms", "ours paced cpu ms", "anchor ms", "anchor cpu ms", "anchor",
        "ours/anchor wall, cpu, paced cpu"))
    print("-" * 201)
    for key, r in p["rows"].items():
        ours, om = span(r["ours"])
        cpu, cm = span(r["cpu"])
        paced, pm = span(r["paced cpu"])
        anchor, am = span(r["anchor"])
        anchor_cpu, acm = span(r["anchor cpu"])
        print("%-50s | %-20s | %-20s | %-20s | %-20s | %-20s | %-20s | %s, %s, %s" % (
            key[0], ours, cpu, paced, anchor, anchor_cpu, key[1], ratio(om, am), ratio(cm, acm), ratio(pm, acm)))
    print("-" * 201)
    print("cpu: processor ms of the whole process per event, events back to back, from the event to its frame;"
          " paced cpu: events one every 0.3 s, from each event to the next (what a step defers counted)")
    if p["samples"]:
        print("notes: " + "; ".join(sorted(p["samples"])))
