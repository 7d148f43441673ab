#pragma once
// Structure files that are valid as they stand (the header line is added by
// the tests). Each reads, writes and reads back to the same structure; the
// tests that need one by name use these constants.

namespace Fixtures {

// Two triangles of a unit square in one region, two electrodes, one node column.
inline const char* const kDiode2D = "v zptest\n"
                                    "j 1 19\nk 0\n"
                                    "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 1 1 0\n"
                                    "s 1 1\n"
                                    "n 0 1 1e15\nn 1 1 2e15\nn 2 1 3e15\nn 3 1 4e15\n"
                                    "e 1 1 2 0\ne 2 2 4 0\ne 3 4 3 0\ne 4 3 1 0\n"
                                    "t 1 1 1 2 3 2 -1024 -1024\n"
                                    "t 2 1 2 4 3 -1024 1 -1024\n"
                                    "r 1 1\nb 1\nb 2\nb 3\nb 4\n"
                                    "f 2 anode cathode\ng 1\nh 1\nh 2\n";

// Every record kind. The points are given in index order but not in position
// order (the writer reorders them), nodes carry their region, point 3 lies on
// the interface of both regions, region 2 is the electrode "anode".
inline const char* const kEveryRecord =
    "v zpfixture\n"
    "# made by zp libKDB 1.0\n"
    "a \"free text a\"\n"
    "q \"free text q\"\n"
    "j 4 19 21 11 4\nk 1 1 2 5\n"
    "m 5 2.5 3\n"
    "c 1 1 0 0\nc 2 0 0 0\nc 3 1 1 0\nc 4 0 1 0\nc 5 0.5 0.25 1\n"
    "s 2 513 2\n"
    "n 0 1 1e15\nn 1 1 2e15\nn 2 1 3e15\nn 3 1 4e15\nn 3 2 4.5e15\nn 4 2 5e15\n"
    "e 1 1 2 0\ne 2 2 4 2\ne 3 4 3 0\ne 4 3 1 0\n"
    "t 1 1 2 1 3 0 2 -1024\nt 2 1 2 3 4 -1024 1 0\n"
    "T 1 2 2 1 4 5\n"
    "Z 1 0\nZ 2 1\nP 1 1 1 1 2\n"
    "r 1 1\nb 1\nb 2\n"
    "r 2 6\nx 3 42 43 46\nw 1 anode 1\nb 3\n"
    "f 2 anode cathode\ng 1\nh 2\nh 5\ng 2\nh 3\n"
    "o 1 first probe\no 3 third\n"
    "X 1 R1 1 2 1e3\nX 2 C1 2 0\n"
    "y 2 7 8\nz 1.5 two\n"
    "p 2 125 40\nd 1 2\nd 3 4\n"
    "H 1 \"user one\"\nI 7.5\nJ V\n"
    "Q 25 1 \"Hole density\" 3 /cm3 7 1 2\n"
    "Q 1200 1 \"Impurity X\" 3 /cm3 4 1\n"
    "D 3 1 2 3\nE 12000 \"Imp A\" /cm3 1\n"
    "F 2 20 19\nG 300 Mymat 5\n"
    "l 2.5 7\nl 3.5\n"
    "B 1 2 3 4 5 6\n"
    "L 1 2.5 2 0.5 0.25 0.75 1\n"
    "O 1 1 2 3 4 5 6 7 8 1 2 3 4 5 1.5 2.5 3.5 4.5 5.5 6.5 alpha beta gamma\n"
    "R 1 2 3 1 2 3 4 5 6 7 8 9 10 11\n"
    "A legacy\n";

// Point and region records out of index order, with a gap in each: the
// structure compacts and renumbers after reading, and edges, triangles,
// nodes, borders and electrodes follow.
inline const char* const kPointsOutOfOrder = "j 1 19\nk 1\n"
                                             "c 4 0 1 0\nc 1 0 0 0\nc 5 1 1 0\nc 2 1 0 0\n"
                                             "r 3 4\nb 1\nr 1 1\nb 2\n"
                                             "s 2 513 2\n"
                                             "n 0 1 1\nn 1 1 2\nn 1 3 2\nn 3 1 3\nn 3 3 3\nn 4 3 4\n"
                                             "e 2 2 5 0\ne 1 1 2 0\n"
                                             "t 1 1 1 2 4\nt 2 3 2 5 4\n"
                                             "f 1 gate\ng 1\nh 5\nh 6\n";

// Nodes given by their material (parameter 19 is 0): dummy nodes that give
// their values to the region nodes the topology rebuild makes.
inline const char* const kMaterialNodes = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 1 1 0\n"
                                          "s 1 2\n"
                                          "n 0 5 1\nn 1 5 2\nn 2 5 3\nn 3 5 4\n"
                                          "t 1 1 1 2 3\nt 2 1 2 4 3\n"
                                          "r 1 5\n";

// A 2D file whose points are not in position order: x = 1 first. The anode
// lies at x = 0; its "h" records name nodes, which the file lists in reverse.
inline const char* const kElectrodeNodes = "c 1 1 0 0\nc 2 0 0 0\nc 3 1 1 0\nc 4 0 1 0\n"
                                           "j 1 19\nk 1\ns 1 2\n"
                                           "n 3 1 4\nn 2 1 3\nn 1 1 2\nn 0 1 1\n"
                                           "t 1 1 1 2 3\nt 2 1 2 4 3\n"
                                           "r 1 3\n"
                                           "f 2 anode cathode\ng 1\nh 1\nh 3\ng 2\nh 4\nh 2\n";

struct Fixture {
    const char* name;
    const char* text;
};

inline const Fixture kValid[] = {
    {"diode", kDiode2D},
    {"every record", kEveryRecord},
    {"points out of order", kPointsOutOfOrder},
    {"material nodes", kMaterialNodes},
    {"electrode nodes", kElectrodeNodes},
    {"record details", "v\nm 5\n# keep libKDB comment\n#  libKDB  direct\nc 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nt 1 1 1 2 3\n"
                       "o 2 probe one\nX 1 r1 1 2\ny 2 7 8\nz 1.5 2.5\n"
                       "p 2 125 40\nd 1 2\nd 3 4\n"
                       "R 1 2 3 1 2 3 4 5 6 7 8 9 10 11\nB 1 2 3 4 5 6\nl 2.5 7\n"},
    {"region after its nodes", "j 1 19\nk 1\nc 1 0 0 0\nn 0 1\nr 1 5\n"},
    {"quantity descriptions", "Q 25 1 \"Hole density\" 3 ---\nQ 1004005 1 Other 5 9\nH 2 a b\n"},
    {"z-plane column", "Z 1 0\nZ 2 1\nc 1 0 0 0\ns 2 1 600\nn 0 1 5 2\n"},
    {"points", "c 1 0 0 0\nc 2 1 0 0\n"},
    {"grid block", "j 6 701 702 703 704 705 706\nk 2 2 0 1 0 1\nc 1 0.5 0.25 0\nc 2 0.5 0.75 0\n"},
    {"surface parameter", "j 1 32\nk 4\n"},
    {"3D without creator", "c 1 0 0 0\nc 2 1 1 1\n"},
    {"3D other creator", "v other\nc 1 0 0 0\nc 2 1 1 1\n"},
    {"uniform axis", "j 3 701 703 704\nk 3 0 2\nm 4\n"},
    {"one dimension", "j 1 1\nk 1\nc 1 0 0 0\nc 2 1 0 0\nc 3 2 0 0\ns 1 1\nn 0 1 1\nn 1 1 2\nn 2 1 3\n"},
    {"table mesh", "j 2 713 1\nk 1 2\np 3 69 307 1\nd 0 0 1\nd 1 0 2\nd 0 1 3\nd 1 1 6\np 4 1 1 1 1\nd 0 1 2 3\n"},
    {"table mesh cells", "j 2 713 1\nk 1 2\np 3 69 307 1\n"
                         "d 0 0 0\nd 1 0 0\nd 2 0 0\nd 0 1 0\nd 1 1 0\nd 2 1 0\n"
                         "p 4 1 1 1 1\nd 0 1 3 4\nd 1 2 4 5\n"},
    {"three dimensions", "v zp3d\n"
                         "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 0 0 1\nc 5 1 1 1\n"
                         "T 1 1 1 2 3 4 -1024 -1024 -1024 2\nT 2 2 2 3 4 5\n"
                         "Z 1 0\nZ 2 1\nP 1 1 1 1 2\n"
                         "r 1 1\nr 2 3\nx 1 20\nw Oxide\n"},
    {"kept comments", "# made by zp libKDB 1.0\n# other comment\n"},
    {"element neighbours", "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 0 0 1\n"
                           "T 1 1 1 2 3 4 4 1 5 6\n"
                           "t 1 1 1 2 3 -1022 0 0\nt 2 1 1 2 3\n"},
    // Not here, because the rewrite holds less by design of the format:
    // - a tetrahedron whose neighbours are known in part (some 0) loses them,
    //   as the writer states a tetrahedron's neighbours only when all four are set;
    // - axis lines from a table without a grid ("j 1 605 / k 1", one table):
    //   the writer adds the axis's line count, from which the reader builds a
    //   grid of that many points before it reads the table.
    {"point order", "c 1 1 0 0\nc 2 0 0 0\nc 3 0 1 0\n"},
};

} // namespace Fixtures
