/*
 * Gives each test built on the fixture its own OpenGL context, current before the test body runs
 * and released after it.
 */
#pragma once
// A current OpenGL context on an off-screen surface for one test.

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <memory>

namespace ZpTest {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = std::make_unique<QOffscreenSurface>();
        surface->create();
        context = std::make_unique<QOpenGLContext>();
        ASSERT_TRUE(context->create());
        ASSERT_TRUE(context->makeCurrent(surface.get()));
    }
    void TearDown() override
    {
        if (context)
            context->doneCurrent();
    }

    // Declared before the context so that it is destroyed after it.
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

} // namespace ZpTest
