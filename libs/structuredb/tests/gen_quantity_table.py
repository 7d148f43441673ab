#!/usr/bin/env python3
"""Generates the built-in quantity table (kdb_quantitytable.cpp) from the row
description in data/quantity_rows.txt, and re-checks it.

    gen_quantity_table.py            write ../kdb_quantitytable.cpp
    gen_quantity_table.py --check    fail unless the committed file is what
                                     this script writes and the rows pass the
                                     consistency checks below

The description gives every id with its name (runs as "first" to "last"),
the units texts with the number of rows using each, and the log-scale sets.
Which row has which units is only pinned down for a few rows; the rest is
assigned by the UNITS table below, chosen so that the per-text counts come out
as described. The script reports any count that differs.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
import tablegen  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "data", "quantity_rows.txt")
TARGET = os.path.join(HERE, "..", "kdb_quantitytable.cpp")
ROW_COUNT = 661


def parse_ranges(text):
    ids = []
    for piece in text.split(","):
        piece = piece.strip().rstrip(";.")
        if not piece:
            continue
        m = re.fullmatch(r"(-?\d+)(?:-(\d+))?", piece)
        if not m:
            raise SystemExit("bad id range: %r" % piece)
        lo = int(m.group(1))
        hi = int(m.group(2)) if m.group(2) else lo
        ids.extend(range(lo, hi + 1))
    return ids


def expand(lo, hi, first, last):
    """A run whose names differ only by a number counting up with the id."""
    count = hi - lo + 1
    a = re.findall(r"\d+", first)
    b = re.findall(r"\d+", last)
    # The counting number is the one field that differs between first and last.
    diff = [i for i in range(len(a)) if a[i] != b[i]] if len(a) == len(b) else []
    if len(diff) != 1:
        raise SystemExit("cannot expand run %d-%d" % (lo, hi))
    k = diff[0]
    start = int(a[k])
    if int(b[k]) - start + 1 != count:
        raise SystemExit("run %d-%d does not count with its ids" % (lo, hi))
    width = len(a[k]) if a[k].startswith("0") else 0
    spans = [m.span() for m in re.finditer(r"\d+", first)]
    s, e = spans[k]
    names = []
    for i in range(count):
        num = str(start + i).zfill(width) if width else str(start + i)
        names.append(first[:s] + num + first[e:])
    if names[-1] != last:
        raise SystemExit("run %d-%d ends in %r, not %r" % (lo, hi, names[-1], last))
    return names


def parse_rows(line):
    rows = []
    for piece in line.split(";"):
        piece = piece.strip().rstrip(".")
        m = re.fullmatch(r'(-?\d+)(?:-(\d+))? "([^"]*)"(?: to "([^"]*)")?( \(all hundred rows the same name\))?',
                         piece)
        if not m:
            raise SystemExit("bad row description: %r" % piece)
        lo = int(m.group(1))
        hi = int(m.group(2)) if m.group(2) else lo
        first, last, same = m.group(3), m.group(4), m.group(5)
        if hi == lo:
            rows.append((lo, first))
        elif same:
            rows.extend((i, first) for i in range(lo, hi + 1))
        else:
            rows.extend(zip(range(lo, hi + 1), expand(lo, hi, first, last)))
    return rows


def parse_unit_counts(line):
    """Units text -> (least, most) number of rows using it."""
    head = line.split("Telling rows")[0]
    counted, _, rare = head.partition("once or twice each")
    counts = {u: (int(n), int(n)) for u, n in re.findall(r'"([^"]+)" \((\d+)', counted)}
    counts.update({u: (1, 2) for u in re.findall(r'"([^"]+)"', rare)})
    return counts


def parse_log_sets(line):
    m = re.search(r"is 1 for ids (.*?); 0 for ids (.*?); and -1 for the other (\d+) rows", line)
    if not m:
        raise SystemExit("log-scale description not understood")
    return set(parse_ranges(m.group(1))), set(parse_ranges(m.group(2))), int(m.group(3))


def R(lo, hi):
    return list(range(lo, hi + 1))


# Units of each row; every row not listed has "---". Ranges follow the named
# families of the description; single ids follow the physical meaning.
UNITS = [
    ("V", R(1801, 1900) + [71, 110, 800]),
    ("~mm", R(4000, 4009) + [69, 306, 307, 489, 490, 491, 89, 84, 87, 309, 486, 487, 488]
     + R(5602, 5608)),
    ("/cm", R(2001, 2010) + R(2201, 2210) + [349, 2212, 2213, 2230, 2231, 382, 355, 384]),
    ("A", R(420, 439) + [85, 86, 103, 104, 107, 391, 392]),
    ("A/~mm", R(4010, 4029)),
    ("/cm~@/eV", [300, 301, 302, 303, 304, 305, 334, 335, 336, 337, 2264, 2265,
                  5712, 5713, 5715, 5716, 5718, 5719, 5721, 5722]),
    ("/cm~#/eV", [75, 76, 78, 79, 205, 206, 330, 331, 332, 333, 2256, 2257,
                  5700, 5701, 5703, 5704, 5706, 5707, 5709, 5710]),
    ("/cm~#", [80, 108, 109, 341, 806, 807, 808, 809, 2236, 2237, 2238, 2241, 2242, 2243]),
    ("W", R(2101, 2110) + [327, 342]),
    ("s", [61, 62, 64, 204, 312, 364, 365, 374, 375, 390]),
    ("ohm", [851, 852, 861, 862, 951, 952, 961, 962, 1011, 1111]),
    ("ohms", [2218, 2219]),
    ("mho", [831, 832, 841, 842, 931, 932, 941, 942, 1022, 1122]),
    ("siemens", [2220]),
    ("square/ohm", [1500]),
    ("eV", [74, 77, 210, 360, 361, 369, 370, 371, 379, 2211]),
    ("W/cm~@", R(91, 100)),
    ("W/um", [348, 9009, 9010, 9011, 9012, 9013, 9014, 9015, 9016]),
    ("/cm~@", [802, 2246, 2247, 2248, 2251, 2252, 2253, 2260, 2261]),
    ("K", [82, 101, 200, 201, 209, 352]),
    ("dB", [67, 68, 2215, 2216, 2217]),
    ("W/sr", [345, 346, 347, 495, 496]),
    ("Hz", [40, 65, 72, 81, 88]),
    ("V~@/Hz", [2221, 2222, 2223, 2224]),
    ("A~@/Hz", [2225, 2226, 2227, 2228]),
    ("radians", [492, 493, 494]),
    ("degrees", [308, 396, 397]),
    ("rad", [73, 504]),
    ("Tesla", [2273, 2274, 2275]),
    ("g", [362, 372]),
    ("cm~@/V/s", [60, 70]),
    ("cm/s", [207, 208]),
    ("W/~mm", [83, 358]),
    ("V/cm", [102, 804]),
    ("C/cm", [502]),
    ("C", [503]),
    ("A/micron", [2232, 2233]),
    ("/cm~#/s", [105, 106]),
    ("/cm~#/eV/s", [2267, 2268]),
    ("/cm/s", [505]),
    ("micron-ohm cm", [351]),
    ("lm/um", [9018]),
    ("lm/W/um", [9017]),
    ("lm/W", [329]),
    ("lm", [322]),
    ("kWhr/yr", [357]),
    ("cm/V", [509]),
    ("cd/m~@/um", [9019]),
    ("cd/m~@", [497]),
    ("cd/A", [9020]),
    ("cd", [321]),
    ("W/sr/m~@/um", [9006]),
    ("W/eV/~mm", [9008]),
    ("W/eV/um", [9007]),
    ("V/cm~@", [801]),
    ("F/~mm", [2229]),
    ("C/cm~@", [2234, 2235]),
    ("1/(s*~mm)", [328]),
    ("/~mm", [2266]),
    ("/s", [353, 2214]),
    ("/cm~@/V", [805]),
]


def units_by_id():
    table = {}
    for units, ids in UNITS:
        for i in ids:
            if i in table:
                raise SystemExit("id %d has two units: %s and %s" % (i, table[i], units))
            table[i] = units
    return table


def c_string(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            raise SystemExit("non-ASCII name: %r" % text)
    return '"' + "".join(out) + '"'


def build():
    lines = open(SOURCE, encoding="utf-8").read().split("\n")
    rows = parse_rows(lines[0])
    unit_counts = parse_unit_counts(lines[1])
    ones, zeros, others = parse_log_sets(lines[2])
    problems = []

    ids = [i for i, _ in rows]
    if len(rows) != ROW_COUNT:
        problems.append("%d rows, expected %d" % (len(rows), ROW_COUNT))
    if any(b <= a for a, b in zip(ids, ids[1:])):
        problems.append("ids are not strictly ascending")
    idset = set(ids)
    for s, what in ((ones, "log 1"), (zeros, "log 0")):
        missing = sorted(s - idset)
        if missing:
            problems.append("%s ids without a row: %s" % (what, missing))
    if ones & zeros:
        problems.append("ids both log 1 and log 0: %s" % sorted(ones & zeros))
    if len(rows) - len(ones) - len(zeros) != others:
        problems.append("%d rows with log -1, expected %d" % (len(rows) - len(ones) - len(zeros), others))

    units = units_by_id()
    stray = sorted(set(units) - idset)
    if stray:
        problems.append("units given for ids without a row: %s" % stray)
    unknown = sorted({u for u in units.values()} - set(unit_counts) - {"---"})
    if unknown:
        problems.append("units texts not in the description: %s" % unknown)

    # Rows whose units the description states outright.
    telling = {60: "cm~@/V/s", 70: "cm~@/V/s", 80: "/cm~#", 108: "/cm~#", 109: "/cm~#",
               110: "V", 101: "K"}
    telling.update({i: "V" for i in R(1801, 1900)})
    telling.update({i: "/cm" for i in R(2001, 2010)})
    telling.update({i: "W" for i in R(2101, 2110)})
    telling.update({i: "~mm" for i in R(4000, 4009)})
    telling.update({i: "A/~mm" for i in R(4010, 4029)})
    telling.update({i: "---" for i in R(5200, 5299)})
    for i, u in sorted(telling.items()):
        if units.get(i, "---") != u:
            problems.append("row %d has units %r, stated %r" % (i, units.get(i, "---"), u))

    counts = {}
    for i in ids:
        u = units.get(i, "---")
        counts[u] = counts.get(u, 0) + 1
    deviations = []
    for u, (least, most) in sorted(unit_counts.items()):
        have = counts.get(u, 0)
        if not least <= have <= most:
            deviations.append("%-14s %3d rows, described %d to %d" % (u, have, least, most))

    body = ["// Generated by tests/gen_quantity_table.py from tests/data/quantity_rows.txt;",
            "// edit those, not this file.",
            "#include <structuredb/kdb_quantity.h>",
            "",
            "namespace {",
            "",
            "const QuantityRow rows[] = {"]
    for i, name in rows:
        log = 1 if i in ones else 0 if i in zeros else -1
        body.append("    {%d, %s, %s, %d}," % (i, c_string(name), c_string(units.get(i, "---")), log))
    body += ["};",
             "",
             "static_assert(sizeof(rows) / sizeof(rows[0]) == %d, \"row count\");" % ROW_COUNT,
             "",
             "} // namespace",
             "",
             "const QuantityRow* const quantityTable = rows;",
             "const int32_t quantityTableSize = %d;" % ROW_COUNT,
             ""]
    return "\n".join(body), problems, deviations


def main():
    text, problems, deviations = build()
    errors = ["error: %s" % p for p in problems] + ["units count differs: %s" % d for d in deviations]
    return tablegen.write_or_check(text, errors, TARGET, "quantity table: %d rows, consistent" % ROW_COUNT)


if __name__ == "__main__":
    sys.exit(main())
