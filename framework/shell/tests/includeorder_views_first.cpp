/*
 * Compiles the same uses as its sibling source but with the view headers first, so that forward
 * declarations there meet the full types afterwards. Keep the include order.
 */
#include <framework/views/abstractviewmanager.h>
#include <framework/views/plugin.h>
#include <framework/views/view.h>

#include <framework/shell/commandline.h>

#include <framework/shell/tests/includeorder.h>

#include <gtest/gtest.h>

namespace ZpTest {

namespace {
[[maybe_unused]] bool open(Zp5d::CAbstractViewManager* manager, Zp5d::CView* view, Zp5d::CPlugin* plugin)
{
    const Zp5d::CommandLineRequest request;
    view->applyRequest(&request);
    return manager->openStructure(nullptr, &request)
        && plugin->load(QString(), nullptr, view, Zp5d::CommandLineOptions::instance(), &request);
}
} // namespace

ZP_CHECK_ONE_COMMAND_LINE_TYPE

bool viewHeadersFirstCompiles() { return true; }

TEST(CommandLineTypes, OneDeclarationWhateverTheIncludeOrder)
{
    // The checks proper happened at compile time; calling both functions makes the linker require
    // both sources.
    EXPECT_TRUE(commandLineHeaderFirstCompiles());
    EXPECT_TRUE(viewHeadersFirstCompiles());
}

} // namespace ZpTest
