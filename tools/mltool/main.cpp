// mltool: the ML library's classes from the shell.
//   mltool mlmatch PATTERN TEXT    "match" or "no match" (whole text)
//   mltool mlerror CODE            reports a predefined error on stderr
//   mltool demo

#include <ml/mldynarray.h>
#include <ml/mlerror.h>
#include <ml/mlstring.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: mltool mlmatch PATTERN TEXT\n"
                 "       mltool mlerror CODE\n"
                 "       mltool demo\n");
    return 2;
}

int demo()
{
    MLDynArray<double> values(64);
    // append() returns a pointer to the new element, which is filled through it. The last one, at
    // index 8, becomes 8 * 0.5 = 4.
    for (int i = 0; i < 9; ++i)
        *values.append() = i * 0.5;
    std::printf("MLDynArray<double>(64): 9 elements, capacity %d bytes, last %g\n", values.capacity(), values[8]);

    MLString s(32);
    s.assign("sweep_vdd");
    s.append("_");
    s.append(1.5);
    std::printf("MLString \"%s\": size %d, find(\"_\") %d, right(3) \"%s\"\n", s.c_str(), s.size(), s.find("_"),
                s.right(3).c_str());
    // C++ halves the backslashes, so the second pattern reaches match() as a\{2,3\}b. The third
    // asks for a d, the same d again through \1, then an underscore, as in vdd_.
    const char* patterns[] = {"sweep_[a-z]*_[0-9.]*", "a\\{2,3\\}b", "s.*\\(d\\)\\1_.*"};
    for (const char* p : patterns)
        std::printf("match '%s': %s\n", p, s.match(p) ? "match" : "no match");
    std::printf("MLError 22 on stderr:\n");
    // Standard output may be buffered while the report goes to standard error; without the flush
    // the heading could appear after the message it announces.
    std::fflush(stdout);
    MLError::report(&MLErrCantOpenFile, 0, 0, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    // The pattern comes first on the command line, but the text is the object that matches. Both
    // answers exit with 0, so a script has to read the printed word.
    if (cmd == "mlmatch" && argc == 4) {
        std::printf("%s\n", MLString(argv[3]).match(argv[2]) ? "match" : "no match");
        return 0;
    }
    if (cmd == "mlerror" && argc == 3) {
        const MLError* e = MLError::predefined(std::atoi(argv[2]));
        if (!e) {
            std::fprintf(stderr, "mltool: no predefined error %s\n", argv[2]);
            return 1;
        }
        // A negative result of report() becomes exit status 1, the same as for an unknown code.
        return MLError::report(e, 0, 0, 0) >= 0 ? 0 : 1;
    }
    if (cmd == "demo")
        return demo();
    return usage();
}
