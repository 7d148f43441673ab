// Writing a solved stack as a structure text file: its points, its nodes with
// their impurity values and the ten solved quantities.

#include "p1d_internal.h"

#include <dw_files.h>

#include <cstdio>
#include <string>
#include <unordered_map>

void p1d_write_structure_file(const p1d_stack* stack, const char* path)
{
    if (p1d_error_state)
        return;
    FILE* file = DW_fopen(path, "w");
    if (!file) {
        const std::string message = std::string("Cannot open file ") + path;
        P1D_FATAL(message.c_str());
        return;
    }
    // Each region takes away one per earlier region of its material.
    std::unordered_map<int, int> seen;
    int materials = stack->region_count;
    for (int i = 0; i < stack->region_count; ++i)
        materials -= seen[stack->regions[i].material]++;

    std::fprintf(file, "v PROVEX3\n");
    std::fprintf(file, "j 6 1 2 3 4 6 9\n");
    std::fprintf(file, "k 1 1 %d %d %d %d\n", stack->node_count, stack->points, materials, stack->region_count);
    for (int i = 0; i < stack->points; ++i)
        std::fprintf(file, "c %d %G 0. 0.\n", i + 1, stack->x[i]);
    std::fprintf(file, "s %d", stack->impurity_count + 10);
    for (int i = 0; i < stack->impurity_count; ++i)
        std::fprintf(file, " %d", stack->impurity_codes[i]);
    std::fprintf(file, " 111 112 6 7 129 100 101 102 103 543\n");
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        std::fprintf(file, "n %d %d", node.point, node.material);
        for (int i = 0; i < stack->impurity_count; ++i)
            std::fprintf(file, " %G", node.impurities[i]);
        std::fprintf(file, " %G %G %G %G %G %G %G %G %G %G\n", node.phi_n, node.phi_p, node.n, node.p, node.nie,
                     node.psi, node.mu_n, node.mu_p, node.field, node.sigma);
    }
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
        const std::string message = std::string("Cannot write file ") + path;
        P1D_FATAL(message.c_str());
        return;
    }
    if (p1d_verbose)
        std::printf("File %s is written\n", path);
}
