/*
 * Compiles the request and option types with the command line header included first; the include
 * order is what is being tested, so it must not be sorted.
 */
#include <framework/shell/commandline.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/plugin.h>
#include <framework/views/view.h>

#include <framework/shell/tests/includeorder.h>

namespace ZpTest {

namespace {
// Passes the shell's own records where the interfaces take them.
[[maybe_unused]] bool open(Zp5d::CAbstractViewManager* manager, Zp5d::CView* view, Zp5d::CPlugin* plugin)
{
    // Compiling is the whole check: a second, distinct request type would make these pointer
    // arguments fail to convert.
    const Zp5d::CommandLineRequest request;
    view->applyRequest(&request);
    return manager->openStructure(nullptr, &request)
        && plugin->load(QString(), nullptr, view, Zp5d::CommandLineOptions::instance(), &request);
}
} // namespace

ZP_CHECK_ONE_COMMAND_LINE_TYPE

bool commandLineHeaderFirstCompiles() { return true; }

} // namespace ZpTest
