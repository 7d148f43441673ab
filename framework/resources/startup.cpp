// Keeps the pictures registered from before main until the process ends.
#include <framework/resources/resources.h>

namespace {

struct ResourceRegistration {
    ResourceRegistration() { Zp5d::registerResources(); }
    ~ResourceRegistration() { Zp5d::unregisterResources(); }
};

const ResourceRegistration g_registration;

} // namespace
