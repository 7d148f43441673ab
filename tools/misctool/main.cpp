// misctool: the misc library from the shell.
//   misctool log10 X [FLOOR]     misc_safeLog10, optionally with a floor
//   misctool oldstruct PATH      summary of an old structure text file
//   misctool demo

#include <misc/misc.h>
#include <misc/misc_oldstructure.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Returning 2 lets a caller write return usage(), and keeps a wrong command line apart from the 1
// of a failed read.
int usage()
{
    std::fprintf(stderr,
                 "usage: misctool log10 X [FLOOR]\n"
                 "       misctool oldstruct PATH\n"
                 "       misctool demo\n");
    return 2;
}

// Prints the whole structure on one line. The values of each node follow the order of valueIds, so
// the i-th number after a node belongs to the i-th id.
void printStructure(const misc_OldStructure* s)
{
    std::printf("points %d (", s->pointCount);
    for (int i = 0; i < s->pointCount; ++i)
        std::printf("%s%g", i ? " " : "", s->coordinates[i]);
    std::printf(") | nodes %d | ids", s->nodeCount);
    for (int i = 0; i < s->valueCount; ++i)
        std::printf(" %d", s->valueIds[i]);
    for (int n = 0; n < s->nodeCount; ++n) {
        std::printf(" | node%d", n);
        for (int i = 0; i < s->valueCount; ++i)
            std::printf(" %g", s->nodes[n].values[i]);
    }
    std::printf("\n");
}

int oldStruct(const char* path)
{
    std::string why;
    // A null result leaves nothing to free, and the reason is then in why. Otherwise the caller
    // owns the structure and must hand it to misc_freeOldStructure after its last use.
    misc_OldStructure* s = misc_readOldStructure(path, &why);
    if (!s) {
        std::fprintf(stderr, "misctool: %s: no old structure read: %s\n", path, why.c_str());
        return 1;
    }
    printStructure(s);
    misc_freeOldStructure(s);
    return 0;
}

int demo()
{
    std::printf("misc_safeLog10: 100 -> %g, 0 -> %g, -3 -> %g\n", misc_safeLog10(100), misc_safeLog10(0),
                misc_safeLog10(-3));
    // The floor is state inside the library, so this call must stand between the two prints: the
    // same argument 0 then shows both floors.
    misc_setLogFloor(-30);
    std::printf("after misc_setLogFloor(-30): 0 -> %g\n", misc_safeLog10(0));
    // The second n line carries one number fewer than the first, so the parser also meets a short
    // record.
    const char* text = "c 1 0.0\nc 2 1.0\ns 2 5 7\nn 0 1 1e15 2e15\nn 1 1 3e15\n";
    std::printf("old structure text:\n%s", text);
    misc_OldStructure* s = misc_parseOldStructure(text);
    if (!s)
        return 1;
    printStructure(s);
    misc_freeOldStructure(s);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    // A given floor must be set before the logarithm is taken, as misc_safeLog10 receives only X.
    if (cmd == "log10" && (argc == 3 || argc == 4)) {
        if (argc == 4)
            misc_setLogFloor(std::strtod(argv[3], nullptr));
        std::printf("%g\n", misc_safeLog10(std::strtod(argv[2], nullptr)));
        return 0;
    }
    if (cmd == "oldstruct" && argc == 3)
        return oldStruct(argv[2]);
    if (cmd == "demo")
        return demo();
    return usage();
}
