#pragma once
// The software GL driver is unloaded when the display closes, before the
// leak check; its own allocations would then come from an unknown module
// that the suppressions cannot name. Keeping it loaded lets them match. The
// test start-up (test_start.h) calls it as each application object goes.

#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace ZpTest {

inline void pinGLDriver()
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
    for (const std::string& name : drivers)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace ZpTest
