// Writing a solved stack as a structure text file: its points, its nodes with
// their impurity values and the ten solved quantities.

#include <misclib/poisson/p1d_internal.h>

#include <platform/dw_savefile.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>

// Does nothing once the file has failed, so a caller can issue a long run of prints without
// checking each, and the first error stays the one that is reported.
void p1d_save_printf(DW_SaveFile& save, const char* format, ...)
{
    FILE* stream = save.stream();
    if (!stream || save.failed())
        return;
    va_list args;
    va_start(args, format);
    // Cleared first so that a nonzero value after the call stems from this write; when none was
    // set, EIO stands in for it.
    errno = 0;
    const int written = std::vfprintf(stream, format, args);
    va_end(args);
    if (written < 0)
        save.markFailed(errno ? errno : EIO);
}

std::string p1d_save_failure(const char* message, const DW_SaveFile& save)
{
    return std::string(message) + " " + save.errorString();
}

// Does nothing while an earlier error is pending. The file is opened before the stack is read, and
// success is decided by the commit at the end.
void p1d_write_structure_file(const p1d_stack* stack, const char* path)
{
    if (p1d_error_state)
        return;
    DW_SaveFile file;
    if (!file.open(path) || !file.stream()) {
        P1D_FATAL(p1d_save_failure("Cannot open file", file).c_str());
        return;
    }
    // Each region takes away one per earlier region of its material.
    std::unordered_map<int, int> seen;
    // With materials 1, 3, 1, 3 the loop subtracts 0, 0, 1 and 1, so four regions give two
    // materials.
    int materials = stack->region_count;
    for (int i = 0; i < stack->region_count; ++i)
        materials -= seen[stack->regions[i].material]++;

    p1d_save_printf(file, "v PROVEX3\n");
    p1d_save_printf(file, "j 6 1 2 3 4 6 9\n");
    p1d_save_printf(file, "k 1 1 %d %d %d %d\n", stack->node_count, stack->points, materials, stack->region_count);
    for (int i = 0; i < stack->points; ++i)
        p1d_save_printf(file, "c %d %G 0. 0.\n", i + 1, stack->x[i]);
    // The 10 must agree with the fixed codes that end this line and with the ten values printed
    // for each node, in the same order; a reader pairs codes and values by position.
    p1d_save_printf(file, "s %d", stack->impurity_count + 10);
    for (int i = 0; i < stack->impurity_count; ++i)
        p1d_save_printf(file, " %d", stack->impurity_codes[i]);
    p1d_save_printf(file, " 111 112 6 7 129 100 101 102 103 543\n");
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        p1d_save_printf(file, "n %d %d", node.point, node.material);
        for (int i = 0; i < stack->impurity_count; ++i)
            p1d_save_printf(file, " %G", node.impurities[i]);
        p1d_save_printf(file, " %G %G %G %G %G %G %G %G %G %G\n", node.phi_n, node.phi_p, node.n, node.p, node.nie,
                     node.psi, node.mu_n, node.mu_p, node.field, node.sigma);
    }
    // Print errors were only marked on the file, and nothing above looks at the mark, so a failed
    // write can be reported nowhere but here.
    if (!file.commit()) {
        P1D_FATAL(p1d_save_failure("Cannot write file", file).c_str());
        return;
    }
    if (p1d_verbose)
        std::printf("File %s is written\n", path);
}
