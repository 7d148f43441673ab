// Loads a library and, when told to, unloads it before its end, as the
// display library unloads the GL driver when the application closes its
// display: what the loader trace of the tests must tell apart.
//   zp_loader_probe LIBRARY keep|unload
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (std::strcmp(argv[2], "unload") == 0 && dlclose(library) != 0) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    return 0;
}
