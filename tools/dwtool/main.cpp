// dwtool: shows the utility library working from a shell.
//   dwtool ptrarray [--step S] --grow A..B   capacities after growing one by one
//   dwtool threads N                         thread numbers of main and N started threads
//   dwtool thread-stack SIZE                 stack size a thread asking for SIZE gets
//   dwtool sort WORD...                      words in the library's text order
//   dwtool parse float|int|rational TEXT [RADIX]   what DW_parseNumber reads
//   dwtool demo

#include <tools/dwtool/subtools.h>

#include <utility/dw_maps.h>
#include <utility/dw_number.h>
#include <utility/dw_ptrarray.h>
#include <utility/dw_string.h>
#include <utility/dw_thread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Prints to stderr, keeping stdout for results, and returns the exit code 2 for callers to pass
// on.
int usage()
{
    std::fprintf(stderr,
                 "usage: dwtool ptrarray [--step S] --grow A..B\n"
                 "       dwtool threads N\n"
                 "       dwtool thread-stack SIZE\n"
                 "       dwtool sort WORD...\n"
                 "       dwtool parse float|int|rational [--] TEXT [RADIX]\n"
                 "       dwtool message LEVEL TEXT | levels | format TEXT N | marked ...\n"
                 "       dwtool time T [local] | compose Y M D h m s [gmt|local|west13|east13]\n"
                 "       dwtool zone | zone-name OFFSET | stamp [T] | parse-time TEXT [gmt] | parse-zone TEXT\n"
                 "       dwtool to-ascii TEXT | utf16 HEX... | versions | exit CODE MSG | sleep SECONDS\n"
                 "       dwtool demo\n");
    return 2;
}

// Accepts a whole decimal number that fits 32 bits: "12" gives 12, while "", "x" and "12x" fail.
// On failure *value is left as it was.
bool readCount(const char* text, uint32_t* value)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end || v > 0xFFFFFFFFul)
        return false;
    *value = uint32_t(v);
    return true;
}

// Prints the capacity after each single-element growth step. The arguments start after the command
// name, and --grow is required.
int ptrarray(int argc, char** argv)
{
    uint32_t step = 0;
    uint32_t from = 0;
    uint32_t to = 0;
    bool haveGrow = false;
    for (int i = 0; i < argc; ++i) {
        // An option given as the last word has no value and falls through to usage.
        if (!std::strcmp(argv[i], "--step") && i + 1 < argc) {
            if (!readCount(argv[++i], &step))
                return usage();
        } else if (!std::strcmp(argv[i], "--grow") && i + 1 < argc) {
            const std::string range = argv[++i];
            // "3..9" splits at index 1 into 3 and 9. A missing bound, a reversed range or a span
            // above 100000 is refused.
            const size_t dots = range.find("..");
            if (dots == std::string::npos || !readCount(range.substr(0, dots).c_str(), &from) ||
                !readCount(range.substr(dots + 2).c_str(), &to) || from > to || to - from > 100000)
                return usage();
            haveGrow = true;
        } else {
            return usage();
        }
    }
    if (!haveGrow)
        return usage();
    DW_PtrArray a(step);
    // Brings the array to just below the range first, so the first capacity printed also comes
    // from growing by one. For 5..7 it is resized to 4, then printed at 5, 6 and 7.
    if (from > 1)
        a.resize(from - 1);
    for (uint32_t n = from; n <= to; ++n) {
        a.resize(n);
        std::printf(n == from ? "%u" : " %u", a.capacity);
    }
    std::printf("\n");
    return 0;
}

// Polls every millisecond, up to 10000 times, so it gives up after ten seconds or a little more
// and returns false. A failed launch also counts as an end and returns true, so callers who care
// must check the state.
bool waitFinished(const DW_ThreadRecord* r)
{
    for (int i = 0; i < 10000; ++i) {
        const int32_t state = DW_threadState(r);
        if (state == DW_ThreadFinished || state == DW_ThreadLaunchFailed)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// An empty thread body for commands that only look at the thread's record.
int64_t nothing(void*)
{
    return 0;
}

// Waits for each thread before starting the next, so the numbers are printed for threads run one
// after another.
int threads(int argc, char** argv)
{
    uint32_t n = 0;
    if (argc != 1 || !readCount(argv[0], &n) || n > 1000)
        return usage();
    std::printf("main=%d", DW_currentThreadNumber());
    for (uint32_t i = 0; i < n; ++i) {
        DW_ThreadRecord* r = DW_startThread(nullptr, &nothing, nullptr, 0);
        std::printf(" t=%d", r->number);
        waitFinished(r);
    }
    std::printf("\n");
    return 0;
}

// Starts one empty thread with the requested size and reports the size its record holds.
int threadStack(int argc, char** argv)
{
    uint32_t size = 0;
    if (argc != 1 || !readCount(argv[0], &size))
        return usage();
    DW_ThreadRecord* r = DW_startThread(nullptr, &nothing, nullptr, size);
    // Both tests are needed: waitFinished returns true for a failed launch as well. The stack size
    // is read only after both pass.
    if (!waitFinished(r) || DW_threadState(r) == DW_ThreadLaunchFailed) {
        std::fprintf(stderr, "dwtool: the thread did not start\n");
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(r->stackSize));
    return 0;
}

// Words that compare equal may come out in any order, since std::sort is not stable.
int sortWords(int argc, char** argv)
{
    std::vector<DW_String> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(DW_String::fromCString(argv[i]));
    std::sort(words.begin(), words.end(), [](const DW_String& a, const DW_String& b) { return a.less(b); });
    for (const DW_String& w : words) {
        w.print(std::cout);
        std::cout << '\n';
    }
    return 0;
}

// Prints the value and how many bytes were read, or the failure text.
int parse(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string form = argv[0];
    // "--" is optional and simply skipped. In "parse int -- 12 10" the text is then at index 2 and
    // the radix after it; "--" with nothing behind it gives usage.
    int at = 1;
    if (!std::strcmp(argv[at], "--"))
        ++at;
    if (at >= argc || argc - at > 2)
        return usage();
    const char* text = argv[at];
    int radix = 10;
    // The radix itself is read as decimal and must be a complete number; without one it is 10.
    if (argc - at == 2) {
        char* end = nullptr;
        radix = int(std::strtol(argv[at + 1], &end, 10));
        if (end == argv[at + 1] || *end)
            return usage();
    }
    // A null message after the call means no failure. The type of v selects the DW_parseNumber
    // overload in each branch.
    const char* message = nullptr;
    const char* end = nullptr;
    if (form == "float") {
        double v = 0;
        end = DW_parseNumber(text, &v, radix, &message);
        // Prints whenever something was read, so a value and a failure line can both appear. 17
        // significant digits are enough to restore a double exactly.
        if (end != text)
            std::printf("%.17g end=%d\n", v, int(end - text));
    } else if (form == "int") {
        int32_t v = 0;
        end = DW_parseNumber(text, &v, radix, &message);
        // Unlike the other two forms, an integer is printed only when there was no failure
        // message.
        if (!message)
            std::printf("%d end=%d\n", v, int(end - text));
    } else if (form == "rational") {
        DW_Rational v;
        end = DW_parseNumber(text, &v, radix, &message);
        if (end != text)
            std::printf("%.17g/%.17g end=%d\n", v.numerator, v.denominator, int(end - text));
    } else {
        return usage();
    }
    if (message) {
        std::printf("fail: %s\n", message);
        return 1;
    }
    return 0;
}

// Walks through the library's strings, arrays, id sets, number parsing and threads with fixed
// inputs, and always returns 0.
int demo()
{
    std::printf("Text order (natural unless DW_MISC_USE_OLD_STRCMP is set):\n ");
    const char* words[] = {"file10", "file2", "File", "x007", "x7", "-x", "9", "a"};
    std::vector<DW_String> sorted;
    for (const char* w : words)
        sorted.push_back(DW_String::fromCString(w));
    std::sort(sorted.begin(), sorted.end(), [](const DW_String& a, const DW_String& b) { return a.less(b); });
    for (const DW_String& w : sorted)
        std::printf(" %s", w.text());

    std::printf("\nString tokens:\n");
    DW_String s = DW_String::fromCString("ab");
    DW_String copy(s);
    // The count is read while both s and copy are alive.
    std::printf("  \"ab\" copied: one token, %d holders\n", s.token()->referenceCount());
    // Only the copy is changed; both texts are printed so that the original can be compared.
    copy.appendCString("defgh");
    std::printf("  the copy appended \"defgh\": \"%s\" (editable), the original still \"%s\"\n", copy.text(),
                s.text());
    std::printf("  \"errno\" interned twice gives one token: %s\n",
                DW_String::intern("errno") == DW_String::intern("errno") ? "yes" : "no");

    std::printf("Pointer array capacities growing 1..9, step 0: ");
    DW_PtrArray a;
    for (uint32_t n = 1; n <= 9; ++n) {
        a.resize(n);
        std::printf("%u ", a.capacity);
    }
    std::printf("\nSorted id set from 5 1 4294967295 1 0: ");
    DW_SortedIdSet ids;
    // The input repeats 1 and includes both ends of the 32-bit range, so the output shows how
    // duplicates and extremes are handled.
    for (uint32_t v : {5u, 1u, 4294967295u, 1u, 0u})
        ids.insertOrAssign(v);
    for (uint32_t i = 0; i < ids.count(); ++i)
        std::printf("%u ", ids[i]);

    std::printf("\nNumbers: ");
    // Passes radix -10 where the parse command defaults to 10, and ignores the result, so a text
    // that wrote nothing would show as 0.
    for (const char* text : {"0x1F", "0.5", "1.5e3", "0d5"}) {
        double v = 0;
        DW_parseNumber(text, &v, -10);
        std::printf("%s=%g ", text, v);
    }
    DW_Rational r;
    DW_parseNumber("-1.5e2/-3", &r, 0);
    std::printf("-1.5e2/-3=%g/%g", r.numerator, r.denominator);
    std::printf("\nThreads: main=%d", DW_currentThreadNumber());
    for (int i = 0; i < 2; ++i) {
        // This r hides the DW_Rational above. The lambda captures nothing and so converts to a
        // plain function pointer; its result is 42.
        DW_ThreadRecord* r = DW_startThread(nullptr, [](void*) -> int64_t { return 6 * 7; }, nullptr, 0);
        waitFinished(r);
        // State and result are read after the wait, once the thread has had time to end.
        std::printf(" t=%d (state %d, result %lld)", r->number, DW_threadState(r),
                    static_cast<long long>(DW_threadResult(r)));
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "ptrarray")
        return ptrarray(argc - 2, argv + 2);
    if (command == "threads")
        return threads(argc - 2, argv + 2);
    if (command == "thread-stack")
        return threadStack(argc - 2, argv + 2);
    if (command == "sort")
        return sortWords(argc - 2, argv + 2);
    if (command == "parse")
        return parse(argc - 2, argv + 2);
    if (command == "demo") {
        // Runs in its own statement so that its text comes first. The bitwise or does not
        // short-circuit, so both other demos run whatever the codes are, and the total is 0 only
        // if all three return 0.
        const int rc = demo();
        char* demoArgs[] = {argv[0], argv[1], nullptr};
        return rc | messageCommand(2, demoArgs) | timeCommand(2, demoArgs);
    }
    // Messages, marked texts, time and exit have drivers of their own files.
    for (auto command : {&messageCommand, &timeCommand}) {
        // These drivers take the full argument list, with the command name at argv[1].
        // kUnknownCommand means the next one should try; any other code, failures included, is
        // final.
        const int rc = command(argc, argv);
        if (rc != kUnknownCommand)
            return rc;
    }
    return usage();
}
