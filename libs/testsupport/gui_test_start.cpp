#include <testsupport/test_start.h>

#include <platform/dw_gldriver.h>

#include <QCoreApplication>
#include <QObject>

namespace ZpTest {

namespace {

// Goes with the application's children, before the application closes its
// display (the platform goes last): the driver is kept while it is still
// loaded, whichever way the application ends, also where a test made its GL
// context itself. The program keeps it when it makes a context.
class GLDriverKeeper : public QObject {
public:
    using QObject::QObject;
    ~GLDriverKeeper() override { DW_keepGLDriverLoaded(); }
};

// Run by every application object's constructor, not only the first one's.
void keepGLDriverOfApplication()
{
    new GLDriverKeeper(QCoreApplication::instance());
}

} // namespace

void prepareGuiTestProcessWithoutModalGuard()
{
    prepareTestProcess();
    static const bool registered = [] {
        qAddPreRoutine(&keepGLDriverOfApplication);
        return true;
    }();
    (void)registered;
}

} // namespace ZpTest
