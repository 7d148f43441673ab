// kdbtool's commands that look inside a structure file: the full dump, the
// read-write-read comparison and the summary with the reader's warnings.

#include <tools/kdbtool/inspect_commands.h>

#include <structuredb/kdb_dump.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>

#include <utility/dw_message.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Every text the reader and the record layer write while one file is read:
// the structure reader writes to standard error, the record layer through
// the message facility.
class WarningCapture {
public:
    // Members are initialised in the order they are declared, so m_text already exists when
    // std::cerr is pointed at its buffer. Both old targets are kept for the destructor to put
    // back.
    WarningCapture() : m_saved(std::cerr.rdbuf(m_text.rdbuf())), m_previousSinks(DW_setMessageSinks(&kSinks))
    {
        // The list outlives each capture, so it is emptied here, or a second read would also show
        // the first one's messages. Two captures alive at once would share it.
        messages().clear();
    }
    ~WarningCapture()
    {
        // This runs before m_text is destroyed; otherwise std::cerr would go on writing into a
        // dead buffer.
        std::cerr.rdbuf(m_saved);
        DW_setMessageSinks(m_previousSinks);
    }
    std::vector<std::string> lines() const
    {
        // Record layer messages come first and the reader's error lines after them, so the result
        // is grouped by source and not in order of time.
        std::vector<std::string> out = messages();
        std::istringstream in(m_text.str());
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                out.push_back(line);
        return out;
    }

private:
    // The sinks are plain function pointers with no object argument, so what they receive has to
    // go to static storage rather than to a member.
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> m;
        return m;
    }
    static bool open(const char*, int*) { return true; }
    static void close() {}
    static void report(int, const char*) {}
    // The only sink that keeps anything. Each call becomes one entry, even if its text holds a
    // line break, while the text from std::cerr is split into lines.
    static void write(FILE*, const char* text) { messages().push_back(text); }
    // Static, so the address given to DW_setMessageSinks() does not depend on the life of one
    // capture.
    static constexpr DW_MessageSinks kSinks = {&open, &close, &report, &write};

    // Must stay declared before m_saved, whose initialiser uses this buffer.
    std::ostringstream m_text;
    std::streambuf* m_saved;
    const DW_MessageSinks* m_previousSinks;
};


// Values 1 to 3 all mean that there was no closing value to compare; only 0 reports a mismatch.
// Any value outside 0 to 4, such as -1, gives "unknown".
const char* checksumMeaning(int32_t status)
{
    switch (status) {
    case 4: return "closing value matches";
    case 3: return "full banner, no closing value";
    case 2: return "no closing value, producer of the family";
    case 1: return "no closing value, other producer";
    case 0: return "closing value does not match";
    default: return "unknown";
    }
}

} // namespace

std::unique_ptr<KDBStructure> kdbReadOrComplain(const char* path)
{
    if (!kdbReadable(path))
        return nullptr;
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    if (!s->readFile(path)) {
        std::fprintf(stderr, "kdbtool: %s: not a readable structure file\n", path);
        return nullptr;
    }
    // All four must be missing at once: a file with a creator but no points still counts as a
    // structure.
    const bool empty = !s->creator.text() && s->dimension() == 0 && s->pointCount() == 0 && s->regionCount() == 0;
    if (empty) {
        std::fprintf(stderr, "kdbtool: %s: not a structure file (no structure record in it)\n", path);
        return nullptr;
    }
    return s;
}

bool kdbReadable(const char* path)
{
    // Only the opening is tested. The file is closed again at once, and readFile() later gets the
    // path, not this handle.
    if (std::FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        return true;
    }
    std::fprintf(stderr, "kdbtool: %s: cannot be opened\n", path);
    return false;
}

int kdbCommandDump(const char* path)
{
    std::unique_ptr<KDBStructure> s = kdbReadOrComplain(path);
    if (!s)
        return 1;
    KDBDump::write(*s, std::cout);
    return 0;
}

// Compares the two structures in memory, not the bytes of the two files. A difference and a
// failure both return 1; the text tells them apart.
int kdbCommandRoundTrip(const char* path)
{
    std::unique_ptr<KDBStructure> first = kdbReadOrComplain(path);
    if (!first)
        return 1;
    // A writable array and not a pointer to a literal, because mkstemp() replaces the six X
    // characters in place and the finished name is used below.
    char temporary[] = "/tmp/kdbtool-roundtrip-XXXXXX";
    const int fd = mkstemp(temporary);
    if (fd < 0) {
        std::perror("kdbtool: temporary file");
        return 1;
    }
    // Only the reserved name is needed, since writeFile() and readFile() take a path.
    close(fd);
    const bool written = first->writeFile(temporary);
    std::unique_ptr<KDBStructure> second(new KDBStructure());
    bool readBack = false;
    {
        WarningCapture quiet; // the first read already showed its warnings
        // After a failed write the read is skipped and readBack stays false.
        readBack = written && second->readFile(temporary);
    }
    // Removed before the results are tested, so no return below leaves the file behind.
    std::remove(temporary);
    if (!written || !readBack) {
        std::fprintf(stderr, "kdbtool: %s: the rewrite could not be %s\n", path, written ? "read" : "written");
        return 1;
    }
    const std::string difference = KDBDump::rewriteDifference(*first, *second);
    if (difference.empty()) {
        std::cout << "identical\n";
        return 0;
    }
    std::cout << "differs at " << difference << "\n";
    return 1;
}

int kdbCommandInfo(const char* path)
{
    if (!kdbReadable(path))
        return 1;
    // Does not go through kdbReadOrComplain(), which gives null after a failed read: the summary
    // and the warnings are wanted in that case too.
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    std::vector<std::string> warnings;
    bool ok = false;
    {
        // The block ends the capture before anything is printed, and lines() has to be called
        // inside it, while the captured text still exists.
        WarningCapture capture;
        ok = s->readFile(path);
        warnings = capture.lines();
    }
    std::cout << "file: " << path << "\n";
    std::cout << "read: " << (ok ? "complete" : "stopped by a format error (the structure is unusable)") << "\n";
    // text() can be null, and a null char pointer must not be streamed.
    std::cout << "creator: " << (s->creator.text() ? s->creator.text() : "(none)") << "\n";
    std::cout << "dimension: " << s->dimension() << "\n";
    std::cout << "points: " << s->pointCount() << ", nodes: " << s->nodeCount() << ", edges: " << s->edgeCount()
              << ", triangles: " << s->triangleCount() << ", tetrahedra: " << s->tetrahedronCount()
              << ", prisms: " << s->prismCount() << "\n";
    int32_t regions = 0;
    // The list can hold null and retired entries, so its length is not the number of live regions:
    // three entries with one retired print as 2.
    for (int32_t i = 0; i < s->regionCount(); ++i)
        if (s->regionList[i] && !s->regionList[i]->isRetired())
            ++regions;
    std::cout << "regions: " << regions << ", electrodes: " << s->electrodeCount() << ", data tables: "
              << s->tableCount() << "\n";
    for (int32_t c = 0; c < s->KDBNodes::columnCount(); ++c) {
        const DW_String name = KDBNodeQuantities::quantityName(*s, s->columns[c]);
        std::cout << "node quantity " << s->columns[c] << ": " << (name.text() ? name.text() : "") << "\n";
    }
    std::cout << "checksum status: " << s->checksumStatus << " (" << checksumMeaning(s->checksumStatus) << ")\n";
    struct stat st;
    // If stat() fails, -1 is passed on as the size instead of an uninitialised st_size.
    const int64_t size = ::stat(path, &st) == 0 ? int64_t(st.st_size) : -1;
    std::cout << "memory kept by the read: " << s->keptBytes << " bytes at most, of the "
              << KDBStructure::keptBytesAllowed(size) << " an ASCII file of its size may keep";
    if (s->keptBytesOfGrid)
        std::cout << " and the " << s->keptBytesOfGrid << " its grid may hold";
    std::cout << "\n";
    std::cout << "warnings: " << warnings.size() << "\n";
    for (const std::string& w : warnings)
        std::cout << "  " << w << "\n";
    // The exit code follows the read alone; a complete read with warnings still returns 0.
    return ok ? 0 : 1;
}
