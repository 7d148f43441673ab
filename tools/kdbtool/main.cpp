// kdbtool: the structure database from the shell.
//   kdbtool demo      builds a small 2D structure and shows its lists
//   kdbtool version   the structure library's version record

#include "vocab_commands.h"

#include <kdb_structure.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: kdbtool demo\n"
                 "       kdbtool version\n"
                 "       kdbtool quantity|node-quantity|material ID...\n");
    return 2;
}

void showEdges(KDBStructure& s)
{
    for (int32_t i = 0; i < s.edgeCount(); ++i) {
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
    for (const auto& p : xy)
        new KDBCoordinate(-1, p[0], p[1], 0.0, s.get());
    s->setCreator(DW_String::fromCString("kdbtool"));
    s->setParameter(11, 2);
    KDBRegion* silicon = s->newRegion(-1, 1);
    const int32_t ends[][2] = {{2, 3}, {0, 1}, {1, 2}, {0, 2}, {3, 0}};
    for (const auto& e : ends)
        silicon->addBorderElement(s->appendEdge(e[0], e[1], 0));
    silicon->removeBorderElementAt(3); // the diagonal is not on the border

    std::cout << "structure library: " << KDBStructure::libraryVersion() << "\n";
    std::cout << "points: " << s->pointCount() << ", dimension " << s->dimension() << ", coordinate type "
              << s->coordinateType() << ", real faces 0x" << std::hex << s->realFaces << std::dec << "\n";
    std::cout << "edges as built:\n";
    showEdges(*s);
    s->markBorderEdges();
    s->sortEdges();
    std::cout << "after border marking and sorting (the diagonal dropped):\n";
    showEdges(*s);
    std::cout << "border of region ";
    silicon->print(std::cout, true);
    std::cout << ":";
    for (int32_t k = 0; k < silicon->border.count(); ++k)
        std::cout << " " << silicon->border[k];
    std::cout << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (!std::strcmp(argv[1], "demo")) {
        const int rc = commandDemo();
        return rc ? rc : kdbVocabDemo();
    }
    if (const int rc = kdbVocabCommand(argc, argv); rc >= 0)
        return rc;
    if (!std::strcmp(argv[1], "version")) {
        std::cout << KDBStructure::libraryVersion() << "\n";
        return 0;
    }
    return usage();
}
