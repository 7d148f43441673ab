#include <platform/dw_gldriver.h>

#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

void DW_keepGLDriverLoaded()
{
    // Names first, opened after the walk: no loader call under its lock.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // Not loaded again (RTLD_NOLOAD), only marked: the handle's count does
    // not matter once nothing may unload it.
    for (const std::string& name : drivers)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
