// The program the heap meter's test starts: for each line of its standard
// input, a number of megabytes, it fills a block of that size on a thread of
// its own, gives it back and answers "done"; it ends at the end of its input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main()
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const long megabytes = std::strtol(line, nullptr, 10);
        std::thread([megabytes] {
            std::vector<char> block(std::size_t(megabytes) << 20, 1);
            std::printf("%s", block.back() == 1 ? "" : "?");
        }).join();
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}
