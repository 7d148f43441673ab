// open_shape: the files of the open-cost shapes from the shell.
//   open_shape list                     one line a shape, by tabs: name, suffix,
//                                       view dimension, the sample a set file is
//                                       applied to ("-" for a structure),
//                                       "declares" or "grows", "drawn" or
//                                       "may-refuse", what it holds
//   open_shape write SHAPE BYTES PATH   writes the shape at about BYTES
#include <testsupport/open_shapes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: open_shape list\n       open_shape write SHAPE BYTES PATH\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && !std::strcmp(argv[1], "list")) {
        for (const ZpTest::OpenShape& shape : ZpTest::openShapes())
            std::printf("%s\t%s\t%d\t%s\t%s\t%s\t%s\n", shape.name, shape.suffix, shape.dimension,
                        shape.structure ? shape.structure : "-", shape.declares ? "declares" : "grows",
                        shape.drawn ? "drawn" : "may-refuse", shape.what);
        return 0;
    }
    if (argc == 5 && !std::strcmp(argv[1], "write")) {
        const ZpTest::OpenShape* shape = ZpTest::openShape(argv[2]);
        char* end = nullptr;
        const unsigned long long bytes = std::strtoull(argv[3], &end, 10);
        if (!shape || !end || *end || bytes == 0)
            return usage();
        std::string error;
        if (!ZpTest::writeOpenShape(*shape, std::size_t(bytes), argv[4], &error)) {
            std::fprintf(stderr, "open_shape: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}
