#include <misc/misc_oldstructure.h>

#include <misc/misc.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One line split at white space; fields point into the line's text and end at
// the next blank (the texts are not terminated, so readers stop at blanks).
struct Line {
    char kind = 0;
    std::vector<const char*> fields; // field 0 is the kind letter's field
};

const char* splitLine(const char* p, Line& line)
{
    line.kind = 0;
    line.fields.clear();
    while (*p && *p != '\n') {
        while (isBlank(*p))
            ++p;
        if (!*p || *p == '\n')
            break;
        line.fields.push_back(p);
        while (*p && *p != '\n' && !isBlank(*p))
            ++p;
    }
    if (!line.fields.empty())
        line.kind = line.fields[0][0];
    return *p == '\n' ? p + 1 : p;
}

// atof and atoi readings of a field; a missing field reads as 0. Integers
// outside the 32-bit range saturate instead of being undefined.
double realField(const Line& line, size_t i)
{
    return i < line.fields.size() ? std::strtod(line.fields[i], nullptr) : 0.0;
}

int intField(const Line& line, size_t i)
{
    if (i >= line.fields.size())
        return 0;
    const long v = std::strtol(line.fields[i], nullptr, 10);
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v);
}

// Whether field i is absent or an integer within the 32-bit range.
bool intFieldInRange(const Line& line, size_t i)
{
    if (i >= line.fields.size())
        return true;
    errno = 0;
    const long v = std::strtol(line.fields[i], nullptr, 10);
    return errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
}

misc_OldStructure* refuse(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return nullptr;
}

// Every node holds one value per column, missing ones read as 0: a corrupt
// text of a few MB (many column ids, many short n lines) could otherwise ask
// for hundreds of GB. 2^27 values (1 GiB) is far beyond any one-dimensional
// structure; more is taken as memory running out.
constexpr long long kMaxNodeValues = 1LL << 27;

} // namespace

misc_OldStructure* misc_parseOldStructure(const char* text, std::string* error)
{
    if (!text)
        return refuse(error, "no text");
    // First pass: count points and nodes, keep the last s line.
    long points = 0, nodes = 0;
    const char* sLine = nullptr;
    Line line;
    for (const char* p = text; *p;) {
        const char* start = p;
        p = splitLine(p, line);
        if (line.kind == 'c')
            ++points;
        else if (line.kind == 'n')
            ++nodes;
        else if (line.kind == 's')
            sLine = start;
    }
    if (points == 0 || nodes == 0)
        return refuse(error, "no point (c) line or no node (n) line");
    if (points > INT_MAX || nodes > INT_MAX)
        return refuse(error, "more than 2^31-1 points or nodes");

    int valueCount = 0;
    std::vector<int> ids;
    if (sLine) {
        splitLine(sLine, line);
        const int declared = intField(line, 1);
        if (declared < 0 || !intFieldInRange(line, 1))
            return refuse(error, "the column (s) line has a negative or too large count");
        // The count cannot exceed the ids that are present on the line.
        const long present = line.fields.size() > 2 ? long(line.fields.size()) - 2 : 0;
        valueCount = declared < present ? declared : int(present);
        for (int i = 0; i < valueCount; ++i)
            ids.push_back(intField(line, size_t(i) + 2));
    }
    if (static_cast<long long>(nodes) * valueCount > kMaxNodeValues)
        return refuse(error, "too many node values");

    misc_OldStructure* s = static_cast<misc_OldStructure*>(std::calloc(1, sizeof(misc_OldStructure)));
    if (!s)
        return nullptr;
    s->valueCount = valueCount;
    s->reserved = 0;
    s->pointCount = int(points);
    s->nodeCount = int(nodes);
    s->valueIds = static_cast<int*>(std::calloc(size_t(std::max(valueCount, 1)), sizeof(int)));
    s->coordinates = static_cast<double*>(std::calloc(size_t(points), sizeof(double)));
    s->nodes = static_cast<misc_OldNode*>(std::calloc(size_t(nodes), sizeof(misc_OldNode)));
    if (!s->valueIds || !s->coordinates || !s->nodes) {
        misc_freeOldStructure(s);
        return refuse(error, "out of memory");
    }
    for (int i = 0; i < valueCount; ++i)
        s->valueIds[i] = ids[size_t(i)];

    // Second pass: fill in file order.
    int c = 0, n = 0;
    for (const char* p = text; *p;) {
        p = splitLine(p, line);
        if (line.kind == 'c') {
            s->coordinates[c++] = realField(line, 2);
        } else if (line.kind == 'n') {
            // A point or region number outside the 32-bit range is a
            // damaged file, not the largest number.
            if (!intFieldInRange(line, 1) || !intFieldInRange(line, 2)) {
                misc_freeOldStructure(s);
                return refuse(error, "node " + std::to_string(n + 1) + " has a point or region number out of range");
            }
            misc_OldNode& node = s->nodes[n++];
            node.point = intField(line, 1);
            node.region = intField(line, 2);
            node.unused = -1;
            node.values = static_cast<double*>(std::calloc(valueCount ? valueCount : 1, sizeof(double)));
            if (!node.values) {
                misc_freeOldStructure(s);
                return refuse(error, "out of memory");
            }
            for (int v = 0; v < valueCount; ++v)
                node.values[v] = realField(line, size_t(v) + 3);
        }
    }
    return s;
}

misc_OldStructure* misc_readOldStructure(const char* path, std::string* error)
{
    errno = 0;
    char* text = misc_readWholeFile(path);
    if (!text)
        return refuse(error, errno ? std::string("cannot be read: ") + std::strerror(errno) : "the file is empty");
    misc_OldStructure* s = misc_parseOldStructure(text, error);
    std::free(text);
    return s;
}

void misc_freeOldStructure(misc_OldStructure* record)
{
    if (!record)
        return;
    std::free(record->valueIds);
    std::free(record->coordinates);
    if (record->nodes)
        for (int i = 0; i < record->nodeCount; ++i)
            std::free(record->nodes[i].values);
    std::free(record->nodes);
    std::free(record);
}
