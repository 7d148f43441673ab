#pragma once
// A stable text form of everything a structure holds, one fact per line, so
// that two structures (a file and its rewrite, two versions of a file) can be
// compared with a plain diff or line by line.

#include <iosfwd>
#include <string>

class KDBStructure;

namespace KDBDump {

// Every point with its nodes and values, every element, region, electrode,
// quantity description, table and auxiliary list; nodes under their point in
// the point's node order, reals with 17 significant digits. Points are
// numbered in the writer's order (grid points, then by z, y, x) and every
// point reference uses that number; other lists are in index order.
void write(KDBStructure& s, std::ostream& out);
std::string text(KDBStructure& s);

// The first line where the two texts differ, as "line N: A | B" ("" when they
// are equal); a missing line reads as "(end)".
std::string firstDifference(const std::string& a, const std::string& b);

// The first difference between a structure and the structure read back from
// its rewrite ("" when they hold the same). What the writer adds by design
// is not counted: the kept comment with the version of the library that
// wrote the file, the names, units and log flags it states for every
// quantity and material it uses (table-variable attributes 13 to 18 and
// 21) where the original had none, and the value 0 that every electrode it
// names reads back with where the original's electrode had no value.
std::string rewriteDifference(KDBStructure& original, KDBStructure& rewritten);

} // namespace KDBDump
