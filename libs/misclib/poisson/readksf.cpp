// Reading a stack: a structure text file, a text in memory or an already
// parsed record becomes a p1d_stack; and the record of a solved stack that a
// caller receives.

#include <misclib/poisson/p1d_internal.h>

#include <misc/misc_oldstructure.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A stack holds at most this many regions (runs of one material).
constexpr int kMaxRegions = 1000;
// Quantity codes of the solved values, in the order they follow the impurities.
constexpr int kSolvedCodes[] = {111, 112, 6, 7, 129, 100, 101, 102, 103, 543};
// The count follows the code list, so a new code also widens the record. The initialiser of
// solved[] in p1d_stack_to_old_structure must then gain its value at the same position, because
// C++ fills a missing last entry with zero without complaint.
constexpr int kSolvedCount = sizeof kSolvedCodes / sizeof kSolvedCodes[0];

// Runs snprintf twice, first to measure and then to write, so a long path is not cut. The format
// must take one string and then one int, in that order. A formatting error in the measuring pass
// gives an empty string.
std::string formatted(const char* format, const char* text, int number)
{
    const int length = std::snprintf(nullptr, 0, format, text, number);
    std::string out(length > 0 ? size_t(length) : 0, '\0');
    std::snprintf(&out[0], out.size() + 1, format, text, number);
    return out;
}

// The solver walks nodes and points together: it needs increasing depths, a
// node on every point in depth order and at most two nodes on one point.
bool checkRecord(const misc_OldStructure* r)
{
    char message[128];
    // A record without extra values may leave valueIds null, but a positive count needs the array
    // because it is copied later. The pointers are tested here, before the loops below read
    // through them.
    if (r->pointCount < 2 || r->nodeCount < 2 || !r->coordinates || !r->nodes ||
        r->valueCount < 0 || (r->valueCount > 0 && !r->valueIds)) {
        P1D_FATAL("Structure needs at least two points and two nodes");
        return false;
    }
    // The negated comparison also refuses NaN, which a plain "<=" test would let through. Equal
    // depths are refused because p1d_newton divides by the distance between neighbouring points.
    for (int i = 1; i < r->pointCount; ++i)
        if (!(r->coordinates[i] > r->coordinates[i - 1])) {
            std::snprintf(message, sizeof message, "Coordinates are not increasing at point %d", i);
            P1D_FATAL(message);
            return false;
        }
    // Starting at -1 matches no valid point, so the first node begins a new count with onPoint 1.
    int previous = -1, onPoint = 0;
    for (int k = 0; k < r->nodeCount; ++k) {
        const int point = r->nodes[k].point;
        if (point < 0 || point >= r->pointCount) {
            std::snprintf(message, sizeof message, "Node %d refers to missing point %d", k, point);
            P1D_FATAL(message);
            return false;
        }
        onPoint = point == previous ? onPoint + 1 : 1;
        // Node points 0, 1, 1, 2 pass. The sequence 0, 2 fails because it skips a point, 0, 1, 0
        // because it goes back, and 0, 1, 1, 1 because onPoint reaches 3.
        if ((k == 0 && point != 0) || (k > 0 && point != previous && point != previous + 1) || onPoint > 2) {
            std::snprintf(message, sizeof message, "Node %d is out of depth order", k);
            P1D_FATAL(message);
            return false;
        }
        if (r->valueCount > 0 && !r->nodes[k].values) {
            P1D_FATAL("No structure");
            return false;
        }
        previous = point;
    }
    // The loop lets the point number rise by at most one per node, so ending on the last point
    // proves that no point was left without a node.
    if (previous != r->pointCount - 1) {
        P1D_FATAL("The last point has no node");
        return false;
    }
    return true;
}

} // namespace

// Releases a stack, including one whose filling stopped early: node_count is set before the node
// array is allocated, hence the null test. The impurity arrays go first because their pointers
// live in the nodes. The final reset drops the old pointers, so they cannot be freed again through
// this stack.
void p1d_free_stack(p1d_stack* stack)
{
    if (stack->nodes)
        for (int k = 0; k < stack->node_count; ++k)
            std::free(stack->nodes[k].impurities);
    std::free(stack->x);
    std::free(stack->nodes);
    std::free(stack->regions);
    std::free(stack->impurity_codes);
    *stack = p1d_stack{};
}

// Checks the record, then copies it array by array, so the stack shares no memory with the record
// and the caller still has to free that. On an error the function returns at once and leaves the
// stack partly filled, without releasing what it already holds.
void p1d_stack_from_old_structure(p1d_stack* stack, const misc_OldStructure* record)
{
    if (p1d_error_state)
        return;
    if (!record) {
        P1D_FATAL("No structure");
        return;
    }
    if (!checkRecord(record))
        return;
    // A region is a run of nodes with one material code, not a material. Codes 3, 3, 1, 3 give
    // three regions, and the two runs of 3 stay separate. The copying loop below repeats this
    // comparison, and both must agree or a region index could pass the end of the regions array.
    int regions = 0, code = -1;
    for (int k = 0; k < record->nodeCount; ++k)
        if (record->nodes[k].region != code) {
            code = record->nodes[k].region;
            ++regions;
        }
    if (regions > kMaxRegions) {
        P1D_FATAL("Too many regions");
        return;
    }
    stack->points = record->pointCount;
    stack->node_count = record->nodeCount;
    stack->impurity_count = record->valueCount;
    // Stays zero until the regions array exists, so an early return does not leave a count without
    // its array.
    stack->region_count = 0;

    stack->impurity_codes = P1D_ALLOC(record->valueCount, int);
    if (p1d_error_state)
        return;
    // With no values the source pointer may be null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (record->valueCount)
        std::memcpy(stack->impurity_codes, record->valueIds, sizeof(int) * size_t(record->valueCount));
    stack->x = P1D_ALLOC(record->pointCount, double);
    if (p1d_error_state)
        return;
    std::memcpy(stack->x, record->coordinates, sizeof(double) * size_t(record->pointCount));
    stack->nodes = P1D_ALLOC(record->nodeCount, p1d_node);
    if (p1d_error_state)
        return;
    int region = -1;
    code = -1;
    for (int k = 0; k < record->nodeCount; ++k) {
        const misc_OldNode& in = record->nodes[k];
        p1d_node& node = stack->nodes[k];
        node.impurities = P1D_ALLOC(record->valueCount, double);
        if (p1d_error_state)
            return;
        if (record->valueCount)
            std::memcpy(node.impurities, in.values, sizeof(double) * size_t(record->valueCount));
        node.point = in.point;
        node.material = in.region;
        if (in.region != code) {
            code = in.region;
            ++region;
        }
        node.region = region;
        // Minus one means that the node belongs to no sheet. The conductance sums in the solvers
        // skip such nodes.
        node.sheet = -1;
    }
    stack->regions = P1D_ALLOC(regions, p1d_region);
    if (p1d_error_state)
        return;
    stack->region_count = regions;
    // Several nodes write the same entry, which is harmless because a region's nodes share one
    // material code by construction.
    for (int k = 0; k < record->nodeCount; ++k)
        stack->regions[stack->nodes[k].region].material = stack->nodes[k].material;

    if (p1d_verbose) {
        std::printf("Number of points %d\n", stack->points);
        std::printf("Number of nodes  %d\n", stack->node_count);
        std::printf("Number of impurities %d\n", stack->impurity_count);
        std::printf("Number of regions %d\n", stack->region_count);
        std::printf("Impurities:\n");
        for (int i = 0; i < stack->impurity_count; ++i)
            std::printf(" %d", stack->impurity_codes[i]);
        std::printf("\n");
        std::printf("Regions: \n");
        for (int i = 0; i < stack->region_count; ++i)
            std::printf(" %d", stack->regions[i].material);
        std::printf("\n");
    }
}

void p1d_read_structure_file(p1d_stack* stack, const char* path)
{
    if (p1d_error_state)
        return;
    // The message keeps the form scripts know; the error number carries the
    // system's reason.
    errno = 0;
    std::string why;
    misc_OldStructure* record = misc_readOldStructure(path, &why);
    if (!record) {
        P1D_FATAL(formatted("Cannot read file '%s': errno=%d", path, errno).c_str());
        return;
    }
    p1d_stack_from_old_structure(stack, record);
    // The record is freed whether or not the conversion succeeded, since the stack holds copies
    // and a failure shows only in p1d_error_state.
    misc_freeOldStructure(record);
}

// Takes the same way as the file reader once the text is parsed. A text that cannot be parsed
// leaves the stack as it was.
void p1d_parse_structure_text(p1d_stack* stack, const char* text)
{
    if (p1d_error_state)
        return;
    std::string why;
    misc_OldStructure* record = misc_parseOldStructure(text, &why);
    if (!record) {
        P1D_FATAL("Cannot parse structure");
        return;
    }
    p1d_stack_from_old_structure(stack, record);
    misc_freeOldStructure(record);
}

// Fills the caller's record with newly allocated arrays, which the caller then owns. The point and
// node counts are set only after their arrays are allocated, so a record given up on an error does
// not claim arrays it lacks.
void p1d_stack_to_old_structure(misc_OldStructure* record, const p1d_stack* stack)
{
    if (p1d_error_state)
        return;
    if (!record || !stack) {
        P1D_FATAL("Arg missing");
        return;
    }
    const int impurities = stack->impurity_count;
    // Each node carries its impurities first and the solved values after them. With two impurities
    // there are 12 values: indices 0 and 1 are the impurities, and psi, sixth in the solved list,
    // lands at 2 + 5 = 7.
    const int count = impurities + kSolvedCount;
    record->valueCount = count;
    record->reserved = 0;
    record->valueIds = P1D_ALLOC(count, int);
    if (p1d_error_state)
        return;
    for (int i = 0; i < impurities; ++i)
        record->valueIds[i] = stack->impurity_codes[i];
    for (int i = 0; i < kSolvedCount; ++i)
        record->valueIds[impurities + i] = kSolvedCodes[i];
    record->coordinates = P1D_ALLOC(stack->points, double);
    if (p1d_error_state)
        return;
    record->pointCount = stack->points;
    std::memcpy(record->coordinates, stack->x, sizeof(double) * size_t(stack->points));
    record->nodes = P1D_ALLOC(stack->node_count, misc_OldNode);
    if (p1d_error_state)
        return;
    record->nodeCount = stack->node_count;
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        misc_OldNode& out = record->nodes[k];
        out.point = node.point;
        // The record's region field holds the material code, not the stack's region index. Reading
        // the record back numbers the runs afresh from these codes.
        out.region = node.material;
        out.unused = -1;
        out.values = P1D_ALLOC(count, double);
        if (p1d_error_state)
            return;
        for (int i = 0; i < impurities; ++i)
            out.values[i] = node.impurities[i];
        // The order must match kSolvedCodes entry by entry: phi_n goes under 111, phi_p under 112,
        // n under 6, and so on to sigma under 543. Nothing checks this, so a swap would mislabel
        // the values silently.
        const double solved[kSolvedCount] = {node.phi_n, node.phi_p, node.n,    node.p,     node.nie,
                                             node.psi,   node.mu_n,  node.mu_p, node.field, node.sigma};
        for (int i = 0; i < kSolvedCount; ++i)
            out.values[impurities + i] = solved[i];
    }
}
