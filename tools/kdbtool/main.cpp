// kdbtool: the structure database from the shell.
//   kdbtool demo          builds small structures and shows their lists
//   kdbtool grid NX NY    a regular triangulated grid with its point kinds
//   kdbtool version       the structure library's version record
//   kdbtool read FILE     reads a structure file and prints a summary
//   kdbtool write IN OUT  reads a structure file and writes it again
//   kdbtool cube N OUT    writes a tetrahedral cube of N x N x N hexahedra
//   kdbtool dump FILE     every point, node, element, region and value, diffable
//   kdbtool roundtrip FILE  reads, writes, reads: "identical" or the first difference
//   kdbtool info FILE     the summary with the reader's warnings, the checksum status and the memory kept

#include <tools/kdbtool/inspect_commands.h>
#include <tools/kdbtool/vocab_commands.h>

#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_samplemesh.h>
#include <structuredb/kdb_structure.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Returns 2, which keeps wrong usage apart from the 1 of a failed read or write.
int usage()
{
    std::fprintf(stderr,
                 "usage: kdbtool demo\n"
                 "       kdbtool grid NX NY\n"
                 "       kdbtool version\n"
                 "       kdbtool read FILE\n"
                 "       kdbtool write IN OUT\n"
                 "       kdbtool cube N OUT\n"
                 "       kdbtool dump|roundtrip|info FILE\n"
                 "       kdbtool quantity|node-quantity|material ID...\n");
    return 2;
}

void showEdges(KDBStructure& s)
{
    for (int32_t i = 0; i < s.edgeCount(); ++i) {
        // Edge slots can be empty, so the index runs over all of them and the null ones are
        // skipped.
        if (!s.edge(i))
            continue;
        std::cout << "  edge ";
        s.edge(i)->print(std::cout, true);
        std::cout << "\n";
    }
}

int commandDemo()
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    // A unit square of four points with a diagonal, out of order on purpose.
    const double xy[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The pointer is not kept, as the point is tied to the structure passed to its constructor.
    // The edges below name the points by their place in this list, counted from 0.
    for (const auto& p : xy)
        new KDBCoordinate(-1, p[0], p[1], 0.0, s.get());
    s->setCreator(DW_String::fromCString("kdbtool"));
    s->setParameter(11, 2);
    KDBRegion* silicon = s->newRegion(-1, 1);
    const int32_t ends[][2] = {{2, 3}, {0, 1}, {1, 2}, {0, 2}, {3, 0}};
    // Every edge goes into the region's border at first, in the order of ends, so border positions
    // and rows of ends match: {2, 3} at position 0 is the top side from (1, 1) to (0, 1).
    for (const auto& e : ends)
        silicon->addBorderElement(s->appendEdge(e[0], e[1], 0));
    // Position 3 is the row {0, 2}, from (0, 0) to (1, 1). If the rows of ends are reordered, this
    // index has to change with them.
    silicon->removeBorderElementAt(3); // the diagonal is not on the border

    std::cout << "structure library: " << KDBStructure::libraryVersion() << "\n";
    // std::hex stays in force on the stream, so std::dec is needed or the later counts would print
    // in hexadecimal.
    std::cout << "points: " << s->pointCount() << ", dimension " << s->dimension() << ", coordinate type "
              << s->coordinateType() << ", real faces 0x" << std::hex << s->realFaces << std::dec << "\n";
    std::cout << "edges as built:\n";
    showEdges(*s);
    // Has to follow the removal above, since the border list is what sets the four sides apart
    // from the diagonal, and has to come before the sort that relies on the marks.
    s->markBorderEdges();
    s->sortEdges();
    std::cout << "after border marking and sorting (the diagonal dropped):\n";
    showEdges(*s);
    std::cout << "border of region ";
    silicon->print(std::cout, true);
    std::cout << ":";
    // Read after the sort, so these are the border entries as sorting left them, not the ones
    // added above.
    for (int32_t k = 0; k < silicon->border.count(); ++k)
        std::cout << " " << silicon->border[k];
    std::cout << "\n";
    return 0;
}

int commandGrid(int nx, int ny)
{
    // One line in either direction encloses no cell, hence the lower limit of 2. It also turns
    // away words that are not numbers, which atoi() in main() makes 0.
    if (nx < 2 || ny < 2 || nx > 50 || ny > 50) {
        std::fprintf(stderr, "kdbtool: grid sizes are 2 to 50\n");
        return 2;
    }
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    // All six settings must be in the structure before generateGridFromParameters(), which takes
    // no arguments.
    s->setParameter(701, nx);
    s->setParameter(702, ny);
    s->setValue(703, 0.0);
    s->setValue(704, nx - 1);
    s->setValue(705, 0.0);
    s->setValue(706, ny - 1);
    const int32_t n = s->generateGridFromParameters();
    s->compactPoints(); // as the reader does at the end: the area follows the grid lines
    // Every grid cell belongs to region 0; outer sides become boundary markers.
    s->newRegion(-1, 1);
    for (int32_t i = 0; i < s->triangleCount(); ++i) {
        KDBTriangle* t = s->triangleList[i];
        // Index 0 is the region just created, the first in this structure.
        t->region = 0;
        // A neighbour of -1 means no triangle lies across side k, so that side is on the rim of
        // the grid. Sides between two triangles are left alone.
        for (int32_t k = 0; k < 3; ++k)
            if (t->neighbours[k] == -1)
                s->classifyBoundaryEdge(t, k);
    }
    // Runs after the loop because it needs the regions and boundary markers set there; the borders
    // are rebuilt last, on top of the new topology. The edge count printed below is taken after
    // both.
    s->rebuildTopology(false);
    s->rebuildBorders();
    std::cout << n << " grid points, " << s->triangleCount() << " triangles, " << s->edgeCount()
              << " border edges, dimension " << s->dimension() << "\n";
    for (int32_t i = 0; i < s->triangleCount(); ++i) {
        std::cout << "  triangle ";
        s->triangleList[i]->print(std::cout, true);
        std::cout << "\n";
    }
    std::cout << "point kinds (1 real face, 2 boundary, 4 surface, 8 back face), top row first:\n";
    // Points are numbered row by row from the bottom, so y runs down to print the top row first.
    // With nx = 3, the point at x = 1, y = 2 is 2 * 3 + 1 = 7.
    for (int32_t y = ny - 1; y >= 0; --y) {
        std::cout << " ";
        for (int32_t x = 0; x < nx; ++x)
            std::cout << " " << std::hex << unsigned(s->coordinate(y * nx + x)->pointKind) << std::dec;
        std::cout << "\n";
    }
    return 0;
}

} // namespace

// Prints a summary only for a file that kdbReadOrComplain() accepts, so unlike kdbCommandInfo() it
// shows nothing but the error message after a failed read.
int commandRead(const char* path)
{
    std::unique_ptr<KDBStructure> s = kdbReadOrComplain(path);
    if (!s)
        return 1;
    int32_t regions = 0;
    // Counted one by one because null and retired entries stay in regionList, and regionCount()
    // includes them.
    for (int32_t i = 0; i < s->regionCount(); ++i)
        if (s->regionList[i] && !s->regionList[i]->isRetired())
            ++regions;
    std::cout << "file: " << path << "\n";
    std::cout << "creator: " << (s->creator.text() ? s->creator.text() : "(none)") << "\n";
    std::cout << "dimension: " << s->dimension() << "\n";
    std::cout << "points: " << s->pointCount() << "\n";
    std::cout << "nodes: " << s->nodeCount() << "\n";
    std::cout << "edges: " << s->edgeCount() << "\n";
    std::cout << "triangles: " << s->triangleCount() << "\n";
    std::cout << "tetrahedra: " << s->tetrahedronCount() << "\n";
    std::cout << "prisms: " << s->prismCount() << "\n";
    std::cout << "regions: " << regions << "\n";
    // The printed number is the list position plus one, and skipped entries leave gaps: with live
    // regions at 0 and 2 the lines say region 1 and region 3.
    for (int32_t i = 0; i < s->regionCount(); ++i)
        if (KDBRegion* r = s->regionList[i]; r && !r->isRetired())
            std::cout << "  region " << i + 1 << ": material " << r->material << ", " << r->border.count()
                      << " border elements\n";
    std::cout << "electrodes: " << s->electrodeCount() << "\n";
    for (int32_t i = 0; i < s->electrodeCount(); ++i)
        std::cout << "  " << s->electrodeName(i).text() << "\n";
    std::cout << "data tables: " << s->tableCount() << "\n";
    std::cout << "node quantities: " << s->KDBNodes::columnCount() << "\n";
    // The value in columns[c] is the quantity's id, from which the name and units are looked up.
    // Either can come back null and then prints as empty text, so the id still gets its line.
    for (int32_t c = 0; c < s->KDBNodes::columnCount(); ++c) {
        const DW_String name = KDBNodeQuantities::quantityName(*s, s->columns[c]);
        const DW_String units = KDBNodeQuantities::quantityUnits(*s, s->columns[c]);
        std::cout << "  " << s->columns[c] << " " << (name.text() ? name.text() : "") << " ["
                  << (units.text() ? units.text() : "") << "]\n";
    }
    // The bare number; kdbCommandInfo() prints the same status with its meaning.
    std::cout << "checksum status: " << s->checksumStatus << "\n";
    return 0;
}

int commandWrite(const char* in, const char* out)
{
    // The input is read and checked first, so a bad input returns before the output path is
    // touched.
    std::unique_ptr<KDBStructure> s = kdbReadOrComplain(in);
    if (!s)
        return 1;
    std::string error;
    // On failure writeFile() leaves its reason in error, which is the whole message shown.
    if (!s->writeFile(out, &error)) {
        std::fprintf(stderr, "kdbtool: %s\n", error.c_str());
        return 1;
    }
    std::cout << "wrote " << out << "\n";
    return 0;
}

int commandCube(const char* count, const char* out)
{
    // atoi() gives 0 for text that is not a number, and the range check below refuses it.
    const int n = std::atoi(count);
    if (n < 1 || n > KDBSampleMesh::maxCubeCells) {
        std::fprintf(stderr, "kdbtool: cube sizes are 1 to %d\n", KDBSampleMesh::maxCubeCells);
        // A size out of range counts as wrong usage and returns 2; a failed write further down
        // returns 1.
        return 2;
    }
    std::unique_ptr<KDBStructure> s = KDBSampleMesh::tetrahedralCube(n);
    std::string error;
    if (!s->writeFile(out, &error)) {
        std::fprintf(stderr, "kdbtool: %s\n", error.c_str());
        return 1;
    }
    std::cout << "wrote " << out << ": " << s->pointCount() << " points, " << s->nodeCount() << " nodes, "
              << s->tetrahedronCount() << " tetrahedra\n";
    return 0;
}

// Each test covers the word and its argument count together, so "read" without a file matches
// nothing here and falls through to usage() unless kdbVocabCommand() takes it.
int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (!std::strcmp(argv[1], "demo")) {
        // The three demos run as a chain: the first result other than 0 stops the rest and becomes
        // the exit code.
        const int rc = commandDemo();
        std::cout << "\n";
        const int grid = rc ? rc : commandGrid(3, 3);
        return grid ? grid : kdbVocabDemo();
    }
    if (!std::strcmp(argv[1], "read") && argc == 3)
        return commandRead(argv[2]);
    if (!std::strcmp(argv[1], "write") && argc == 4)
        return commandWrite(argv[2], argv[3]);
    if (!std::strcmp(argv[1], "dump") && argc == 3)
        return kdbCommandDump(argv[2]);
    if (!std::strcmp(argv[1], "roundtrip") && argc == 3)
        return kdbCommandRoundTrip(argv[2]);
    if (!std::strcmp(argv[1], "info") && argc == 3)
        return kdbCommandInfo(argv[2]);
    if (!std::strcmp(argv[1], "cube") && argc == 4)
        return commandCube(argv[2], argv[3]);
    // The sizes are not checked here; commandGrid() refuses whatever is outside 2 to 50.
    if (!std::strcmp(argv[1], "grid") && argc == 4)
        return commandGrid(std::atoi(argv[2]), std::atoi(argv[3]));
    // A negative result means the word is not one of its commands; 0 or more is the final exit
    // code. It is asked before "version", so it has to answer negative for that word.
    if (const int rc = kdbVocabCommand(argc, argv); rc >= 0)
        return rc;
    if (!std::strcmp(argv[1], "version")) {
        std::cout << KDBStructure::libraryVersion() << "\n";
        return 0;
    }
    return usage();
}
