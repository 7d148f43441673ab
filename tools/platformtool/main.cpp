// platformtool: the UTF-8 file layer from the shell.
//   platformtool wide TEXT          UTF-16 units of a UTF-8 text, or "none"
//   platformtool cat PATH           prints a file opened through DW_fopen
//   platformtool write PATH TEXT    writes a file through DW_SaveFile
//   platformtool casecmp A B [N]    DW_strcasecmp / DW_strncasecmp
//   platformtool demo

#include <platform/dw_files.h>
#include <platform/dw_savefile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: platformtool wide TEXT\n"
                 "       platformtool cat PATH\n"
                 "       platformtool write PATH TEXT\n"
                 "       platformtool casecmp A B [N]\n"
                 "       platformtool demo\n");
    return 2;
}

// Prints UTF-16 units, not characters: one outside the basic plane appears as a surrogate pair,
// for example U+1F600 as U+D83D U+DE00. A null result from the conversion is reported as "none".
void printWide(const char* text)
{
    char16_t* w = DW_utf8ToWide(text);
    if (!w) {
        std::printf("none (narrow route)\n");
        return;
    }
    for (const char16_t* p = w; *p; ++p)
        std::printf("%sU+%04X", p == w ? "" : " ", unsigned(*p));
    std::printf("\n");
    // The converted text belongs to the caller and is released with free(), not delete.
    std::free(w);
}

int catFile(const char* path)
{
    // Binary mode, so the bytes reach the output without line end translation.
    FILE* f = DW_fopen(path, "rb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    char buf[4096];
    size_t n;
    // The last block is usually short, so the count returned by fread() is what gets written.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
    return 0;
}

int writeFile(const char* path, const char* text)
{
    DW_SaveFile file;
    // The chain stops at the first step that fails, so commit() is reached only after both writes
    // succeeded and errorString() is asked right after the failure.
    if (!file.open(path) || !file.write(text, std::strlen(text)) || !file.write("\n", 1) || !file.commit()) {
        std::fprintf(stderr, "platformtool: %s\n", file.errorString().c_str());
        return 1;
    }
    return 0;
}

int demo()
{
    std::printf("wide 'model.str': ");
    printWide("model.str");
    std::printf("wide 'm\xC3\xBCller.str': ");
    // The two bytes C3 BC are one letter in UTF-8, so it should come out as the single unit
    // U+00FC.
    printWide("m\xC3\xBCller.str");
    std::printf("wide 'bad\\xFF.str': ");
    // FF never occurs in valid UTF-8, which makes this the malformed case.
    printWide("bad\xFF.str");

    // mkdtemp() fills in the six X in place, so this must be a writable array and not a pointer to
    // a literal.
    char dir[] = "/tmp/platformtoolXXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string path = std::string(dir) + "/m\xC3\xBCller.str";
    writeFile(path.c_str(), "written through DW_SaveFile");
    DW_ifstream in(path.c_str(), std::ios_base::in);
    std::string line;
    std::getline(in, line);
    std::printf("read back from %s: %s\n", path.c_str(), line.c_str());
    // The file goes first because rmdir() removes only empty directories.
    unlink(path.c_str());
    rmdir(dir);

    std::printf("DW_strcasecmp(ABC, abd) = %d\n", DW_strcasecmp("ABC", "abd"));
    // Only "Head" and "HEAD" are compared, which differ in case alone.
    std::printf("DW_strncasecmp(Header, HEADLINE, 4) = %d\n", DW_strncasecmp("Header", "HEADLINE", 4));
    return 0;
}

} // namespace

// A command runs only with its exact number of arguments; anything else prints the usage text and
// returns 2.
int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "wide" && argc == 3) {
        printWide(argv[2]);
        return 0;
    }
    if (cmd == "cat" && argc == 3)
        return catFile(argv[2]);
    if (cmd == "write" && argc == 4)
        return writeFile(argv[2], argv[3]);
    if (cmd == "casecmp" && (argc == 4 || argc == 5)) {
        const int r = argc == 5 ? DW_strncasecmp(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10))
                                : DW_strcasecmp(argv[2], argv[3]);
        std::printf("%d\n", r);
        return 0;
    }
    if (cmd == "demo")
        return demo();
    return usage();
}
