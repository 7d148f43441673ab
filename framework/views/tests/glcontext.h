#pragma once
// A current OpenGL context on an off-screen surface for one test.

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include <memory>

namespace ZpTest {

// The software driver is unloaded when the display closes, before the leak
// check runs; its own allocations then show up as leaks from an unknown
// module that the suppressions cannot name. Keeping the loaded driver in
// memory lets them match. Call with a context current.
inline void pinGLDriver()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "_dri.so"))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = std::make_unique<QOffscreenSurface>();
        surface->create();
        context = std::make_unique<QOpenGLContext>();
        ASSERT_TRUE(context->create());
        ASSERT_TRUE(context->makeCurrent(surface.get()));
        pinGLDriver();
    }
    void TearDown() override
    {
        if (context)
            context->doneCurrent();
    }

    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

} // namespace ZpTest
